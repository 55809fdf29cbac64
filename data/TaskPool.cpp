/*
 * A fixed set of threads takes queued tasks in order, each thread running one task at a time
 * outside the lock. On destruction the pool drains the queue before the threads end. TaskTeamClass
 * puts a shared State into each helper task, so a helper still queued after the team is gone finds
 * closed set and returns. working counts the helpers inside work(), and Close waits for it to
 * reach 0.
 */
#include "data/TaskPool.h"

#include <algorithm>

TaskPoolClass::TaskPoolClass(int count)
{
    count = std::max(1, count);
    threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        try {
            // A failed thread start throws; the pool keeps the threads already running, so
            // Threads() may be fewer than asked.
            threads.emplace_back([this] { Serve(); });
        } catch (...) {
            // The threads started serve; callers do the rest of their work themselves.
            break;
        }
    }
}

TaskPoolClass::~TaskPoolClass()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        ending = true;
    }
    queued.notify_all();
    for (std::thread& t : threads) t.join();
}

TaskPoolClass& TaskPoolClass::Program()
{
    // hardware_concurrency may report 0, hence at least 1.
    static TaskPoolClass pool(std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    return pool;
}

void TaskPoolClass::Submit(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        tasks.push_back(std::move(task));
    }
    queued.notify_one();
}

void TaskPoolClass::Serve()
{
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        queued.wait(guard, [&] { return ending || !tasks.empty(); });
        // Reached with an empty queue only when ending, so every task queued before destruction
        // still runs.
        if (tasks.empty()) return;
        std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        guard.unlock();
        try {
            task();
        } catch (...) {
        }
        task = nullptr;   // what it holds goes before the next wait
        guard.lock();
    }
}

TaskTeamClass::TaskTeamClass(std::function<void()> work, TaskPoolClass& pool)
    : state(std::make_shared<State>()), pool(pool)
{
    state->work = std::move(work);
}

TaskTeamClass::~TaskTeamClass()
{
    Close();
}

void TaskTeamClass::Add(int count)
{
    for (int i = 0; i < count; ++i)
        pool.Submit([s = state] {
            {
                std::lock_guard<std::mutex> guard(s->lock);
                if (s->closed) return;
                ++s->working;
            }
            try {
                s->work();
            } catch (...) {
            }
            std::lock_guard<std::mutex> guard(s->lock);
            // Only the last helper to leave wakes Close.
            if (--s->working == 0) s->left.notify_all();
        });
}

void TaskTeamClass::Close()
{
    std::unique_lock<std::mutex> guard(state->lock);
    state->closed = true;
    state->left.wait(guard, [&] { return state->working == 0; });
}
