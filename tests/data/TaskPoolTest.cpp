/*
 * Tests the task pool, the parallel-for helpers and the ordered pipeline when threads are scarce
 * or work fails. The first test holds the pool's only thread so that a team's queued helpers reach
 * a thread only after the team is closed and destroyed. The nested tests run ParallelFor and
 * ParallelForInOrder inside an outer ParallelFor, where inner helpers may find no free pool
 * thread. The pipeline tests check the read and finish order, the bound on items in flight, and
 * that a stop or an exception ends the run.
 */
#include "data/OrderedPipeline.h"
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
        // The team is closed and destroyed while its helpers still wait behind the blocked task,
        // so calls stays 0 only if a helper that starts late finds the team closed and does
        // nothing.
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
    // With one pool thread, this task running is taken as the sign that the helpers queued before
    // it have had their turn.
    pool.Submit([&] { after = true; });
    while (!after) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(calls.load(), 0);
}

TEST(TaskPool, NestedParallelWorkFinishesWithEveryPoolThreadBusy)
{
    // Every outer piece occupies a pool thread and runs inner work whose helpers may never get one; the
    // inner pieces also wait for the reports of the piece two before them, as the ring of a block writer does.
    for (int threads : {1, 2, 8, 0}) {
        // Each outer piece owns 50 slots: indices 0 to 24 come from ParallelFor and 25 to 49 from
        // ParallelForInOrder, and every slot must be hit exactly once.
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
                    // Relative piece k = i - 25 waits until reported > k - 2, that is, until piece
                    // k - 2 has been reported. For example, piece 27 (k = 2) waits for reported >
                    // 0; pieces 25 and 26 never wait.
                    reportedMore.wait(guard, [&] { return reported > i - 25 - 2; });
                    calls[outer * 50 + i]++;
                },
                [&](int i) {
                    std::lock_guard<std::mutex> guard(m);
                    // reported holds the number of reports so far, so any report out of ascending
                    // order, skipped or repeated counts as a fault.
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
    // Piece 21 of outer piece 7 throws inside ordered work two levels down; the exception must
    // come out of the outermost ParallelFor.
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

TEST(OrderedPipeline, ReadsAndFinishesInOrderWithABoundedNumberInFlight)
{
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        constexpr int kItems = 500, kInFlight = 6;
        std::vector<int> readOrder, finishOrder;
        std::atomic<int> inFlight{0}, mostInFlight{0};
        std::vector<std::atomic<int>> worked(kItems);
        // readOrder and finishOrder are pushed without a lock, so the test relies on read calls
        // not overlapping one another and finish calls not overlapping one another.
        const int count = RunOrderedPipeline(
            kInFlight, threads,
            [&](int i) {
                if (i == kItems) return false;
                readOrder.push_back(i);
                // inFlight counts items read but not yet finished. The loop raises mostInFlight to
                // the peak; a failed compare_exchange_weak reloads most, and the loop ends once a
                // larger value is already stored.
                const int now = ++inFlight;
                int most = mostInFlight;
                while (now > most && !mostInFlight.compare_exchange_weak(most, now)) {
                }
                return true;
            },
            [&](int i) {
                // Uneven work, from 0 to 12000 loop steps by i % 5, lets items complete out of
                // order while finish must still see them in order.
                volatile double x = 0;
                for (int k = 0; k < (i % 5) * 3000; ++k) x = x + k;
                worked[i]++;
            },
            [&](int i) {
                if (worked[i] != 1) return false;
                finishOrder.push_back(i);
                --inFlight;
                return true;
            });
        EXPECT_EQ(count, kItems);
        ASSERT_EQ(finishOrder.size(), static_cast<std::size_t>(kItems));
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(readOrder[i], i);
        for (int i = 0; i < kItems; ++i) ASSERT_EQ(finishOrder[i], i);
        EXPECT_LE(mostInFlight.load(), kInFlight);
    }
}

TEST(OrderedPipeline, AStopOrAFailureEndsItWithNothingFinishedAfter)
{
    std::vector<int> finished;
    // finish returns false at item 41, so the run reports 42 items (0 to 41) and nothing is
    // finished after 41.
    EXPECT_EQ(RunOrderedPipeline(
                  4, 4, [](int i) { return i < 100; }, [](int) {},
                  [&](int i) {
                      finished.push_back(i);
                      return i != 41;
                  }),
              42);
    EXPECT_EQ(finished.back(), 41);
    finished.clear();
    EXPECT_THROW(RunOrderedPipeline(
                     4, 4, [](int i) { return i < 100; },
                     [](int i) {
                         if (i == 60) throw std::runtime_error("item 60");
                     },
                     [&](int i) {
                         finished.push_back(i);
                         return true;
                     }),
                 std::runtime_error);
    // Finishing is in order, so at most items 0 to 59 can be finished before item 60 fails.
    EXPECT_LE(finished.size(), 60u);
}
