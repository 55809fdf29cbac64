// Writing and reading a scenario-set folder: MB/s and values/s of the block writers and streaming readers,
// against the plain row-by-row CSV shape on one rate file. The set is read right after it was written, in
// the same process, whose memory is already grown: these are warm figures (bench_ScenarioSetOpen gives what
// a user meets, each open in a fresh process). Usage:
//   bench_ScenarioFiles [scenarios=10000] [months=1200] [funds=10] [threads=0: all]
// The folder goes under $BENCH_FOLDER when set, else the temporary folder.
#include "BenchSet.h"
#include "BenchTiming.h"
#include "data/CSV.h"
#include "data/NumberText.h"
#include "data/ParallelFor.h"
#include "data/ScenarioSetFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

double FundBytes(const std::string& folder, const std::vector<std::string>& funds)
{
    double bytes = 0;
    for (const std::string& fund : funds) bytes += static_cast<double>(fs::file_size(folder + "/Bench_" + fund + ".csv"));
    return bytes;
}

std::uintmax_t FolderBytes(const std::string& folder)
{
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(folder)) bytes += entry.file_size();
    return bytes;
}

void Report(const char* what, Timing t, double bytes, double values)
{
    std::printf("%-46s %7.2f s (cpu %6.2f s) %8.1f MB/s %8.2f M values/s\n", what, t.wall, t.processor,
                bytes / 1e6 / t.wall, values / 1e6 / t.wall);
}

// The row-by-row shape: one CSVRowClass of formatted fields per scenario, one write per line.
void PlainWrite(const ScenarioSetClass& set, const std::string& fileName)
{
    CSVWriterClass writer;
    writer.Open(fileName);
    CSVRowClass row;
    for (const auto& scenario : set.scenarios) {
        row.Clear();
        for (int t = 0; t <= set.numPeriods; ++t) row.AddField(FormatFixed(scenario->rate[7][t], 4));
        writer.WriteRow(row);
    }
    writer.Close();
}

// The row-by-row shape of reading into a set that holds the scenarios: every row of the file kept as
// text first, then each field through ParseDouble into the series.
void PlainRefill(ScenarioSetClass& set, const std::string& fileName, int series)
{
    std::ifstream in(fileName, std::ios::binary);
    std::vector<CSVRowClass> rows;
    CSVRowClass row;
    while (ReadCSVRow(in, row)) rows.push_back(row);
    for (std::size_t s = 0; s < rows.size() && s < set.scenarios.size(); ++s)
        for (int t = 0; t < rows[s].FieldCount() && t < set.scenarios[s]->numPoints; ++t)
            set.scenarios[s]->rate[series][t] = ParseDouble(rows[s].GetField(t));
}

} // namespace

int main(int argc, char** argv)
{
    const int scenarios = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int months = argc > 2 ? std::atoi(argv[2]) : 1200;
    const int numFunds = std::max(0, std::min(argc > 3 ? std::atoi(argv[3]) : 10, 10));
    const int threads = argc > 4 ? std::atoi(argv[4]) : 0;
    const std::vector<std::string> funds(ScenarioSetClass::fundTypeNames, ScenarioSetClass::fundTypeNames + numFunds);
    double load[1] = {0.0};
    getloadavg(load, 1);
    std::printf("scenario-set files: %d scenarios x %d months, %d funds; %d threads, %d hardware threads, load %.1f\n",
                scenarios, months, numFunds, threads > 0 ? threads : DefaultThreadCount(), DefaultThreadCount(), load[0]);

    const char* root = std::getenv("BENCH_FOLDER");
    const fs::path base = (root ? fs::path(root) : fs::temp_directory_path()) / ("bench-scenario-files-" + std::to_string(getpid()));
    const std::string folder = (base / "Bench").string();
    fs::create_directories(folder);
    const double values = static_cast<double>(scenarios) * (months + 1) * (10 + numFunds);
    const double fileValues = static_cast<double>(scenarios) * (months + 1);
    const std::string rateFile = folder + "/Bench_10yr.csv";
    {
        ScenarioSetClass set(scenarios, months, funds);
        set.name = "Bench";
        set.fileThreads = threads;
        FillBenchSet(set, threads);

        bool ok = true;
        Timing whole = Time([&] { ok = set.WriteScenarios(folder, SetSaveMode::OwnFolder); });
        if (!ok) std::printf("WRITE FAILED\n");
        Report("WriteScenarios, whole set", whole, static_cast<double>(FolderBytes(folder)), values);
        const double fileBytes = static_cast<double>(fs::file_size(rateFile));
        Timing block = Time([&] { set.WriteRateFile("10yr rate", (base / "block.csv").string()); });
        Timing plain = Time([&] { PlainWrite(set, (base / "plain.csv").string()); });
        Report("  one rate file, block writer", block, fileBytes, fileValues);
        Report("  one rate file, plain row-by-row writer", plain, fileBytes, fileValues);
        std::printf("  block writer is %.1fx as fast as the plain writer\n", plain.wall / block.wall);
    }
    {
        const double rateBytes = static_cast<double>(FolderBytes(folder)) - FundBytes(folder, funds);
        ScenarioSetClass rates, fundSet;
        rates.fileThreads = fundSet.fileThreads = threads;
        bool ok = true;
        Timing rateTime = Time([&] { ok = rates.ReadInterestScenarios(folder) && ok; });
        Timing fundTime = Time([&] { ok = fundSet.ReadFundScenarios(folder) && ok; });
        if (!ok) std::printf("READ FAILED\n");
        Report("ReadInterestScenarios", rateTime, rateBytes, fileValues * 10);
        Report("ReadFundScenarios", fundTime, FundBytes(folder, funds), fileValues * numFunds);

        // Refilling one series of the scenarios already held: the reading and parsing alone.
        const double fileBytes = static_cast<double>(fs::file_size(rateFile));
        Timing block = Time([&] { rates.ReadScenarioFile(rateFile); });
        std::vector<double> streamed;
        for (const auto& scenario : rates.scenarios) streamed.insert(streamed.end(), scenario->rate[7], scenario->rate[7] + months + 1);
        Timing plain = Time([&] { PlainRefill(rates, rateFile, 7); });
        std::size_t at = 0;
        bool same = true;
        for (const auto& scenario : rates.scenarios)
            for (int t = 0; t <= months; ++t, ++at) same = same && std::memcmp(&streamed[at], &scenario->rate[7][t], sizeof(double)) == 0;
        Report("  one rate file into held scenarios, streaming", block, fileBytes, fileValues);
        Report("  the same, rows kept as text then ParseDouble", plain, fileBytes, fileValues);
        std::printf("  streaming reader is %.1fx as fast as the plain reader; the values %s\n", plain.wall / block.wall,
                    same ? "are the same bits as ParseDouble's" : "DIFFER FROM ParseDouble's");
    }
    fs::remove_all(base);
    return 0;
}
