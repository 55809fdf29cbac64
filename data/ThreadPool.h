#pragma once
// Bounds the number of worker threads alive at once. It runs nothing itself: the caller starts a
// thread per unit of work and hands it over; when the pool is full the oldest thread is joined first.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class ThreadPoolClass {
public:
    ThreadPoolClass();                     // limit: the hardware thread count, at least 1
    explicit ThreadPoolClass(int limit);   // at least 1
    ~ThreadPoolClass();                    // joins what is still held
    ThreadPoolClass(const ThreadPoolClass&) = delete;
    ThreadPoolClass& operator=(const ThreadPoolClass&) = delete;

    void Add(std::thread thread);
    void JoinAll();
    int Limit() const { return limit; }
    int Held();

    static int HardwareLimit();

private:
    std::deque<std::thread> threads;
    int limit;
    std::mutex lock;
    std::condition_variable changed;
};
