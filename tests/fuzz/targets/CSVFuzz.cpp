// The CSV layer's reading rules, checked against each other: the row reader and the block line reader
// must cut a file into the same lines and stop at the same place, and a row's fields must be what the
// line splitter makes of its line.
#include "FuzzTargets.h"

#include "data/CSV.h"
#include "data/LineBlockReader.h"
#include "data/NumberRows.h"

#include <sstream>

namespace {

constexpr const char* kTarget = "csv";

std::vector<std::string> LinesByBlocks(const std::string& path, std::size_t blockBytes)
{
    std::vector<std::string> result;
    LineBlockReaderClass reader(blockBytes);
    if (!reader.Open(path)) {
        ReportFuzzCheckFailure(kTarget, "the block reader cannot open its input");
        return result;
    }
    std::vector<std::string_view> lines;
    while (reader.Next(lines)) {
        FUZZ_CHECK(kTarget, !lines.empty(), "a block of lines handed out without lines");
        for (std::string_view line : lines) result.emplace_back(line);
    }
    FUZZ_CHECK(kTarget, !reader.Failed(), "reading a regular file failed");
    return result;
}

} // namespace

void FuzzCSV(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream in(bytes);
    std::vector<std::string> rowLines;
    CSVRowClass row;
    std::vector<std::string> split;
    // Rows up to the first empty line (or the end), as the block reader hands them out; then the rest of
    // the stream, which an empty line no longer ends.
    bool beforeFirstStop = true;
    while (!in.eof() && !in.bad()) {
        if (!ReadCSVRow(in, row)) {
            FUZZ_CHECK(kTarget, row.fields.empty() && row.line.empty(), "a failed read left a row behind");
            beforeFirstStop = false;
            continue;
        }
        FUZZ_CHECK(kTarget, !row.line.empty(), "a row read from an empty line");
        FUZZ_CHECK(kTarget, row.line.find('\n') == std::string::npos, "a row holds a line end");
        FUZZ_CHECK(kTarget, row.line.size() <= kMaxCSVLineBytes, "a row longer than the line limit");
        SplitCSVLine(row.line, split);
        FUZZ_CHECK(kTarget, split == row.fields, "the row's fields differ from its split line");
        FUZZ_CHECK(kTarget, CountCSVFields(row.line) == row.FieldCount(), "the field count differs from the fields");
        if (beforeFirstStop) rowLines.push_back(row.line);
    }
    FUZZ_CHECK(kTarget, !ReadCSVRow(in, row), "a row read after the end of the stream");
    // Lines too long for the row reader are compared no further.
    if (bytes.size() > kMaxCSVLineBytes) return;

    FuzzScratchFolder folder;
    const std::string path = folder.Write("input.csv", bytes);
    // A tiny block makes lines cross block edges and outgrow the block.
    for (std::size_t blockBytes : {std::size_t(1), std::size_t(7), std::size_t(4096)})
        FUZZ_CHECK(kTarget, LinesByBlocks(path, blockBytes) == rowLines,
                   "the block reader cut the lines differently from the row reader");
}
