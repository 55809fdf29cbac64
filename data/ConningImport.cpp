#include "data/ConningImport.h"

#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "data/LineBlockReader.h"
#include "data/NumberRows.h"
#include "data/NumberText.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFiles.h"
#include "data/ScenarioSetFolder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>

namespace {

constexpr int kSeries = 10;
// What the set's files can hold and the set reader reads back: a value's "%.4f" text stays within the
// reader's 32 bytes below 1e26, and a fund's wealth prints above 0 from 0.00005 on.
constexpr double kLargestValue = 1e26;
constexpr double kSmallestWealth = 0.00005;

// A value as a message shows it ("nan", "1e+30", "-1.002").
std::string ValueText(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

std::vector<std::string> ReadConningHeadings(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    CSVRowClass row;
    if (!in || !ReadCSVRow(in, row)) return {};
    return row.fields;
}

ConningImportClass::ConningImportClass(ConningShape shape, ConningColumns columns) : shape(shape), columns(columns) {}

bool ConningImportClass::Fail(const std::string& text)
{
    message = text;
    return false;
}

bool ConningImportClass::Import(const std::string& sourceFile, const std::string& workingFolder,
                                const std::string& setName)
{
    message.clear();
    const std::string folder = workingFolder + "/" + setName;
    const int points = shape.months + 1;
    if (shape.scenarios < 1 || shape.months < 0) return Fail("The file shape has no scenarios.");

    // The fields a row must hold: up to the largest column needed (a fund needs the one after its own).
    int fieldsNeeded = 0;
    int negative = 0;
    bool anyNegative = false;
    for (int k = 0; k < kSeries; ++k) {
        fieldsNeeded = std::max({fieldsNeeded, columns.rate[k] + 1, columns.fund[k] + 2});
        if (columns.rate[k] < 0 || columns.fund[k] < 0) {
            anyNegative = true;
            negative = std::min(columns.rate[k], columns.fund[k]);
        }
    }

    LineBlockReaderClass reader;
    if (!reader.Open(sourceFile)) return Fail("The file " + sourceFile + " cannot be read.");
    std::vector<std::string_view> lines;
    std::size_t next = 0;
    long long lineNumber = 0;
    // The next line of the file, or nothing once it ends.
    auto nextLine = [&](std::string_view& line) {
        if (next == lines.size()) {
            lines.clear();
            next = 0;
            if (!reader.Next(lines)) return false;
        }
        line = lines[next++];
        ++lineNumber;
        return true;
    };
    std::string_view line;
    if (!nextLine(line)) return Fail("The file " + sourceFile + " is empty.");

    bool made = false;
    // The files' temporaries are all opened before the first scenario is read, so a folder that cannot
    // take them is told before the long work.
    if (const std::string problem = MakeSetFolder(folder, made); !problem.empty()) return Fail(problem);

    bool ok = true;
    {
        AtomicFileGroupClass group;
        std::array<std::unique_ptr<CSVWriterClass>, 2 * kSeries> writers;
        for (int f = 0; f < 2 * kSeries && ok; ++f) {
            const std::string ending =
                f < kSeries ? ScenarioSetClass::maturityLabels[f] : ScenarioSetClass::fundTypeNames[f - kSeries];
            writers[f] = std::make_unique<CSVWriterClass>();
            if (!writers[f]->Open(folder + "/" + setName + "_" + ending + ".csv", &group))
                ok = Fail(SetSaveFailureText(group.Abandon(writers[f]->Failure())));
        }

        std::vector<double> fields(static_cast<std::size_t>(fieldsNeeded));
        // Series by series, month by month, for the scenario being read.
        std::vector<double> values(static_cast<std::size_t>(2 * kSeries) * points);
        // Each fund's wealth, compounded as the fund files' writer compounds it.
        std::array<double, kSeries> wealth{};
        TextBlockClass block;
        auto where = [&] { return "Line " + std::to_string(lineNumber) + " of " + sourceFile + ": "; };
        for (int s = 1; s <= shape.scenarios && ok; ++s) {
            if (scenarioStarted) scenarioStarted(s);
            wealth.fill(1.0);
            for (int m = 0; m < points && ok; ++m) {
                if (!nextLine(line)) {
                    ok = reader.Failed() ? Fail("The file " + sourceFile + " could not be read to its end.")
                                         : Fail("The file " + sourceFile + " ends before line " +
                                                std::to_string(lineNumber + 1) + " (scenario " + std::to_string(s) +
                                                ", month " + std::to_string(m) + ").");
                    break;
                }
                if (anyNegative) {
                    ok = Fail("Line " + std::to_string(lineNumber) + " of " + sourceFile + " has no column " +
                              std::to_string(negative) + ".");
                    break;
                }
                const int read = ParseNumberRow(line, fields.data(), fieldsNeeded);
                if (read < fieldsNeeded) {
                    ok = Fail("Line " + std::to_string(lineNumber) + " of " + sourceFile + " has " +
                              std::to_string(read) + " fields; the columns chosen need " +
                              std::to_string(fieldsNeeded) + ".");
                    break;
                }
                for (int k = 0; k < kSeries && ok; ++k) {
                    const double rate = fields[static_cast<std::size_t>(columns.rate[k])];
                    values[static_cast<std::size_t>(k) * points + m] = rate;
                    const std::size_t price = static_cast<std::size_t>(columns.fund[k]);
                    const double ret = fields[price] + fields[price + 1];
                    values[static_cast<std::size_t>(kSeries + k) * points + m] = ret;
                    // A set the program cannot read back is refused here, with the line that makes it so.
                    if (!(std::fabs(rate) < kLargestValue))
                        ok = Fail(where() + "the " + ScenarioSetClass::maturityLabels[k] + " rate in column " +
                                  std::to_string(columns.rate[k]) + " is " + ValueText(rate) +
                                  "; a scenario file holds finite rates below 1e26.");
                    else if (s == 1 && m == 0 && FormatFixed(rate, 4) == "1.0000")
                        ok = Fail(where() + "the " + ScenarioSetClass::maturityLabels[k] + " rate in column " +
                                  std::to_string(columns.rate[k]) +
                                  " starts the set's rate file at 1.0000, which marks a fund's file.");
                    if (!ok || m == 0) continue;
                    wealth[static_cast<std::size_t>(k)] = (ret + 1.0) * wealth[static_cast<std::size_t>(k)];
                    const double w = wealth[static_cast<std::size_t>(k)];
                    if (!(w >= kSmallestWealth && w < kLargestValue))
                        ok = Fail(where() + "the return " + ValueText(ret) + " in columns " + std::to_string(columns.fund[k]) +
                                  " and " + std::to_string(columns.fund[k] + 1) + " takes the " +
                                  ScenarioSetClass::fundTypeNames[k] + " wealth of scenario " + std::to_string(s) +
                                  " to " + ValueText(w) + "; a fund file holds wealths from 0.0001 to 1e26.");
                }
            }
            for (int f = 0; f < 2 * kSeries && ok; ++f) {
                block.Clear();
                const double* series = values.data() + static_cast<std::size_t>(f) * points;
                if (f < kSeries) AppendRateFileRow(block, series, points);
                else AppendFundFileRow(block, series, points);
                if (!writers[f]->WriteRaw(block.View()))
                    ok = Fail(SetSaveFailureText(group.Abandon(writers[f]->Failure())));
            }
        }
        if (ok && saving) saving();
        for (int f = 0; f < 2 * kSeries && ok; ++f)
            if (!writers[f]->Close())
                ok = Fail(SetSaveFailureText(group.Abandon(writers[f]->Failure())));
        if (ok && !group.CommitAll())
            ok = Fail(SetSaveFailureText(group.Failure()));
        if (!ok) group.DiscardAll();
    }
    if (!ok) RemoveSetFolderIfMade(folder, made);
    return ok;
}
