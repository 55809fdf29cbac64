#pragma once
// Runs this benchmark program again as a fresh process for one piece of work, so that what it costs
// (wall time, processor time, peak memory, a heap that has not grown yet) is its own, not shared with
// what the calling process holds.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <sched.h>

// What the kernel accounted for a child process that did one piece of work: its wall time, its processor
// time (user and system, every thread) and its peak resident memory.
struct ChildFigures {
    double wall = 0.0;
    double processor = 0.0;
    double peakBytes = 0.0;
    bool ok = false;
};

// Runs program (this one when empty) with arguments; cores > 0 limits the child to the first cores
// processors (as taskset does). Prints a line when the child fails.
inline ChildFigures RunInChild(const std::vector<std::string>& arguments, int cores = 0, const std::string& program = "")
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (cores > 0) {
            cpu_set_t set;
            CPU_ZERO(&set);
            for (int c = 0; c < cores; ++c) CPU_SET(c, &set);
            sched_setaffinity(0, sizeof set, &set);
        }
        std::vector<char*> argv;
        static char self[] = "bench";
        argv.push_back(self);
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.empty() ? "/proc/self/exe" : program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    ChildFigures figures;
    figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    figures.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    figures.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    figures.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!figures.ok) std::printf("  THE CHILD FAILED\n");
    return figures;
}
