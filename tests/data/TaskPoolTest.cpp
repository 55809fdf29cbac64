#include "data/ParallelFor.h"
#include "data/TaskPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(TaskPool, HelpersThatReachAThreadAfterCloseDoNothing)
{
    TaskPoolClass pool(1);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // The pool's only thread is held, so the team's helpers stay queued until after Close.
    pool.Submit([&] {
        std::unique_lock<std::mutex> guard(m);
        cv.wait(guard, [&] { return release; });
    });
    std::atomic<int> calls{0};
    {
        TaskTeamClass team([&] { calls++; }, pool);
        team.Add(3);
        team.Close();
    }
    {
        std::lock_guard<std::mutex> guard(m);
        release = true;
    }
    cv.notify_all();
    // Queued tasks still run before the pool ends: the helpers among them must find the team closed.
    std::atomic<bool> after{false};
    pool.Submit([&] { after = true; });
    while (!after) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(calls.load(), 0);
}

TEST(TaskPool, NestedParallelWorkFinishesWithEveryPoolThreadBusy)
{
    // Every outer piece occupies a pool thread and runs inner work whose helpers may never get one; the
    // inner pieces also wait for the reports of the piece two before them, as the ring of a block writer does.
    for (int threads : {1, 2, 8, 0}) {
        std::vector<std::atomic<int>> calls(32 * 50);
        std::atomic<int> orderFaults{0};
        ParallelFor(0, 32, 0, [&](int outer) {
            ParallelFor(0, 25, threads, [&](int inner) { calls[outer * 50 + inner]++; });
            std::mutex m;
            std::condition_variable reportedMore;
            int reported = 0;
            ParallelForInOrder(
                25, 50, threads,
                [&](int i) {
                    std::unique_lock<std::mutex> guard(m);
                    reportedMore.wait(guard, [&] { return reported > i - 25 - 2; });
                    calls[outer * 50 + i]++;
                },
                [&](int i) {
                    std::lock_guard<std::mutex> guard(m);
                    if (i - 25 != reported) orderFaults++;
                    reported = i - 25 + 1;
                    reportedMore.notify_all();
                });
        });
        for (std::size_t i = 0; i < calls.size(); ++i) ASSERT_EQ(calls[i].load(), 1) << threads << " " << i;
        EXPECT_EQ(orderFaults.load(), 0) << threads;
    }
}

TEST(TaskPool, AFailureInsideNestedWorkReachesTheOutermostCaller)
{
    EXPECT_THROW(ParallelFor(0, 16, 0,
                             [](int outer) {
                                 ParallelForInOrder(
                                     0, 40, 4,
                                     [outer](int i) {
                                         if (outer == 7 && i == 21) throw std::runtime_error("piece 21 of 7");
                                     },
                                     [](int) {});
                             }),
                 std::runtime_error);
}
