#pragma once
// Wall and processor time of one piece of work, for the benchmark programs.
#include <chrono>
#include <ctime>
#include <functional>

struct Timing {
    double wall = 0.0;
    double processor = 0.0;   // all threads of the process: on a busy machine it shows the work apart from the waiting
};

inline double ProcessorSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline Timing Time(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessorSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ProcessorSeconds() - cpu};
}
