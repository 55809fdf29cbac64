/*
 * Tests the batched path simulation of DMRPathBatchClass and the vector twelfth root it uses. They
 * compare VectorTwelfthRoots with std::pow, and batch curves with the one-state
 * MonteCarloCurveStraightforward. They check that every usable kernel width and any batch a state
 * sits in give the same bits, and that one and eight threads build the same database. Each batch
 * is fed DMRPathDraws generated from the generator, one RunPath call per path, before Curve or
 * EndState reads a state's result. A last test places a state whose values leave the roots'
 * polynomial range among ordinary ones.
 */
#include "data/RandomStream.h"
#include "models/dmr/DMRPathBatch.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Runs `paths` pregenerated paths through a batch of the given states and returns the ten-point
// curve of the state at index `which`.
std::array<double, 10> BatchCurve(DMR_ShortRate_IntGenerator& g, const std::vector<std::array<double, 3>>& states,
                                  int which, int paths)
{
    const DMRPathDraws draws = DMRPathDraws::Generate(g, paths);
    DMRPathBatchClass batch(g, states);
    for (int p = 0; p < paths; ++p) batch.RunPath(draws.ShortRate(p), draws.Point(p), draws.Multiple(p));
    return batch.Curve(which, paths);
}

} // namespace

TEST(DMRPathBatch, TwelfthRootsWithinTwoUnitsInTheLastPlaceOfPow)
{
    // The double nearest 1/12, so std::pow gives the reference root.
    const double twelfth = 0.08333333333333333;
    std::vector<double> x;
    RandomStreamClass random(3);
    for (int n = 0; n < 200000; ++n) x.push_back(0.9 + 0.6 * random.Uniform());   // the growth factors of a month
    for (int n = 0; n < 20000; ++n) x.push_back(0.01 + 80 * random.Uniform());    // beyond them, both sides
    for (double v : {1.0, 0.016, 63.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0)}) x.push_back(v);
    std::vector<double> root(x.size());
    VectorTwelfthRoots(x.data(), root.data(), static_cast<int>(x.size()));
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double exact = std::pow(x[i], twelfth);
        // The error in units in the last place: the difference divided by the spacing of doubles
        // just above the exact root.
        const double ulps = std::fabs(root[i] - exact) / (std::nextafter(exact, 2 * exact) - exact);
        worst = std::max(worst, ulps);
    }
    EXPECT_LE(worst, 2.0);
    EXPECT_EQ(root[x.size() - 5], 1.0);

    // What lies outside the polynomials' range is std::pow's own answer.
    const double special[8] = {0.0, 1e-310, 0.001, 100.0, 1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 0.5};
    double out[8];
    VectorTwelfthRoots(special, out, 8);
    // The loop stops at seven entries. NaN is tested with isnan, since NaN never equals itself.
    for (int i = 0; i < 7; ++i) {
        const double exact = std::pow(special[i], twelfth);
        if (std::isnan(exact)) EXPECT_TRUE(std::isnan(out[i]));
        else EXPECT_EQ(out[i], exact) << special[i];
    }
}

TEST(DMRPathBatch, CurvesStayWithin1e13OfTheOneStateComputation)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    // The one-state computation reads its path count from databaseSettings, so 120 matches the
    // batch's paths.
    g.databaseSettings.paths = 120;
    // Three levels of v, states beyond the cap of 0.25 and below the floors, and more states than fill
    // whole vectors.
    std::vector<std::array<double, 3>> states;
    // 3 x 7 x 3 = 63 states.
    for (double v : {0.0, 1.0, 2.0})
        for (double r : {-0.05, -0.002, 0.01, 0.03, 0.07, 0.15, 0.27})
            for (double m : {-0.01, 0.05, 0.2}) states.push_back({r, m, v});
    const DMRPathDraws draws = DMRPathDraws::Generate(g, 120);
    DMRPathBatchClass batch(g, states);
    for (int p = 0; p < 120; ++p) batch.RunPath(draws.ShortRate(p), draws.Point(p), draws.Multiple(p));
    double worst = 0.0;
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        const auto fast = batch.Curve(i, 120);
        const auto plain = g.MonteCarloCurveStraightforward(states[i][0], states[i][1], states[i][2]);
        for (int k = 0; k < 10; ++k) worst = std::max(worst, std::fabs(fast[k] - plain[k]));
        // The end of the last path is the one-state computation's, bit for bit (only the account differs).
        const auto end = batch.EndState(i);
        // MonteCarloCurveStraightforward leaves its final state in g.r, g.m and g.v, which the
        // batch's end state must match exactly.
        EXPECT_EQ(end[0], g.r) << i;
        EXPECT_EQ(end[1], g.m) << i;
        EXPECT_EQ(end[2], g.v) << i;
    }
    EXPECT_LT(worst, 1e-13);
    EXPECT_GT(worst, 0.0);   // the powers do differ in the last bits; the check above is not vacuous
}

TEST(DMRPathBatch, EveryVectorWidthGivesTheSameBits)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    std::vector<std::array<double, 3>> states;
    for (double v : {0.0, 1.0, 2.0})
        for (double r : {-0.05, 0.01, 0.07, 0.27})
            for (double m : {-0.01, 0.05, 0.2}) states.push_back({r, m, v});
    const std::vector<std::string> kernels = UsablePathKernelNames();
    ASSERT_FALSE(kernels.empty());
    EXPECT_EQ(kernels.back(), "baseline");
    // The first kernel's curves become the reference, and the other kernels must match them under
    // memcmp, bit for bit.
    std::vector<std::array<double, 10>> reference;
    for (const std::string& kernel : kernels) {
        SCOPED_TRACE(kernel);
        ASSERT_TRUE(UsePathKernel(kernel));
        const DMRPathDraws draws = DMRPathDraws::Generate(g, 40);
        DMRPathBatchClass batch(g, states);
        for (int p = 0; p < 40; ++p) batch.RunPath(draws.ShortRate(p), draws.Point(p), draws.Multiple(p));
        for (int i = 0; i < static_cast<int>(states.size()); ++i) {
            const auto curve = batch.Curve(i, 40);
            if (reference.size() < states.size()) reference.push_back(curve);
            else EXPECT_EQ(std::memcmp(curve.data(), reference[i].data(), sizeof curve), 0) << "state " << i;
        }
    }
    // An unknown width name is refused with false.
    EXPECT_FALSE(UsePathKernel("no such width"));
    // Switches back to the first listed kernel so the tests after this one run with it.
    ASSERT_TRUE(UsePathKernel(kernels.front()));
}

TEST(DMRPathBatch, AStateGetsTheSameCurveInAnyBatch)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    const std::array<double, 3> state = {0.04, 0.03, 0.5};
    const auto alone = BatchCurve(g, {state}, 0, 50);
    std::vector<std::array<double, 3>> crowd;
    for (int i = 0; i < 37; ++i) crowd.push_back({-0.05 + 0.01 * i, 0.1 - 0.002 * i, i % 3 * 0.5});
    crowd.insert(crowd.begin() + 21, state);
    // Curves are compared as whole arrays with exact equality, so sitting at place 21 among 38
    // states changes no bit.
    EXPECT_EQ(BatchCurve(g, crowd, 21, 50), alone);
    // MonteCarloCurve is the batch of one state.
    g.databaseSettings.paths = 50;
    EXPECT_EQ(g.MonteCarloCurve(state[0], state[1], state[2]), alone);
}

// A state and its shock share their v: one pass gives both curves, each the one it gets alone.
TEST(DMRPathBatch, CurvesOfSeveralStatesInOnePassAreTheirOwnCurves)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings.paths = 40;
    const std::vector<std::array<double, 3>> states = {{0.03, 0.05, 1.2}, {0.041, 0.052, 1.2}, {0.02, 0.01, 0.4}};
    // Values that none of the states uses, so the checks after the call show MonteCarloCurves
    // restores r, m and v.
    g.r = 0.5;
    g.m = 0.6;
    g.v = 0.7;
    const std::vector<std::array<double, 10>> together = g.MonteCarloCurves(states);
    EXPECT_EQ(g.r, 0.5);
    EXPECT_EQ(g.m, 0.6);
    EXPECT_EQ(g.v, 0.7);
    ASSERT_EQ(together.size(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(together[i], g.MonteCarloCurve(states[i][0], states[i][1], states[i][2])) << i;
    EXPECT_NE(together[0], together[1]);
    // An empty list of states gives an empty list of curves.
    EXPECT_TRUE(g.MonteCarloCurves({}).empty());
}

TEST(DMRPathBatch, BuildOfManyBatchesIsTheSameOnOneAndEightThreadsAndNearTheOneStateCurves)
{
    // 12 x 23 x 2 = 552 nodes: several batches for each starting v, so the workers share them out.
    TempFolder folder;
    DMR_ShortRate_IntGenerator one, eight;
    CurveDatabaseSettings s;
    const double min[3] = {-0.05, -0.01, 0.0}, max[3] = {0.25, 0.21, 2.0}, step[3] = {0.025, 0.01, 2.0};
    for (int d = 0; d < 3; ++d) {
        s.min[d] = min[d];
        s.max[d] = max[d];
        s.step[d] = step[d];
    }
    s.paths = 3;
    for (DMR_ShortRate_IntGenerator* g : {&one, &eight}) {
        g->parameters->SetValue("Market price of risk", 0.0);
        // LoadParameters comes after the SetValue, so the rate fields take the market price of
        // risk of 0.
        g->LoadParameters();
        g->databaseSettings = s;
    }
    one.databaseSettings.threadLimit = 1;
    eight.databaseSettings.threadLimit = 8;
    ASSERT_TRUE(one.BuildCurveDatabase(false, folder.File("one.curves")));
    ASSERT_TRUE(eight.BuildCurveDatabase(false, folder.File("eight.curves")));
    EXPECT_EQ(ReadFileBytes(folder.File("one.curves")), ReadFileBytes(folder.File("eight.curves")));

    const StateVariableFitterClass& grid = *eight.curveDatabase;
    ASSERT_EQ(grid.CurveCount(), 552);
    double worst = 0.0;
    for (const auto& [key, curve] : grid.curves) {
        // A key packs the node indexes as i0 + 100 i1 + 10000 i2, so key 20305 is node (5, 3, 2).
        const int i0 = key % 100, i1 = key / 100 % 100, i2 = key / 10000;
        const auto plain = one.MonteCarloCurveStraightforward(grid.NodeValue(0, i0), grid.NodeValue(1, i1), grid.NodeValue(2, i2));
        for (int k = 0; k < 10; ++k) worst = std::max(worst, std::fabs(curve->spotRate[k] - plain[k]));
        // Each curve of the eight-thread database must equal, by memcmp, the one-thread database's
        // curve under the same key.
        ASSERT_EQ(std::memcmp(curve->spotRate, one.curveDatabase->FindCurve(key)->spotRate, sizeof curve->spotRate), 0);
    }
    EXPECT_LT(worst, 1e-13);
}

TEST(DMRPathBatch, ALaneBeyondTheRootsRangeTakesPowAmongOrdinaryLanes)
{
    // A mean-reversion point of a million lifts the first months' average rate far beyond 62, where the
    // polynomials do not hold: that lane alone must take std::pow, in whichever vector of a group of four it
    // is, and in the fifth vector, which runs alone.
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings.paths = 30;
    const std::array<double, 3> wild = {0.03, 1e6, 1.0};
    // The wild state is tried at the first, last and middle places of the 37 states.
    for (int place : {0, 5, 13, 30, 36}) {
        SCOPED_TRACE(place);
        std::vector<std::array<double, 3>> states;
        for (int i = 0; i < 37; ++i) states.push_back({0.01 + 0.002 * i, 0.04, 1.0});
        states[place] = wild;
        const DMRPathDraws draws = DMRPathDraws::Generate(g, 30);
        DMRPathBatchClass batch(g, states);
        for (int p = 0; p < 30; ++p) batch.RunPath(draws.ShortRate(p), draws.Point(p), draws.Multiple(p));
        // Checks the wild state and its neighbour. The neighbour of place 36 wraps round to 0.
        for (int i : {place, (place + 1) % 37}) {
            const auto fast = batch.Curve(i, 30);
            const auto plain = g.MonteCarloCurveStraightforward(states[i][0], states[i][1], states[i][2]);
            for (int k = 0; k < 10; ++k) {
                ASSERT_TRUE(std::isfinite(fast[k])) << i << " " << k;
                // The tolerance scales with the size of the rate, since the wild state's rates are
                // far above 1.
                EXPECT_LE(std::fabs(fast[k] - plain[k]), 1e-13 * std::max(1.0, std::fabs(plain[k]))) << i << " " << k;
            }
        }
        if (place == 0) {
            EXPECT_GT(batch.Curve(0, 30)[0], 10.0) << "the wild state's rates are beyond 62 at first";
        }
    }
}
