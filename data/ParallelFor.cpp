#include "data/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int DefaultThreadCount()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void ParallelFor(int begin, int end, int threads, const std::function<void(int)>& body)
{
    if (end <= begin) return;
    const int count = end - begin;
    const int workers = std::min(count, threads > 0 ? threads : DefaultThreadCount());
    if (workers <= 1) {
        for (int i = begin; i < end; ++i) body(i);
        return;
    }
    std::atomic<int> next{begin};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= end) return;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(workers - 1);
    try {
        for (int w = 1; w < workers; ++w) pool.emplace_back(work);
    } catch (...) {
        // Too few threads could be started: the ones running and this thread finish the work.
    }
    work();
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

void ParallelForInOrder(int begin, int end, int threads, const std::function<void(int)>& body,
                        const std::function<void(int)>& afterInOrder)
{
    if (end <= begin) return;
    const int count = end - begin;
    const int workers = std::min(count, threads > 0 ? threads : DefaultThreadCount());
    if (workers <= 1) {
        for (int i = begin; i < end; ++i) {
            body(i);
            afterInOrder(i);
        }
        return;
    }
    std::atomic<int> next{begin};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable progressed;
    std::vector<char> done(static_cast<std::size_t>(count), 0);
    int finishedPrefix = begin;   // body(begin .. finishedPrefix - 1) have returned
    int workersLeft = 0;

    auto work = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) break;
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= end) break;
            try {
                body(i);
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                if (!failure) failure = std::current_exception();
                stop = true;
                break;
            }
            std::lock_guard<std::mutex> guard(lock);
            done[i - begin] = 1;
            while (finishedPrefix < end && done[finishedPrefix - begin]) ++finishedPrefix;
            progressed.notify_one();
        }
        std::lock_guard<std::mutex> guard(lock);
        --workersLeft;
        progressed.notify_one();
    };

    std::vector<std::thread> pool;
    pool.reserve(workers);
    try {
        for (int w = 0; w < workers; ++w) {
            {
                std::lock_guard<std::mutex> guard(lock);
                ++workersLeft;
            }
            try {
                pool.emplace_back(work);
            } catch (...) {
                std::lock_guard<std::mutex> guard(lock);
                --workersLeft;
                throw;
            }
        }
    } catch (...) {
        // Fewer threads than asked for: the ones started do the work; with none the caller does it.
    }
    if (pool.empty()) {
        for (int i = begin; i < end; ++i) {
            body(i);
            afterInOrder(i);
        }
        return;
    }

    int reported = begin;
    std::exception_ptr reportFailure;
    for (;;) {
        int ready;
        bool finished;
        {
            std::unique_lock<std::mutex> guard(lock);
            progressed.wait(guard, [&] { return finishedPrefix > reported || workersLeft == 0; });
            ready = finishedPrefix;
            finished = workersLeft == 0;
        }
        // Reports run without the lock so the workers go on meanwhile.
        try {
            for (; reported < ready && !reportFailure; ++reported) afterInOrder(reported);
        } catch (...) {
            reportFailure = std::current_exception();
            stop = true;
        }
        if (finished || reportFailure) break;
    }
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
    if (reportFailure) std::rethrow_exception(reportFailure);
}
