// The CIR3 window's request: a set of 10,000 scenarios of 100 years written as its ten rate files into a
// working folder, in a child process so that its peak memory is its own (goal: below 300 MiB; the set in
// memory would need about 0.9 GiB before the conversion and its files). Usage:
// bench_CIR3Request [scenarios] [years] [folder]
#include "data/ScenarioSet.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    const int scenarios = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int years = argc > 2 ? std::atoi(argv[2]) : 100;
    const std::string folder =
        argc > 3 ? std::string(argv[3])
                 : (std::filesystem::temp_directory_path() / ("bench-cir3-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::printf("CIR3 request, %d scenarios x %d years on %u threads (set in memory: %.2f GiB)\n", scenarios, years,
                threads,
                static_cast<double>(ScenarioSetClass::SeriesBytes(scenarios, years * 12, 0)) / (1024.0 * 1024.0 * 1024.0));
    std::fflush(stdout);

    const pid_t child = fork();
    if (child == 0) {
        CIR3_ShortRate_IntGenerator generator;
        CIR3ScenarioSetRequest request;
        request.startingRates = {0.0540, 0.0526, 0.0479, 0.0423, 0.0401, 0.0384, 0.0388, 0.0388, 0.0420, 0.0403};
        request.numScenarios = scenarios;
        request.numYears = years;
        request.workingFolder = folder;
        request.setName = "Bench";
        ScenarioSetOutcome outcome;
        const Timing timing = Time([&] { outcome = GenerateCIR3ScenarioSet(generator, request, nullptr, nullptr); });
        std::printf("  %s in %.1f s (processor %.1f s), at most %d blocks held\n",
                    outcome.written ? "written" : outcome.message.c_str(), timing.wall, timing.processor,
                    outcome.blocksInFlightAtMost);
        std::fflush(stdout);
        _exit(outcome.written ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Bench_", 0) == 0) bytes += entry.file_size();
    std::printf("  peak memory of the process %.1f MiB, files %.2f GiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0,
                static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    if (argc <= 3) std::filesystem::remove_all(folder);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
