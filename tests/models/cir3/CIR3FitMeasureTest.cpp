/*
 * Tests CIR3FitMeasureClass, which fits the CIR3 model state to each month of a curve history and
 * records, for each month, the fit error and the noise, plus their averages. Each test builds a
 * CIR3MeasureFolder, a temporary working folder holding the model's default parameter file. It
 * then writes or copies a history there, constructs the measure from a parameter file and calls
 * MeasureFit. Expected numbers are recomputed independently with a fresh
 * CIR3_ShortRate_IntGenerator and the local Noise helper.
 */
#include "models/cir3/CIR3FitMeasure.h"

#include "data/HistoricalCurves.h"
#include "data/ParameterList.h"
#include "data/YieldCurve.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A working folder with a history and a CIR3 parameter file of the model's defaults.
class CIR3MeasureFolder {
public:
    // folder is declared before scoped, so it is built first and its path exists when scoped
    // receives it; reordering the two member declarations would hand scoped an unbuilt folder.
    CIR3MeasureFolder() : scoped(folder.Path())
    {
        CIR3_ShortRate_IntGenerator defaults;
        // Writing the defaults gives every test a complete parameter file; tests needing other
        // values write their own file beside it.
        EXPECT_TRUE(defaults.parameters->WriteFile(ParameterFile()));
    }
    std::string ParameterFile() const { return folder.File("cir3.param"); }
    std::string HistoryFile() const { return folder.File("historical curves.csv"); }
    void CopyRealHistory() const { WriteFileBytes(HistoryFile(), ReadFileBytes(FixturePath("historical curves.csv"))); }
    // Months from 200001 on, one per par curve.
    void WriteHistory(const std::vector<std::vector<double>>& parCurves) const
    {
        HistoricalCurvesClass history;
        int key = 200001;
        for (const auto& par : parCurves) {
            YieldCurveClass c;
            c.SetParYields(par.data());
            history.Insert(key, c);
            // Rolls December into January of the next year (200012 + 89 = 200101); any other month
            // adds one, so 200001 becomes 200002.
            key = key % 100 == 12 ? key + 89 : key + 1;
        }
        ASSERT_TRUE(history.Save(HistoryFile()));
    }

    TempFolder folder;
    ScopedWorkingFolder scoped;
};

std::vector<double> Flat(double rate) { return std::vector<double>(10, rate); }

std::vector<double> Sloped(double shortRate, double longRate)
{
    std::vector<double> par(10);
    for (int i = 0; i < 10; ++i)
        par[i] = shortRate + (longRate - shortRate) * std::log(MaturityYears[i] / 0.25) / std::log(120.0);
    return par;
}

double Noise(const CIR3_ShortRate_IntGenerator& g, const double* previous, const double* x)
{
    double drift = 0.0;
    for (int j = 0; j < 3; ++j) {
        const std::string n = std::to_string(j + 1);
        const double mean = g.parameters->GetValue("RW mean " + n);
        // Each factor's expected monthly move closes the fraction 1 - exp(-rev / 12) of its gap to
        // the real-world mean.
        drift += (1.0 - std::exp(-g.parameters->GetValue("RW rev " + n) / 12.0)) * (mean - x[j]);
    }
    // The summed factor move less the drift, scaled by a monthly volatility of 0.015 / sqrt(12);
    // previous must point to three values.
    return ((x[0] + x[1] + x[2]) - (previous[0] + previous[1] + previous[2]) - drift) / (0.015 / std::sqrt(12.0));
}

}  // namespace

// Over the real history: one record per month in the history's order, each the fit of that month's curve,
// its error against the model curve at the fitted state, and the summed move less this month's drift.
TEST(CIR3FitMeasure, MeasuresEveryHistoricalMonthAndAveragesOverAllOfThem)
{
    CIR3MeasureFolder f;
    f.CopyRealHistory();
    CIR3FitMeasureClass measure(f.ParameterFile());
    ASSERT_TRUE(measure.MeasureFit());
    HistoricalCurvesClass history;
    ASSERT_EQ(measure.records.size(), history.curves.size());
    ASSERT_EQ(measure.records.size(), 526u);

    CIR3_ShortRate_IntGenerator fresh;
    double sumError = 0.0, sumNoise = 0.0;
    const double* previous = nullptr;
    int k = 0;
    auto month = history.curves.begin();
    for (const auto& [key, record] : measure.records) {
        ASSERT_EQ(key, month->first);
        sumError += record->fitError;
        sumNoise += std::fabs(record->noise);
        if (k == 0) {
            EXPECT_EQ(record->noise, 0.0);
        }
        // Only months 1, 26, 51 and so on are refitted, which samples the whole history cheaply
        // and never reaches month 0, where previous is still null.
        if (k % 25 == 1) {
            fresh.FitStateToCurve(month->second);
            for (int j = 0; j < 3; ++j) EXPECT_EQ(record->state[j], fresh.fittedState[j]);
            const std::vector<double> model = fresh.CurveFromState(fresh.fittedState);
            double error = 0.0;
            // Squared spot differences scaled by 10000, taken against the month's own curve rather
            // than the model's.
            for (int i = 0; i < 10; ++i) error += 10000.0 * std::pow(model[i] - month->second.GetSpotRate(i), 2);
            EXPECT_NEAR(record->fitError, error, 1e-12 * (1 + error));
            EXPECT_NEAR(record->noise, Noise(fresh, previous, record->state), 1e-9);
        }
        previous = record->state;
        ++month;
        ++k;
    }
    // The averages divide by all 526 months; noise averages absolute values, so it stays positive
    // even when moves cancel.
    EXPECT_NEAR(measure.avgFitError, sumError / 526, 1e-12 * sumError);
    EXPECT_NEAR(measure.avgNoise, sumNoise / 526, 1e-12 * sumNoise);
    EXPECT_GT(measure.avgNoise, 0.0);
}

TEST(CIR3FitMeasure, MeasuringAgainGivesIdenticalNumbersUntilTheParametersAreReloaded)
{
    CIR3MeasureFolder f;
    f.CopyRealHistory();
    CIR3FitMeasureClass measure(f.ParameterFile());
    measure.MeasureFit();
    std::vector<FitRecordClass> first;
    for (const auto& [key, record] : measure.records) first.push_back(*record);
    const double error = measure.avgFitError, noise = measure.avgNoise;

    // Changing the list alone does not reach the generator, so the second measure must reproduce
    // the first exactly.
    measure.parameters->SetValue("Shift", -0.05);   // not loaded yet
    measure.MeasureFit();
    EXPECT_EQ(measure.avgFitError, error);
    EXPECT_EQ(measure.avgNoise, noise);
    ASSERT_EQ(measure.records.size(), first.size());
    std::size_t k = 0;
    for (const auto& [key, record] : measure.records) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(record->state[j], first[k].state[j]);
        EXPECT_EQ(record->fitError, first[k].fitError);
        EXPECT_EQ(record->noise, first[k].noise);
        ++k;
    }
    // Only after the generator reloads does the new Shift move the fitted curves and so the
    // average error.
    measure.generator->LoadParameters();
    measure.MeasureFit();
    EXPECT_NE(measure.avgFitError, error);
}

// A month that falls back to the fixed state is measured from that state: its error uses the model
// curve there (not the fixed rates of 0.03), and its noise compares it with the month before.
TEST(CIR3FitMeasure, AFallbackMonthIsMeasuredFromTheFixedState)
{
    CIR3MeasureFolder f;
    // The middle month, flat at -0.05, is a curve for which the fit falls back to the fixed state.
    f.WriteHistory({Sloped(0.03, 0.06), Flat(-0.05), Sloped(0.04, 0.05)});
    CIR3FitMeasureClass measure(f.ParameterFile());
    ASSERT_TRUE(measure.MeasureFit());
    ASSERT_EQ(measure.records.size(), 3u);
    const FitRecordClass& before = *measure.records.at(200001);
    const FitRecordClass& fallback = *measure.records.at(200002);
    const double fixed[3] = {0.01, 0.01, 0.01};
    for (int j = 0; j < 3; ++j) EXPECT_EQ(fallback.state[j], 0.01);

    CIR3_ShortRate_IntGenerator fresh;
    const std::vector<double> model = fresh.CurveFromState(fixed);
    YieldCurveClass target;
    const std::vector<double> flat = Flat(-0.05);
    target.SetParYields(flat.data());
    double error = 0.0;
    for (int i = 0; i < 10; ++i) error += 10000.0 * std::pow(model[i] - target.GetSpotRate(i), 2);
    EXPECT_NEAR(fallback.fitError, error, 1e-9);
    // The noise runs from the previous month's fitted state to the fixed state, so a fallback
    // month still gives a finite move.
    EXPECT_NEAR(fallback.noise, Noise(fresh, before.state, fixed), 1e-9);
}

// 845 months: the bar is set at months 10, 20, ..., 840 to trunc(i * 80 / 845 + 20), never to 100.
TEST(CIR3FitMeasure, ProgressMovesEveryTenMonthsFromTwentyTowardsAHundred)
{
    CIR3MeasureFolder f;
    std::vector<std::vector<double>> curves;
    for (int k = 0; k < 845; ++k) curves.push_back(Sloped(0.02 + 0.00003 * k, 0.05 - 0.00001 * k));
    f.WriteHistory(curves);
    CIR3FitMeasureClass measure(f.ParameterFile());
    RecordingProgressBar bar;
    measure.progressBar = &bar;
    ASSERT_TRUE(measure.MeasureFit());
    EXPECT_EQ(measure.records.size(), 845u);
    std::vector<int> expected;
    // At i = 840 the value is 840 * 80 / 845 + 20 = 99.53, truncated to 99; at i = 10 it is 20.94,
    // giving 20.
    for (int i = 10; i <= 840; i += 10) expected.push_back(static_cast<int>(i * 80.0 / 845 + 20.0));
    EXPECT_EQ(bar.positions, expected);
    EXPECT_EQ(bar.positions.back(), 99);
}

TEST(CIR3FitMeasure, AnEmptyHistoryGivesZeroAveragesAndNoRecordsAndSaysSo)
{
    CIR3MeasureFolder f;
    // No history is written, so measuring has nothing to work on: it reports false and leaves the
    // bar untouched.
    CIR3FitMeasureClass measure(f.ParameterFile());
    RecordingProgressBar bar;
    measure.progressBar = &bar;
    EXPECT_FALSE(measure.MeasureFit());
    EXPECT_EQ(measure.avgFitError, 0.0);
    EXPECT_EQ(measure.avgNoise, 0.0);
    EXPECT_TRUE(measure.records.empty());
    EXPECT_TRUE(bar.positions.empty());
}

// Files that cannot be read at all, and files that read but are not a complete CIR3 set (another
// model's set among them: a DMR file starts with its own "Int rates" rows), are refused naming the file.
TEST(CIR3FitMeasure, AParameterFileThatIsNotACompleteCir3SetIsRefusedNamingTheFile)
{
    CIR3MeasureFolder f;
    const std::string full = ReadFileBytes(f.ParameterFile());
    const std::size_t cut = full.find("RW vol 2");
    // Keeps everything up to and including the line break before the RW vol 2 row, leaving five
    // parameter rows; shortRow instead stops mid-line, just before that row's name.
    const std::string fiveRows = full.substr(0, full.rfind("\r\n", cut) + 2);
    const std::string shortRow = full.substr(0, cut);
    std::string otherGroup = full;
    for (std::size_t at = otherGroup.find(",Int rates,"); at != std::string::npos;
         at = otherGroup.find(",Int rates,", at + 1))
        otherGroup.replace(at, 11, ",Money market,");
    std::string oneNameTwice = full;
    // Eight characters are replaced, so RW rev 2 appears twice and RW rev 3 not at all.
    oneNameTwice.replace(oneNameTwice.find("RW rev 3"), 8, "RW rev 2");
    const struct {
        const char* name;
        std::string bytes;
        bool readsAsAFile;   // read without error, refused as a set
    } cases[] = {{"empty-first-line.param", "\r\n" + full, false},
                 {"short-row.param", shortRow, false},
                 {"missing.param", "", false},
                 {"five-rows.param", fiveRows, true},
                 {"other-group.param", otherGroup, true},
                 {"one-name-twice.param", oneNameTwice, true},
                 {"dmr.param", ReadFileBytes(FixturePath("dmr_default.param")), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = f.folder.File(c.name);
        // The missing case writes nothing, so its path does not exist.
        if (!c.bytes.empty()) WriteFileBytes(path, c.bytes);
        try {
            CIR3FitMeasureClass measure(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const CIR3ParameterSetError& e) {
            EXPECT_TRUE(c.readsAsAFile);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        } catch (const std::runtime_error& e) {
            EXPECT_FALSE(c.readsAsAFile);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
    // The model's own file, its rows in another order, opens with its values.
    std::string reordered = full;
    const std::size_t first = reordered.find("Parameter,");
    const std::size_t second = reordered.find("\r\n", first) + 2;
    const std::size_t third = reordered.find("\r\n", second) + 2;
    // Swaps the first two parameter rows; the checks below show the list keeps the file's order
    // while values are still found by name.
    reordered = reordered.substr(0, first) + reordered.substr(second, third - second) +
                reordered.substr(first, second - first) + reordered.substr(third);
    WriteFileBytes(f.folder.File("reordered.param"), reordered);
    CIR3FitMeasureClass measure(f.folder.File("reordered.param"));
    EXPECT_EQ(measure.parameters->Count(), 19);
    EXPECT_EQ(measure.parameters->At(0)->name, "RW rev 1");
    EXPECT_DOUBLE_EQ(measure.parameters->GetValue("RW mean 1"), 0.0457);
}

// A file whose values leave the model undefined opens (the window can show and mend it), but measuring
// it is refused and keeps the earlier results.
TEST(CIR3FitMeasure, UndefiningValuesOpenButAreRefusedWhenMeasuring)
{
    CIR3MeasureFolder f;
    f.WriteHistory({Sloped(0.03, 0.06), Sloped(0.04, 0.05)});
    CIR3_ShortRate_IntGenerator g;
    // With a reversion of 1.0, kappa = -ln(1 - rev) takes the log of zero.
    g.parameters->SetValue("RN rev 2", 1.0);
    const std::string path = f.folder.File("undefined.param");
    ASSERT_TRUE(g.parameters->WriteFile(path));

    CIR3FitMeasureClass measure(path);
    EXPECT_EQ(measure.parameters->GetValue("RN rev 2"), 1.0);
    // The refusal comes before any record is stored, so records stays empty.
    EXPECT_THROW(measure.MeasureFit(), std::invalid_argument);
    EXPECT_TRUE(measure.records.empty());
    measure.parameters->SetValue("RN rev 2", 0.1832);
    // The corrected value takes effect only once the generator reloads its parameters.
    measure.generator->LoadParameters();
    EXPECT_TRUE(measure.MeasureFit());
    EXPECT_EQ(measure.records.size(), 2u);
    EXPECT_TRUE(std::isfinite(measure.avgFitError));
}
