/*
 * Tests three single-index equity generators: constant volatility, two-regime switching and
 * stochastic volatility. They check each one's name, parameter and state lists with values and
 * bounds, and its starting seed of 123. Generated sets are checked by ExpectIndexSet, and returns
 * are matched against ReseededNormalDraws from seed 124. Regime behaviour is read from the sign of
 * each return, and progress is read from a RecordingProgressBar.
 */
#include "models/equity/EquityGenerator.h"
#include "models/equity/RSEquityGenerator.h"
#include "models/equity/SLVEquityGenerator.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ListRow {
    const char* name;
    double value, min, max;
};

// Rows must match the list in count and in order, including each value and both bounds.
void ExpectList(const ParameterListClass& list, std::initializer_list<ListRow> rows)
{
    ASSERT_EQ(list.Count(), static_cast<int>(rows.size()));
    int i = 0;
    for (const ListRow& r : rows) {
        const ParameterClass* p = list.At(i++);
        EXPECT_EQ(p->name, r.name);
        EXPECT_EQ(p->value, r.value) << r.name;
        EXPECT_EQ(p->min, r.min) << r.name;
        EXPECT_EQ(p->max, r.max) << r.name;
    }
}

// The set holds one fund named after the generator with numScenarios index scenarios, every wealth index
// compounds its returns from 1, and the rate scenarios stay at 0.
void ExpectIndexSet(const ScenarioGeneratorClass& g, const ScenarioSetClass& set, int numScenarios, int numPeriods)
{
    ASSERT_EQ(set.fundNames, std::vector<std::string>{g.name});
    ASSERT_EQ(set.currentFund.size(), static_cast<std::size_t>(numScenarios));
    ASSERT_EQ(set.scenarios.size(), static_cast<std::size_t>(numScenarios));
    for (int s = 0; s < numScenarios; ++s) {
        const FundScenarioClass& f = *set.currentFund[s];
        ASSERT_EQ(f.numPoints, numPeriods + 1);
        EXPECT_EQ(f.periodReturn[0], 0.0);
        EXPECT_EQ(f.cumulative[0], 1.0);
        // Exact equality requires each wealth index to be built by this very product, in this
        // order.
        for (int t = 1; t <= numPeriods; ++t) EXPECT_EQ(f.cumulative[t], (1.0 + f.periodReturn[t]) * f.cumulative[t - 1]);
        for (int i = 0; i < IntScenarioClass::numRates; ++i)
            for (int t = 0; t <= numPeriods; ++t) ASSERT_EQ(set.scenarios[s]->rate[i][t], 0.0);
    }
}

// Returns of a two-regime model whose regimes can be told apart by sign.
std::unique_ptr<ScenarioSetClass> SignedRegimes(double p1, double p2, double start, int n, int months)
{
    // Means of ±0.1 with a volatility of 0.0001 make every return take the sign of its regime's
    // mean, so signs reveal the regime path.
    RSEquityGenerator g;
    g.parameters->SetValue("Mean return 1", 0.1);
    g.parameters->SetValue("Volatility 1", 0.0001);
    g.parameters->SetValue("Mean return 2", -0.1);
    g.parameters->SetValue("Volatility 2", 0.0001);
    g.parameters->SetValue("Prob. end regime 1", p1);
    g.parameters->SetValue("Prob. end regime 2", p2);
    g.stateVariables->SetValue("Starting regime", start);
    return g.GenerateScenarios(n, months);
}

} // namespace

TEST(EquityIndexGenerators, ConstructionGivesNamesListsAndSeed)
{
    EquityGenerator eq;
    EXPECT_EQ(eq.name, "Equity scenario generator with constant Gaussian volatility");
    EXPECT_EQ(eq.parameters->name, eq.name);
    EXPECT_EQ(eq.seed, 123);
    ExpectList(*eq.parameters, {{"Period mean return", 0.006, 0.0001, 0.1}, {"Period volatility", 0.04, 0.0001, 0.15}});
    ExpectList(*eq.stateVariables, {{"Index value", 1, 1, 1}});

    RSEquityGenerator rs;
    EXPECT_EQ(rs.name, "Regime-switching equity scenario generator");
    EXPECT_EQ(rs.parameters->name, rs.name);
    EXPECT_EQ(rs.seed, 123);
    ExpectList(*rs.parameters, {{"Mean return 1", 0.0075, -0.1, 0.1},
                                {"Volatility 1", 0.03, 0.0001, 0.15},
                                {"Mean return 2", 0, -0.1, 0.1},
                                {"Volatility 2", 0.08, 0.0001, 0.15},
                                {"Prob. end regime 1", 0.03, 0, 1},
                                {"Prob. end regime 2", 0.125, 0, 1}});
    ExpectList(*rs.stateVariables, {{"Index value", 1, 1, 1}, {"Starting regime", 1, 1, 2}});

    SLVEquityGenerator slv;
    EXPECT_EQ(slv.name, "Equity scenario generator with stochastic volatility");
    EXPECT_EQ(slv.parameters->name, slv.name);
    EXPECT_EQ(slv.seed, 123);
    ExpectList(*slv.parameters, {{"Mean return", 0.006, 0.0001, 0.1},
                                 {"Volatility mean", 0.04, 0.0001, 0.15},
                                 {"Volatility vol", 0.005, 0, 0.25},
                                 {"Volatility reversion", 0.35, 0, 1},
                                 {"Volatility max", 0.08, 0.0001, 0.2},
                                 {"Volatility min", 0.01, 0.0001, 0.1}});
    ExpectList(*slv.stateVariables, {{"Index value", 1, 1, 1}, {"Starting volatility", 0.04, 0.0001, 0.2}});
}

TEST(EquityIndexGenerators, ConstantVolatilityReturnsAreTheScaledDraws)
{
    EquityGenerator g;
    RecordingProgressBar bar;
    g.scenarioProgress = &bar;
    const int n = 3, months = 5; // an odd month count carries a kept draw into the next scenario
    auto set = g.GenerateScenarios(n, months);
    ExpectIndexSet(g, *set, n, months);
    const auto draws = ReseededNormalDraws(n, months, 124);
    for (int s = 0; s < n; ++s)
        for (int t = 1; t <= months; ++t)
            EXPECT_EQ(set->currentFund[s]->periodReturn[t], 0.006 + 0.04 * draws[s][t - 1]);
    // After three scenarios the seed stands three above its starting 123.
    EXPECT_EQ(g.seed, 126);
    // Three scenarios never reach a progress step, so the bar only records its start at 0 and its
    // reset to 0.
    EXPECT_EQ(bar.positions, (std::vector<int>{0, 0}));
}

TEST(EquityIndexGenerators, RegimeSwitchingDrawsReturnThenRegimeEnd)
{
    RSEquityGenerator g;
    auto set = g.GenerateScenarios(2, 12);
    ExpectIndexSet(g, *set, 2, 12);
    const auto draws = ReseededNormalDraws(1, 2, 124);
    // Only month 1 is checked, because the first draw goes to the return, and regime 1's
    // parameters apply from the starting regime.
    EXPECT_EQ(set->currentFund[0]->periodReturn[1], 0.0075 + 0.03 * draws[0][0]);
}

TEST(EquityIndexGenerators, RegimeEndProbabilitiesOfZeroAndOne)
{
    struct Case {
        double p1, p2, start;
        const char* signs; // the regime of months 1 .. 8: + regime 1, - regime 2
    };
    // A probability of 0 never ends the regime and 1 always ends it. For example, starting in
    // regime 2 with p2 = 1 and p1 = 0 gives one minus, then plus for good.
    const Case cases[] = {
        {0.0, 1.0, 1, "++++++++"}, {1.0, 1.0, 1, "+-+-+-+-"}, {1.0, 0.0, 1, "+-------"},
        {0.0, 1.0, 2, "-+++++++"}, {1.0, 1.0, 2, "-+-+-+-+"}, {0.0, 0.0, 2, "--------"},
    };
    for (const Case& c : cases) {
        auto set = SignedRegimes(c.p1, c.p2, c.start, 20, 8);
        for (int s = 0; s < 20; ++s)
            for (int t = 1; t <= 8; ++t)
                ASSERT_EQ(set->currentFund[s]->periodReturn[t] > 0 ? '+' : '-', c.signs[t - 1])
                    << c.p1 << " " << c.p2 << " start " << c.start << " scenario " << s << " month " << t;
    }
}

TEST(EquityIndexGenerators, RegimesEndWithTheirMonthlyProbability)
{
    auto set = SignedRegimes(0.03, 0.125, 1, 400, 120);
    int stay[2] = {0, 0}, end[2] = {0, 0};
    for (int s = 0; s < 400; ++s) {
        const double* P = set->currentFund[s]->periodReturn;
        // Stops at 119 so that month t + 1 can still be read; 400 scenarios give 47,600
        // transitions for the frequency estimates.
        for (int t = 1; t < 120; ++t) {
            const int k = P[t] > 0 ? 0 : 1;
            const int next = P[t + 1] > 0 ? 0 : 1;
            (k == next ? stay : end)[k]++;
        }
    }
    EXPECT_NEAR(static_cast<double>(end[0]) / (end[0] + stay[0]), 0.03, 0.004);
    EXPECT_NEAR(static_cast<double>(end[1]) / (end[1] + stay[1]), 0.125, 0.015);
}

TEST(EquityIndexGenerators, StochasticVolatilityStartsAtItsStartingValueAndStaysWithinBounds)
{
    SLVEquityGenerator calm;
    // With zero vol of vol the volatility stays at its starting 0.04, so each month's return is
    // the first of that month's two draws scaled by 0.04.
    calm.parameters->SetValue("Volatility vol", 0.0);
    const int months = 24;
    auto set = calm.GenerateScenarios(3, months);
    ExpectIndexSet(calm, *set, 3, months);
    auto draws = ReseededNormalDraws(3, 2 * months, 124);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(set->currentFund[s]->periodReturn[1], 0.006 + 0.04 * draws[s][0]);
        for (int t = 1; t <= months; ++t)
            EXPECT_NEAR(set->currentFund[s]->periodReturn[t], 0.006 + 0.04 * draws[s][2 * (t - 1)], 1e-15);
    }

    SLVEquityGenerator wild;
    wild.parameters->SetValue("Volatility vol", 0.25);
    auto wildSet = wild.GenerateScenarios(10, months);
    draws = ReseededNormalDraws(10, 2 * months, 124);
    int atMax = 0, atMin = 0;
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(wildSet->currentFund[s]->periodReturn[1], 0.006 + 0.04 * draws[s][0]); // z2 plays no part yet
        for (int t = 2; t <= months; ++t) {
            // Dividing out the return draw recovers the month's volatility, which must lie between
            // the min of 0.01 and the max of 0.08.
            const double v = (wildSet->currentFund[s]->periodReturn[t] - 0.006) / draws[s][2 * (t - 1)];
            EXPECT_GE(v, 0.01 - 1e-9);
            EXPECT_LE(v, 0.08 + 1e-9);
            atMax += std::fabs(v - 0.08) < 1e-9;
            atMin += std::fabs(v - 0.01) < 1e-9;
        }
    }
    // A volatility of vol of 0.25 must drive some months onto each bound, showing that both clamps
    // act.
    EXPECT_GT(atMax, 0);
    EXPECT_GT(atMin, 0);
}

TEST(EquityIndexGenerators, ProgressMovesEveryFiftyScenariosAndEndsAtZero)
{
    RecordingProgressBar bar;
    SLVEquityGenerator g;
    g.scenarioProgress = &bar;
    g.GenerateScenarios(120, 2);
    EXPECT_EQ(bar.Max(), 120);
    // With 120 scenarios the bar moves at 50 and 100, then resets to 0.
    EXPECT_EQ(bar.positions, (std::vector<int>{0, 50, 100, 0}));
}
