/*
 * Drives items through read, work and finish with one mutex and one condition variable shared by
 * the calling thread and the pool helpers. The calling thread loops: it finishes the oldest item
 * once its work is recorded, else reads the next item while fewer than inFlight are unfinished,
 * else works an item itself when no helper has started, else waits. Helpers take items in read
 * order and record each one whose work is done in workedAt, at its ring place. Three counters,
 * finished <= taken <= readCount, mark how far each stage has got.
 */
#include "data/OrderedPipeline.h"

#include "data/ParallelFor.h"
#include "data/TaskPool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

int RunOrderedPipeline(int inFlight, int threads, const std::function<bool(int)>& read,
                       const std::function<void(int)>& work, const std::function<bool(int)>& finish)
{
    inFlight = std::max(1, inFlight);
    const int helperLimit = threads > 0 ? threads : DefaultThreadCount();
    std::mutex lock;
    std::condition_variable progressed;
    // Holds -1 until work fills a place, so no place matches an item before that item's work is
    // done.
    std::vector<int> workedAt(static_cast<std::size_t>(inFlight), -1);   // the item whose work is done, by place
    int readCount = 0;     // items 0 .. readCount - 1 are read
    int taken = 0;         // the work of items below this is taken
    int finished = 0;      // items below this are finished
    bool endOfInput = false;
    bool stop = false;
    std::exception_ptr failure;
    int helpersLive = 0;     // helpers queued or at work that have not left
    int helpersAtWork = 0;   // helpers that have started

    auto fail = [&](std::unique_lock<std::mutex>& guard) {
        if (!guard.owns_lock()) guard.lock();
        if (!failure) failure = std::current_exception();
        stop = true;
        progressed.notify_all();
    };
    // Runs the work of the next item read; false when there is none or the pipeline stopped. Called and
    // returns with the lock held.
    auto workOne = [&](std::unique_lock<std::mutex>& guard) {
        if (stop || taken >= readCount) return false;
        const int i = taken++;
        guard.unlock();
        try {
            work(i);
        } catch (...) {
            fail(guard);
            return false;
        }
        guard.lock();
        workedAt[static_cast<std::size_t>(i % inFlight)] = i;
        // Only the oldest unfinished item can let the calling thread go on, so the work of later
        // items wakes nobody.
        if (i == finished) progressed.notify_one();
        return true;
    };
    auto helper = [&] {
        std::unique_lock<std::mutex> guard(lock);
        ++helpersAtWork;
        while (workOne(guard)) {
        }
        --helpersAtWork;
        --helpersLive;
        progressed.notify_one();
    };
    TaskTeamClass team(helper);

    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (stop) break;
        if (finished < readCount && workedAt[static_cast<std::size_t>(finished % inFlight)] == finished) {
            const int i = finished;
            guard.unlock();
            bool go = false;
            try {
                go = finish(i);
            } catch (...) {
                fail(guard);
                break;
            }
            guard.lock();
            ++finished;
            if (!go) break;
            continue;
        }
        // A place is reused only after its earlier item is finished: with inFlight 4, finished 2
        // and readCount 5, item 5 goes to place 1, whose item 1 is already finished.
        if (!endOfInput && readCount - finished < inFlight) {
            const int i = readCount;
            guard.unlock();
            bool got = false;
            try {
                got = read(i);
            } catch (...) {
                fail(guard);
                break;
            }
            guard.lock();
            if (!got) {
                endOfInput = true;
                continue;
            }
            ++readCount;
            // Queues helpers up to the number of items read but not taken, capped at helperLimit;
            // helpersLive counts queued helpers too, so one not yet started is not queued again.
            const int wanted = std::min(helperLimit, readCount - taken);
            for (; helpersLive < wanted; ++helpersLive) team.Add(1);
            continue;
        }
        if (endOfInput && finished == readCount) break;
        // The calling thread works an item itself when no helper has started, so a busy pool
        // cannot stall the pipeline.
        if (helpersAtWork == 0 && taken < readCount) {
            workOne(guard);
            continue;
        }
        progressed.wait(guard);
    }
    // Set before Close so that helpers take no further item.
    stop = true;
    const int count = finished;
    guard.unlock();
    team.Close();
    if (failure) std::rethrow_exception(failure);
    return count;
}
