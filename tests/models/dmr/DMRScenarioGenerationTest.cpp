/*
 * Tests GenerateScenarios of the DMR generator over a yield-curve grid built by GridOfCurves. They
 * check the set's shape, wealth as the running product of 1 + return, and the same bits across
 * repeated runs, shorter runs and thread counts. They also check the misfit between the starting
 * curve and the grid that fades over 24 points, equity returns that ignore the rates, progress
 * reporting, and the errors that end a request. The helpers build a grid whose curve is linear in
 * the state or the same at every node. Generate points a generator at that grid, sets its thread
 * count and asks for a set, and ExpectSameScenarios compares sets by bits.
 */
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"
#include "data/YieldCurve.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "models/GenerationFaults.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Bounds on binary fractions, so the node counts are exact: 6 x 4 x 5 nodes.
const double kMin[3] = {-0.0625, 0.0, 0.0};
const double kMax[3] = {0.25, 0.1875, 2.0};
const double kStep[3] = {0.0625, 0.0625, 0.5};

// Each spot rate is linear in the state: at node {0.0625, 0.125, 1.5}, spot[0] = 0.004 + 0.0375 +
// 0.04375 + 0 = 0.08525.
void LinearSpot(const double x[3], double spot[10])
{
    for (int k = 0; k < 10; ++k) spot[k] = 0.004 + 0.6 * x[0] + 0.35 * x[1] * (1 + k / 9.0) + 0.001 * (x[2] - 1) * k / 9.0;
}

std::unique_ptr<StateVariableFitterClass> LinearGrid()
{
    return GridOfCurves(kMin, kMax, kStep, LinearSpot);
}

std::unique_ptr<StateVariableFitterClass> FlatGrid(const double spot[10])
{
    // Every node gets the same ten rates, whatever its state.
    return GridOfCurves(kMin, kMax, kStep, [&](const double*, double out[10]) {
        for (int k = 0; k < 10; ++k) out[k] = spot[k];
    });
}

std::unique_ptr<ScenarioSetClass> Generate(StateVariableFitterClass& grid, int scenarios, int months, int threads = 1,
                                           DMR_ShortRate_IntGenerator* use = nullptr)
{
    DMR_ShortRate_IntGenerator own;
    // Uses a fresh generator unless the caller passes one to inspect afterwards.
    DMR_ShortRate_IntGenerator& g = use ? *use : own;
    // The generator keeps only a pointer to the caller's grid, which therefore must outlive the
    // call.
    g.curveDatabase = &grid;
    g.generationThreads = threads;
    return g.GenerateScenarios(scenarios, months);
}

// Bitwise equality of the first n scenarios of two sets.
void ExpectSameScenarios(const ScenarioSetClass& a, const ScenarioSetClass& b, int n)
{
    ASSERT_EQ(a.numPeriods, b.numPeriods);
    // Point 0 is the start, so a run of n months has n + 1 points.
    const int points = a.numPeriods + 1;
    for (int s = 0; s < n; ++s) {
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(std::memcmp(a.scenarios[s]->rate[i], b.scenarios[s]->rate[i], points * sizeof(double)), 0)
                << "scenario " << s << " rate " << i;
        for (const auto& [fund, scenarios] : a.fundScenarios) {
            const FundScenarioClass& x = *scenarios[s];
            const FundScenarioClass& y = *b.fundScenarios.at(fund)[s];
            ASSERT_EQ(std::memcmp(x.periodReturn, y.periodReturn, points * sizeof(double)), 0) << fund << " " << s;
            ASSERT_EQ(std::memcmp(x.cumulative, y.cumulative, points * sizeof(double)), 0) << fund << " " << s;
        }
    }
}

} // namespace

TEST(DMRGenerateScenarios, SetShapeAndWealthIsTheProductOfReturns)
{
    auto grid = LinearGrid();
    DMR_ShortRate_IntGenerator g;
    auto set = Generate(*grid, 4, 30, 1, &g);
    EXPECT_EQ(set->numScenarios, 4);
    EXPECT_EQ(set->numPeriods, 30);
    const std::vector<std::string> names = {"Aggressive equity", "Corp bond 1-5", "Corp bond 5-10",
                                            "Diversified equity", "High yield bond", "Intermediate govt",
                                            "Intermediate risk equity", "International", "Long corp bond",
                                            "Money market"};
    EXPECT_EQ(set->fundNames, names);
    // The seed counter ends at 19 plus the number of scenarios generated, here 4.
    EXPECT_EQ(g.seed, 19 + 4);
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(set->scenarios[s]->spotRates);
        for (const auto& [fund, scenarios] : set->fundScenarios) {
            const FundScenarioClass& f = *scenarios[s];
            EXPECT_EQ(f.cumulative[0], 1.0);
            double wealth = 1.0;
            for (int t = 1; t <= 30; ++t) {
                // Recomputed in the same order, (1 + r) times wealth, so the cumulative value can
                // be compared exactly.
                wealth = (1 + f.periodReturn[t]) * wealth;
                EXPECT_EQ(f.cumulative[t], wealth) << fund;
                EXPECT_TRUE(std::isfinite(f.periodReturn[t]));
                EXPECT_NE(f.periodReturn[t], 0.0) << fund;
            }
        }
    }
}

TEST(DMRGenerateScenarios, SameInputsSameSetAndLongerRunsStartWithShorterOnes)
{
    auto grid = LinearGrid();
    auto a = Generate(*grid, 5, 25);
    auto b = Generate(*grid, 5, 25);
    ExpectSameScenarios(*a, *b, 5);
    auto shortRun = Generate(*grid, 3, 25);
    // The first three scenarios of a five-scenario run equal a three-scenario run, so a scenario's
    // draws do not depend on how many follow it.
    ExpectSameScenarios(*a, *shortRun, 3);
}

TEST(DMRGenerateScenarios, SameSetForAnyThreadCountAcrossBlocks)
{
    // More scenarios than one block, and an odd month count, so a normal value is pending at the
    // equity reseed of every scenario.
    auto grid = LinearGrid();
    auto one = Generate(*grid, 230, 13, 1);
    for (int threads : {2, 3, 8}) {
        auto many = Generate(*grid, 230, 13, threads);
        ExpectSameScenarios(*one, *many, 230);
    }
}

TEST(DMRGenerateScenarios, MisfitIsFullAtPointZeroAndGoneFromPoint24)
{
    // Every node holds the same curve, so the database's spot rates are that curve at every state and
    // the rates follow from the starting curve alone.
    double spot[10];
    for (int k = 0; k < 10; ++k) spot[k] = 0.02 + 0.002 * k;
    auto grid = FlatGrid(spot);
    DMR_ShortRate_IntGenerator g;
    const double start[10] = {0.01, 0.012, 0.015, 0.02, 0.022, 0.025, 0.03, 0.031, 0.035, 0.036};
    for (int i = 0; i < 10; ++i) g.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], start[i]);
    auto set = Generate(*grid, 2, 30, 1, &g);
    double par[10];
    ParYieldsFromSpotRates(spot, par);
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 10; ++i) {
            // The starting curve is compared with the grid's curve as par yields, and the
            // difference fades linearly over 24 points.
            const double misfit = start[i] - par[i];
            const double* rate = set->scenarios[s]->rate[i];
            // Worked fade: point 0 carries the whole misfit, point 1 carries 23/24 of it, point 23
            // carries 1/24, and from point 24 on the rate is the grid's spot rate alone.
            EXPECT_NEAR(rate[0], spot[i] + misfit, 1e-15);
            EXPECT_NEAR(rate[1], spot[i] + misfit * 23 / 24, 1e-15);
            EXPECT_NEAR(rate[23], spot[i] + misfit / 24, 1e-15);
            for (int t = 24; t <= 30; ++t) EXPECT_NEAR(rate[t], spot[i], 1e-15) << t;
        }
    }
}

TEST(DMRGenerateScenarios, StartingOnANodeCurveFitsThatNode)
{
    auto grid = LinearGrid();
    const double node[3] = {0.0625, 0.125, 1.5};
    double spot[10], par[10];
    LinearSpot(node, spot);
    ParYieldsFromSpotRates(spot, par);
    DMR_ShortRate_IntGenerator g;
    for (int i = 0; i < 10; ++i) g.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], spot[i]);
    auto set = Generate(*grid, 1, 2, 1, &g);
    // Starting rates taken from a node's own curve fit the state back to that node within 1e-12.
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(g.startState[d], node[d], 1e-12);
    // The misfit at point 0 is spot minus par, since the starting rates here are spot rates while
    // the misfit is measured against par yields.
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(set->scenarios[0]->rate[i][0], spot[i] + (spot[i] - par[i]), 1e-13);
}

TEST(DMRGenerateScenarios, EquityReturnsIgnoreTheRatesBondReturnsFollowThem)
{
    double low[10], high[10];
    for (int k = 0; k < 10; ++k) {
        low[k] = 0.02;
        high[k] = 0.06;
    }
    auto lowGrid = FlatGrid(low);
    auto highGrid = FlatGrid(high);
    auto a = Generate(*lowGrid, 3, 12);
    auto b = Generate(*highGrid, 3, 12);
    for (int s = 0; s < 3; ++s) {
        // The four equity funds give bit-equal returns under flat curves of 0.02 and 0.06.
        for (const char* fund : {"Diversified equity", "International", "Intermediate risk equity", "Aggressive equity"})
            EXPECT_EQ(std::memcmp(a->fundScenarios.at(fund)[s]->periodReturn, b->fundScenarios.at(fund)[s]->periodReturn,
                                  13 * sizeof(double)), 0) << fund;
        // Money market and Long corp bond returns differ between the two curves at month 5.
        for (const char* fund : {"Money market", "Long corp bond"})
            EXPECT_NE(a->fundScenarios.at(fund)[s]->periodReturn[5], b->fundScenarios.at(fund)[s]->periodReturn[5]);
    }
}

TEST(DMRGenerateScenarios, EditedFundsInTheMapNeverReachGeneration)
{
    auto grid = LinearGrid();
    auto plain = Generate(*grid, 2, 12);
    DMR_ShortRate_IntGenerator g;
    g.funds.at("Diversified equity")->parameters->SetValue("a", 3.0);
    g.funds.at("Long corp bond")->parameters->SetValue("spread mean", 0.09);
    auto edited = Generate(*grid, 2, 12, 1, &g);
    // Edits to g.funds leave the generated set equal to the unedited one, and the edited value
    // stays in the map.
    ExpectSameScenarios(*plain, *edited, 2);
    EXPECT_EQ(g.funds.at("Diversified equity")->parameters->GetValue("a"), 3.0);
}

TEST(DMRGenerateScenarios, NoMonthsAndNoScenarios)
{
    auto grid = LinearGrid();
    auto set = Generate(*grid, 2, 0);
    for (const auto& [fund, scenarios] : set->fundScenarios) {
        // Zero months gives each fund scenario one point, with wealth 1.
        EXPECT_EQ(scenarios[1]->numPoints, 1);
        EXPECT_EQ(scenarios[1]->cumulative[0], 1.0);
    }

    RecordingProgressBar bar;
    DMR_ShortRate_IntGenerator g;
    g.scenarioProgress = &bar;
    g.startState[0] = g.startState[1] = g.startState[2] = -7;
    auto empty = Generate(*grid, 0, 12, 1, &g);
    EXPECT_TRUE(empty->scenarios.empty());
    // The start state is fitted even when no scenarios are asked for, replacing the -7 marks.
    EXPECT_NE(g.startState[0], -7);
    EXPECT_EQ(bar.position, 0);
}

TEST(DMRGenerateScenarios, ProgressMovesAfterEveryFiftiethScenario)
{
    auto grid = LinearGrid();
    for (int threads : {1, 8}) {
        RecordingProgressBar bar;
        DMR_ShortRate_IntGenerator g;
        g.scenarioProgress = &bar;
        Generate(*grid, 120, 2, threads, &g);
        EXPECT_EQ(bar.max, 120);
        // With 120 scenarios the bar moves to 0, 50 and 100, then returns to 0 at the end, on one
        // thread or eight.
        EXPECT_EQ(bar.positions, (std::vector<int>{0, 50, 100, 0}));
    }
}

TEST(DMRGenerateScenarios, RefusesAMissingOrIncompleteDatabase)
{
    DMR_ShortRate_IntGenerator g;
    // With no database set, generation throws std::runtime_error.
    EXPECT_THROW(g.GenerateScenarios(1, 12), std::runtime_error);
    auto grid = LinearGrid();
    // Removing one node's curve leaves the grid incomplete, which must be refused with a message
    // naming the yield curve database.
    grid->curves.erase(grid->curves.begin());
    g.curveDatabase = grid.get();
    try {
        g.GenerateScenarios(1, 12);
        FAIL() << "an incomplete grid was used";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("yield curve database"), std::string::npos) << e.what();
    }
}

TEST(DMRGenerateScenarios, AStateThatStopsBeingANumberEndsTheRequest)
{
    auto grid = LinearGrid();
    for (int threads : {1, 4}) {
        // A correlation above 1, as a ".curves" file may carry it unclamped.
        DMR_ShortRate_IntGenerator g;
        // Writes the value directly rather than through SetValue, so 1.5 reaches generation as it
        // stands.
        g.parameters->Find("Correlation of shocks")->value = 1.5;
        try {
            Generate(*grid, 6, 12, threads, &g);
            FAIL() << "a NaN state produced a set";
        } catch (const std::runtime_error& e) {
            // The message names the scenario and month where the state stopped being a number,
            // here scenario 1 at month 1 on one thread or four.
            EXPECT_NE(std::string(e.what()).find("scenario 1, month 1"), std::string::npos) << e.what();
        }
    }
}

TEST(DMRGenerateScenarios, AFailureInALaterBlockOrTheSecondPhaseEndsTheRequest)
{
    auto grid = LinearGrid();
    const struct {
        int threads, block;
        GenerationPhase phase;
    } cases[] = {
        {1, 1, GenerationPhase::First},  {1, 1, GenerationPhase::Second}, {1, 2, GenerationPhase::First},
        {1, 2, GenerationPhase::Second}, {1, 0, GenerationPhase::Second}, {4, 1, GenerationPhase::First},
        {4, 1, GenerationPhase::Second}, {3, 0, GenerationPhase::Second},
    };
    for (const auto& c : cases) {
        // 130 scenarios: blocks of 50 on one thread (the last one short), of 100 on three or four.
        const int s = c.block * DefaultScenarioBlockSize(c.threads) + 7;
        SCOPED_TRACE(testing::Message() << "scenario " << s << ", phase " << static_cast<int>(c.phase) << " on "
                                        << c.threads << " threads");
        DMR_ShortRate_IntGenerator g;
        {
            // FailingScenario makes scenario s fail in the given phase until it goes out of scope
            // at the closing brace.
            FailingScenario failing(s, c.phase);
            try {
                Generate(*grid, 130, 12, c.threads, &g);
                ADD_FAILURE() << "a set was produced";
            } catch (const std::runtime_error& e) {
                // The error that ends the request is the one the failing scenario raised, its
                // message unchanged.
                EXPECT_EQ(std::string(e.what()), FailingScenario::Message(s));
            }
        }
        // The model keeps the seed counter of the blocks handed over before the failing one.
        EXPECT_EQ(g.seed, 19 + c.block * DefaultScenarioBlockSize(c.threads));
        // The failed run leaves nothing behind: the same generator then gives the set a fresh one gives.
        auto again = Generate(*grid, 130, 12, c.threads, &g);
        auto fresh = Generate(*grid, 130, 12, 1);
        ExpectSameScenarios(*again, *fresh, 130);
    }
}

TEST(DMRGenerateScenarios, ADatabaseOfRatesThatAreNotNumbersEndsTheRequest)
{
    // A ".curves" file may carry "nan" rates, which read as such.
    double spot[10];
    for (double& x : spot) x = std::numeric_limits<double>::quiet_NaN();
    auto grid = FlatGrid(spot);
    try {
        Generate(*grid, 2, 12);
        FAIL() << "a set of rates that are not numbers was produced";
    } catch (const std::runtime_error& e) {
        // A grid whose rates are NaN fails at month 0, before any step is taken.
        EXPECT_NE(std::string(e.what()).find("scenario 1, month 0"), std::string::npos) << e.what();
    }
}

TEST(DMRGenerateScenarios, ScenarioRatesDrawFromSeedTwentyPlusTheirIndex)
{
    // Scenario 2 by hand: its own stream seeded with 22, three normals a month (short rate, point,
    // volatility multiple), the point's shock correlated with the rate's, and the grid's curve plus the
    // fading misfit that point 0 carries in full.
    auto grid = LinearGrid();
    DMR_ShortRate_IntGenerator g;
    auto set = Generate(*grid, 3, 3, 1, &g);

    double start[10];
    // The first ten state variables are the starting rates, fitted to a point of the grid below.
    for (int i = 0; i < 10; ++i) start[i] = g.stateVariables->At(i)->value;
    const std::array<double, 3> fitted = grid->FitState(start);
    double point0[3] = {fitted[0], fitted[1], fitted[2]};
    auto curve0 = grid->CurveAt(point0);
    DMR_ShortRate_IntGenerator model;
    model.LoadParameters();
    model.r = fitted[0];
    model.m = fitted[1];
    model.v = fitted[2];
    RandomStreamClass random(22);
    const double rho = 0.2;
    for (int t = 1; t <= 3; ++t) {
        const double za = random.Normal(), zb = random.Normal(), zc = random.Normal();
        // The point's shock is correlated with the rate's at 0.2: z[1] = 0.2 za + sqrt(1 - 0.04)
        // zb.
        const double z[3] = {za, rho * za + std::sqrt(1 - rho * rho) * zb, zc};
        model.Step(z);
        double state[3] = {model.r, model.m, model.v};
        auto curve = grid->CurveAt(state);
        for (int i = 0; i < 10; ++i) {
            // The misfit is recovered from point 0 of the set, less the grid's curve at the fitted
            // state. At t = 3, 21/24 of it remains.
            const double misfit = set->scenarios[2]->rate[i][0] - curve0->GetSpotRate(i);
            EXPECT_NEAR(set->scenarios[2]->rate[i][t], curve->GetSpotRate(i) + misfit * (24.0 - t) / 24.0, 1e-15)
                << t << " " << i;
        }
    }
}
