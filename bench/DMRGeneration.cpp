// A full DMR generation run: 10,000 scenarios of 1,200 months, on one thread and on every hardware
// thread, each in a child process so that its peak memory is its own. The database is a complete grid of
// the build's bounds whose node curves come from the build itself with few paths (their shape matters,
// not their precision). Usage: bench_DMRGeneration [scenarios] [months]
#include "data/ScenarioSet.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Runs one generation in a child; prints its time; returns false when the child failed.
bool TimedRun(DMR_ShortRate_IntGenerator& g, int scenarios, int months, int threads)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        g.generationThreads = threads;
        const auto start = std::chrono::steady_clock::now();
        auto set = g.GenerateScenarios(scenarios, months);
        const double seconds = Seconds(start);
        std::printf("  %d thread%s: %.2f s, %.3g scenario-months/s", threads, threads == 1 ? " " : "s", seconds,
                    static_cast<double>(scenarios) * months / seconds);
        std::fflush(stdout);
        _exit(set ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // The processor time tells how well the threads scale when other work shares the machine.
    std::printf(", processor time %.1f s, peak memory %.2f GiB\n", cpu,
                static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int scenarios = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 1200;
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings.paths = 16;
    const std::string file =
        (std::filesystem::temp_directory_path() / ("bench-dmr-" + std::to_string(getpid()) + ".curves")).string();
    auto start = std::chrono::steady_clock::now();
    const bool built = g.BuildCurveDatabase(false, file);
    std::filesystem::remove(file);
    if (!built) return 1;
    std::printf("Database of %d nodes (16 paths each) built in %.1f s\n", g.curveDatabase->CurveCount(), Seconds(start));

    std::printf("DMR generation, %d scenarios x %d months (set of %.2f GiB)\n", scenarios, months,
                static_cast<double>(ScenarioSetClass::SeriesBytes(scenarios, months, 10)) / (1024.0 * 1024.0 * 1024.0));
    bool ok = TimedRun(g, scenarios, months, 1);
    ok = TimedRun(g, scenarios, months, threads) && ok;
    return ok ? 0 : 1;
}
