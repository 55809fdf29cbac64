// The Conning import at a small shape: whatever the file holds, an import either fails with a message and
// leaves the working folder exactly as it was (an earlier import's files and the user's own file included),
// or succeeds, on a file of exactly the shape's rows (empty lines only at its end, no line too long), with
// the set's twenty files, each one line per scenario of months + 1 values, which the program's own set
// reader reads back to the same shape.
#include "FuzzTargets.h"

#include "data/ConningImport.h"
#include "data/ConningScenario.h"
#include "data/ScenarioSet.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "conning";
const std::string kSetName = "S";

// The columns the first byte chooses: compact (rates 0 .. 9, funds in pairs from 10), every rate from
// field 0 and every fund from fields 1 and 2, the window's defaults, or numbers taken from the second
// byte (a fund column of -1 among them).
ConningColumns ColumnsFor(int choice, std::uint8_t second)
{
    ConningColumns columns;
    switch (choice) {
    case 0:
        for (int k = 0; k < 10; ++k) {
            columns.rate[static_cast<std::size_t>(k)] = k;
            columns.fund[static_cast<std::size_t>(k)] = 10 + 2 * k;
        }
        break;
    case 1:
        columns.rate.fill(0);
        columns.fund.fill(1);
        break;
    case 2:
        break;
    default:
        for (int k = 0; k < 10; ++k) {
            columns.rate[static_cast<std::size_t>(k)] = (second + k) % 6;
            columns.fund[static_cast<std::size_t>(k)] = (second >> 4) % 5 - 1 + k % 2;
        }
        break;
    }
    return columns;
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry under folder by its relative path: a file's bytes, or "<folder>" for a folder.
std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries[name] = entry.is_directory() ? std::string("<folder>") : Bytes(entry.path());
    }
    return entries;
}

std::vector<std::string> SetFileNames()
{
    std::vector<std::string> names;
    for (const std::string& label : ScenarioSetClass::maturityLabels) names.push_back(kSetName + "_" + label + ".csv");
    for (const std::string& fund : ScenarioSetClass::fundTypeNames) names.push_back(kSetName + "_" + fund + ".csv");
    return names;
}

// An earlier import's twenty files and a file of the user's in the set's folder.
void SeedEarlierSet(const FuzzScratchFolder& work)
{
    if (mkdir((work.Path() + "/" + kSetName).c_str(), 0700) != 0) throw std::runtime_error("cannot create the set folder");
    for (const std::string& name : SetFileNames())
        work.Write(kSetName + "/" + name, name.find("mo.csv") != std::string::npos ? "0.0100,0.0200\r\n" : "1.0000,1.0100\r\n");
    work.Write(kSetName + "/notes.txt", "the user's own file\n");
}

// A file of the imported set: one line per scenario, each of points fields of "%.4f" text, CR LF ended;
// a fund's line starts at the wealth 1.
void CheckSetFile(const std::string& name, const std::string& bytes, int scenarios, int points, bool fund)
{
    std::size_t at = 0;
    int lines = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ReportFuzzCheckFailure(kTarget, name + ": a line without CR LF");
            return;
        }
        const std::string line = bytes.substr(at, end - at);
        at = end + 2;
        ++lines;
        int fields = 1;
        bool emptyField = line.empty() || line.front() == ',' || line.back() == ',';
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != ',') continue;
            ++fields;
            if (i + 1 < line.size() && line[i + 1] == ',') emptyField = true;
        }
        FUZZ_CHECK(kTarget, fields == points && !emptyField, name + ": line " + std::to_string(lines) + " has " +
                                                               std::to_string(fields) + " values or an empty one");
        if (fund) FUZZ_CHECK(kTarget, line.rfind("1.0000", 0) == 0 && (line.size() == 6 || line[6] == ','),
                             name + ": a wealth line that does not start at 1");
    }
    FUZZ_CHECK(kTarget, lines == scenarios, name + ": " + std::to_string(lines) + " lines for " +
                                                std::to_string(scenarios) + " scenarios");
}

// A decimal number from the first character to the last, by the grammar alone: a sign, digits with at
// most one point (one digit at least), an exponent with digits.
bool IsDecimalText(const std::string& text)
{
    std::size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == text.size();
}

// What an import that succeeded must have found in the file: the heading and exactly the shape's rows,
// then nothing but empty lines; no line longer than the columns chosen allow; and in every row without
// quotes a decimal number in every chosen field.
void CheckTheFileWasWhole(const std::string& bytes, ConningShape shape, const ConningColumns& columns)
{
    std::vector<std::string> lines;
    const std::size_t longest = LongestConningLine(FieldsNeeded(columns).fields);
    bool emptyLineSeen = false;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bytes.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        FUZZ_CHECK(kTarget, line.size() <= longest, "an import succeeded with a line of " + std::to_string(line.size()) +
                                                        " bytes, longer than the " + std::to_string(longest) + " allowed");
        if (line.empty()) {
            emptyLineSeen = true;
            continue;
        }
        FUZZ_CHECK(kTarget, !emptyLineSeen, "an import succeeded on a file with a row after an empty line");
        lines.push_back(line);
    }
    const std::size_t rows = 1 + static_cast<std::size_t>(shape.scenarios) * static_cast<std::size_t>(shape.months + 1);
    FUZZ_CHECK(kTarget, lines.size() == rows, "an import succeeded on a file of " + std::to_string(lines.size()) +
                                                  " rows where the shape holds " + std::to_string(rows));
    for (std::size_t l = 1; l < lines.size(); ++l) {
        if (lines[l].find('"') != std::string::npos) continue;
        std::vector<std::string> fields;
        std::size_t p = 0;
        while (p < lines[l].size()) {
            std::size_t comma = lines[l].find(',', p);
            if (comma == std::string::npos) comma = lines[l].size();
            fields.push_back(lines[l].substr(p, comma - p));
            p = comma + 1;
        }
        for (int k = 0; k < 10; ++k)
            for (const int column : {columns.rate[static_cast<std::size_t>(k)], columns.fund[static_cast<std::size_t>(k)],
                                     columns.fund[static_cast<std::size_t>(k)] + 1}) {
                const bool number = column >= 0 && static_cast<std::size_t>(column) < fields.size() &&
                                    IsDecimalText(fields[static_cast<std::size_t>(column)]);
                FUZZ_CHECK(kTarget, number, "an import succeeded with line " + std::to_string(l + 1) + " column " +
                                                std::to_string(column) + " not a decimal number");
            }
    }
}

} // namespace

// Byte 0: bit 0 two or three scenarios, bits 1-2 one to four months, bits 3-4 the columns (ColumnsFor),
// bit 5 an earlier import in the set's folder. Byte 1 feeds ColumnsFor; the rest is the file.
void FuzzConningImport(const std::uint8_t* data, std::size_t size)
{
    SilenceEngineSeams();
    const std::uint8_t first = size > 0 ? data[0] : 0;
    const std::uint8_t second = size > 1 ? data[1] : 0;
    const std::size_t skip = std::min<std::size_t>(size, 2);
    const ConningShape shape{2 + (first & 1), 1 + ((first >> 1) & 3)};
    const ConningColumns columns = ColumnsFor((first >> 3) & 3, second);
    const bool earlier = (first & 0x20) != 0;

    FuzzScratchFolder work;
    // The source lies outside the working folder, so that the folder holds nothing but what the import makes.
    FuzzScratchFolder sourceFolder;
    const std::string source = sourceFolder.Write("conning.csv", data + skip, size - skip);
    if (earlier) SeedEarlierSet(work);
    const std::map<std::string, std::string> before = Snapshot(work.Path());

    ConningImportClass import(shape, columns);
    int scenariosTold = 0;
    bool savingTold = false;
    import.scenarioStarted = [&](int s) {
        FUZZ_CHECK(kTarget, s == scenariosTold + 1 && s <= shape.scenarios, "scenario " + std::to_string(s) + " told out of turn");
        scenariosTold = s;
    };
    import.saving = [&] { savingTold = true; };
    bool ok = false;
    try {
        ok = import.Import(source, work.Path(), kSetName);
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("the import threw: ") + e.what());
        return;
    }
    const std::map<std::string, std::string> after = Snapshot(work.Path());

    if (!ok) {
        FUZZ_CHECK(kTarget, !import.Message().empty(), "a failed import without a message");
        FUZZ_CHECK(kTarget, after == before, "a failed import changed the working folder");
        return;
    }
    FUZZ_CHECK(kTarget, savingTold && scenariosTold == shape.scenarios, "an import succeeded without reading every scenario");
    CheckTheFileWasWhole(std::string(reinterpret_cast<const char*>(data) + skip, size - skip), shape, columns);
    const std::vector<std::string> names = SetFileNames();
    std::map<std::string, std::string> expected;
    expected[kSetName] = "<folder>";
    if (earlier) expected[kSetName + "/notes.txt"] = before.at(kSetName + "/notes.txt");
    for (const std::string& name : names) expected[kSetName + "/" + name] = "";
    bool sameEntries = after.size() == expected.size();
    for (const auto& [name, bytes] : after) sameEntries = sameEntries && expected.count(name) == 1;
    FUZZ_CHECK(kTarget, sameEntries, "the working folder after an import holds other entries than the set's twenty files");
    if (earlier) FUZZ_CHECK(kTarget, after.count(kSetName + "/notes.txt") && after.at(kSetName + "/notes.txt") == before.at(kSetName + "/notes.txt"),
                            "the import lost or changed the user's own file in the set's folder");
    for (std::size_t f = 0; f < names.size(); ++f) {
        const auto found = after.find(kSetName + "/" + names[f]);
        if (found == after.end()) continue;   // reported above
        CheckSetFile(names[f], found->second, shape.scenarios, shape.months + 1, f >= 10);
    }
    ScenarioSetClass set;
    set.fileThreads = 1;
    try {
        const std::string folder = work.Path() + "/" + kSetName;
        const bool read = set.ReadInterestScenarios(folder) && set.ReadFundScenarios(folder) &&
                          set.fundNames.size() == std::size(ScenarioSetClass::fundTypeNames);
        FUZZ_CHECK(kTarget, read, "the imported set cannot be read back: " + set.lastReadProblem);
        if (read) FUZZ_CHECK(kTarget, set.numScenarios == shape.scenarios && set.numPeriods == shape.months,
                             "the imported set reads back to another shape");
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("reading the imported set back threw: ") + e.what());
    }
}
