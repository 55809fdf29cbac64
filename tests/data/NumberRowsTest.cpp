#include "data/AtomicSave.h"
#include "data/LineBlockReader.h"
#include "data/NumberRows.h"
#include "data/NumberText.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

TEST(NumberRows, FieldsAndValuesFollowTheCSVLayerAndParseDouble)
{
    const char* lines[] = {
        "0.0425,-0.0012,1.0000",
        "a,b,",          // a comma that ends the line starts no field
        ",",
        ",,",
        "1,,2",
        "+0.5, 1,0x10,1e400,abc,1.5e,nan,-0,1e-320,0.1 ",
        "\"1.5\",2,\"x,y\",3",
        "1e5,.5,5.,-.25",
    };
    for (const char* text : lines) {
        SCOPED_TRACE(text);
        std::vector<std::string> fields;
        SplitCSVLine(text, fields);
        ASSERT_EQ(CountCSVFields(text), static_cast<int>(fields.size()));
        std::vector<double> values(fields.size() + 2, -99.0);
        ASSERT_EQ(ParseNumberRow(text, values.data(), static_cast<int>(fields.size()) + 2), static_cast<int>(fields.size()));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const double expected = ParseDouble(fields[i].c_str());
            if (std::isnan(expected)) EXPECT_TRUE(std::isnan(values[i])) << i;
            else EXPECT_EQ(values[i], expected) << "field " << i << " '" << fields[i] << "'";
            EXPECT_EQ(std::signbit(values[i]), std::signbit(expected)) << i;
        }
        EXPECT_EQ(values[fields.size()], -99.0) << "nothing is written past the fields";
    }
    double one[2] = {-1, -1};
    EXPECT_EQ(ParseNumberRow("7,8,9", one, 1), 1);
    EXPECT_EQ(one[0], 7.0);
    EXPECT_EQ(one[1], -1.0);
}

TEST(NumberRows, RowsAreTheDigitsOfFormatFixedJoinedAndEndedByCRLF)
{
    const double values[] = {0.0425, -0.0012, -0.0, 1.0, 1e300, -1e30, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity(), 0.00005, 123456.78905};
    std::string expected;
    for (double v : values) expected += (expected.empty() ? "" : ",") + FormatFixed(v, 4);
    expected += "\r\n";
    TextBlockClass block;
    block.AppendRow(values, 10, 4);
    block.AppendRow(values, 0, 4);
    EXPECT_EQ(block.View(), expected + "\r\n");
}

TEST(NumberRows, BlockWritesGiveTheSameBytesForEveryThreadCount)
{
    TempFolder dir;
    auto row = [](int r, TextBlockClass& block) {
        double v[3] = {r * 0.001, -r * 0.5, 1.0 / (r + 1)};
        block.AppendRow(v, 3, 4);
    };
    std::string expected;
    for (int r = 0; r < 37; ++r) {
        TextBlockClass one;
        row(r, one);
        expected += std::string(one.View());
    }
    for (int threads : {1, 3, 8}) {
        for (std::size_t estimate : {std::size_t(1) << 20, std::size_t(24)}) {   // one row per block, or all rows in one
            CSVWriterClass writer;
            ASSERT_TRUE(writer.Open(dir.File("rows.csv")));
            ASSERT_TRUE(WriteRowsInBlocks(writer, 37, estimate, threads, row));
            ASSERT_TRUE(writer.Close());
            EXPECT_EQ(ReadFileBytes(dir.File("rows.csv")), expected) << threads << " threads";
        }
    }
}

// Many more blocks than the ring the workers format into: the blocks are still written in order, and a
// write that fails while the workers are far ahead ends the file without waiting for them forever.
TEST(NumberRows, BlockWritesThroughARingKeepTheOrderAndStopOnAFailedWrite)
{
    TempFolder dir;
    const int rows = 2000;
    auto row = [](int r, TextBlockClass& block) {
        double v[2] = {static_cast<double>(r), r * 0.25};
        block.AppendRow(v, 2, 2);
    };
    std::string expected;
    for (int r = 0; r < rows; ++r) {
        TextBlockClass one;
        row(r, one);
        expected += std::string(one.View());
    }
    for (int threads : {1, 2, 8}) {
        CSVWriterClass writer;
        ASSERT_TRUE(writer.Open(dir.File("ring.csv")));
        ASSERT_TRUE(WriteRowsInBlocks(writer, rows, std::size_t(1) << 19, threads, row));   // two rows a block
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(ReadFileBytes(dir.File("ring.csv")), expected) << threads << " threads";

        SaveFaultInjection fault;
        fault.failAt = SaveFaultInjection::Step::Write;
        fault.failAfterBytes = 100;
        InstallSaveFaultInjection(fault);
        CSVWriterClass failing;
        ASSERT_TRUE(failing.Open(dir.File("ring.csv")));
        // Rows of about 250 KB, one a block: the first megabyte reaches the file and fails there.
        const std::vector<double> wide(50000, 1.0);
        EXPECT_FALSE(WriteRowsInBlocks(failing, 400, std::size_t(1) << 20, threads,
                                       [&](int, TextBlockClass& block) { block.AppendRow(wide.data(), 50000, 2); }));
        ClearSaveFaultInjection();
        EXPECT_FALSE(failing.Close());
        EXPECT_EQ(ReadFileBytes(dir.File("ring.csv")), expected) << threads << " threads";
    }
}

TEST(LineBlockReader, HandsOutTheLinesThatReadCSVRowReads)
{
    const std::string longLine(100, '7');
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
        for (std::size_t block : {std::size_t(16), std::size_t(5), std::size_t(1) << 20}) {
            LineBlockReaderClass reader(block);
            ASSERT_TRUE(reader.Open(dir.File("lines.txt")));
            std::vector<std::string> got;
            std::vector<std::string_view> lines;
            while (reader.Next(lines)) {
                EXPECT_FALSE(lines.empty());
                for (auto l : lines) got.emplace_back(l);
            }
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

TEST(NumberRows, TheFixturesFieldsReadAsParseDoubleReadsThem)
{
    for (const char* name : {"airg_2005_excerpt/UST_10y_first10x10.csv", "airg_2005_excerpt/US_first10x10.csv",
                             "historical curves.csv", "history_2023-10_to_2024-03.csv"}) {
        SCOPED_TRACE(name);
        std::istringstream in(ReadFileBytes(FixturePath(name)));
        std::string line;
        int compared = 0;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            SplitCSVLine(line, fields);
            std::vector<double> values(fields.size());
            ASSERT_EQ(ParseNumberRow(line, values.data(), static_cast<int>(fields.size())), static_cast<int>(fields.size()));
            for (std::size_t i = 0; i < fields.size(); ++i, ++compared) {
                const double expected = ParseDouble(fields[i].c_str());
                ASSERT_EQ(std::memcmp(&values[i], &expected, sizeof expected), 0) << line << " field " << i;
            }
        }
        EXPECT_GT(compared, 50);
    }
}

TEST(LineBlockReader, KeptBlocksLinesStayValidForAsManyCalls)
{
    TempFolder dir;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + ",0.5\r\n";
    WriteFileBytes(dir.File("a.csv"), text);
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
