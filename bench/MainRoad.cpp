// The main road in one run: DMR generation (straightforward against fast on one thread, and on all
// threads), a full request as the window makes it (checks, generate, convert to bond rates, write the
// twenty files; each stage timed as the request tells it) with its peak memory,
// reading the files back, and the yield-curve database build (node-steps per second of the one-state
// computation against the batches, parallel efficiency, projected full build).
// Usage: bench_MainRoad [scenarios=10000] [months=1200] [database.curves] [parts=generation,request,build]
// The smaller timings are medians of three runs; the full request runs once.
// Without a database file one is built with few paths (the curves' shape matters here, not their
// precision). Files go under $BENCH_FOLDER when set, else the temporary folder.
#include "BenchTiming.h"
#include "data/ParallelFor.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFiles.h"
#include "models/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "models/StateVariableFitter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The median of three runs, wall and processor time each: the machine is shared and its pace drifts.
Timing Median(const std::function<void()>& work)
{
    Timing t[3];
    for (Timing& one : t) one = Time(work);
    auto middle = [](double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
    return {middle(t[0].wall, t[1].wall, t[2].wall), middle(t[0].processor, t[1].processor, t[2].processor)};
}

void Line(const char* what, Timing t) { std::printf("  %-52s %8.2f s wall %8.2f s processor\n", what, t.wall, t.processor); }

double Efficiency(double oneThread, double allThreads, int threads) { return oneThread / (allThreads * threads); }

// Runs work in a child process (so that its peak memory is its own); returns the child's peak in bytes.
double PeakOfChild(const std::function<bool()>& work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const bool ok = work();
        std::fflush(stdout);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("  THE CHILD FAILED\n");
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// Loads the database file, or builds one with few paths into file (the curves' shape matters here, not
// their precision). Returns the file the request reads.
std::string UseDatabase(DMR_ShortRate_IntGenerator& g, const std::string& curvesFile, const std::string& file)
{
    g.LoadParameters();
    if (!curvesFile.empty()) {
        g.BuildCurveDatabase(true, curvesFile);
        std::printf("Database read from %s\n", curvesFile.c_str());
        return curvesFile;
    }
    g.databaseSettings.paths = 20;
    const Timing t = Time([&] { g.BuildCurveDatabase(false, file); });
    std::printf("Database of %d nodes built with 20 paths in %.1f s\n", g.curveDatabase->CurveCount(), t.wall);
    return file;
}

// Prints each stage of the request as the request tells it, with the seconds since the last one.
class StageClock : public StatusLabelInterface {
public:
    void SetText(const std::string& text) override
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = ProcessorSeconds();
        if (!last.empty())
            std::printf("  %-52s %8.2f s wall %8.2f s processor\n", Shorter(last).c_str(),
                        std::chrono::duration<double>(now - since).count(), cpu - cpuSince);
        last = text;
        since = now;
        cpuSince = cpu;
    }
    std::string Text() const override { return last; }
    void SetVisible(bool) override {}

private:
    static std::string Shorter(const std::string& text) { return text.size() > 52 ? text.substr(0, 49) + "..." : text; }
    std::string last;
    std::chrono::steady_clock::time_point since;
    double cpuSince = 0.0;
};

void Generation(DMR_ShortRate_IntGenerator& g, int months, int threads)
{
    const int small = 200;
    std::printf("\nGeneration of %d scenarios x %d months\n", small, months);
    g.generationThreads = 1;
    const Timing plain = Median([&] { g.GenerateScenariosStraightforward(small, months); });
    const Timing fast = Median([&] { g.GenerateScenarios(small, months); });
    Line("straightforward order, one thread", plain);
    Line("fast, one thread", fast);
    std::printf("  fast takes %.2f of the straightforward time (processor %.2f)\n", fast.wall / plain.wall,
                fast.processor / plain.processor);

    const int scaled = 100 * threads;
    std::printf("\nGeneration of %d scenarios x %d months\n", scaled, months);
    const Timing one = Median([&] { g.GenerateScenarios(scaled, months); });
    g.generationThreads = threads;
    const Timing all = Median([&] { g.GenerateScenarios(scaled, months); });
    Line("fast, one thread", one);
    char what[64];
    std::snprintf(what, sizeof what, "fast, %d threads", threads);
    Line(what, all);
    std::printf("  parallel efficiency %.2f (processor time of one thread over that of all: %.2f)\n",
                Efficiency(one.wall, all.wall, threads), one.processor / all.processor);
}

void FullRequest(const std::string& database, int scenarios, int months, int threads, const std::string& working)
{
    const double setBytes = static_cast<double>(ScenarioSetClass::SeriesBytes(scenarios, months, 10));
    std::printf("\nFull request: %d scenarios x %d months on %d threads (the set holds %.2f GB)\n", scenarios, months,
                threads, setBytes / 1e9);
    ScenarioSetRequest request;
    request.databasePath = database;
    request.startingRates = {0.0540, 0.0526, 0.0479, 0.0423, 0.0401, 0.0384, 0.0388, 0.0388, 0.0420, 0.0403};
    request.numScenarios = scenarios;
    request.numYears = months / 12;
    request.workingFolder = working;
    request.setName = "Bench";
    request.threads = threads;
    const double peak = PeakOfChild([&] {
        StageClock stages;
        ScenarioSetOutcome outcome;
        const Timing whole = Time([&] { outcome = GenerateScenarioSet(request, nullptr, &stages); });
        if (!outcome.written) std::printf("  %s\n", outcome.message.c_str());
        Line("whole request", whole);
        return outcome.written;
    });
    std::printf("  peak memory %.2f GB, %.1f%% above the set's own size\n", peak / 1e9, 100.0 * (peak / setBytes - 1.0));

    const std::string folder = working + "/Bench";
    ScenarioSetClass rates, funds;
    rates.fileThreads = funds.fileThreads = threads;
    Line("read the ten rate files", Time([&] { rates.ReadInterestScenarios(folder); }));
    Line("read the ten fund files", Time([&] { funds.ReadFundScenarios(folder); }));
}

void Build(DMR_ShortRate_IntGenerator& g, int threads)
{
    std::printf("\nYield-curve database build\n");
    const double full = 13725.0 * 50000.0 * DMR_ShortRate_IntGenerator::kCurveMonths;
    g.databaseSettings.paths = 1000;
    const Timing plain = Time([&] {
        g.MonteCarloCurveStraightforward(0.03, 0.04, 1.0);
        g.MonteCarloCurveStraightforward(0.1, 0.02, 0.5);
    });
    const double plainRate = 2.0 * 1000 * DMR_ShortRate_IntGenerator::kCurveMonths / plain.processor;
    std::printf("  one-state computation, one thread: %.3g node-steps/s\n", plainRate);

    // The whole grid with few paths, through the build itself: batches, workers, second pass and file.
    const int paths = 300;
    g.databaseSettings.paths = paths;
    const std::string file = (fs::temp_directory_path() / ("bench-build-" + std::to_string(getpid()) + ".curves")).string();
    g.databaseSettings.threadLimit = 1;
    const Timing one = Median([&] { g.BuildCurveDatabase(false, file); });
    g.databaseSettings.threadLimit = threads;
    const Timing all = Median([&] { g.BuildCurveDatabase(false, file); });
    fs::remove(file);
    const double steps = 13725.0 * paths * DMR_ShortRate_IntGenerator::kCurveMonths;
    std::printf("  batches, one thread: %.3g node-steps/s (%.1f times the one-state computation)\n",
                steps / one.processor, steps / one.processor / plainRate);
    std::printf("  batches, %d threads: %.3g node-steps/s, parallel efficiency %.2f (processor time ratio %.2f)\n",
                threads, steps / all.wall, Efficiency(one.wall, all.wall, threads), one.processor / all.processor);
    std::printf("  projected full build (13,725 nodes x 50,000 paths x 360 months) on %d threads: %.1f minutes\n",
                threads, all.wall * full / steps / 60.0);
    std::printf("  the same with the one-state computation on %d threads: %.1f hours\n", threads,
                full / (plainRate * threads) / 3600.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int scenarios = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 1200;
    const std::string curvesFile = argc > 3 && argv[3][0] ? argv[3] : "";
    const std::string parts = argc > 4 ? argv[4] : "generation,request,build";
    auto part = [&](const char* name) { return parts.find(name) != std::string::npos; };
    const int threads = DefaultThreadCount();
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::printf("Main road: %d hardware threads, load %.1f\n", threads, load[0]);

    const char* root = std::getenv("BENCH_FOLDER");
    const fs::path base = (root ? fs::path(root) : fs::temp_directory_path()) / ("bench-main-road-" + std::to_string(getpid()));
    fs::create_directories(base);
    DMR_ShortRate_IntGenerator g;
    const std::string database = UseDatabase(g, curvesFile, (base / "Bench.curves").string());
    if (!g.curveDatabase) return 1;
    if (part("generation")) Generation(g, months, threads);
    if (part("request")) FullRequest(database, scenarios, months, threads, base.string());
    if (part("build")) Build(g, threads);
    fs::remove_all(base);
    return 0;
}
