// The rows of a Conning file by the CSV layer's line rules, whatever the size of the blocks it is read in:
// empty lines only at the end, no line longer than allowed held, and where a short file ends.
#include "data/ConningRowReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Everything one full read gives back, kept so each case can compare rows, their line numbers and
// the reader's final messages after the reader is gone.
struct Read {
    std::vector<std::string> rows;
    // The line number the reader reports for each row, kept in step with rows.
    std::vector<long long> lines;
    // Set to "cannot open" when Open fails, otherwise the reader's Problem text, which is empty
    // when the file simply ended.
    std::string problem;
    std::string end;
};

// Reads the whole file in blocks of the given size, with lines capped at longest bytes. Each row
// view is copied into an owned string because the reader is destroyed on return.
Read ReadAll(const std::string& file, std::size_t longest, std::size_t block)
{
    Read read;
    ConningRowReaderClass reader(file, longest, block);
    if (!reader.Open()) {
        read.problem = "cannot open";
        return read;
    }
    std::string_view row;
    while (reader.Next(row)) {
        read.rows.emplace_back(row);
        read.lines.push_back(reader.RowLine());
    }
    EXPECT_FALSE(reader.Next(row));   // it stays ended
    read.problem = reader.Problem();
    // The context given here appears in parentheses right after the line number the file ends
    // before, as the second test checks.
    read.end = reader.EndText("scenario 1, month 2");
    return read;
}

} // namespace

TEST(ConningRowReader, RowsEmptyLinesAndLongLinesInBlocksOfAnySize)
{
    TempFolder work;
    const std::string file = work.File("c.csv");
    const std::string refusedAfterEmpty = " is empty, but line ";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> rows;
        std::string problem;   // "" when the file just ends
    } cases[] = {
        {"LF, CR LF and a last line without an end", "a,1\nb\r\nc", {"a,1", "b", "c"}, ""},
        {"a CR before another stays", "a\r\r\nb\n", {"a\r", "b"}, ""},
        {"empty lines at the end", "a\nb\n\n\r\n\n", {"a", "b"}, ""},
        {"a lone CR at the end", "a\n\r", {"a"}, ""},
        {"only empty lines", "\n\r\n", {}, ""},
        {"an empty file", "", {}, ""},
        {"an empty line before a row", "a\n\nb\n", {"a"}, "Line 2 of " + file + refusedAfterEmpty + "3 is not"},
        {"empty lines before a row", "a\n\r\n\nb", {"a"}, "Line 2 of " + file + refusedAfterEmpty + "4 is not"},
        {"an empty first line", "\na\n", {}, "Line 1 of " + file + refusedAfterEmpty + "2 is not"},
        {"lines of the longest length", "12345\r\n12345\n12345", {"12345", "12345", "12345"}, ""},
        {"a line one byte longer", "ok\n123456\nok\n", {"ok"}, "Line 2 of " + file + " is longer than 5 bytes"},
        {"a last line one byte longer", "ok\n123456", {"ok"}, "Line 2 of " + file + " is longer than 5 bytes"},
        {"a CR that is not dropped counts", "12345\r\r\n", {}, "Line 1 of " + file + " is longer than 5 bytes"},
        {"a long line far from its end", "ok\n" + std::string(100, 'x') + "\n", {"ok"},
         "Line 2 of " + file + " is longer than 5 bytes"},
    };
    // Every case is read in blocks of 1, 2, 3, 7, 8 and 64 bytes, some smaller and some larger
    // than the 5-byte limit, so line ends, a CR LF pair and an over-long line fall across block
    // boundaries in different places.
    for (const auto& c : cases)
        for (const std::size_t block : {1, 2, 3, 7, 8, 64}) {
            SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block));
            WriteFileBytes(file, c.text);
            const Read read = ReadAll(file, 5, block);
            EXPECT_EQ(read.rows, c.rows);
            // In every case rows are numbered from 1 with no gaps, since a refused empty line
            // stops the read before any later row is returned.
            for (std::size_t i = 0; i < read.lines.size(); ++i) EXPECT_EQ(read.lines[i], static_cast<long long>(i + 1));
            // A prefix match, because the reader's message may go on past the text a case gives.
            EXPECT_EQ(read.problem.substr(0, c.problem.size()), c.problem) << read.problem;
            // Needed as well, since an empty expected prefix matches any problem at all.
            EXPECT_EQ(read.problem.empty(), c.problem.empty()) << read.problem;
            if (!c.problem.empty()) {
                // When the read stopped on a problem, EndText returns that problem unchanged and
                // drops the context it was given.
                EXPECT_EQ(read.end, read.problem);
            }
        }
}

TEST(ConningRowReader, AShortFileNamesTheFirstLineItLacks)
{
    TempFolder work;
    const std::string file = work.File("c.csv");
    const struct {
        std::string text;
        std::string end;
    } cases[] = {
        {"", "ends before line 1 (scenario 1, month 2)."},
        {"a\nb\n", "ends before line 3 (scenario 1, month 2)."},
        {"a\nb", "ends before line 3 (scenario 1, month 2)."},
        {"a\nb\n\n", "ends before line 4 (scenario 1, month 2); its line 3 is empty."},
        {"a\nb\r\n\n\r\n\n", "ends before line 6 (scenario 1, month 2); its lines 3 to 5 are empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFileBytes(file, c.text);
        // A 100-byte limit and blocks of 8u << 20, that is 8388608 bytes, so each file here fits
        // in a single block.
        EXPECT_EQ(ReadAll(file, 100, 8u << 20).end, "The file " + file + " " + c.end);
    }
}

TEST(ConningRowReader, AFileThatCannotBeReadIsToldSo)
{
    TempFolder work;
    // Constructed without a block size.
    ConningRowReaderClass missing(work.File("missing.csv"), 100);
    // A file that does not exist is refused at Open, before any read.
    EXPECT_FALSE(missing.Open());
    // A folder opens, but reading it fails.
    const Read read = ReadAll(work.Path(), 100, 64);
    EXPECT_TRUE(read.rows.empty());
    // A read that fails part way is reported as the problem, with no rows returned.
    EXPECT_EQ(read.problem, "The file " + work.Path() + " could not be read to its end.");
}
