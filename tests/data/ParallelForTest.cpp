/*
 * Checks ParallelFor, which runs a body once for each index of a half-open range on a number of
 * threads and rethrows a body's exception after the threads end. It also checks
 * ParallelForInOrder, which in addition calls a report for each index in ascending order on the
 * calling thread, only once that index and every one before it have finished.
 */
#include "data/ParallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ParallelFor, CallsEveryIndexExactlyOnceForAnyThreadCount)
{
    for (int threads : {1, 3, 16, 0}) {
        // Atomic counters, since bodies on different threads bump them at once; indices below 10
        // lie outside the range and must stay 0.
        std::vector<std::atomic<int>> calls(500);
        ParallelFor(10, 500, threads, [&](int i) { calls[i]++; });
        for (int i = 0; i < 500; ++i) ASSERT_EQ(calls[i].load(), i < 10 ? 0 : 1) << threads << " " << i;
    }
    // An empty range must not call the body at all.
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
    // Index 37 throws before counting, so done stays below 100.
    EXPECT_LT(done.load(), 100);
}

TEST(ParallelForInOrder, ReportsEachIndexInOrderOnTheCallingThreadOnceItsPrefixIsDone)
{
    for (int threads : {1, 4, 0}) {
        std::vector<std::atomic<int>> done(300);
        std::vector<int> reported;
        bool prefixDone = true, callerThread = true;
        const auto caller = std::this_thread::get_id();
        ParallelForInOrder(
            0, 300, threads,
            [&](int i) {
                // Uneven pieces, so later indices often finish before earlier ones.
                volatile double x = 0;
                // volatile keeps the busy loop from being removed; its length cycles through seven
                // sizes as i grows.
                for (int k = 0; k < (i % 7) * 2000; ++k) x = x + k;
                done[i] = 1;
            },
            [&](int i) {
                // prefixDone turns false for good if any index up to i was unfinished when i was
                // reported.
                for (int j = 0; j <= i; ++j) prefixDone = prefixDone && done[j] == 1;
                callerThread = callerThread && std::this_thread::get_id() == caller;
                reported.push_back(i);
            });
        ASSERT_EQ(reported.size(), 300u) << threads;
        for (int i = 0; i < 300; ++i) ASSERT_EQ(reported[i], i);
        EXPECT_TRUE(prefixDone) << threads;
        EXPECT_TRUE(callerThread) << threads;
    }
}

TEST(ParallelForInOrder, AFailingBodyStopsTheReportsBeforeItAndIsRethrown)
{
    std::vector<int> reported;
    EXPECT_THROW(ParallelForInOrder(
                     0, 200, 3,
                     [](int i) {
                         if (i == 120) throw std::runtime_error("piece 120");
                     },
                     [&](int i) { reported.push_back(i); }),
                 std::runtime_error);
    // No report may reach index 120 or beyond, and the reports made must be the prefix 0, 1, 2, …
    ASSERT_LE(reported.size(), 120u);
    for (std::size_t i = 0; i < reported.size(); ++i) EXPECT_EQ(reported[i], static_cast<int>(i));
}
