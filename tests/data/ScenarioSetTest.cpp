/*
 * Tests how ScenarioSetClass builds its scenarios and how they are read by series name, converted
 * from spot rates to par yields, and sized against memory. Interest-only sets hold
 * IntScenarioClass objects with ten rate series each. Fund sets keep FundScenarioClass vectors
 * keyed by fund name, and currentFund is a vector of raw pointers into one of those vectors.
 * FillSpotRates must run before any conversion test, because it marks each scenario as holding
 * spot rates. The process-messages hook is set to a local counter only around the conversion calls
 * and is cleared right after, so the lambda never outlives its captured variables.
 */
#include "data/ScenarioSet.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fills every rate of every scenario with a value that differs by scenario, maturity and point.
void FillSpotRates(ScenarioSetClass& set)
{
    for (int s = 0; s < static_cast<int>(set.scenarios.size()); ++s) {
        auto& scenario = *set.scenarios[s];
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t < scenario.numPoints; ++t)
                scenario.rate[i][t] = 0.01 + 0.002 * i + 0.0001 * (t % 37) + 0.00003 * (s % 11);
        // Without this flag, ConvertSpotToParYields leaves the rates untouched. The repeat
        // conversion further down relies on that.
        scenario.spotRates = true;
    }
}

} // namespace

TEST(ScenarioSet, InterestOnlySetHoldsZeroedScenariosOfNumPeriodsPlusOnePoints)
{
    // With no fund list the set is interest-only, and the default name is "No name provided".
    ScenarioSetClass set(3, 12);
    EXPECT_EQ(set.name, "No name provided");
    EXPECT_EQ(set.numScenarios, 3);
    EXPECT_EQ(set.numPeriods, 12);
    ASSERT_EQ(set.scenarios.size(), 3u);
    EXPECT_TRUE(set.fundNames.empty());
    EXPECT_TRUE(set.fundScenarios.empty());
    EXPECT_TRUE(set.currentFund.empty());
    for (const auto& scenario : set.scenarios) {
        // 12 periods give 13 points, because point 0 is the starting month.
        EXPECT_EQ(scenario->numPoints, 13);
        EXPECT_FALSE(scenario->spotRates);
        for (int i = 0; i < 10; ++i) {
            const std::string name = set.maturityLabels[i] + " rate";
            EXPECT_EQ(IntScenarioClass::RateSeriesName(i), name);
            EXPECT_EQ(IntScenarioClass::RateSeriesIndex(name), i);
            EXPECT_EQ(scenario->GetSeries(name), scenario->rate[i]);
            for (int t = 0; t < 13; ++t) EXPECT_EQ(scenario->rate[i][t], 0.0);
        }
    }
    // Fund series names are not rate series, so the index lookup returns -1.
    EXPECT_EQ(IntScenarioClass::RateSeriesIndex("Period return"), -1);
}

TEST(ScenarioSet, FundSetKeepsFundOrderAndPointsCurrentFundAtTheLastFund)
{
    // Both funds get numScenarios scenarios of 25 points, and the order of fundNames follows the
    // list given.
    ScenarioSetClass set(2, 24, {"Money market", "International"});
    EXPECT_EQ(set.fundNames, (std::vector<std::string>{"Money market", "International"}));
    ASSERT_EQ(set.fundScenarios.size(), 2u);
    for (const auto& [fund, scenarios] : set.fundScenarios) {
        ASSERT_EQ(scenarios.size(), 2u) << fund;
        for (const auto& scenario : scenarios) {
            EXPECT_EQ(scenario->numPoints, 25);
            EXPECT_EQ(scenario->GetSeries("Period return"), scenario->periodReturn);
            EXPECT_EQ(scenario->GetSeries("Cumulative return"), scenario->cumulative);
            EXPECT_EQ(scenario->periodReturn[24], 0.0);
            EXPECT_EQ(scenario->cumulative[24], 0.0);
        }
    }
    ASSERT_EQ(set.currentFund.size(), 2u);
    // currentFund points at the last listed fund's objects, not at copies of them.
    EXPECT_EQ(set.currentFund[1], set.fundScenarios.at("International")[1].get());

    EXPECT_TRUE(set.SelectFund("Money market"));
    EXPECT_EQ(set.currentFund[0], set.fundScenarios.at("Money market")[0].get());
    // A failed selection empties currentFund instead of keeping the previous fund.
    EXPECT_FALSE(set.SelectFund("Aggressive equity"));
    EXPECT_TRUE(set.currentFund.empty());
}

TEST(ScenarioSet, StoreFundReplacesAnEntryAndSelectsIt)
{
    ScenarioSetClass set(0, 0);
    std::vector<std::unique_ptr<FundScenarioClass>> read;
    for (int s = 0; s < 3; ++s) read.push_back(std::make_unique<FundScenarioClass>(5));
    FundScenarioClass* first = read[0].get();
    // StoreFund takes the vector by move and selects it, but it does not add the name to
    // fundNames.
    set.StoreFund("Money market", std::move(read));
    ASSERT_EQ(set.currentFund.size(), 3u);
    EXPECT_EQ(set.currentFund[0], first);
    EXPECT_TRUE(set.fundNames.empty());

    std::vector<std::unique_ptr<FundScenarioClass>> again;
    again.push_back(std::make_unique<FundScenarioClass>(2));
    set.StoreFund("Money market", std::move(again));
    ASSERT_EQ(set.fundScenarios.at("Money market").size(), 1u);
    ASSERT_EQ(set.currentFund.size(), 1u);
    // Storing under the same name replaces the three-scenario vector. FundScenarioClass(2) has 3
    // points.
    EXPECT_EQ(set.currentFund[0]->numPoints, 3);
}

TEST(ScenarioSet, EmptySetStillHasItsFixedTables)
{
    ScenarioSetClass set(0, 0);
    EXPECT_TRUE(set.scenarios.empty());
    EXPECT_EQ(set.percentileLevels[0], 1.0);
    EXPECT_EQ(set.percentileLevels[10], 0.0);
    EXPECT_EQ(set.horizonYears[9], 50);
    EXPECT_EQ(set.shortMaturityLabels[7], "10y");
    EXPECT_EQ(set.fundTypeNames[9], "Aggressive equity");
    // maturityMonths are MaturityYears rounded to whole months.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(set.maturityMonths[i], std::lround(MaturityYears[i] * 12)) << i;
}

TEST(ScenarioSet, GetValueReadsZeroOutsideTheScenario)
{
    ScenarioSetClass set(1, 360);
    auto& scenario = *set.scenarios[0];
    // Index 8 is the series named "20yr rate".
    scenario.rate[8][360] = 0.031;
    scenario.rate[8][0] = 0.02;
    EXPECT_EQ(scenario.GetValue("20yr rate", 360), 0.031);
    EXPECT_EQ(scenario.GetValue("20yr rate", 0), 0.02);
    // Reads past the last point, or before point 0, give 0.0 instead of failing.
    EXPECT_EQ(scenario.GetValue("20yr rate", 600), 0.0);
    EXPECT_EQ(scenario.GetValue("20yr rate", -1), 0.0);
    EXPECT_EQ(scenario.GetSeries("Period return"), nullptr);
    // An unknown series gives nullptr from GetSeries but makes GetValue throw.
    EXPECT_THROW(scenario.GetValue("Period return", 1), std::out_of_range);
}

TEST(ScenarioSet, FlatSpotCurveConvertsToTheHalfYearlyEquivalentRate)
{
    IntScenarioClass scenario(24);
    for (int i = 0; i < 10; ++i)
        for (int t = 0; t <= 24; ++t) scenario.rate[i][t] = 0.05;
    scenario.spotRates = true;
    scenario.ConvertSpotToParYields();
    EXPECT_FALSE(scenario.spotRates);
    // A flat annual rate r is a par yield of 2((1 + r)^0.5 - 1) with half-yearly coupons at every term.
    const double halfYearly = 2.0 * (std::sqrt(1.05) - 1.0);
    EXPECT_NEAR(halfYearly, 0.0493901532, 1e-10);
    for (int t = 0; t <= 24; ++t) {
        // The two shortest maturities keep their value, and only indexes 2 to 9 become par yields.
        EXPECT_EQ(scenario.rate[0][t], 0.05);
        EXPECT_EQ(scenario.rate[1][t], 0.05);
        for (int i = 2; i < 10; ++i) EXPECT_NEAR(scenario.rate[i][t], halfYearly, 1e-12) << i << " " << t;
    }
    const double before = scenario.rate[5][7];
    // spotRates is now false, so a second conversion changes nothing.
    scenario.ConvertSpotToParYields();
    EXPECT_EQ(scenario.rate[5][7], before);
}

TEST(ScenarioSet, CurveAtFollowsTheRateKind)
{
    ScenarioSetClass set(1, 3);
    FillSpotRates(set);
    auto& scenario = *set.scenarios[0];
    // While the rates are spot, CurveAt takes them as the curve's spot rates directly.
    YieldCurveClass spotCurve = scenario.CurveAt(2);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(spotCurve.GetSpotRate(i), scenario.rate[i][2]);

    scenario.ConvertSpotToParYields();
    YieldCurveClass parCurve = scenario.CurveAt(2);
    double par[10], spot[10];
    for (int i = 0; i < 10; ++i) par[i] = scenario.rate[i][2];
    // Bootstrapping the par yields gives the spot rates that the par curve must report.
    SpotRatesFromParYields(par, spot);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(parCurve.GetParYield(i), par[i]);
        EXPECT_EQ(parCurve.GetSpotRate(i), spot[i]);
        // Bootstrapping the converted curve gives back the spot rates beyond six months.
        if (i >= 2) {
            EXPECT_NEAR(spot[i], spotCurve.GetSpotRate(i), 1e-4) << i;
        }
    }
    // A 3-period set has points 0 to 3, so month 4 and month -1 are both out of range.
    EXPECT_THROW(scenario.CurveAt(4), std::out_of_range);
    EXPECT_THROW(scenario.CurveAt(-1), std::out_of_range);
}

TEST(ScenarioSet, ConversionMovesTheBarEveryFiftyScenariosAndPumpsEachTime)
{
    ScenarioSetClass set(120, 2);
    FillSpotRates(set);
    int pumps = 0;
    SetProcessPendingMessagesHook([&] { ++pumps; });
    RecordingProgressBar bar;
    set.ConvertSpotToParYields(&bar);
    SetProcessPendingMessagesHook(nullptr);
    // With 120 scenarios the bar shows 1, 51 and 101, then resets to 0. Each move pumps messages
    // once, which makes 4 pumps.
    EXPECT_EQ(bar.positions, (std::vector<int>{1, 51, 101, 0}));
    EXPECT_EQ(pumps, 4);
    for (const auto& scenario : set.scenarios) EXPECT_FALSE(scenario->spotRates);
}

TEST(ScenarioSet, ConversionWithoutBarPumpsNothingAndMatchesEveryThreadCount)
{
    // The ASSERT_EQ below needs bit-identical rates whether one thread or five do the work.
    ScenarioSetClass one(77, 13), many(77, 13);
    FillSpotRates(one);
    FillSpotRates(many);
    int pumps = 0;
    SetProcessPendingMessagesHook([&] { ++pumps; });
    one.ConvertSpotToParYields(nullptr, 1);
    many.ConvertSpotToParYields(nullptr, 5);
    SetProcessPendingMessagesHook(nullptr);
    EXPECT_EQ(pumps, 0);
    for (int s = 0; s < 77; ++s) {
        YieldCurveClass curve;
        double spot[10];
        // This repeats FillSpotRates' formula at the last point, t = 13.
        for (int i = 0; i < 10; ++i) spot[i] = 0.01 + 0.002 * i + 0.0001 * (13 % 37) + 0.00003 * (s % 11);
        curve.SetSpotRates(spot);
        for (int i = 0; i < 10; ++i) {
            // Each converted final point must equal the par yield of a fresh curve built from the
            // same spot rates.
            EXPECT_EQ(one.scenarios[s]->rate[i][13], curve.GetParYield(i));
            for (int t = 0; t <= 13; ++t) ASSERT_EQ(one.scenarios[s]->rate[i][t], many.scenarios[s]->rate[i][t]);
        }
    }
}

TEST(ScenarioSet, SetTooLargeForMemoryFailsWithAClearError)
{
    try {
        // 100000 scenarios of 2^30 + 1 points cannot be allocated. The message names both counts
        // as they were requested.
        ScenarioSetClass set(100000, 1 << 30, {"Money market"});
        FAIL() << "a set of petabytes was allocated";
    } catch (const ScenarioMemoryError& e) {
        EXPECT_STREQ(e.what(), "There is not enough memory for 100000 scenarios of 1073741824 months.");
    }
    EXPECT_THROW(ScenarioSetClass::CheckMemoryFor(2000000000, 2000000000, 10), ScenarioMemoryError);
    EXPECT_NO_THROW(ScenarioSetClass::CheckMemoryFor(10, 1200, 10));
    // Worked size: 10000 × 1201 points × 30 × 8 bytes = 2,882,400,000 bytes.
    EXPECT_EQ(ScenarioSetClass::SeriesBytes(10000, 1200, 10), 10000ull * 1201 * 30 * 8);
    // A negative period count is an argument error, while a count that is too large is a memory
    // error.
    EXPECT_THROW(IntScenarioClass scenario(-1), std::invalid_argument);
    EXPECT_THROW(FundScenarioClass scenario(2147483647), ScenarioMemoryError);
}
