// What a user meets on opening a set: the ten rate files, then the ten fund files of a set written
// beforehand by another process, each open in a fresh process (a heap that has not grown yet, pages never
// touched), on all threads, on a few cores and on one thread, taken in turn. Each child reports the open's
// wall and processor time and the process's peak memory, then the same open again in the same process: the
// warm figures (what bench_ScenarioFiles shows). The values read on every road are compared bit for bit.
// Usage: bench_ScenarioSetOpen [scenarios=10000] [months=1200] [runs=3] [cores=2: the limited rows]
// The set goes under $BENCH_FOLDER when set, else the temporary folder, and is removed at the end.
// $BENCH_EARLIER may name this benchmark built from an earlier version of the program: its opens are taken
// in turn with the others, on all cores, its "--open" child asked for the blocks (a version that had only
// one storage reads with that one, whatever it is asked for).
#include "BenchSet.h"
#include "BenchTiming.h"
#include "ChildProcess.h"
#include "data/ScenarioSetFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Load()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

int Cores() { return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)); }

// FNV-1a over the bits of every value the set holds, scenario by scenario, eight bytes at a time.
std::uint64_t Fingerprint(const ScenarioSetClass& set)
{
    std::uint64_t h = 1469598103934665603ull;
    auto add = [&](const double* values, int count) {
        for (int k = 0; k < count; ++k) {
            std::uint64_t bits;
            std::memcpy(&bits, &values[k], sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    };
    for (const auto& s : set.scenarios)
        for (int i = 0; i < IntScenarioClass::numRates; ++i) add(s->rate[i], s->numPoints);
    for (const auto& [fund, list] : set.fundScenarios)
        for (const auto& s : list) {
            add(s->periodReturn, s->numPoints);
            add(s->cumulative, s->numPoints);
        }
    return h;
}

// Child: writes the set.
int WriteSet(const std::string& folder, int scenarios, int months)
{
    const std::vector<std::string> funds(ScenarioSetClass::fundTypeNames, ScenarioSetClass::fundTypeNames + 10);
    ScenarioSetClass set(scenarios, months, funds);
    set.name = fs::path(folder).filename().string();
    FillBenchSet(set, 0);
    fs::create_directories(folder);
    return set.WriteScenarios(folder, SetSaveMode::OwnFolder) ? 0 : 1;
}

// Child: opens the rate or fund files of the set as the statistics windows do, then again (warm), and
// writes "wall processor peak fingerprint warmWall warmProcessor" to result.
// The storage argument is what earlier versions of this benchmark chose their storage by; every road reads
// into the set's blocks.
int OpenSet(const std::string& folder, const std::string& what, int threads, const std::string& result)
{
    auto open = [&](ScenarioSetClass& set) {
        set.fileThreads = threads;
        return what == "rates" ? set.ReadInterestScenarios(folder)
                               : set.ReadFundScenarios(folder) && set.fundNames.size() == 10;
    };
    bool ok = true;
    std::uint64_t fingerprint = 0;
    Timing first, warm;
    {
        ScenarioSetClass set;
        first = Time([&] { ok = open(set); });
        fingerprint = Fingerprint(set);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    {
        ScenarioSetClass set;
        warm = Time([&] { ok = open(set) && ok; });
    }
    std::ofstream out(result);
    out << first.wall << ' ' << first.processor << ' ' << static_cast<double>(usage.ru_maxrss) * 1024.0 << ' '
        << fingerprint << ' ' << warm.wall << ' ' << warm.processor << '\n';
    return ok && out ? 0 : 1;
}

struct OpenFigures {
    double wall = 0, processor = 0, peak = 0, warmWall = 0, warmProcessor = 0;
    std::uint64_t fingerprint = 0;
};

struct Road {
    std::string what;    // "rates" or "funds"
    std::string build;   // "this" or "earlier"
    int threads;         // 0: all
    int cores;           // 0: all
    std::vector<OpenFigures> runs;
};

double Middle(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::string(argv[1]) == "--write")
        return WriteSet(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 7 && std::string(argv[1]) == "--open")
        return OpenSet(argv[2], argv[3], std::atoi(argv[5]), argv[6]);

    const int scenarios = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 1200;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    const int fewCores = std::max(1, argc > 4 ? std::atoi(argv[4]) : 2);
    const char* root = std::getenv("BENCH_FOLDER");
    const fs::path base =
        (root ? fs::path(root) : fs::temp_directory_path()) / ("bench-set-open-" + std::to_string(getpid()));
    const std::string folder = (base / "Bench").string();
    const std::string result = (base / "result").string();
    fs::create_directories(base);

    const double loadAtStart = Load();
    std::printf(
        "Opening a set of %d scenarios x %d months (ten rate files, ten fund files), each open in a fresh process\n",
        scenarios, months);
    std::printf("%d processors online, load average %.1f at the start\n", Cores(), loadAtStart);
    const ChildFigures written =
        RunInChild({"--write", folder, std::to_string(scenarios), std::to_string(months), "0"});
    if (!written.ok) return 1;
    std::printf("set written by another process in %.1f s\n\n", written.wall);

    std::vector<Road> roads;
    const char* earlier = std::getenv("BENCH_EARLIER");
    for (const char* what : {"rates", "funds"}) {
        if (earlier) roads.push_back({what, "earlier", 0, 0, {}});
        for (auto [threads, cores] : {std::pair{0, 0}, std::pair{fewCores, fewCores}, std::pair{1, 0}})
            roads.push_back({what, "this", threads, cores, {}});
    }
    for (int run = 0; run < runs; ++run)
        for (Road& road : roads) {
            std::error_code ec;
            fs::remove(result, ec);
            const ChildFigures child =
                RunInChild({"--open", folder, road.what, "blocks", std::to_string(road.threads), result},
                           road.cores, road.build == "earlier" ? std::string(earlier) : std::string());
            OpenFigures f;
            std::ifstream in(result);
            if (!child.ok || !(in >> f.wall >> f.processor >> f.peak >> f.fingerprint >> f.warmWall >> f.warmProcessor))
                std::printf("  THE OPEN FAILED: %s, %s\n", road.what.c_str(), road.build.c_str());
            road.runs.push_back(f);
        }
    const double loadAtEnd = Load();

    const double points = months + 1.0;
    const double rateValueBytes = scenarios * points * 10 * sizeof(double);
    const double fundValueBytes = scenarios * points * 2 * 10 * sizeof(double);
    std::printf("%-6s %-13s %-14s %9s %16s %11s %11s %12s %11s\n", "files", "build", "cores, threads", "wall",
                "[min .. max]", "processor", "peak MiB", "peak/values", "warm wall");
    bool same = true;
    for (const Road& road : roads) {
        std::vector<double> wall, processor, peak, warmWall;
        for (const OpenFigures& f : road.runs) {
            wall.push_back(f.wall);
            processor.push_back(f.processor);
            peak.push_back(f.peak);
            warmWall.push_back(f.warmWall);
            same = same && f.fingerprint == road.runs.front().fingerprint;
        }
        const std::string cores = (road.cores ? std::to_string(road.cores) : std::to_string(Cores())) + ", " +
            (road.threads ? std::to_string(road.threads) : std::string("all"));
        const double values = road.what == "rates" ? rateValueBytes : fundValueBytes;
        std::printf("%-6s %-13s %-14s %7.2f s   [%5.2f .. %5.2f] %9.2f s %11.0f %12.2f %9.2f s\n", road.what.c_str(),
                    road.build.c_str(), cores.c_str(), Middle(wall), *std::min_element(wall.begin(), wall.end()),
                    *std::max_element(wall.begin(), wall.end()), Middle(processor), Middle(peak) / (1024.0 * 1024.0),
                    Middle(peak) / values, Middle(warmWall));
    }
    // Both builds, every thread count: the same values to the last bit.
    for (const Road& road : roads)
        for (const Road& other : roads)
            if (road.what == other.what) same = same && road.runs.front().fingerprint == other.runs.front().fingerprint;
    std::printf(
        "\nmedians of %d runs taken in turn; values' bytes: rates %.0f MiB, funds %.0f MiB; load average %.1f at the "
        "end\nthe values read are %s in every build and on every thread count\n",
        runs, rateValueBytes / (1024.0 * 1024.0), fundValueBytes / (1024.0 * 1024.0), loadAtEnd,
        same ? "the same bits" : "NOT THE SAME");
    fs::remove_all(base);
    return same ? 0 : 1;
}
