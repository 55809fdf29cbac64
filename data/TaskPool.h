#pragma once
// The program's one set of worker threads. Every parallel road hands its work to it as tasks instead of
// starting threads of its own, so the program never runs more busy threads than the machine has cores,
// and starting a piece of parallel work costs a queue push instead of a thread start.
//
// A caller never depends on a pool thread becoming free: every road built on the pool has its calling
// thread do the work itself while no task of its own has started (a pool task that calls ParallelFor, a
// pool with fewer threads than asked for). So nesting cannot deadlock, only run with fewer helpers.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TaskPoolClass {
public:
    // Starts threads threads (at least 1 is asked for; fewer run when the system refuses some).
    explicit TaskPoolClass(int threads);
    ~TaskPoolClass();   // lets the queued tasks run, then ends the threads
    TaskPoolClass(const TaskPoolClass&) = delete;
    TaskPoolClass& operator=(const TaskPoolClass&) = delete;

    // The program-wide pool, started on first use with one thread per hardware thread.
    static TaskPoolClass& Program();

    // Queues task to run on one of the pool's threads. What the task throws is dropped: tasks catch and
    // hand over their own failures.
    void Submit(std::function<void()> task);
    // The threads that were started.
    int Threads() const { return static_cast<int>(threads.size()); }

private:
    void Serve();
    std::mutex lock;
    std::condition_variable queued;
    std::deque<std::function<void()>> tasks;
    bool ending = false;
    std::vector<std::thread> threads;
};

// Helpers for one piece of parallel work: each helper is a pool task that runs work() once. Helpers that
// reach a pool thread only after Close() do nothing, so the caller waits for the helpers at work, never for
// the ones still queued behind other work.
class TaskTeamClass {
public:
    explicit TaskTeamClass(std::function<void()> work, TaskPoolClass& pool = TaskPoolClass::Program());
    ~TaskTeamClass();   // Close()
    TaskTeamClass(const TaskTeamClass&) = delete;
    TaskTeamClass& operator=(const TaskTeamClass&) = delete;

    // Queues count more helpers.
    void Add(int count);
    // No helper starts work() from now on; returns once every helper inside work() has left it.
    void Close();

private:
    struct State {
        std::mutex lock;
        std::condition_variable left;
        int working = 0;
        bool closed = false;
        std::function<void()> work;
    };
    std::shared_ptr<State> state;
    TaskPoolClass& pool;
};
