#include "data/HistoricalCurves.h"

#include "data/CSV.h"
#include "data/NumberText.h"
#include "data/PlatformHelpers.h"
#include "data/UiSeams.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

const char* const kHeader = "Year,Month,0.25,0.50,1,2,3,5,7,10,20,30";
constexpr int kFields = 12;

// The month key of a row, or false when year and month do not make an int key.
bool KeyOf(const CSVRowClass& row, int& key)
{
    // Base 10: Save never writes a leading zero, and a hand-edited "08" means August, not octal.
    long year = ParseLong(row.GetField(0));
    long month = ParseLong(row.GetField(1));
    if (year > INT_MAX / 100 || year < INT_MIN / 100 || month > INT_MAX / 2 || month < INT_MIN / 2) return false;
    long long k = static_cast<long long>(year) * 100 + month;
    if (k > INT_MAX || k < INT_MIN) return false;
    key = static_cast<int>(k);
    return true;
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
        AppendFixed(out, curve.GetParYield(i), 6);
    }
}

} // namespace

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

    std::error_code ec;
    if (!fs::exists(PathFromUtf8(fileName), ec)) return false;   // a new working folder: nothing to lose
    std::ifstream in(PathFromUtf8(fileName), std::ios::binary);
    if (!in) {
        stoppedEarly = true;
        return false;
    }
    std::string header;
    std::getline(in, header);   // never checked; an empty first line is passed over like any other

    bool malformed = false;
    CSVRowClass row;
    while (ReadCSVRow(in, row)) {
        int key = 0;
        if (row.FieldCount() < kFields || !KeyOf(row, key)) {
            malformed = true;
            break;
        }
        double rates[10];
        for (int i = 0; i < 10; ++i) rates[i] = ParseDouble(row.GetField(2 + i));
        YieldCurveClass curve;
        curve.SetParYields(rates);
        Insert(key, curve);
    }
    stoppedEarly = malformed || !OnlyLineEndsRemain(in);
    return !stoppedEarly;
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
