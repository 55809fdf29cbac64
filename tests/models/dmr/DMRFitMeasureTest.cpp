#include "models/dmr/DMRFitMeasure.h"

#include "data/HistoricalCurves.h"
#include "data/NumberText.h"
#include "data/ParameterList.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A small complete grid whose node curves are linear in the state as par yields (stored as their
// bootstrapped spot rates, which a month made from the same par yields reads back), so that a month made
// at a node is fitted back to that node. Steps are binary fractions: node values are exact, and
// "Ult. mean rev. point" 0.0625 (exact in the file's four decimals) is a node of m.
const double kMin[3] = {0.0, 0.0, 0.0};
const double kMax[3] = {0.125, 0.125, 2.0};
const double kStep[3] = {0.015625, 0.015625, 0.5};
const double kU = 0.0625;

void LinearPar(double r, double m, double v, double par[10])
{
    for (int k = 0; k < 10; ++k) {
        const double w = std::log(MaturityYears[k] / 0.25) / std::log(120.0);
        par[k] = r + (m - r) * w + 0.004 * (v - 1.0) * 4.0 * w * (1.0 - w);
    }
}

void NodeSpot(double r, double m, double v, double spot[10])
{
    double par[10];
    LinearPar(r, m, v, par);
    SpotRatesFromParYields(par, spot);
}

class DMRMeasureFolder {
public:
    DMRMeasureFolder() : scoped(folder.Path())
    {
        StateVariableFitterClass grid(3, kMin, kMax, kStep);
        for (int i2 = 0; i2 < grid.count[2]; ++i2)
            for (int i1 = 0; i1 < grid.count[1]; ++i1)
                for (int i0 = 0; i0 < grid.count[0]; ++i0) {
                    double spot[10];
                    NodeSpot(grid.NodeValue(0, i0), grid.NodeValue(1, i1), grid.NodeValue(2, i2), spot);
                    auto curve = std::make_unique<YieldCurveClass>();
                    curve->SetSpotRates(spot);
                    grid.AddCurve(i0 + 100 * i1 + 10000 * i2, std::move(curve));
                }
        DMR_ShortRate_IntGenerator g;
        g.parameters->SetValue("Ult. mean rev. point", kU);
        // At a zero-volatility point of 0 the month after a short rate of 0 has no scale for its move.
        g.parameters->SetValue("Zero vol point", 0.0);
        EXPECT_TRUE(grid.WriteFile("linear grid", CurvesFile(), *g.parameters));
    }
    std::string CurvesFile() const { return folder.File("linear.curves"); }
    // Months 202001, 202002, ... at the given node states.
    void WriteHistory(const std::vector<std::array<double, 3>>& states) const
    {
        HistoricalCurvesClass history;
        int key = 202001;
        for (const auto& s : states) {
            double par[10];
            LinearPar(s[0], s[1], s[2], par);
            YieldCurveClass c;
            c.SetParYields(par);
            history.Insert(key++, c);
        }
        ASSERT_TRUE(history.Save(folder.File("historical curves.csv")));
    }

    TempFolder folder;
    ScopedWorkingFolder scoped;
};

}  // namespace

// Each month is fitted back to its node; the noise follows the stretch rule of the month before: the high
// stretch when the rate was below a point above U, the low stretch when above a point below U, else 1
// (a point exactly at U included), over the level volatility of the previous rate.
TEST(DMRFitMeasure, FitsEveryMonthAndMeasuresItsMoveAgainstTheExpectedOne)
{
    DMRMeasureFolder f;
    const std::vector<std::array<double, 3>> states = {
        {0.03125, 0.0625, 1.0},    // first month: noise 0
        {0.046875, 0.09375, 1.0},  // previous point at U: 1
        {0.0625, 0.03125, 1.5},    // previous rate below a point above U: high stretch
        {0.078125, 0.015625, 0.5}, // previous rate above a point below U: low stretch
        {0.0, 0.0, 0.0},           // again the low stretch
        {0.015625, 0.125, 2.0},    // previous rate at the zero-volatility point: 0, not an infinity
        {0.125, 0.078125, 1.0},    // high stretch
        {0.015625, 0.046875, 1.0}, // previous rate above a point above U: 1
        {0.03125, 0.0625, 0.5},    // previous rate below a point below U: 1
    };
    const char stretch[] = {'-', '1', 'H', 'L', 'L', '0', 'H', '1', '1'};
    f.WriteHistory(states);

    DMRFitMeasureClass measure(f.CurvesFile());
    EXPECT_EQ(measure.parameters->GetValue("Ult. mean rev. point"), kU);
    EXPECT_EQ(measure.generator->curveDatabase, measure.grid.get());
    ASSERT_TRUE(measure.MeasureFit());
    ASSERT_EQ(measure.records.size(), states.size());

    HistoricalCurvesClass history;
    const double alpha = 1.0 - std::exp(-measure.parameters->GetValue("Rev. to current mean") / 12.0);
    const double high = measure.parameters->GetValue("Rev. high stretch");
    const double low = measure.parameters->GetValue("Rev. low stretch");
    double sumError = 0.0, sumNoise = 0.0;
    for (std::size_t k = 0; k < states.size(); ++k) {
        const int key = 202001 + static_cast<int>(k);
        const FitRecordClass& record = *measure.records.at(key);
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(record.state[j], states[k][j], 1e-15) << "month " << key;
        double node[10], error = 0.0;
        NodeSpot(states[k][0], states[k][1], states[k][2], node);
        for (double& rate : node) rate = ParseDouble(FormatFixed(rate, 6));   // as the file holds it
        for (int i = 0; i < 10; ++i) error += 10000.0 * std::pow(node[i] - history.GetCurve(key)->GetSpotRate(i), 2);
        EXPECT_NEAR(record.fitError, error, 1e-12);
        EXPECT_LT(record.fitError, 1e-7);   // the file's six decimals only

        double expected = 0.0;
        if (k > 0 && stretch[k] != '0') {
            const double xp = states[k - 1][0], yp = states[k - 1][1];
            const double f = stretch[k] == 'H' ? high : stretch[k] == 'L' ? low : 1.0;
            expected = (states[k][0] - (xp + f * alpha * (yp - xp))) / measure.generator->VolAt(xp);
        }
        EXPECT_NEAR(record.noise, expected, 1e-9) << "month " << key;
        EXPECT_TRUE(std::isfinite(record.noise));
        sumError += record.fitError;
        sumNoise += std::fabs(record.noise);
    }
    EXPECT_NEAR(measure.avgFitError, sumError / states.size(), 1e-18);
    EXPECT_NEAR(measure.avgNoise, sumNoise / states.size(), 1e-12);
    EXPECT_GT(measure.avgNoise, 0.0);
}

TEST(DMRFitMeasure, MeasuringAgainGivesIdenticalNumbersAndKeepsTheRecords)
{
    DMRMeasureFolder f;
    f.WriteHistory({{0.03125, 0.0625, 1.0}, {0.046875, 0.09375, 1.0}, {0.0625, 0.03125, 1.5}});
    DMRFitMeasureClass measure(f.CurvesFile());
    RecordingProgressBar bar;
    measure.progressBar = &bar;
    measure.MeasureFit();
    const double error = measure.avgFitError, noise = measure.avgNoise;
    const FitRecordClass* second = measure.records.at(202002).get();
    const double secondNoise = second->noise;
    measure.MeasureFit();
    EXPECT_EQ(measure.avgFitError, error);
    EXPECT_EQ(measure.avgNoise, noise);
    EXPECT_EQ(measure.records.at(202002).get(), second);
    EXPECT_EQ(second->noise, secondNoise);
    EXPECT_TRUE(bar.positions.empty());   // fewer than ten months
}

// A grid without every node cannot be fitted: missing, truncated and cut-short files are refused with an
// error that names the file.
TEST(DMRFitMeasure, AnIncompleteCurveDatabaseIsRefusedNamingTheFile)
{
    DMRMeasureFolder f;
    const std::string full = ReadFileBytes(f.CurvesFile());
    const std::string withoutLastNode = full.substr(0, full.rfind("\r\n", full.size() - 3) + 2);
    const std::string cutInARow = full.substr(0, full.size() / 2);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"no-last-node.curves", withoutLastNode}, {"cut.curves", cutInARow}, {"missing.curves", ""}};
    for (const auto& c : cases) {
        const std::string path = f.folder.File(c.name);
        if (!c.bytes.empty()) WriteFileBytes(path, c.bytes);
        try {
            DMRFitMeasureClass measure(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

TEST(DMRFitMeasure, AnEmptyHistoryGivesZeroAveragesAndNoRecordsAndSaysSo)
{
    DMRMeasureFolder f;
    DMRFitMeasureClass measure(f.CurvesFile());
    EXPECT_FALSE(measure.MeasureFit());
    EXPECT_EQ(measure.avgFitError, 0.0);
    EXPECT_EQ(measure.avgNoise, 0.0);
    EXPECT_TRUE(measure.records.empty());
}

// b = a + 1 at every level: d = 1, weighted 1 at 0.99 .. 0.5, 2 at 0.3 and 4 in the lower tail (1,900);
// the other way round 2 in the upper tail, 1 at 0.5 and 0.3, 2 in the lower tail (1,600).
TEST(DMRFitMeasure, DistributionScoreWeightsTheMissesByTailAndDirection)
{
    DMRMeasureFolder f;
    DMRFitMeasureClass measure(f.CurvesFile());
    std::vector<double> low, high;
    for (int k = 100; k >= 1; --k) {
        low.push_back(k);
        high.push_back(k + 1);
    }
    EXPECT_NEAR(measure.DistributionScore(low, high), 1900.0, 1e-9);
    EXPECT_EQ(measure.scoreTable[0][0], 0.99);
    EXPECT_EQ(measure.scoreTable[0][1], 99.5);   // midway between the 99th and the 100th value
    EXPECT_EQ(measure.scoreTable[0][2], 100.5);
    EXPECT_EQ(measure.scoreTable[8][0], 0.01);
    EXPECT_EQ(measure.scoreTable[8][1], 1.5);
    EXPECT_NEAR(measure.DistributionScore(high, low), 1600.0, 1e-9);
    EXPECT_EQ(measure.scoreTable[4][1], 51.5);
    EXPECT_EQ(measure.scoreTable[4][2], 50.5);
}

// The measure over a database that the model's own build wrote (a shrunken grid of 36 nodes and few
// paths) and a year of real history: every month is fitted on the file's grid, measured against the
// grid's curve at the fitted state, and the generator carries the file's four-decimal parameters.
TEST(DMRFitMeasure, MeasuresRealMonthsOnABuiltDatabase)
{
    TempFolder folder;
    ScopedWorkingFolder scoped(folder.Path());
    const std::string history = ReadFileBytes(FixturePath("historical curves.csv"));
    const std::size_t from = history.find("\r\n2020,1,") + 2, to = history.find("2021,1,");
    WriteFileBytes(folder.File("historical curves.csv"), history.substr(0, history.find("\r\n") + 2) + history.substr(from, to - from));

    DMR_ShortRate_IntGenerator builder;
    builder.parameters->SetValue("Rev. to current mean", 0.23456);
    builder.LoadParameters();
    const double min[3] = {-0.02, 0.0, 0.0}, max[3] = {0.04, 0.04, 2.0}, step[3] = {0.02, 0.02, 1.0};
    for (int d = 0; d < 3; ++d) {
        builder.databaseSettings.min[d] = min[d];
        builder.databaseSettings.max[d] = max[d];
        builder.databaseSettings.step[d] = step[d];
    }
    builder.databaseSettings.paths = 40;
    builder.databaseSettings.threadLimit = 2;
    const std::string file = folder.File("built.curves");
    ASSERT_TRUE(builder.BuildCurveDatabase(false, file));

    DMRFitMeasureClass measure(file);
    EXPECT_EQ(measure.parameters->GetValue("Rev. to current mean"), 0.2346);
    EXPECT_NEAR(measure.generator->revToCurrentMean, 1.0 - std::exp(-0.2346 / 12.0), 1e-17);
    ASSERT_TRUE(measure.MeasureFit());
    ASSERT_EQ(measure.records.size(), 12u);

    StateVariableFitterClass grid;
    grid.ReadFile(file);
    ASSERT_TRUE(grid.IsComplete());
    HistoricalCurvesClass months;
    double sumError = 0.0;
    for (const auto& [key, record] : measure.records) {
        YieldCurveClass& curve = *months.GetCurve(key);
        double target[10];
        for (int k = 0; k < 10; ++k) target[k] = curve.GetSpotRate(k);
        const std::array<double, 3> fitted = grid.FitState(target);
        double state[3] = {record->state[0], record->state[1], record->state[2]};
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(record->state[j], fitted[j]) << key;
            EXPECT_GE(state[j], min[j]);
            EXPECT_LE(state[j], max[j]);
        }
        auto model = grid.CurveAt(state);
        double error = 0.0;
        for (int k = 0; k < 10; ++k) error += 10000.0 * std::pow(model->GetSpotRate(k) - target[k], 2);
        EXPECT_NEAR(record->fitError, error, 1e-12 * error) << key;
        EXPECT_TRUE(std::isfinite(record->noise)) << key;
        sumError += error;
    }
    EXPECT_EQ(measure.records.begin()->second->noise, 0.0);
    EXPECT_NEAR(measure.avgFitError, sumError / 12, 1e-12 * sumError);
}
