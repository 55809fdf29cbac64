#include "data/ParallelFor.h"

#include "data/TaskPool.h"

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
    {
        // The caller is one of the workers, so the work is done even when no helper gets a pool thread.
        TaskTeamClass helpers(work);
        helpers.Add(workers - 1);
        work();
        helpers.Close();
    }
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
    int helpersAtWork = 0;        // helpers inside work(): the pieces they took are not all done

    // Runs piece i; false when it failed.
    auto runPiece = [&](int i) {
        try {
            body(i);
        } catch (...) {
            std::lock_guard<std::mutex> guard(lock);
            if (!failure) failure = std::current_exception();
            stop = true;
            return false;
        }
        std::lock_guard<std::mutex> guard(lock);
        done[i - begin] = 1;
        while (finishedPrefix < end && done[finishedPrefix - begin]) ++finishedPrefix;
        progressed.notify_one();
        return true;
    };
    // Takes the next piece and runs it; false when there is none or the work has stopped.
    auto runOne = [&] {
        if (stop.load(std::memory_order_relaxed)) return false;
        const int i = next.fetch_add(1, std::memory_order_relaxed);
        if (i >= end) return false;
        return runPiece(i);
    };
    auto work = [&] {
        {
            std::lock_guard<std::mutex> guard(lock);
            ++helpersAtWork;
        }
        while (runOne()) {
        }
        std::lock_guard<std::mutex> guard(lock);
        --helpersAtWork;
        progressed.notify_one();
    };

    TaskTeamClass helpers(work);
    helpers.Add(workers);
    int reported = begin;
    std::exception_ptr reportFailure;
    for (;;) {
        int ready;
        int ownPiece = end;   // a piece the caller took, when it takes part
        {
            std::unique_lock<std::mutex> guard(lock);
            // While no helper is at work and everything done is reported, the caller runs the next piece
            // itself: every piece before it is then done and reported, so a piece that waits for the
            // reports of earlier ones (a ring of buffers) cannot wait for the caller.
            progressed.wait(guard, [&] {
                return finishedPrefix > reported || helpersAtWork == 0;
            });
            ready = finishedPrefix;
            if (ready == reported) {
                if (ready == end || stop) break;
                // Taken under the lock: a helper that starts now counts itself first, so it can only take
                // later pieces, and every piece before this one is done and reported.
                ownPiece = next.fetch_add(1, std::memory_order_relaxed);
            }
        }
        if (ownPiece < end) {
            runPiece(ownPiece);
            continue;
        }
        if (ready == reported) continue;
        // Reports run without the lock so the helpers go on meanwhile.
        try {
            for (; reported < ready; ++reported) afterInOrder(reported);
        } catch (...) {
            reportFailure = std::current_exception();
            stop = true;
            break;
        }
    }
    helpers.Close();
    if (failure) std::rethrow_exception(failure);
    if (reportFailure) std::rethrow_exception(reportFailure);
}
