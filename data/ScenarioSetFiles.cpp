#include "data/ScenarioSetFiles.h"

#include "data/LineBlockReader.h"
#include "data/NumberText.h"
#include "data/NumberRows.h"
#include "data/OrderedPipeline.h"
#include "data/ParallelFor.h"
#include "data/PlatformHelpers.h"
#include "data/UiSeams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

constexpr int kDecimals = 4;
// "-0.0012," and the like: the usual width of one written value, for sizing text blocks.
constexpr std::size_t kBytesPerValue = 8;
// The widest value a reader expects with its comma, and the most values a line of any set can have
// (over 8,000 years of months): a line beyond both is refused before it is held.
constexpr std::size_t kMaxBytesPerValue = 32;
constexpr std::size_t kMaxPointsPerLine = 100001;

bool EntryExists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(PathFromUtf8(path), ec));
}

std::string FolderErrorText(const std::string& folder)
{
    return "An error occurred trying to scenarios from the folder\n" + folder + ".  There may be no scenarios in that folder.";
}

void Tell(const std::string& text, const std::string& caption)
{
    ShowMessageBox(text, caption, MessageIcon::None, MessageButtons::Ok);
}

// Shows the wait window's text for the file about to be read and lets the windows repaint.
void Announce(WaitWindowInterface& wait, const std::string& path)
{
    wait.SetText("Reading " + path);
    ProcessPendingMessages();
}

} // namespace

std::string RateSeriesNameFromFile(const std::string& fileName)
{
    const std::size_t underscore = fileName.rfind('_');
    const std::size_t dot = fileName.rfind('.');
    if (underscore == std::string::npos || dot == std::string::npos || dot < underscore) return std::string();
    const std::string label = fileName.substr(underscore + 1, dot - underscore - 1);
    for (int i = 0; i < IntScenarioClass::numRates; ++i)
        if (label == ScenarioSetClass::maturityLabels[i] || label == ScenarioSetClass::shortMaturityLabels[i])
            return IntScenarioClass::RateSeriesName(i);
    return std::string();
}

void AppendRateFileRow(TextBlockClass& block, const double* rates, int points)
{
    block.AppendRow(rates, points, kDecimals);
}

void AppendFundFileRow(TextBlockClass& block, const double* periodReturn, int points)
{
    // The wealth is carried in full precision; only the text is rounded.
    std::vector<double> wealth(static_cast<std::size_t>(points));
    double w = 1.0;
    wealth[0] = w;
    for (int t = 1; t < points; ++t) {
        w = (periodReturn[t] + 1.0) * w;
        wealth[static_cast<std::size_t>(t)] = w;
    }
    block.AppendRow(wealth.data(), points, kDecimals);
}

std::string ScenarioSetClass::NameFromPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ScenarioSetClass::WriteRateFile(const std::string& series, const std::string& fileName, AtomicFileGroupClass* group,
                                     const std::function<void(int rowsWritten)>& rowsWritten)
{
    const int i = IntScenarioClass::RateSeriesIndex(series);
    if (i < 0) return Refuse(fileName, "the set has no series " + series);
    const int points = numPeriods + 1;
    for (const auto& scenario : scenarios)
        if (scenario->numPoints < points) return Refuse(fileName, "a scenario is shorter than the set");
    try {
        CSVWriterClass writer;
        if (!writer.Open(fileName, group)) return Refuse(writer.Failure());
        bool ok = WriteRowsInBlocks(writer, static_cast<int>(scenarios.size()), points * kBytesPerValue, fileThreads,
                                    [&](int s, TextBlockClass& block) {
                                        AppendRateFileRow(block, scenarios[static_cast<std::size_t>(s)]->rate[i], points);
                                    },
                                    rowsWritten);
        if (ok && writer.Close()) return true;
        return Refuse(writer.Failure());
    } catch (const std::exception& e) {
        return Refuse(fileName, e.what());
    }
}

bool ScenarioSetClass::WriteFundFile(const std::string& fund, const std::string& fileName, AtomicFileGroupClass* group,
                                     const std::function<void(int rowsWritten)>& rowsWritten)
{
    if (!SelectFund(fund)) return Refuse(fileName, "the set has no fund " + fund);
    const int points = numPeriods + 1;
    for (const FundScenarioClass* scenario : currentFund)
        if (scenario->numPoints < points) return Refuse(fileName, "a scenario is shorter than the set");
    try {
        CSVWriterClass writer;
        if (!writer.Open(fileName, group)) return Refuse(writer.Failure());
        bool ok = WriteRowsInBlocks(writer, static_cast<int>(currentFund.size()), points * kBytesPerValue, fileThreads,
                                    [&](int s, TextBlockClass& block) {
                                        AppendFundFileRow(block, currentFund[static_cast<std::size_t>(s)]->periodReturn, points);
                                    },
                                    rowsWritten);
        if (ok && writer.Close()) return true;
        return Refuse(writer.Failure());
    } catch (const std::exception& e) {
        return Refuse(fileName, e.what());
    }
}

bool ScenarioSetClass::Refuse(const SaveFailure& failure)
{
    lastWriteFailure = failure;
    return false;
}

bool ScenarioSetClass::Refuse(const std::string& fileName, const std::string& reason)
{
    return Refuse(SaveFailure{fileName, reason});
}

bool ScenarioSetClass::Unwritten(AtomicFileGroupClass& group)
{
    // Nothing was put in place: the group removes what it wrote.
    lastWriteFailure = group.Abandon(lastWriteFailure);
    return false;
}

bool ScenarioSetClass::WriteScenarios(const std::string& folder, SetSaveMode mode, ProgressBarInterface* bar)
{
    lastWriteFailure = SaveFailure();
    const std::vector<std::string> funds = fundNames;
    const int files = IntScenarioClass::numRates + static_cast<int>(funds.size());
    const int rows = static_cast<int>(scenarios.size());
    int file = 0;
    // The bar counts the rows of every file, so it moves through the whole write at one pace.
    auto moveBar = [&](int rowsWritten) {
        bar->SetPosition(file * rows + rowsWritten);
        ProcessPendingMessages();
    };
    std::function<void(int)> rowsWritten;
    if (bar) {
        bar->SetMax(std::max(1, files * rows));
        bar->SetPosition(0);
        rowsWritten = moveBar;
    }
    auto done = [&](bool ok) {
        if (bar) {
            bar->SetPosition(0);
            ProcessPendingMessages();
        }
        return ok;
    };
    AtomicFileGroupClass group(mode);
    for (int i = 0; i < IntScenarioClass::numRates; ++i, ++file)
        if (!WriteRateFile(IntScenarioClass::RateSeriesName(i), folder + "/" + name + "_" + maturityLabels[i] + ".csv",
                           &group, rowsWritten))
            return done(Unwritten(group));
    for (const std::string& fund : funds) {
        if (!WriteFundFile(fund, folder + "/" + name + "_" + fund + ".csv", &group, rowsWritten))
            return done(Unwritten(group));
        ++file;
    }
    if (group.CommitAll()) return done(true);
    return done(Refuse(group.Failure()));
}

bool ScenarioSetClass::RefuseRead(const std::string& fileName, std::size_t line, const std::string& reason)
{
    lastReadReason = line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
    lastReadProblem = fileName + (line > 0 ? ", " : ": ") + lastReadReason;
    return false;
}

bool ScenarioSetClass::ReadScenarioFile(const std::string& fileName, ScenarioFileKind expected)
{
    lastReadProblem.clear();
    lastReadReason.clear();
    if (!EntryExists(fileName)) return RefuseRead(fileName, 0, "the file does not exist");
    try {
        // Blocks of a megabyte, kept while the pool parses them (see inFlight below).
        const int keptBlocks = 2 * (fileThreads > 0 ? fileThreads : DefaultThreadCount()) + 4;
        LineBlockReaderClass reader(1u << 20, keptBlocks);
        if (!reader.OpenRegularFile(fileName))
            return RefuseRead(fileName, 0, reader.NotRegularFile().empty() ? "the file cannot be opened" : reader.NotRegularFile());
        // Before the first line gives the shape, no line may be longer than any set could need.
        reader.SetMaxLineBytes(kMaxPointsPerLine * kMaxBytesPerValue);
        std::vector<std::string_view> lines;
        if (!reader.Next(lines)) {
            if (reader.TooLong()) return RefuseRead(fileName, 1, "the line is far too long for a scenario");
            return RefuseRead(fileName, 1, "the file holds no scenario");   // empty, or an empty first line
        }

        const int points = CountCSVFields(lines[0]);
        double firstValue = 0.0;
        if (points < 1 || ParseNumberRow(lines[0], &firstValue, 1) != 1)
            return RefuseRead(fileName, 1, "the file holds no scenario");
        const bool fund = firstValue == 1.0;
        if (fund && expected == ScenarioFileKind::Rate)
            return RefuseRead(fileName, 1, "it starts with 1, as a fund file does, not with a rate");
        if (!fund && expected == ScenarioFileKind::Fund)
            return RefuseRead(fileName, 1, "it does not start with 1, as a fund file does");
        int series = -1;
        if (!fund) {
            series = IntScenarioClass::RateSeriesIndex(RateSeriesNameFromFile(fileName));
            if (series < 0) return RefuseRead(fileName, 0, "its name gives no maturity");
        }

        bool hasShape = !scenarios.empty();
        for (const auto& entry : fundScenarios) hasShape = hasShape || !entry.second.empty();
        if (hasShape && points != numPeriods + 1)
            return RefuseRead(fileName, 1,
                              "it has " + std::to_string(points) + " values where the set's other files have " +
                                  std::to_string(numPeriods + 1));
        const int periods = points - 1;
        // Every later line must have the first one's values: one far longer is refused before it is held.
        reader.SetMaxLineBytes(static_cast<std::size_t>(points) * kMaxBytesPerValue + 64);
        const bool fillExisting = !fund && !scenarios.empty();
        if (hasShape && scenarios.size() != static_cast<std::size_t>(numScenarios) && !scenarios.empty())
            return RefuseRead(fileName, 0, "the set read so far is not whole");
        if (!hasShape) {
            // Refuse a file whose scenarios would not fit in memory before allocating them.
            const std::size_t estimate = reader.FileSize() / (lines[0].size() + 1) + 1;
            CheckMemoryFor(static_cast<std::int64_t>(estimate), periods, static_cast<std::int64_t>(fundScenarios.size()) + (fund ? 1 : 0));
        }
        const std::size_t rowLimit = hasShape ? static_cast<std::size_t>(numScenarios) : static_cast<std::size_t>(INT32_MAX);

        std::vector<std::unique_ptr<IntScenarioClass>> newRates;
        std::vector<std::unique_ptr<FundScenarioClass>> newFund;
        // Blocks of lines are read in turn on this thread and parsed on the pool; each block's scenarios join
        // the set in file order, and the first bad line of the lowest block is the one told.
        struct Block {
            std::vector<std::string_view> lines;
            std::size_t base = 0;   // the row of the block's first line
            std::vector<std::unique_ptr<IntScenarioClass>> rates;
            std::vector<std::unique_ptr<FundScenarioClass>> funds;
            std::size_t badRow = SIZE_MAX;
            std::string badReason;
        };
        const int workers = fileThreads > 0 ? fileThreads : DefaultThreadCount();
        const int inFlight = 2 * workers + 2;
        std::vector<Block> blocks(static_cast<std::size_t>(inFlight));
        std::size_t rows = 0;
        std::size_t refusedRow = 0;   // a refusal found while reading: the file has more rows than the set
        std::size_t badRow = SIZE_MAX;
        std::string badReason;
        std::vector<std::string_view> firstLines = std::move(lines);
        auto read = [&](int i) {
            Block& block = blocks[static_cast<std::size_t>(i % inFlight)];
            if (i == 0) block.lines = std::move(firstLines);
            else if (!reader.Next(block.lines)) return false;
            if (rows + block.lines.size() > rowLimit) {
                refusedRow = rowLimit + 1;
                return false;
            }
            block.base = rows;
            rows += block.lines.size();
            return true;
        };
        auto parse = [&](int i) {
            Block& block = blocks[static_cast<std::size_t>(i % inFlight)];
            block.badRow = SIZE_MAX;
            block.badReason.clear();
            const std::size_t count = block.lines.size();
            if (fund) block.funds.resize(count);
            else if (!fillExisting) block.rates.resize(count);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t row = block.base + k;
                double* values;
                if (fund) {
                    block.funds[k] = std::make_unique<FundScenarioClass>(periods);
                    values = block.funds[k]->cumulative;
                } else if (fillExisting) {
                    values = scenarios[row]->rate[series];
                } else {
                    block.rates[k] = std::make_unique<IntScenarioClass>(periods);
                    values = block.rates[k]->rate[series];
                }
                std::string problem = ParseNumberRowExactly(block.lines[k], values, points);
                if (!problem.empty()) {
                    block.badRow = row;
                    block.badReason = std::move(problem);
                    return;
                }
                if (fund) {
                    double* r = block.funds[k]->periodReturn;
                    r[0] = 0.0;
                    for (int t = 1; t < points; ++t) {
                        // A wealth of 0 (or below) has no return after it.
                        if (!(values[t - 1] > 0.0)) {
                            block.badRow = row;
                            block.badReason = "the wealth at month " + std::to_string(t - 1) + " is " +
                                              FormatFixed(values[t - 1], kDecimals) + ", not above 0";
                            return;
                        }
                        r[t] = values[t] / values[t - 1] - 1.0;
                        // A wealth too close to 0 (a subnormal 1e-320) gives an infinite return after it.
                        if (!std::isfinite(r[t])) {
                            block.badRow = row;
                            block.badReason = "value " + std::to_string(t + 1) +
                                              " gives a return from the wealth before it that is not a finite number";
                            return;
                        }
                    }
                }
            }
        };
        auto join = [&](int i) {
            Block& block = blocks[static_cast<std::size_t>(i % inFlight)];
            if (block.badRow != SIZE_MAX) {
                badRow = block.badRow;
                badReason = std::move(block.badReason);
                return false;
            }
            for (auto& scenario : block.funds) newFund.push_back(std::move(scenario));
            for (auto& scenario : block.rates) newRates.push_back(std::move(scenario));
            block.funds.clear();
            block.rates.clear();
            return true;
        };
        RunOrderedPipeline(inFlight, workers, read, parse, join);
        if (badRow != SIZE_MAX) return RefuseRead(fileName, badRow + 1, badReason);
        if (refusedRow)
            return RefuseRead(fileName, refusedRow,
                              "the file has more scenarios than the set's other files (" + std::to_string(rowLimit) + ")");
        if (reader.TooLong())
            return RefuseRead(fileName, reader.LinesRead() + 1,
                              "the line is far longer than " + std::to_string(points) + " values can be");
        if (reader.Failed()) return RefuseRead(fileName, reader.LinesRead() + 1, "the file cannot be read");
        if (hasShape && rows != static_cast<std::size_t>(numScenarios))
            return RefuseRead(fileName, rows + 1,
                              "the file has " + std::to_string(rows) + " scenarios where the set's other files have " +
                                  std::to_string(numScenarios));

        numScenarios = static_cast<int>(rows);
        numPeriods = periods;
        if (fund) {
            readFund = std::move(newFund);
            currentFund.clear();
            for (auto& scenario : readFund) currentFund.push_back(scenario.get());
        } else if (!fillExisting) {
            scenarios = std::move(newRates);
        }
        return true;
    } catch (const ScenarioMemoryError& e) {
        return RefuseRead(fileName, 0, e.what());
    } catch (const std::exception& e) {
        return RefuseRead(fileName, 0, std::string("it cannot be held in memory (") + e.what() + ")");
    }
}

bool ScenarioSetClass::ReadInterestScenarios(const std::string& folder)
{
    // A set an interrupted save left aside is read where it belongs.
    RestoreSetFolder(folder);
    std::unique_ptr<WaitWindowInterface> wait = CreateWaitWindow();
    bool ok = true;
    std::string problem;
    try {
        const std::string setName = NameFromPath(folder);
        wait->Show();
        for (int i = 0; i < IntScenarioClass::numRates && ok; ++i) {
            std::string path = folder + "/" + setName + "_" + maturityLabels[i] + ".csv";
            if (!EntryExists(path)) path = folder + "/UST_" + maturityLabels[i] + ".csv";
            if (!EntryExists(path)) path = folder + "/UST_" + shortMaturityLabels[i] + ".csv";
            if (!EntryExists(path)) {
                Tell(path + " was not found.", "Missing file");
                ok = false;
            } else {
                Announce(*wait, path);
                ok = ReadScenarioFile(path, ScenarioFileKind::Rate);
                if (!ok) problem = lastReadProblem;
            }
        }
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) Tell(FolderErrorText(folder) + (problem.empty() ? std::string() : "\n" + problem), "File read error");
    wait->Close();
    return ok;
}

bool ScenarioSetClass::ReadFundScenarios(const std::string& folder)
{
    RestoreSetFolder(folder);
    std::unique_ptr<WaitWindowInterface> wait = CreateWaitWindow();
    try {
        // The funds listed are exactly those read now.
        fundNames.clear();
        fundScenarios.clear();
        currentFund.clear();
        const std::string setName = NameFromPath(folder);
        wait->Show();
        bool report = true;
        // Every missing fund file in one box: a set of fewer funds would otherwise ask for a click per file.
        std::string missing;
        for (const std::string& fund : fundTypeNames) {
            const std::string path = folder + "/" + setName + "_" + fund + ".csv";
            if (!EntryExists(path)) {
                missing += (missing.empty() ? "" : "\n") + path + " was not found.";
                report = false;
                continue;
            }
            Announce(*wait, path);
            if (ReadScenarioFile(path, ScenarioFileKind::Fund)) {
                StoreFund(fund, std::move(readFund));
                readFund.clear();
                fundNames.push_back(fund);
            } else if (report) {
                Tell("Error reading " + path + "\n" + lastReadReason, "File read error");
            }
        }
        if (!missing.empty()) Tell(missing, "Missing file");
    } catch (const std::exception&) {
        Tell(FolderErrorText(folder), "File read error");
        wait->Close();
        return false;
    }
    wait->Close();
    return true;
}

bool ScenarioSetClass::ReadScenarios(const std::string& folder)
{
    // The two folder readers in turn, with their messages and their reading of other generators' files.
    if (!ReadInterestScenarios(folder) || !ReadFundScenarios(folder)) return false;
    return fundNames.size() == std::size(fundTypeNames);
}
