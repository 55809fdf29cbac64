/*
 * Turns one scenario's raw rows into the set's text. ReadScenarioRows copies points rows from the
 * reader into one string and records where each starts; ConvertScenario splits each row, parses
 * the chosen rate and return fields, checks them against what the set's files can hold, and
 * appends one row per rate series and one per fund series. FieldsNeeded and LongestConningLine
 * derive, from the chosen columns, how many fields a row must have and how long a line may be.
 */
#include "data/ConningScenario.h"

#include "data/CSV.h"
#include "data/ConningRowReader.h"
#include "data/NumberText.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int kSeries = kConningSeries;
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

// The first count fields of row by the CSV layer's splitting rules (fewer when the row has fewer).
void SplitFields(std::string_view row, long long count, ConningScenarioRows& scenario)
{
    scenario.fields.clear();
    // A quote anywhere sends the row through the CSV splitter, which splits the whole row into
    // quotedFields, and the views then point into those strings; otherwise the views point into
    // the row itself and splitting stops once count fields are taken.
    if (row.find('"') != std::string_view::npos) {
        SplitCSVLine(std::string(row), scenario.quotedFields);
        for (const std::string& field : scenario.quotedFields) {
            if (static_cast<long long>(scenario.fields.size()) == count) break;
            scenario.fields.emplace_back(field);
        }
        return;
    }
    std::size_t p = 0;
    while (static_cast<long long>(scenario.fields.size()) < count && p < row.size()) {
        std::size_t comma = row.find(',', p);
        if (comma == std::string_view::npos) comma = row.size();
        scenario.fields.push_back(row.substr(p, comma - p));
        p = comma + 1;
    }
}

} // namespace

ConningFieldsNeeded FieldsNeeded(const ConningColumns& columns)
{
    ConningFieldsNeeded needed;
    for (int k = 0; k < kSeries; ++k) {
        // A rate needs its own field and a fund needs its price field and the income field after
        // it: rate column 67 needs 68 fields, fund column 94 needs 96, so the default columns need
        // 96.
        needed.fields = std::max({needed.fields, columns.rate[k] + 1LL, columns.fund[k] + 2LL});
        // The last series with a negative column decides the value kept, which is negative;
        // ConvertScenario refuses the scenario's first row whenever it is non-zero.
        if (columns.rate[k] < 0 || columns.fund[k] < 0) needed.negativeColumn = std::min(columns.rate[k], columns.fund[k]);
    }
    return needed;
}

std::size_t LongestConningLine(long long fieldsNeeded)
{
    const std::size_t perField = std::size_t{1} << 10;
    // Clamping keeps the product from overflowing; each needed field may take 1 KiB over a 64 KiB
    // base, capped at the CSV limit: 96 fields give 65536 + 98304 = 163840 bytes.
    const std::size_t fields = static_cast<std::size_t>(std::clamp<long long>(fieldsNeeded, 0, kMaxCSVLineBytes));
    return std::min(kMaxCSVLineBytes, (std::size_t{64} << 10) + perField * fields);
}

bool ReadScenarioRows(ConningRowReaderClass& reader, int points, ConningScenarioRows& scenario)
{
    scenario.rows.clear();
    scenario.rowStart.clear();
    scenario.endProblem.clear();
    std::string_view row;
    for (int m = 0; m < points; ++m) {
        // The rows already copied stay in the scenario, so ConvertScenario still checks them and a
        // bad field above the end is told before the short file.
        if (!reader.Next(row)) {
            scenario.endProblem =
                reader.EndText("scenario " + std::to_string(scenario.number) + ", month " + std::to_string(m));
            return false;
        }
        if (m == 0) scenario.firstLine = reader.RowLine();
        scenario.rowStart.push_back(scenario.rows.size());
        scenario.rows.append(row);
        scenario.rows.push_back('\n');
    }
    return true;
}

std::string ConvertScenario(ConningScenarioRows& scenario, const ConningColumns& columns, int points,
                            ConningFieldsNeeded needed, const std::string& sourceFile)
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
        // Each stored row carries the LF appended after it, and end - 1 drops it: rows "a" and
        // "bc" are held as "a\nbc\n" with starts 0 and 2, giving "a" and "bc".
        const std::string_view row = std::string_view(scenario.rows).substr(begin, end - 1 - begin);
        auto where = [&] { return "Line " + std::to_string(lineNumber) + " of " + sourceFile + ": "; };
        // A negative column is refused on the first row, before any field is indexed with it.
        if (needed.negativeColumn)
            return "Line " + std::to_string(lineNumber) + " of " + sourceFile + " has no column " +
                   std::to_string(needed.negativeColumn) + ".";
        SplitFields(row, needed.fields, scenario);
        const long long read = static_cast<long long>(scenario.fields.size());
        if (read < needed.fields)
            return "Line " + std::to_string(lineNumber) + " of " + sourceFile + " has " + std::to_string(read) +
                   " fields; the columns chosen need " + std::to_string(needed.fields) + ".";
        // Every chosen field is one decimal number and nothing else: a field the file means otherwise
        // ("n/a", "0,05", "0.05abc", an empty one) would otherwise become a number nobody wrote.
        // which: 0 the rate, 1 the price return, 2 the income return of series k.
        auto number = [&](int k, int which, double& value) {
            // A fund's price return is its own column and its income return the next: fund column
            // 72 gives fields 72 and 73.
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
            // Values are laid out series by series, indexed by month: the rate of series k at k *
            // points + m, its return at (kSeries + k) * points + m.
            values[static_cast<std::size_t>(k) * points + m] = rate;
            values[static_cast<std::size_t>(kSeries + k) * points + m] = ret;
            // A set the program cannot read back is refused here, with the line that makes it so.
            if (!(std::fabs(rate) < kLargestValue))
                return where() + "the " + label + " rate in column " + std::to_string(columns.rate[k]) + " is " +
                       ValueText(rate) + "; a scenario file holds finite rates below 1e26.";
            // Only scenario 1's month 0 is tested, as that value opens the set's rate file of
            // series k.
            if (s == 1 && m == 0 && FormatFixed(rate, 4) == "1.0000")
                return where() + "the " + label + " rate in column " + std::to_string(columns.rate[k]) +
                       " starts the set's rate file at 1.0000, which marks a fund's file.";
            // Month 0 starts each wealth at 1.0 and compounds no return; from month 1 on each
            // return compounds: returns 0.02 then -0.5 give wealths 1.02 then 0.51.
            if (m == 0) continue;
            wealth[static_cast<std::size_t>(k)] = (ret + 1.0) * wealth[static_cast<std::size_t>(k)];
            const double w = wealth[static_cast<std::size_t>(k)];
            // Written as a negated range test so that a NaN wealth, which fails both comparisons,
            // is refused too.
            if (!(w >= kSmallestWealth && w < kLargestValue))
                return where() + "the return " + ValueText(ret) + " in columns " + std::to_string(columns.fund[k]) +
                       " and " + std::to_string(columns.fund[k] + 1) + " takes the " + fund + " wealth of scenario " +
                       std::to_string(s) + " to " + ValueText(w) + "; a fund file holds wealths from 0.0001 to 1e26.";
        }
    }
    // A short scenario makes no text; its rows were still checked above, so a bad field in them
    // comes before the short file.
    if (rowsHere < points) return std::string();   // the file ends here: told in order
    scenario.text.Clear();
    for (int f = 0; f < 2 * kSeries; ++f) {
        // The extra entry at 2 * kSeries marks the end of text, so series f spans textStart[f] to
        // textStart[f + 1].
        scenario.textStart[static_cast<std::size_t>(f)] = scenario.text.Size();
        const double* series = values + static_cast<std::size_t>(f) * points;
        if (f < kSeries) AppendRateFileRow(scenario.text, series, points);
        else AppendFundFileRow(scenario.text, series, points);
    }
    scenario.textStart[2 * kSeries] = scenario.text.Size();
    return std::string();
}

