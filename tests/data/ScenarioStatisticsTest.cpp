/*
 * Tests the statistics that ScenarioSetClass and IntScenarioClass compute over scenario series:
 * percentile tables, yield-curve shape frequencies, runs past a level, running geometric averages,
 * realised volatility, fractions below zero, tail means and per-horizon tables. SetOf gives a set
 * that only claims n scenarios, which is enough for functions that work on arrays the caller
 * passes in. SetCurve writes the three maturities whose ordering CurveShapeOf classes. Values read
 * past a series' end come back as 0.0, and several expectations depend on that.
 */
#include "data/ScenarioSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// A missing value makes a curve unclassifiable and breaks a run.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A set whose statistics see n scenarios, without allocating any.
ScenarioSetClass SetOf(int n)
{
    // No scenarios are allocated, so only caller-supplied arrays may be used with this set.
    ScenarioSetClass set;
    set.numScenarios = n;
    return set;
}

void SetCurve(IntScenarioClass& scenario, int t, double y1, double y7, double y20)
{
    // Indexes 2, 6 and 8 hold the 1-, 7- and 20-year rates.
    scenario.rate[2][t] = y1;
    scenario.rate[6][t] = y7;
    scenario.rate[8][t] = y20;
}

} // namespace

TEST(ScenarioStatistics, PercentileTableOfOneToN)
{
    struct Case {
        int n;
        std::vector<double> expected;
    };
    // Worked: for n = 100 the median entry is 50.5, the mean of 50 and 51, and the table runs from
    // the highest level to the lowest.
    for (const Case& c : {Case{100, {100, 99.5, 95.5, 85.5, 70.5, 50.5, 30.5, 15.5, 5.5, 1.5, 1}},
                          Case{1000, {1000, 990.5, 950.5, 850.5, 700.5, 500.5, 300.5, 150.5, 50.5, 10.5, 1}}}) {
        const ScenarioSetClass set = SetOf(c.n);
        std::vector<double> values(c.n);
        // 37 shares no factor with 100 or 1000, so every value from 1 to n appears exactly once.
        for (int i = 0; i < c.n; ++i) values[i] = (i * 37) % c.n + 1;   // 1 .. n out of order
        EXPECT_EQ(set.PercentileTable(values.data()), c.expected) << c.n;
        // PercentileTable sorts the caller's array in place.
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        EXPECT_EQ(set.Percentile(values.data(), 0.5), c.expected[5]);
    }
    const ScenarioSetClass empty = SetOf(0);
    // With no scenarios every entry is NaN.
    for (double x : empty.PercentileTable(nullptr)) EXPECT_TRUE(std::isnan(x));
}

TEST(ScenarioStatistics, CurveShapesCountYearlyPointsFromYearTwentyBeforeTheLastPoint)
{
    // Only whole years from year 20 up to, but not including, the last point are classed: months
    // 240 and 252.
    ScenarioSetClass set(2, 264);
    for (int t : {240, 252}) SetCurve(*set.scenarios[0], t, 0.01, 0.02, 0.03);
    SetCurve(*set.scenarios[1], 240, 0.03, 0.02, 0.01);
    SetCurve(*set.scenarios[1], 252, 0.03, 0.01, 0.02);
    // Month 264 is the last point and month 246 is no whole year: neither is classed.
    for (int t : {246, 264}) {
        SetCurve(*set.scenarios[0], t, 0.01, 0.05, 0.02);
        SetCurve(*set.scenarios[1], t, 0.01, 0.05, 0.02);
    }
    // Worked: scenario 0 is rising at both years, giving shape 0 twice. Scenario 1 is falling at
    // 240 (shape 1) and dipped at 252 (shape 3). That gives 2, 1, 0 and 1 out of 4.
    EXPECT_EQ(set.CurveShapeFrequencies(), (std::vector<double>{0.5, 0.25, 0.0, 0.25}));
}

TEST(ScenarioStatistics, CurveShapeTiesAndMissingValues)
{
    struct Case {
        double y1, y7, y20;
        int shape;
    };
    // Ties count as rising unless the long end drops. A NaN gives shape 4, which is not one of the
    // four frequencies.
    for (const Case& c : {Case{0.02, 0.02, 0.02, 0}, Case{0.02, 0.02, 0.01, 1}, Case{0.01, 0.02, 0.02, 0},
                          Case{0.01, 0.03, 0.02, 2}, Case{0.02, 0.01, 0.03, 3}, Case{kNaN, 0.01, 0.02, 4}}) {
        EXPECT_EQ(CurveShapeOf(c.y1, c.y7, c.y20), c.shape) << c.y1 << " " << c.y7 << " " << c.y20;
    }
    ScenarioSetClass set(1, 253);
    SetCurve(*set.scenarios[0], 240, kNaN, 0.01, 0.02);
    SetCurve(*set.scenarios[0], 252, 0.02, 0.01, 0.03);
    // The NaN year leaves the denominator, so the one classed point makes shape 3 the whole share.
    EXPECT_EQ(set.CurveShapeFrequencies(), (std::vector<double>{0, 0, 0, 1}));

    ScenarioSetClass shortSet(1, 240);
    // At 240 months year 20 is the last point, so nothing is classed and every share is NaN.
    for (double x : shortSet.CurveShapeFrequencies()) EXPECT_TRUE(std::isnan(x));
}

TEST(ScenarioStatistics, RunsAtOrBelowALevel)
{
    ScenarioSetClass set(4, 20);
    for (auto& scenario : set.scenarios) std::fill_n(scenario->rate[8], 21, 0.03);
    auto& run = *set.scenarios[0];
    // Months 1 to 4 at 0.01 plus month 5 at 0.02 make a run of exactly 5.
    std::fill_n(run.rate[8] + 1, 4, 0.01);
    run.rate[8][5] = 0.02;   // equal to the level: the run goes on
    EXPECT_TRUE(run.HasRunAtOrBelow("20yr rate", 0.02, 5));
    EXPECT_FALSE(run.HasRunAtOrBelow("20yr rate", 0.02, 6));
    // A run of length 0 is always found.
    EXPECT_TRUE(run.HasRunAtOrBelow("20yr rate", 0.0, 0));

    auto& start = *set.scenarios[1];
    start.rate[8][0] = 0.0;   // the starting month never counts
    EXPECT_FALSE(start.HasRunAtOrBelow("20yr rate", 0.02, 1));

    auto& broken = *set.scenarios[2];
    std::fill_n(broken.rate[8] + 1, 6, 0.01);
    // The NaN at month 3 splits the run, and months 4 to 6 give only 3.
    broken.rate[8][3] = kNaN;
    EXPECT_FALSE(broken.HasRunAtOrBelow("20yr rate", 0.02, 4));
    EXPECT_TRUE(broken.HasRunAtOrBelow("20yr rate", 0.02, 3));

    // Only scenario 0 has a 5-month run, so the fraction is 1 of 4.
    EXPECT_EQ(set.FractionWithRunAtOrBelow("20yr rate", 0.02, 5), 0.25);
    // Scenarios 1 and 3 hold 0.03 for all 20 months after the start. No set has 21 months after
    // its start.
    EXPECT_EQ(set.FractionWithRunAtOrAbove("20yr rate", 0.03, 20), 0.5);
    EXPECT_EQ(set.FractionWithRunAtOrAbove("20yr rate", 0.03, 21), 0.0);
    EXPECT_THROW(set.FractionWithRunAtOrBelow("Period return", 0.02, 5), std::out_of_range);

    // A zero-period scenario has only its starting point, so no run of 1 fits.
    IntScenarioClass single(0);
    EXPECT_TRUE(single.HasRunAtOrBelow("1yr rate", 1.0, 0));
    EXPECT_FALSE(single.HasRunAtOrBelow("1yr rate", 1.0, 1));
}

TEST(ScenarioStatistics, RunningGeometricAverage)
{
    IntScenarioClass scenario(3);
    double* v = scenario.rate[8];
    v[0] = 5.0;   // the starting month plays no part
    v[1] = 0.1;
    v[2] = 0.1;
    v[3] = -0.5;
    auto g = scenario.RunningGeometricAverage("20yr rate");
    ASSERT_EQ(g.size(), 4u);
    EXPECT_NEAR(g[1], 0.1, 1e-15);
    EXPECT_NEAR(g[2], 0.1, 1e-15);
    // The average compounds 1 + v over months 1 to t: (1.1 × 1.1 × 0.5)^(1/3) - 1.
    EXPECT_NEAR(g[3], std::cbrt(1.1 * 1.1 * 0.5) - 1.0, 1e-15);
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(scenario.RunningGeometricAverageAt("20yr rate", t), g[t]);
    // Month 4 lies past the 3-period scenario and reads 0.0.
    EXPECT_EQ(scenario.RunningGeometricAverageAt("20yr rate", 4), 0.0);

    v[1] = 0.0;
    v[2] = 0.21;
    g = scenario.RunningGeometricAverage("20yr rate");
    EXPECT_EQ(g[1], 0.0);
    // Worked: (1.0 × 1.21)^(1/2) - 1 = 0.1.
    EXPECT_NEAR(g[2], 0.1, 1e-15);
}

TEST(ScenarioStatistics, VolatilityAndValuesBelowZero)
{
    ScenarioSetClass set(2, 24);
    for (int t = 0; t <= 24; ++t) {
        set.scenarios[0]->rate[2][t] = 0.01 * t;
        set.scenarios[0]->rate[8][t] = 0.05;
        set.scenarios[1]->rate[2][t] = -0.001;
    }
    const auto& s = *set.scenarios[0];
    // Month 11 gives 0.0, while month 12 gives the squared changes into points 2 to 12 over 12.
    EXPECT_EQ(s.RealisedVolatility("1yr rate", 11), 0.0);
    // Eleven changes of 0.01 each.
    EXPECT_DOUBLE_EQ(s.RealisedVolatility("1yr rate", 12), std::sqrt(11 * 1e-4 / 12));
    // Past the end the series reads 0.0: the change into point 25 is -0.24.
    EXPECT_DOUBLE_EQ(s.RealisedVolatility("1yr rate", 26), std::sqrt((9 * 1e-4 + 0.24 * 0.24) / 12));

    // Scenario 1 is negative everywhere. Month 30 reads 0.0, which is not below zero.
    EXPECT_EQ(set.FractionBelowZeroAt("1yr rate", 5), 0.5);
    EXPECT_EQ(set.FractionBelowZeroAt("1yr rate", 0), 0.5);
    EXPECT_EQ(set.FractionBelowZeroAt("1yr rate", 30), 0.0);
}

TEST(ScenarioStatistics, ValuesAtTakeRatesOrLogWealth)
{
    ScenarioSetClass set(2, 12, {"Money market"});
    set.scenarios[1]->rate[0][6] = 0.02;
    set.currentFund[0]->cumulative[6] = 1.5;
    set.currentFund[1]->cumulative[6] = 1.0;
    EXPECT_TRUE(ScenarioSetClass::IsRateSeries("3mo rate"));
    // Every name except the two fund series counts as a rate.
    EXPECT_TRUE(ScenarioSetClass::IsRateSeries("anything"));
    EXPECT_FALSE(ScenarioSetClass::IsRateSeries("Cumulative return"));
    EXPECT_FALSE(ScenarioSetClass::IsRateSeries("Period return"));
    EXPECT_EQ(set.ValuesAt("3mo rate", 6), (std::vector<double>{0.0, 0.02}));
    // Fund wealth is taken as its logarithm, so a cumulative value of 1.0 gives 0.
    EXPECT_EQ(set.ValuesAt("Cumulative return", 6), (std::vector<double>{std::log(1.5), 0.0}));
}

TEST(ScenarioStatistics, TailMeanRoundsTheCountHalfAwayFromZero)
{
    const ScenarioSetClass set = SetOf(10);
    std::vector<double> sorted(10);
    std::iota(sorted.begin(), sorted.end(), 1.0);
    EXPECT_EQ(set.TailMean(sorted.data(), 0.25), 2.0);   // k = 3: (1 + 2 + 3) / 3
    EXPECT_EQ(set.TailMean(sorted.data(), 0.04), 1.0);   // k = 0
    EXPECT_EQ(set.TailMean(sorted.data(), 0.05), 1.0);   // k = 1
    EXPECT_EQ(set.TailMean(sorted.data(), 1.0), 5.5);
    // Fractions above 1 average the whole set.
    EXPECT_EQ(set.TailMean(sorted.data(), 3.0), 5.5);
    // An empty set has no tail, so the mean is NaN.
    EXPECT_TRUE(std::isnan(SetOf(0).TailMean(nullptr, 0.5)));
}

TEST(ScenarioStatistics, HorizonTablesFillEightOrTenHorizons)
{
    for (int months : {360, 600}) {
        ScenarioSetClass set(3, months);
        for (int s = 0; s < 3; ++s)
            for (int t = 0; t <= months; ++t) {
                set.scenarios[s]->rate[7][t] = 0.001 * s + 0.00001 * t + 0.0001 * (t % 5);
                set.scenarios[s]->rate[9][t] = 0.04;
            }
        // A 30-year set reaches 8 horizons, and a 50-year set reaches all 10. The columns past the
        // set stay 0.0.
        const int filled = months >= 600 ? 10 : 8;
        const Array2DClass values = set.HorizonValues("10yr rate");
        const Array2DClass averages = set.HorizonGeometricAverages("10yr rate");
        // Differences take the second series minus the first at each horizon.
        const Array2DClass differences = set.HorizonDifferences("10yr rate", "30yr rate");
        ASSERT_EQ(values.Rows(), 3u);
        ASSERT_EQ(values.Cols(), 10u);
        for (std::uint32_t s = 0; s < 3; ++s) {
            const auto& scenario = *set.scenarios[s];
            const auto g = scenario.RunningGeometricAverage("10yr rate");
            for (int k = 0; k < 10; ++k) {
                const int t = 12 * set.horizonYears[k];
                const bool on = k < filled;
                EXPECT_EQ(values(s, k), on ? scenario.rate[7][t] : 0.0) << months << " " << k;
                EXPECT_EQ(averages(s, k), on ? g[t] : 0.0);
                EXPECT_EQ(differences(s, k), on ? 0.04 - scenario.rate[7][t] : 0.0);
            }
        }
    }
    for (int months : {600, 601}) {
        ScenarioSetClass set(1, months);
        for (int t = 0; t <= months; ++t) set.scenarios[0]->rate[0][t] = (t % 2) * 0.01;
        const Array2DClass vol = set.HorizonVolatilities("3mo rate");
        // Every change is ±0.01, so each horizon gives 11 squared changes over 12.
        const double expected = std::sqrt(11 * 1e-4 / 12);
        for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(vol(0, k), expected);
        // At 600 months the 50-year volatility stays 0.0, and one more month fills it.
        EXPECT_EQ(vol(0, 9) != 0.0, months > 600) << months;
    }
}

TEST(ScenarioStatistics, FundSeriesTablesUseTheCurrentFund)
{
    ScenarioSetClass set(2, 12, {"Money market"});
    // currentFund[1] is the single fund's scenario 1, so HorizonValues reads its cumulative
    // series.
    for (int t = 0; t <= 12; ++t) set.currentFund[1]->cumulative[t] = 1.0 + 0.01 * t;
    const Array2DClass values = set.HorizonValues("Cumulative return");
    // The first horizon is month 12: 1.0 + 0.01 × 12.
    EXPECT_EQ(values(1, 0), 1.12);
    EXPECT_EQ(values(1, 1), 0.0);   // month 24 lies past a 12-month set
}
