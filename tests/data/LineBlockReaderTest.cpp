/*
 * Checks that LineBlockReaderClass splits a file into the same lines that ReadCSVRow yields from
 * the same bytes, for several block sizes. It also checks that lines from kept blocks stay
 * readable over the configured number of Next calls. Each text is written to a temporary file, and
 * the expected lines come from ReadCSVRow over an in-memory stream. The reader's batches of
 * string_views are then joined and compared with them. Opening a missing path fails; opening a
 * folder, where the platform allows it, makes Next return false with Failed set.
 */
#include "data/CSV.h"
#include "data/LineBlockReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

TEST(LineBlockReader, HandsOutTheLinesThatReadCSVRowReads)
{
    // A 100-character line is longer than the 16- and 5-byte blocks, so the reader must join a
    // line across several block reads.
    const std::string longLine(100, '7');
    // The texts cover CRLF, bare LF, a trailing bare CR, empty lines, a leading empty line, an
    // empty file, a CR inside a line, and a last line with no ending.
    const std::string texts[] = {
        "a\r\nb\r\n",
        "a\nb",
        "a\r\nb\r",
        "a\r\n\r\nb\r\n",
        "\r\nb\r\n",
        "",
        "a\rb\r\nc\r\n",
        longLine + "\r\n" + longLine + "," + longLine + "\r\nx",
        "1,2\r\n3,4\r\n\r\n\r\n5,6\r\n",
    };
    TempFolder dir;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::string> expected;
        std::istringstream in(text);
        CSVRowClass row;
        while (ReadCSVRow(in, row)) expected.push_back(row.line);
        WriteFileBytes(dir.File("lines.txt"), text);
        // 16 and 5 make lines cross block edges; 1 << 20 holds each whole text in one block.
        for (std::size_t block : {std::size_t(16), std::size_t(5), std::size_t(1) << 20}) {
            LineBlockReaderClass reader(block);
            ASSERT_TRUE(reader.Open(dir.File("lines.txt")));
            std::vector<std::string> got;
            std::vector<std::string_view> lines;
            while (reader.Next(lines)) {
                // A true return must bring at least one line, so the end of input shows only as
                // false.
                EXPECT_FALSE(lines.empty());
                for (auto l : lines) got.emplace_back(l);
            }
            // Once at the end, further calls keep returning false.
            EXPECT_FALSE(reader.Next(lines));
            EXPECT_FALSE(reader.Failed());
            EXPECT_EQ(got, expected) << "block " << block;
        }
    }
    LineBlockReaderClass missing;
    EXPECT_FALSE(missing.Open(dir.File("none.txt")));
    LineBlockReaderClass folder;
    if (folder.Open(dir.Path())) {
        std::vector<std::string_view> lines;
        EXPECT_FALSE(folder.Next(lines));
        EXPECT_TRUE(folder.Failed());
    }
}

TEST(LineBlockReader, KeptBlocksLinesStayValidForAsManyCalls)
{
    TempFolder dir;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + ",0.5\r\n";
    WriteFileBytes(dir.File("a.csv"), text);
    // With 100-byte blocks and 3 as the second argument, each call's views must still read
    // correctly after the two following calls have read further blocks.
    LineBlockReaderClass reader(100, 3);
    ASSERT_TRUE(reader.Open(dir.File("a.csv")));
    std::vector<std::pair<int, std::vector<std::string_view>>> calls;   // the first line's number, the lines
    std::vector<std::string_view> lines;
    int next = 0;
    while (reader.Next(lines)) {
        calls.emplace_back(next, lines);
        next += static_cast<int>(lines.size());
        // The lines of this call and of the two before are still those handed out.
        for (std::size_t c = calls.size() >= 3 ? calls.size() - 3 : 0; c < calls.size(); ++c)
            for (std::size_t k = 0; k < calls[c].second.size(); ++k)
                ASSERT_EQ(calls[c].second[k], "line " + std::to_string(calls[c].first + static_cast<int>(k)) + ",0.5");
    }
    EXPECT_EQ(next, 2000);
}
