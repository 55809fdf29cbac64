/*
 * Keeps up to limit started threads in a deque, oldest first. When full, Add joins the front
 * thread under the lock, so other calls wait meanwhile. JoinAll and the destructor join the rest.
 */
#include "data/ThreadPool.h"

#include <algorithm>

int ThreadPoolClass::HardwareLimit()
{
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ThreadPoolClass::ThreadPoolClass() : limit(HardwareLimit()) {}

ThreadPoolClass::ThreadPoolClass(int limit) : limit(std::max(1, limit)) {}

ThreadPoolClass::~ThreadPoolClass()
{
    JoinAll();
}

void ThreadPoolClass::Add(std::thread thread)
{
    std::lock_guard<std::mutex> guard(lock);
    // With limit 2 and two held, a third Add joins the first before keeping the new one.
    if (static_cast<int>(threads.size()) >= limit) {
        // The oldest is waited for even when a younger one has already finished.
        if (threads.front().joinable()) threads.front().join();
        threads.pop_front();
    }
    threads.push_back(std::move(thread));
    changed.notify_all();
}

void ThreadPoolClass::JoinAll()
{
    std::lock_guard<std::mutex> guard(lock);
    while (!threads.empty()) {
        if (threads.front().joinable()) threads.front().join();
        threads.pop_front();
    }
}

int ThreadPoolClass::Held()
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(threads.size());
}
