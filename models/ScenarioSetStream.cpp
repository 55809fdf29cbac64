#include "models/ScenarioSetStream.h"

#include "data/NumberRows.h"
#include "data/ScenarioSet.h"
#include "models/ScenarioDestination.h"
#include "models/StreamedGenerator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <stdexcept>

namespace {

constexpr int kRates = IntScenarioClass::numRates;
constexpr int kDecimals = 4;
// Blocks of text held at once: the run finishes scenarios up to two blocks beyond the last one handed over,
// one block is being written, one is slack for the disk's pace.
constexpr int kTextBlocks = 4;

// Ends a run whose files can no longer be written.
struct WriteStopped : std::exception {};

// The series of the scenarios under way and the rows of finished blocks as text. Each block is written into
// the files as it is handed over, on the run's own thread, while the pool's workers go on with the scenarios
// of the next two blocks.
class StreamDestination : public ScenarioDestinationInterface {
public:
    // fundFile[j]: the file of the model's fund j (none for a set without funds).
    StreamDestination(const std::vector<AtomicFileClass*>& files, const std::vector<int>& fundFile, int numScenarios,
                      int numPeriods, int blockSize, int threads)
        : files(files), fileCount(static_cast<int>(files.size())), fundFile(fundFile), points(numPeriods + 1),
          numScenarios(numScenarios), blockSize(blockSize),
          blocks(numScenarios > 0 ? (numScenarios - 1) / blockSize + 1 : 0),
          underWay(std::min(ScenariosUnderWay(blockSize, threads), std::max(1, numScenarios)))
    {
        numbers.resize(static_cast<std::size_t>(underWay) * static_cast<std::size_t>(fileCount) * static_cast<std::size_t>(points));
        for (auto& texts : textBlocks) {
            texts.resize(static_cast<std::size_t>(std::min(blockSize, std::max(1, numScenarios))));
            for (ScenarioText& text : texts) text.start.resize(static_cast<std::size_t>(fileCount) + 1);
        }
    }

    double* Rates(int s, int maturity) override
    {
        if (maturity == 0) {
            int seen = highestStarted.load(std::memory_order_relaxed);
            while (s > seen && !highestStarted.compare_exchange_weak(seen, s, std::memory_order_relaxed)) {
            }
        }
        return Series(s, maturity);
    }
    double* FundWealth(int s, int fund) override { return Series(s, fundFile[static_cast<std::size_t>(fund)]); }
    // The returns are not written (the files hold the wealth): each worker keeps one scratch row for them.
    double* FundReturns(int, int) override
    {
        thread_local std::vector<double> scratch;
        if (scratch.size() < static_cast<std::size_t>(points)) scratch.resize(static_cast<std::size_t>(points));
        return scratch.data();
    }

    void ScenarioDone(int s) override
    {
        ScenarioText& text = textBlocks[(s / blockSize) % kTextBlocks][static_cast<std::size_t>(s % blockSize)];
        text.rows.Clear();
        text.rows.Reserve(static_cast<std::size_t>(fileCount) * static_cast<std::size_t>(points) * 8);
        for (int f = 0; f < fileCount; ++f) {
            text.start[static_cast<std::size_t>(f)] = text.rows.Size();
            text.rows.AppendRow(Series(s, f), points, kDecimals);
        }
        text.start[static_cast<std::size_t>(fileCount)] = text.rows.Size();
    }

    void BlockDone(int first, int) override
    {
        const int b = first / blockSize;
        // Blocks up to that of the highest scenario started are under way; those before b are in the files.
        const int started = highestStarted.load(std::memory_order_relaxed) / blockSize + 1;
        mostInFlight = std::max(mostInFlight, started - writtenBlocks);
        // Once this returns, the scenarios of block b + 2 may be finished: their text goes where block
        // b + 2 - kTextBlocks was, which is in the files long before.
        if (failed || !WriteBlock(b)) throw WriteStopped();
        writtenBlocks = b + 1;
    }

    // True when every block handed over is written.
    bool Finish() { return !failed; }

    const SaveFailure& Failure() const { return failure; }
    int MostInFlight() const { return mostInFlight; }

private:
    struct ScenarioText {
        TextBlockClass rows;              // the scenario's row of every file, one after the other
        std::vector<std::size_t> start;   // where the row of file f starts; one more entry for the end
    };

    double* Series(int s, int file)
    {
        const std::size_t series =
            static_cast<std::size_t>(s % underWay) * static_cast<std::size_t>(fileCount) + static_cast<std::size_t>(file);
        return numbers.data() + series * static_cast<std::size_t>(points);
    }

    bool WriteBlock(int b)
    {
        const std::vector<ScenarioText>& texts = textBlocks[b % kTextBlocks];
        const int count = std::min(blockSize, numScenarios - b * blockSize);
        for (int f = 0; f < fileCount; ++f) {
            AtomicFileClass& file = *files[static_cast<std::size_t>(f)];
            const auto at = static_cast<std::size_t>(f);
            for (int k = 0; k < count; ++k) {
                const ScenarioText& text = texts[static_cast<std::size_t>(k)];
                const std::string_view all = text.rows.View();
                if (!file.Write(all.substr(text.start[at], text.start[at + 1] - text.start[at]))) {
                    failure = file.Failure();
                    failed = true;
                    return false;
                }
            }
        }
        return true;
    }

    const std::vector<AtomicFileClass*>& files;
    const int fileCount;
    const std::vector<int> fundFile;
    const int points;
    const int numScenarios;
    const int blockSize;
    const int blocks;
    const int underWay;               // the scenarios whose series are held, scenario s in place s % underWay
    std::vector<double> numbers;
    std::atomic<int> highestStarted{0};
    std::array<std::vector<ScenarioText>, kTextBlocks> textBlocks;

    int writtenBlocks = 0;   // blocks 0 .. writtenBlocks - 1 are in the files
    bool failed = false;
    SaveFailure failure;
    int mostInFlight = 0;
};

} // namespace

std::vector<std::string> ScenarioSetStreamClass::FileNames(const std::string& folder, const std::string& name,
                                                           const std::vector<std::string>& fundNames)
{
    std::vector<std::string> names;
    for (const std::string& label : ScenarioSetClass::maturityLabels) names.push_back(folder + "/" + name + "_" + label + ".csv");
    for (const std::string& fund : fundNames) names.push_back(folder + "/" + name + "_" + fund + ".csv");
    return names;
}

bool ScenarioSetStreamClass::Open(const std::string& folder, const std::string& name,
                                  const std::vector<std::string>& fundNames)
{
    funds = fundNames;
    std::sort(funds.begin(), funds.end());
    files.clear();
    for (const std::string& target : FileNames(folder, name, funds)) {
        AtomicFileClass* file = group.Add(target);
        if (!file) {
            failure = group.Failure();
            group.DiscardAll();
            files.clear();
            return false;
        }
        files.push_back(file);
    }
    return true;
}

bool ScenarioSetStreamClass::FundFiles(const std::vector<std::string>& modelFunds, std::vector<int>& fundFile,
                                       SaveFailure& refused)
{
    if (files.size() != static_cast<std::size_t>(kRates) + modelFunds.size() || funds.size() != modelFunds.size()) {
        refused = files.empty() ? failure
                                : group.Abandon(SaveFailure{files.front()->Target(),
                                                            modelFunds.empty() ? "the set has funds the model does not make"
                                                                               : "the set has other funds than the model"});
        group.DiscardAll();
        return false;
    }
    // The model's funds, in model order, by the file of their name. A fund without a file of its own would
    // be written into the series of another scenario: the set is refused instead.
    fundFile.assign(modelFunds.size(), 0);
    std::vector<bool> taken(funds.size(), false);
    for (std::size_t j = 0; j < modelFunds.size(); ++j) {
        const auto at = std::find(funds.begin(), funds.end(), modelFunds[j]);
        const std::size_t k = static_cast<std::size_t>(at - funds.begin());
        if (at == funds.end() || taken[k]) {
            refused = group.Abandon(SaveFailure{files.front()->Target(), "the set has no file for the model's fund " + modelFunds[j]});
            return false;
        }
        taken[k] = true;
        fundFile[j] = kRates + static_cast<int>(k);
    }
    return true;
}

StreamedSetOutcome ScenarioSetStreamClass::Write(StreamedGeneratorInterface& generator, int numScenarios, int numPeriods,
                                                 int blockSize, const std::function<void()>& generated)
{
    StreamedSetOutcome outcome;
    std::vector<int> fundFile;
    if (!FundFiles(generator.FundsInModelOrder(), fundFile, outcome.failure)) return outcome;
    const int threads = generator.GenerationThreadCount();
    if (blockSize <= 0) blockSize = DefaultScenarioBlockSize(threads);
    try {
        StreamDestination destination(files, fundFile, numScenarios, numPeriods, blockSize, threads);
        try {
            generator.GenerateInto(numScenarios, numPeriods, destination, true, blockSize);
            if (generated) generated();
        } catch (const WriteStopped&) {
        }
        const bool allWritten = destination.Finish();
        outcome.blocksInFlightAtMost = destination.MostInFlight();
        if (!allWritten) {
            outcome.failure = group.Abandon(destination.Failure());
            return outcome;
        }
    } catch (...) {
        group.DiscardAll();
        throw;
    }
    if (!group.CommitAll()) {
        outcome.failure = group.Failure();
        return outcome;
    }
    outcome.written = true;
    return outcome;
}
