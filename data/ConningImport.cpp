#include "data/ConningImport.h"

#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "data/LineBlockReader.h"
#include "data/NumberRows.h"
#include "data/NumberText.h"
#include "data/OrderedPipeline.h"
#include "data/ParallelFor.h"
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

// One scenario's rows as the file holds them, and what the pool makes of them.
struct ScenarioRows {
    int number = 0;                       // from 1
    long long firstLine = 0;              // the file line of month 0
    std::string rows;                     // the rows of its months, each ended by '\n'
    std::vector<std::size_t> rowStart;    // where each row starts in rows
    std::string endProblem;               // the file ends within or before this scenario
    std::string problem;                  // why the scenario cannot be imported
    TextBlockClass text;                  // its line of each of the twenty files, one after the other
    std::array<std::size_t, 2 * kSeries + 1> textStart{};
    std::vector<double> values;           // series by series, month by month
    std::vector<std::string_view> fields;
    std::vector<std::string> quotedFields;
};

// The first count fields of row by the CSV layer's splitting rules (fewer when the row has fewer).
void SplitFields(std::string_view row, int count, ScenarioRows& scenario)
{
    scenario.fields.clear();
    if (row.find('"') != std::string_view::npos) {
        SplitCSVLine(std::string(row), scenario.quotedFields);
        for (const std::string& field : scenario.quotedFields) {
            if (static_cast<int>(scenario.fields.size()) == count) break;
            scenario.fields.emplace_back(field);
        }
        return;
    }
    std::size_t p = 0;
    while (static_cast<int>(scenario.fields.size()) < count && p < row.size()) {
        std::size_t comma = row.find(',', p);
        if (comma == std::string_view::npos) comma = row.size();
        scenario.fields.push_back(row.substr(p, comma - p));
        p = comma + 1;
    }
}

// Reads the chosen fields of each of the scenario's rows and makes its line of each of the twenty files.
// Empty when it could; otherwise why not, naming the file's line (and the column and its text).
std::string ConvertScenario(ScenarioRows& scenario, const ConningColumns& columns, int points, int fieldsNeeded,
                            int negativeColumn, const std::string& sourceFile)
{
    const int rowsHere = static_cast<int>(scenario.rowStart.size());
    scenario.values.resize(static_cast<std::size_t>(2 * kSeries) * static_cast<std::size_t>(points));
    double* const values = scenario.values.data();
    // Each fund's wealth, compounded as the fund files' writer compounds it.
    std::array<double, kSeries> wealth;
    wealth.fill(1.0);
    const int s = scenario.number;
    for (int m = 0; m < rowsHere; ++m) {
        const long long lineNumber = scenario.firstLine + m;
        const std::size_t begin = scenario.rowStart[static_cast<std::size_t>(m)];
        const std::size_t end = m + 1 < rowsHere ? scenario.rowStart[static_cast<std::size_t>(m) + 1] : scenario.rows.size();
        const std::string_view row = std::string_view(scenario.rows).substr(begin, end - 1 - begin);
        auto where = [&] { return "Line " + std::to_string(lineNumber) + " of " + sourceFile + ": "; };
        if (negativeColumn)
            return "Line " + std::to_string(lineNumber) + " of " + sourceFile + " has no column " +
                   std::to_string(negativeColumn) + ".";
        SplitFields(row, fieldsNeeded, scenario);
        const int read = static_cast<int>(scenario.fields.size());
        if (read < fieldsNeeded)
            return "Line " + std::to_string(lineNumber) + " of " + sourceFile + " has " + std::to_string(read) +
                   " fields; the columns chosen need " + std::to_string(fieldsNeeded) + ".";
        // Every chosen field is one decimal number and nothing else: a field the file means otherwise
        // ("n/a", "0,05", "0.05abc", an empty one) would otherwise become a number nobody wrote.
        // which: 0 the rate, 1 the price return, 2 the income return of series k.
        auto number = [&](int k, int which, double& value) {
            const int column = which == 0 ? columns.rate[k] : columns.fund[k] + which - 1;
            const std::string_view text = scenario.fields[static_cast<std::size_t>(column)];
            if (ParseDecimalText(text, value)) return std::string();
            const std::string what = which == 0 ? "the " + ScenarioSetClass::maturityLabels[k] + " rate"
                                                : "the " + ScenarioSetClass::fundTypeNames[k] +
                                                      (which == 1 ? " price return" : " income return");
            return where() + "column " + std::to_string(column) + " (" + what + ") holds \"" +
                   std::string(text.substr(0, 40)) + (text.size() > 40 ? "..." : "") +
                   "\", which is not a decimal number.";
        };
        for (int k = 0; k < kSeries; ++k) {
            const std::string& label = ScenarioSetClass::maturityLabels[k];
            const std::string& fund = ScenarioSetClass::fundTypeNames[k];
            double rate = 0.0, price = 0.0, income = 0.0;
            std::string problem = number(k, 0, rate);
            if (problem.empty()) problem = number(k, 1, price);
            if (problem.empty()) problem = number(k, 2, income);
            if (!problem.empty()) return problem;
            const double ret = price + income;
            values[static_cast<std::size_t>(k) * points + m] = rate;
            values[static_cast<std::size_t>(kSeries + k) * points + m] = ret;
            // A set the program cannot read back is refused here, with the line that makes it so.
            if (!(std::fabs(rate) < kLargestValue))
                return where() + "the " + label + " rate in column " + std::to_string(columns.rate[k]) + " is " +
                       ValueText(rate) + "; a scenario file holds finite rates below 1e26.";
            if (s == 1 && m == 0 && FormatFixed(rate, 4) == "1.0000")
                return where() + "the " + label + " rate in column " + std::to_string(columns.rate[k]) +
                       " starts the set's rate file at 1.0000, which marks a fund's file.";
            if (m == 0) continue;
            wealth[static_cast<std::size_t>(k)] = (ret + 1.0) * wealth[static_cast<std::size_t>(k)];
            const double w = wealth[static_cast<std::size_t>(k)];
            if (!(w >= kSmallestWealth && w < kLargestValue))
                return where() + "the return " + ValueText(ret) + " in columns " + std::to_string(columns.fund[k]) +
                       " and " + std::to_string(columns.fund[k] + 1) + " takes the " + fund + " wealth of scenario " +
                       std::to_string(s) + " to " + ValueText(w) + "; a fund file holds wealths from 0.0001 to 1e26.";
        }
    }
    if (rowsHere < points) return std::string();   // the file ends here: told in order
    scenario.text.Clear();
    for (int f = 0; f < 2 * kSeries; ++f) {
        scenario.textStart[static_cast<std::size_t>(f)] = scenario.text.Size();
        const double* series = values + static_cast<std::size_t>(f) * points;
        if (f < kSeries) AppendRateFileRow(scenario.text, series, points);
        else AppendFundFileRow(scenario.text, series, points);
    }
    scenario.textStart[2 * kSeries] = scenario.text.Size();
    return std::string();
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
        AtomicFileGroupClass group(SetSaveMode::OwnFolder);
        std::array<std::unique_ptr<CSVWriterClass>, 2 * kSeries> writers;
        for (int f = 0; f < 2 * kSeries && ok; ++f) {
            const std::string ending =
                f < kSeries ? ScenarioSetClass::maturityLabels[f] : ScenarioSetClass::fundTypeNames[f - kSeries];
            writers[f] = std::make_unique<CSVWriterClass>();
            if (!writers[f]->Open(folder + "/" + setName + "_" + ending + ".csv", &group))
                ok = Fail(SetSaveFailureText(group.Abandon(writers[f]->Failure())));
        }

        // The scenarios pass in order through three stages: this thread copies a scenario's rows out of the
        // file, the pool reads their fields and makes the scenario's twenty lines, and this thread writes
        // them. A scenario that cannot be imported stops the import at its own line, so the first problem
        // in the file is the one told, as when the rows are read one after another.
        const int workers = DefaultThreadCount();
        const int inFlight = 2 * workers + 2;
        std::vector<ScenarioRows> slots(static_cast<std::size_t>(inFlight));
        bool inputEnded = false;
        std::size_t lastRowsBytes = 0;

        auto read = [&](int i) {
            if (inputEnded || i >= shape.scenarios) return false;
            ScenarioRows& scenario = slots[static_cast<std::size_t>(i % inFlight)];
            scenario.number = i + 1;
            scenario.firstLine = lineNumber + 1;
            scenario.rows.clear();
            scenario.rowStart.clear();
            // The slot's text keeps its room from scenario to scenario: growing it anew is a copy each time.
            if (i >= inFlight) scenario.rows.reserve(lastRowsBytes + lastRowsBytes / 8);
            scenario.endProblem.clear();
            if (scenarioStarted) scenarioStarted(scenario.number);
            for (int m = 0; m < points; ++m) {
                if (!nextLine(line)) {
                    scenario.endProblem = reader.Failed()
                                              ? "The file " + sourceFile + " could not be read to its end."
                                              : "The file " + sourceFile + " ends before line " +
                                                    std::to_string(lineNumber + 1) + " (scenario " +
                                                    std::to_string(scenario.number) + ", month " + std::to_string(m) + ").";
                    inputEnded = true;
                    break;
                }
                scenario.rowStart.push_back(scenario.rows.size());
                scenario.rows.append(line);
                scenario.rows.push_back('\n');
            }
            lastRowsBytes = scenario.rows.size();
            return true;
        };
        auto work = [&](int i) {
            ScenarioRows& scenario = slots[static_cast<std::size_t>(i % inFlight)];
            scenario.problem = ConvertScenario(scenario, columns, points, fieldsNeeded, anyNegative ? negative : 0, sourceFile);
        };
        auto finish = [&](int i) {
            ScenarioRows& scenario = slots[static_cast<std::size_t>(i % inFlight)];
            if (!scenario.problem.empty()) return Fail(scenario.problem);
            if (!scenario.endProblem.empty()) return Fail(scenario.endProblem);
            const std::string_view all = scenario.text.View();
            for (int f = 0; f < 2 * kSeries; ++f)
                if (!writers[f]->WriteRaw(all.substr(scenario.textStart[f], scenario.textStart[f + 1] - scenario.textStart[f])))
                    return Fail(SetSaveFailureText(group.Abandon(writers[f]->Failure())));
            return true;
        };
        if (ok) ok = RunOrderedPipeline(inFlight, workers, read, work, finish) == shape.scenarios && message.empty();
        // A file of another shape would import misaligned: rows beyond the last scenario refuse it.
        if (ok && nextLine(line))
            ok = Fail("Line " + std::to_string(lineNumber) + " of " + sourceFile + ": the file has more rows than " +
                      std::to_string(shape.scenarios) + " scenarios of " + std::to_string(shape.months) +
                      " months hold; the shape chosen is not the file's.");
        if (ok && reader.Failed()) ok = Fail("The file " + sourceFile + " could not be read to its end.");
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
