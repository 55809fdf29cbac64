// The main road in one run: DMR generation (straightforward against fast on one thread, and on all
// threads); the full request as the window makes it (GenerateScenarioSet: checks, then generation,
// conversion to bond rates and the twenty files in one pass, block by block) beside the same set held
// whole in memory, converted, then written, each run in a child process so that the kernel's accounting
// gives its wall time, processor time and peak memory, the two taken in turn; the same on one thread
// against the straightforward order; reading the files back; and the yield-curve database build
// (node-steps per second of the one-state computation against the batches, parallel efficiency,
// projected full build).
// Usage: bench_MainRoad [scenarios=10000] [months=1200] [database.curves] [parts=generation,request,build] [runs=3]
// Timings are medians of the runs. Without a database file one is built with few paths (the curves' shape
// matters here, not their precision). Files go under $BENCH_FOLDER when set, else the temporary folder.
#include "BenchTiming.h"
#include "ChildProcess.h"
#include "data/ParallelFor.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFiles.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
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

double MiddleOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs each road runs times in turn (a, b, a, b, ...), each in a child process, and prints the medians.
void SideBySide(const std::vector<std::pair<std::string, std::vector<std::string>>>& roads, int runs)
{
    std::vector<std::vector<ChildFigures>> figures(roads.size());
    for (int run = 0; run < runs; ++run)
        for (std::size_t r = 0; r < roads.size(); ++r) figures[r].push_back(RunInChild(roads[r].second));
    std::printf("  %-44s %10s %14s %12s   (medians of %d runs, taken in turn)\n", "", "wall", "processor", "peak memory",
                runs);
    for (std::size_t r = 0; r < roads.size(); ++r) {
        std::vector<double> wall, processor, peak;
        for (const ChildFigures& f : figures[r]) {
            wall.push_back(f.wall);
            processor.push_back(f.processor);
            peak.push_back(f.peakBytes);
        }
        std::printf("  %-44s %8.2f s %12.2f s %8.0f MiB   [wall %.2f .. %.2f s]\n", roads[r].first.c_str(),
                    MiddleOf(wall), MiddleOf(processor), MiddleOf(peak) / (1024.0 * 1024.0),
                    *std::min_element(wall.begin(), wall.end()), *std::max_element(wall.begin(), wall.end()));
    }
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

ScenarioSetRequest Request(const std::string& database, int scenarios, int months, int threads,
                           const std::string& working, const std::string& name)
{
    ScenarioSetRequest request;
    request.databasePath = database;
    request.startingRates = {0.0540, 0.0526, 0.0479, 0.0423, 0.0401, 0.0384, 0.0388, 0.0388, 0.0420, 0.0403};
    request.numScenarios = scenarios;
    request.numYears = months / 12;
    request.workingFolder = working;
    request.setName = name;
    request.threads = threads;
    return request;
}

// The request as the window makes it: checked, generated, converted and written block by block.
bool StreamedRequest(const ScenarioSetRequest& request)
{
    const ScenarioSetOutcome outcome = GenerateScenarioSet(request, nullptr, nullptr);
    if (!outcome.written) std::printf("  %s\n", outcome.message.c_str());
    return outcome.written;
}

// The same set through the whole set in memory: generated (the fast order, or the straightforward one),
// converted to bond rates, then written.
bool InMemoryRequest(const ScenarioSetRequest& request, bool straightforward)
{
    DMR_ShortRate_IntGenerator generator;
    StateVariableFitterClass grid;
    generator.curveDatabase = &grid;
    ApplyStartingRates(generator, request.startingRates);
    generator.SetParameters(grid.ReadFile(request.databasePath));
    generator.generationThreads = request.threads;
    const int months = request.numYears * 12;
    auto set = straightforward ? generator.GenerateScenariosStraightforward(request.numScenarios, months)
                               : generator.GenerateScenarios(request.numScenarios, months);
    set->ConvertSpotToParYields(nullptr, request.threads);
    set->name = request.setName;
    set->fileThreads = request.threads;
    const std::string folder = request.workingFolder + "/" + request.setName;
    fs::create_directories(folder);
    return set->WriteScenarios(folder, SetSaveMode::OwnFolder);
}

bool SameFiles(const std::string& a, const std::string& b)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(a)) names.push_back(entry.path().filename().string());
    if (names.size() != 20) return false;
    for (const std::string& name : names) {
        const std::string other = name.substr(name.find('_'));
        std::FILE* x = std::fopen((a + "/" + name).c_str(), "rb");
        std::FILE* y = std::fopen((b + "/" + fs::path(b).filename().string() + other).c_str(), "rb");
        bool same = x && y;
        std::vector<char> bx(1 << 20), by(1 << 20);
        while (same) {
            const std::size_t nx = std::fread(bx.data(), 1, bx.size(), x), ny = std::fread(by.data(), 1, by.size(), y);
            same = nx == ny && std::equal(bx.begin(), bx.begin() + static_cast<long>(nx), by.begin());
            if (nx == 0) break;
        }
        if (x) std::fclose(x);
        if (y) std::fclose(y);
        if (!same) return false;
    }
    return true;
}

// The arguments of a child that runs road ("streamed", "memory" or "straightforward") for the request.
std::vector<std::string> Road(const char* road, const std::string& database, int scenarios, int months, int threads,
                              const std::string& working, const std::string& name)
{
    return {"--road", road, database, std::to_string(scenarios), std::to_string(months), std::to_string(threads), working,
            name};
}

// A child's work: the road named by arguments[2] (after "--road").
int RunRoad(char** argv)
{
    const std::string road = argv[2];
    const ScenarioSetRequest request = Request(argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), argv[7], argv[8]);
    if (road == "streamed") return StreamedRequest(request) ? 0 : 1;
    return InMemoryRequest(request, road == "straightforward") ? 0 : 1;
}

void FullRequest(const std::string& database, int scenarios, int months, int threads, const std::string& working,
                 int runs)
{
    const double setBytes = static_cast<double>(ScenarioSetClass::SeriesBytes(scenarios, months, 10));
    std::printf("\nFull request: %d scenarios x %d months on %d threads (the set in memory holds %.2f GB)\n",
                scenarios, months, threads, setBytes / 1e9);
    SideBySide({{"streamed request (GenerateScenarioSet)",
                 Road("streamed", database, scenarios, months, threads, working, "Streamed")},
                {"whole set in memory, then converted and written",
                 Road("memory", database, scenarios, months, threads, working, "InMemory")}},
               runs);
    std::printf("  the two roads wrote the same bytes: %s\n",
                SameFiles(working + "/Streamed", working + "/InMemory") ? "yes" : "NO");
    {
        const std::string folder = working + "/Streamed";
        ScenarioSetClass rates, funds;
        rates.fileThreads = funds.fileThreads = threads;
        Line("read the ten rate files", Time([&] { rates.ReadInterestScenarios(folder); }));
        Line("read the ten fund files", Time([&] { funds.ReadFundScenarios(folder); }));
    }
    fs::remove_all(working + "/Streamed");
    fs::remove_all(working + "/InMemory");

    const int few = std::max(1, std::min(scenarios, 300));
    std::printf("\nThe request on one thread: %d scenarios x %d months\n", few, months);
    SideBySide({{"streamed request, one thread", Road("streamed", database, few, months, 1, working, "One")},
                {"straightforward order, converted, written",
                 Road("straightforward", database, few, months, 1, working, "Plain")}},
               runs);
    std::printf("  the two wrote the same bytes: %s\n", SameFiles(working + "/One", working + "/Plain") ? "yes" : "NO");
    fs::remove_all(working + "/One");
    fs::remove_all(working + "/Plain");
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
    if (argc == 9 && std::string(argv[1]) == "--road") return RunRoad(argv);
    const int scenarios = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 1200;
    const std::string curvesFile = argc > 3 && argv[3][0] ? argv[3] : "";
    const std::string parts = argc > 4 ? argv[4] : "generation,request,build";
    const int runs = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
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
    if (part("request")) FullRequest(database, scenarios, months, threads, base.string(), runs);
    if (part("build")) Build(g, threads);
    fs::remove_all(base);
    return 0;
}
