#include "data/HistoricalCurves.h"

#include "data/CSV.h"
#include "data/NumberText.h"
#include "data/PlatformHelpers.h"
#include "data/UiSeams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const char* const kHeader = "Year,Month,0.25,0.50,1,2,3,5,7,10,20,30";
constexpr int kFields = 12;
// Save writes every rate with this many decimals.
constexpr int kRateDecimals = 6;

// The reader's rule for one rate field: a decimal fraction, since 100% or more is a misread number, not a
// Treasury yield.
bool IsHistoryRateField(const std::string& field, double& rate)
{
    return ParseWholeNumber(field, rate) && std::fabs(rate) < 1.0;
}

// Why a row cannot be a month of the history; empty when it can (key and rates are then set).
std::string RowProblem(const CSVRowClass& row, int& key, double (&rates)[10])
{
    if (row.FieldCount() < kFields)
        return "it has " + std::to_string(row.FieldCount()) + " fields where " + std::to_string(kFields) + " belong";
    double extra = 0.0;
    // Rates written with decimal commas split into twice the fields, each a number.
    if (row.FieldCount() > kFields && ParseWholeNumber(row.fields[kFields], extra))
        return "it has " + std::to_string(row.FieldCount()) + " fields of numbers where " + std::to_string(kFields) +
               " belong (decimal commas?)";
    // Base 10: Save never writes a leading zero, and a hand-edited "08" means August, not octal.
    int year = 0, month = 0;
    if (!ParseWholeInt(row.fields[0], year) || year < 1 || year > 9999) return "the year \"" + row.fields[0] + "\" is not a year";
    if (!ParseWholeInt(row.fields[1], month) || month < 1 || month > 12)
        return "the month \"" + row.fields[1] + "\" is not a month from 1 to 12";
    key = year * 100 + month;
    for (int i = 0; i < 10; ++i) {
        const std::string& field = row.fields[static_cast<std::size_t>(2 + i)];
        if (!IsHistoryRateField(field, rates[i]))
            return "the rate \"" + field + "\" is not a decimal fraction";
    }
    return std::string();
}

// After the reader stopped: true when nothing but line ends follows, so no month was left unread.
bool OnlyLineEndsRemain(std::istream& in)
{
    if (in.bad()) return false;
    in.clear();
    std::istreambuf_iterator<char> it(in), end;
    bool blank = std::all_of(it, end, [](char c) { return c == '\r' || c == '\n'; });
    return blank && !in.bad();
}

// True when the file holds at most its header line and line ends: an empty history, fit to be saved over.
bool OnlyHeaderOrBlank(const std::string& fileName)
{
    std::ifstream in(PathFromUtf8(fileName), std::ios::binary);
    std::string header;
    std::getline(in, header);
    return OnlyLineEndsRemain(in);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    if (fs::equivalent(PathFromUtf8(a), PathFromUtf8(b), ec)) return true;
    std::error_code ecA, ecB;
    fs::path ca = fs::weakly_canonical(PathFromUtf8(a), ecA);
    fs::path cb = fs::weakly_canonical(PathFromUtf8(b), ecB);
    return !ecA && !ecB && ca == cb;
}

void AppendRow(std::string& out, int key, const YieldCurveClass& curve)
{
    int year = key / 100;
    out += std::to_string(year);
    out += ',';
    out += std::to_string(key - 100 * year);
    for (int i = 0; i < 10; ++i) {
        out += ',';
        AppendFixed(out, curve.GetParYield(i), kRateDecimals);
    }
}

} // namespace

bool HistoryFileHoldsRate(double rate)
{
    if (!std::isfinite(rate)) return false;
    std::string field;
    AppendFixed(field, rate, kRateDecimals);
    double read = 0.0;
    return IsHistoryRateField(field, read);
}

std::string HistoricalCurvesFilePath()
{
    return WorkingFolder() + "/historical curves.csv";
}

HistoricalCurvesClass::HistoricalCurvesClass()
{
    Load(HistoricalCurvesFilePath());
}

bool HistoricalCurvesClass::Load(const std::string& fileName)
{
    curves.clear();
    loadedFrom = fileName;
    stoppedEarly = false;
    stopLine = 0;
    stopReason.clear();

    std::error_code ec;
    if (!fs::exists(PathFromUtf8(fileName), ec)) return false;   // a new working folder: nothing to lose
    std::ifstream in(PathFromUtf8(fileName), std::ios::binary);
    if (!in) {
        stoppedEarly = true;
        stopLine = 1;
        stopReason = "the file cannot be opened";
        return false;
    }
    // The header is never checked; an empty first line is passed over like any other.
    CSVRowClass row;
    ReadCSVRow(in, row);
    int lineNumber = 1;
    const std::size_t bareCR = row.line.find('\r');
    if (row.tooLong || bareCR != std::string::npos) {
        // Lines ended by CR alone read as one line: the whole file would be taken for the header.
        stoppedEarly = true;
        stopLine = 1;
        stopReason = row.tooLong ? "the line is too long" : "its lines do not end with a line feed";
        return false;
    }
    bool anyRow = false;
    for (;;) {
        ++lineNumber;
        if (!ReadCSVRow(in, row)) {
            if (row.tooLong) {
                stopLine = lineNumber;
                stopReason = "the line is too long";
            }
            break;
        }
        anyRow = true;
        int key = 0;
        double rates[10];
        std::string problem = RowProblem(row, key, rates);
        if (!problem.empty()) {
            stopLine = lineNumber;
            stopReason = problem;
            break;
        }
        YieldCurveClass curve;
        curve.SetParYields(rates);
        Insert(key, curve);
    }
    if (stopLine == 0 && in.bad()) {
        stopLine = lineNumber;
        stopReason = "the file cannot be read";
    }
    if (stopLine == 0 && !OnlyLineEndsRemain(in)) {
        stopLine = lineNumber;
        stopReason = "an empty line comes before more rows";
    }
    // A file with bytes in it from which no month is read is not a history that may be saved over.
    if (stopLine == 0 && !anyRow && curves.empty() && fs::file_size(PathFromUtf8(fileName), ec) > 0 && !ec &&
        !OnlyHeaderOrBlank(fileName)) {
        stopLine = 2;
        stopReason = "no month can be read";
    }
    stoppedEarly = stopLine != 0;
    return !stoppedEarly;
}

std::string HistoricalCurvesClass::StopMessage() const
{
    if (!stoppedEarly) return std::string();
    const std::string file = fs::path(PathFromUtf8(loadedFrom)).filename().string();
    std::string text = file + ": line " + std::to_string(stopLine) + " cannot be read; ";
    text += curves.empty() ? std::string("no month is loaded") : "months after " + std::to_string(LastDate()) + " are not loaded";
    return text + " (" + stopReason + ").";
}

bool HistoricalCurvesClass::Insert(int key, const YieldCurveClass& curve)
{
    return curves.emplace(key, curve).second;
}

YieldCurveClass* HistoricalCurvesClass::GetCurve(int key)
{
    auto it = curves.find(key);
    return it == curves.end() ? nullptr : &it->second;
}

const YieldCurveClass* HistoricalCurvesClass::GetCurve(int key) const
{
    auto it = curves.find(key);
    return it == curves.end() ? nullptr : &it->second;
}

int HistoricalCurvesClass::FirstDate() const
{
    return curves.empty() ? 0 : curves.begin()->first;
}

int HistoricalCurvesClass::LastDate() const
{
    return curves.empty() ? 0 : curves.rbegin()->first;
}

std::array<double, 4> HistoricalCurvesClass::ShapeFrequencies() const
{
    std::array<double, 4> counts{};
    for (const auto& [key, curve] : curves) {
        int shape = curve.Shape();
        if (shape >= 0 && shape < 4) counts[static_cast<std::size_t>(shape)] += 1.0;
    }
    double total = counts[0] + counts[1] + counts[2] + counts[3];
    if (total > 0.0)
        for (double& c : counts) c /= total;
    return counts;
}

bool HistoricalCurvesClass::Save(const std::string& fileName, bool overwritePartialSource) const
{
    if (stoppedEarly && !overwritePartialSource && SameFile(fileName, loadedFrom)) return false;

    // The writer replaces the old file only once the new one is complete.
    CSVWriterClass writer;
    bool ok = writer.Open(fileName) && writer.WriteLine(kHeader);
    std::string line;
    for (auto it = curves.begin(); ok && it != curves.end(); ++it) {
        line.clear();
        AppendRow(line, it->first, it->second);
        ok = writer.WriteLine(line);
    }
    // A writer left unclosed leaves the previous file as it was.
    return ok && writer.Close();
}

void TellIfStoppedEarly(const HistoricalCurvesClass& history)
{
    if (history.LoadStoppedEarly())
        ShowMessageBox(history.StopMessage(), "File read error", MessageIcon::Warning, MessageButtons::Ok);
}
