#include "data/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

TEST(ParallelFor, CallsEveryIndexExactlyOnceForAnyThreadCount)
{
    for (int threads : {1, 3, 16, 0}) {
        std::vector<std::atomic<int>> calls(500);
        ParallelFor(10, 500, threads, [&](int i) { calls[i]++; });
        for (int i = 0; i < 500; ++i) ASSERT_EQ(calls[i].load(), i < 10 ? 0 : 1) << threads << " " << i;
    }
    ParallelFor(5, 5, 4, [](int) { FAIL(); });
}

TEST(ParallelFor, RethrowsTheFailureOfABodyAfterAllThreadsEnd)
{
    std::atomic<int> done{0};
    EXPECT_THROW(ParallelFor(0, 100, 4,
                             [&](int i) {
                                 if (i == 37) throw std::runtime_error("piece 37");
                                 done++;
                             }),
                 std::runtime_error);
    EXPECT_LT(done.load(), 100);
}
