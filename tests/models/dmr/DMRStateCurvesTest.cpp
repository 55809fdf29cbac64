/*
 * Checks that MonteCarloCurves over several start states gives, bit for bit, the curves of a
 * DMRPathBatchClass reference that is fed every path's draws in order. It runs this for one path,
 * one block and three blocks plus 17 paths, each on 1, 2 and 8 threads. A second test checks that
 * the progress bar moves once a block and that pending messages are pumped once a block.
 */
#include "data/UiSeams.h"
#include "models/dmr/DMRPathBatch.h"
#include "models/dmr/DMRStateCurves.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The curves on the threads are the curves of one batch running every path in turn over the whole stream
// of draws, to the last bit, whatever the thread count and wherever the blocks end.
TEST(DMRStateCurves, SameBitsAsOnePassOverAllPathsOnOneTwoAndEightThreads)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    const std::vector<std::array<double, 3>> states = {{0.03, 0.04, 1.0}, {0.045, 0.043, 1.0}, {0.08, 0.02, 0.3}};
    const int blockPaths = DMRStateCurvesClass::kBlockPaths;
    // One path, an exact block and a count that ends part-way through a fourth block cover the
    // ways the last block can end.
    for (int paths : {1, blockPaths, 3 * blockPaths + 17}) {
        SCOPED_TRACE(paths);
        const DMRPathDraws draws = DMRPathDraws::Generate(g, paths);
        DMRPathBatchClass reference(g, states);
        for (int p = 0; p < paths; ++p) reference.RunPath(draws.ShortRate(p), draws.Point(p), draws.Multiple(p));
        // The path count is set only after the reference has consumed its draws, and it must match
        // the count passed to Curve below.
        g.databaseSettings.paths = paths;
        for (int threads : {1, 2, 8}) {
            SCOPED_TRACE(threads);
            g.databaseSettings.threadLimit = threads;
            const std::vector<std::array<double, 10>> curves = g.MonteCarloCurves(states);
            ASSERT_EQ(curves.size(), states.size());
            for (int i = 0; i < static_cast<int>(states.size()); ++i) {
                const std::array<double, 10> expected = reference.Curve(i, paths);
                // memcmp compares the raw bits, so even a difference such as 0.0 against -0.0,
                // which EXPECT_EQ on doubles would accept, fails.
                EXPECT_EQ(std::memcmp(curves[i].data(), expected.data(), sizeof expected), 0) << "state " << i;
            }
            // One state alone leaves the model where its last path ended.
            g.MonteCarloCurve(states[2][0], states[2][1], states[2][2]);
            // States are taken from the third start state, so they must equal the reference's end
            // state for index 2.
            EXPECT_EQ((std::array<double, 3>{g.r, g.m, g.v}), reference.EndState(2));
        }
    }
}

TEST(DMRStateCurves, TheBarFollowsThePathsAndTheWindowsStayAlive)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    // Two full blocks plus 5 paths make three blocks, the last one partial.
    g.databaseSettings.paths = 2 * DMRStateCurvesClass::kBlockPaths + 5;
    g.databaseSettings.threadLimit = 4;
    RecordingProgressBar bar;
    g.pathProgress = &bar;
    int pumped = 0;
    SetProcessPendingMessagesHook([&] { ++pumped; });
    g.MonteCarloCurves({{0.03, 0.04, 1.0}});
    // The hook captures the local counter by reference, and pathProgress points at a local bar, so
    // both are cleared before the test's locals go out of scope.
    SetProcessPendingMessagesHook(nullptr);
    g.pathProgress = nullptr;
    EXPECT_EQ(bar.Max(), g.databaseSettings.paths);
    const int b = DMRStateCurvesClass::kBlockPaths;
    // With b paths a block, the positions here are 0, b, 2b, then 2b + 5 after the partial block,
    // then a reset to 0.
    EXPECT_EQ(bar.positions, (std::vector<int>{0, b, 2 * b, 2 * b + 5, 0})) << "block by block, then reset";
    EXPECT_EQ(pumped, 3) << "once a block";
}
