/*
 * Tests ThreadPoolClass, which holds at most a limit of threads: Add at the limit joins the oldest
 * held thread first, JoinAll joins them all, and destruction joins any still held. A shared Gate
 * holds each thread back, so the test can see which thread was joined at which Add.
 */
#include "data/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

namespace {

// Each worker waits for its own release, so the pool must join in order of addition.
struct Gate {
    std::mutex m;
    std::vector<int> finished;
    std::atomic<int> released{-1};
};

} // namespace

TEST(ThreadPool, JoinsTheOldestWhenFull)
{
    Gate gate;
    ThreadPoolClass pool(4);
    std::vector<int> joinedBeforeAdd;
    for (int i = 0; i < 10; ++i) {
        // Release the oldest held worker so the join at this Add can finish; younger ones stay blocked.
        if (i >= 4) gate.released = i - 4;
        pool.Add(std::thread([&gate, i] {
            while (gate.released.load() < i) std::this_thread::sleep_for(std::chrono::microseconds(50));
            std::lock_guard<std::mutex> g(gate.m);
            gate.finished.push_back(i);
        }));
        std::lock_guard<std::mutex> g(gate.m);
        joinedBeforeAdd.push_back(static_cast<int>(gate.finished.size()));
        EXPECT_LE(pool.Held(), 4);
    }
    EXPECT_EQ(joinedBeforeAdd, (std::vector<int>{0, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
    gate.released = 100;
    pool.JoinAll();
    EXPECT_EQ(pool.Held(), 0);
    // Threads 0 to 5 were joined by Adds; threads 6 to 9 are released together and may finish in
    // any order.
    std::vector<int> firstSix(gate.finished.begin(), gate.finished.begin() + 6);
    EXPECT_EQ(firstSix, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(gate.finished.size(), 10u);
}

TEST(ThreadPool, LimitIsAtLeastOne)
{
    // A limit of 0 becomes 1, so each Add joins the previous thread.
    ThreadPoolClass pool(0);
    EXPECT_EQ(pool.Limit(), 1);
    std::atomic<int> ran{0};
    for (int i = 0; i < 3; ++i) pool.Add(std::thread([&ran] { ++ran; }));
    pool.JoinAll();
    EXPECT_EQ(ran.load(), 3);
    EXPECT_GE(ThreadPoolClass().Limit(), 1);
}

TEST(ThreadPool, JoinAllOnEmptyAndDestructionJoin)
{
    std::atomic<int> ran{0};
    {
        ThreadPoolClass pool(2);
        // JoinAll with nothing held does nothing; leaving the scope joins the sleeping thread, so
        // ran is 1.
        pool.JoinAll();
        pool.Add(std::thread([&ran] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++ran;
        }));
    }
    EXPECT_EQ(ran.load(), 1);
}
