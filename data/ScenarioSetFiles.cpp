/*
 * Writes a scenario set as CSV files, one per rate maturity and one per fund, and reads such files
 * back into the set. WriteScenarios puts every file in one AtomicFileGroupClass through
 * WriteRateFile and WriteFundFile, and shares one progress bar across all of them. A failure
 * anywhere goes through Refuse into lastWriteFailure, and Unwritten then has the group abandon
 * what it wrote. The two folder readers work out each expected path and call ReadScenarioFile,
 * which runs a ScenarioFileReaderClass and moves its result into scenarios or readFund, recording
 * failures through RefuseRead in lastReadProblem and lastReadReason. ReadFundScenarios must hand
 * readFund to StoreFund after each successful read, before the next file replaces it.
 */
#include "data/ScenarioSetFiles.h"

#include "data/NumberText.h"
#include "data/NumberRows.h"
#include "data/OrderedPipeline.h"
#include "data/ParallelFor.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioFileReader.h"
#include "data/UiSeams.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <new>

namespace fs = std::filesystem;

namespace {

// Both rate lines and wealth lines are written with four decimals.
constexpr int kDecimals = 4;
// "-0.0012," and the like: the usual width of one written value, for sizing text blocks.
constexpr std::size_t kBytesPerValue = 8;

// symlink_status does not follow a link, so a link counts as present even when its target is gone;
// if the lookup itself fails, the result is false.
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

void AppendRateFileRow(TextBlockClass& block, const double* rates, int points)
{
    block.AppendRow(rates, points, kDecimals);
}

// Example: periodReturn {unused, 0.1, -0.05} with points 3 gives 1, 1.1 and 1.1 * 0.95 = 1.045.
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

// Only '/' separates components: "a/b/c" gives "c", "abc" gives itself, and "a/b/" gives an empty
// name.
std::string ScenarioSetClass::NameFromPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ScenarioSetClass::WriteRateFile(const std::string& series, const std::string& fileName, AtomicFileGroupClass* group,
                                     const std::function<void(int rowsWritten)>& rowsWritten)
{
    // A negative index means the series name is unknown.
    const int i = IntScenarioClass::RateSeriesIndex(series);
    if (i < 0) return Refuse(fileName, "the set has no series " + series);
    // Points run from month 0 through numPeriods, so there is one more point than there are
    // periods.
    const int points = numPeriods + 1;
    // Checked before anything is opened, so a short scenario leaves no file behind.
    for (const auto& scenario : scenarios)
        if (scenario->numPoints < points) return Refuse(fileName, "a scenario is shorter than the set");
    try {
        CSVWriterClass writer;
        if (!writer.Open(fileName, group)) return Refuse(writer.Failure());
        // One row per scenario, filled by the lambda; points * kBytesPerValue is the expected text
        // size of a row, and rowsWritten is passed through for the progress bar.
        bool ok = WriteRowsInBlocks(writer, static_cast<int>(scenarios.size()), points * kBytesPerValue, fileThreads,
                                    [&](int s, TextBlockClass& block) {
                                        AppendRateFileRow(block, scenarios[static_cast<std::size_t>(s)]->rate[i], points);
                                    },
                                    rowsWritten);
        // Even when every row went out, a failed Close still counts as a failure.
        if (ok && writer.Close()) return true;
        return Refuse(writer.Failure());
    } catch (const std::exception& e) {
        return Refuse(fileName, e.what());
    }
}

bool ScenarioSetClass::WriteFundFile(const std::string& fund, const std::string& fileName, AtomicFileGroupClass* group,
                                     const std::function<void(int rowsWritten)>& rowsWritten)
{
    // currentFund is walked below only after SelectFund has accepted the fund.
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

// Returns false so that callers can write "return Refuse(...)".
bool ScenarioSetClass::Refuse(const SaveFailure& failure)
{
    lastWriteFailure = failure;
    return false;
}

bool ScenarioSetClass::Refuse(const std::string& fileName, const std::string& reason)
{
    return Refuse(SaveFailure{fileName, reason});
}

// Abandon takes the failure already recorded and returns the one to keep, which replaces
// lastWriteFailure.
bool ScenarioSetClass::Unwritten(AtomicFileGroupClass& group)
{
    // Nothing was put in place: the group removes what it wrote.
    lastWriteFailure = group.Abandon(lastWriteFailure);
    return false;
}

bool ScenarioSetClass::WriteScenarios(const std::string& folder, SetSaveMode mode, ProgressBarInterface* bar)
{
    // Cleared first, so a failure left from an earlier save is never reported for this one.
    lastWriteFailure = SaveFailure();
    const std::vector<std::string> funds = fundNames;
    // The bar's range counts one file for each rate series and one for each fund, with rows rows
    // in each.
    const int files = IntScenarioClass::numRates + static_cast<int>(funds.size());
    const int rows = static_cast<int>(scenarios.size());
    int file = 0;
    // The bar counts the rows of every file, so it moves through the whole write at one pace.
    auto moveBar = [&](int rowsWritten) {
        // Example: with 1000 rows, the third file (file 2) at row 250 sets position 2250.
        bar->SetPosition(file * rows + rowsWritten);
        ProcessPendingMessages();
    };
    std::function<void(int)> rowsWritten;
    if (bar) {
        // At least 1, so an empty set never gives the bar a maximum of 0.
        bar->SetMax(std::max(1, files * rows));
        bar->SetPosition(0);
        rowsWritten = moveBar;
    }
    // The bar goes back to 0 whether the save succeeded or failed.
    auto done = [&](bool ok) {
        if (bar) {
            bar->SetPosition(0);
            ProcessPendingMessages();
        }
        return ok;
    };
    // Every file of the set goes into this group, so none of them replaces an existing file before
    // CommitAll.
    AtomicFileGroupClass group(mode);
    // file advances in the loop header here, but only after a successful write in the fund loop
    // below.
    for (int i = 0; i < IntScenarioClass::numRates; ++i, ++file)
        if (!WriteRateFile(IntScenarioClass::RateSeriesName(i), folder + "/" + name + "_" + maturityLabels[i] + ".csv",
                           &group, rowsWritten))
            return done(Unwritten(group));
    for (const std::string& fund : funds) {
        if (!WriteFundFile(fund, folder + "/" + name + "_" + fund + ".csv", &group, rowsWritten))
            return done(Unwritten(group));
        ++file;
    }
    // Only now do the written files replace the set's files; a failed commit is recorded through
    // Refuse.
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
    // Cleared so that the caller sees only this read's problem.
    lastReadProblem.clear();
    lastReadReason.clear();
    if (!EntryExists(fileName)) return RefuseRead(fileName, 0, "the file does not exist");
    try {
        ScenarioFileReaderClass reader(*this, fileName, expected);
        reader.ReadAll();
        numScenarios = static_cast<int>(reader.Rows());
        // points is one more than the number of periods, as on writing.
        numPeriods = reader.Shape().points - 1;
        // readFund owns a fund's scenarios and currentFund points into it, so readFund must not be
        // cleared while currentFund is in use.
        if (reader.Shape().fund) {
            readFund = std::move(reader.funds);
            currentFund.clear();
            for (auto& scenario : readFund) currentFund.push_back(scenario.get());
        } else if (!reader.FillsExisting()) {
            scenarios = std::move(reader.rates);
        }
        return true;
    } catch (const ScenarioFileRefusal& refusal) {
        return RefuseRead(fileName, refusal.line, refusal.reason);
    } catch (const ScenarioMemoryError& e) {
        return RefuseRead(fileName, 0, e.what());
    } catch (const std::bad_alloc&) {
        // Before the file's shape is known (its first line, the reader's own buffers).
        return RefuseRead(fileName, 0, "There is not enough memory to read " + NameFromPath(fileName) + ".");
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
        // The && ok stops the loop at the first missing or unreadable maturity.
        for (int i = 0; i < IntScenarioClass::numRates && ok; ++i) {
            std::string path = folder + "/" + setName + "_" + maturityLabels[i] + ".csv";
            // Tried in order: the set's own name, then UST_ with the full label, then UST_ with
            // the short label.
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
    // A single box holds the folder text and, when a read failed, that file's problem.
    if (!ok) Tell(FolderErrorText(folder) + (problem.empty() ? std::string() : "\n" + problem), "File read error");
    wait->Close();
    return ok;
}

// Returns true even when fund files are missing or unreadable; false only when an exception
// escapes.
bool ScenarioSetClass::ReadFundScenarios(const std::string& folder)
{
    RestoreSetFolder(folder);
    std::unique_ptr<WaitWindowInterface> wait = CreateWaitWindow();
    try {
        // The funds listed are exactly those read now.
        fundNames.clear();
        // Emptied before the loop, so only funds read successfully in this call end up listed.
        fundScenarios.clear();
        currentFund.clear();
        const std::string setName = NameFromPath(folder);
        wait->Show();
        // Once any fund file is missing, later read errors get no box of their own; the flag never
        // turns back on.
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
                // readFund is cleared after the move so that the next fund starts from an empty
                // list.
                StoreFund(fund, std::move(readFund));
                readFund.clear();
                fundNames.push_back(fund);
            } else if (report) {
                Tell("Error reading " + path + "\n" + lastReadReason, "File read error");
            }
        }
        if (!missing.empty()) Tell(missing, "Missing file");
    } catch (const std::exception&) {
        // This path closes the wait window itself, because it returns before the close at the end.
        Tell(FolderErrorText(folder), "File read error");
        wait->Close();
        return false;
    }
    wait->Close();
    return true;
}
