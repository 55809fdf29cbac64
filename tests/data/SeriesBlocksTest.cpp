#include "data/SeriesBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>

// Rows handed out in order share a block until it is full; a new block starts at the row that did not
// fit, and each scenario made on a block keeps it alive after the blocks' owner and the other scenarios
// are gone (the sanitizer builds see any use after it was freed).
TEST(SeriesBlocks, RowsShareABlockThatLivesWhileAnyOfItsScenariosDoes)
{
    std::unique_ptr<IntScenarioClass> kept;
    {
        SeriesBlocksClass blocks(IntScenarioClass::numRates * 13);
        EXPECT_EQ(blocks.Stride(), 136u) << "130 values rounded up to a cache line";
        EXPECT_FALSE(blocks.Holds(0, 1));
        const std::shared_ptr<double[]> first = blocks.Rows(0, 2, 3);
        EXPECT_TRUE(blocks.Holds(2, 3));
        EXPECT_FALSE(blocks.Holds(2, 4));
        const std::shared_ptr<double[]> later = blocks.Rows(2, 3, 0);
        EXPECT_EQ(later.get(), first.get() + 2 * blocks.Stride()) << "the same block";
        const std::shared_ptr<double[]> next = blocks.Rows(5, 2, 0);
        EXPECT_TRUE(blocks.Holds(6, 1));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next.get()) % 64, 0u);

        kept = std::make_unique<IntScenarioClass>(12, std::shared_ptr<double[]>(later, later.get() + blocks.Stride()));
        IntScenarioClass neighbour(12, later);
        EXPECT_EQ(kept->rate[0], neighbour.rate[0] + blocks.Stride());
        EXPECT_EQ(kept->GetSeries("30yr rate"), kept->rate[9]);
        neighbour.rate[9][12] = 1.5;
    }
    for (int i = 0; i < IntScenarioClass::numRates; ++i)
        for (int t = 0; t < 13; ++t) EXPECT_EQ(kept->rate[i][t], 0.0);
    kept->rate[9][12] = 0.25;
    EXPECT_EQ(kept->GetValue("30yr rate", 12), 0.25);
}

// A block taken for more rows than came is cut back to the rows handed out; the rows after them go to a
// new block, and those handed out keep their values.
TEST(SeriesBlocks, TrimKeepsOnlyTheRowsHandedOut)
{
    SeriesBlocksClass blocks(IntScenarioClass::numRates * 361);
    const std::shared_ptr<double[]> first = blocks.Rows(0, 2, 998);
    EXPECT_EQ(blocks.BlockRows(), 1000u);
    first[2 * blocks.Stride() - 1] = 2.5;
    blocks.Trim();
    EXPECT_EQ(blocks.BlockRows(), 2u);
    EXPECT_FALSE(blocks.Holds(2, 1));
    const std::shared_ptr<double[]> next = blocks.Rows(2, 1, 0);
    EXPECT_EQ(blocks.BlockRows(), 1u);
    EXPECT_EQ(first[2 * blocks.Stride() - 1], 2.5);
    for (std::size_t k = 0; k < blocks.Stride(); ++k) ASSERT_EQ(next[k], 0.0);
}

TEST(SeriesBlocks, ScenariosMadeTogetherLieOneAfterAnotherInOneBlock)
{
    const auto funds = MakeFundScenarios(3, 4);
    ASSERT_EQ(funds.size(), 3u);
    for (const auto& scenario : funds) {
        EXPECT_EQ(scenario->numPoints, 5);
        EXPECT_EQ(scenario->cumulative, scenario->periodReturn + 5);
        EXPECT_EQ(scenario->GetSeries("Cumulative return"), scenario->cumulative);
    }
    EXPECT_EQ(funds[2]->periodReturn - funds[0]->periodReturn, 2 * 16);
    EXPECT_TRUE(MakeIntScenarios(0, 12).empty());
    EXPECT_THROW(MakeIntScenarios(2, -1), std::invalid_argument);
}
