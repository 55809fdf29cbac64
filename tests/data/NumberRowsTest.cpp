/*
 * Tests the numeric CSV row path. ParseNumberRow must agree with SplitCSVLine's field count and
 * with ParseDouble's value for each field, bit for bit on the fixture files. WriteRowsInBlocks
 * must produce the same bytes as formatting each row alone, for every thread count and block
 * estimate tried. An injected write failure checks that the block writer returns false, and that
 * the file left at the path still holds the earlier complete output.
 */
#include "data/AtomicSave.h"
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
        // Two extra slots set to -99 show any write past the parsed field count.
        std::vector<double> values(fields.size() + 2, -99.0);
        ASSERT_EQ(ParseNumberRow(text, values.data(), static_cast<int>(fields.size()) + 2), static_cast<int>(fields.size()));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const double expected = ParseDouble(fields[i].c_str());
            // NaN never equals itself, so it is checked with isnan; the signbit check below tells
            // -0 from 0.
            if (std::isnan(expected)) EXPECT_TRUE(std::isnan(values[i])) << i;
            else EXPECT_EQ(values[i], expected) << "field " << i << " '" << fields[i] << "'";
            EXPECT_EQ(std::signbit(values[i]), std::signbit(expected)) << i;
        }
        EXPECT_EQ(values[fields.size()], -99.0) << "nothing is written past the fields";
    }
    // A capacity of 1 stops after the first of three fields: the return is 1 and one[1] keeps -1.
    double one[2] = {-1, -1};
    EXPECT_EQ(ParseNumberRow("7,8,9", one, 1), 1);
    EXPECT_EQ(one[0], 7.0);
    EXPECT_EQ(one[1], -1.0);
}

TEST(NumberRows, BlockWritesGiveTheSameBytesForEveryThreadCount)
{
    TempFolder dir;
    // Row r depends only on r, so any worker can format it and the result can still be compared
    // with serial formatting.
    auto row = [](int r, TextBlockClass& block) {
        double v[3] = {r * 0.001, -r * 0.5, 1.0 / (r + 1)};
        block.AppendRow(v, 3, 4);
    };
    std::string expected;
    // The reference formats each row into its own block, so no block splitting takes part in it.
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
    // For each thread count, a full write that must succeed comes first, then a failing write to
    // the same path.
    for (int threads : {1, 2, 8}) {
        CSVWriterClass writer;
        ASSERT_TRUE(writer.Open(dir.File("ring.csv")));
        ASSERT_TRUE(WriteRowsInBlocks(writer, rows, std::size_t(1) << 19, threads, row));   // two rows a block
        ASSERT_TRUE(writer.Close());
        EXPECT_EQ(ReadFileBytes(dir.File("ring.csv")), expected) << threads << " threads";

        // Writes fail once 100 bytes have passed. 400 rows of 50000 five-byte fields, such as
        // "1.00,", come to about 100 MB, so the failure comes long before the workers finish.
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
        // Cleared before Close so that later file operations run normally; Close still returns
        // false because the write already failed.
        ClearSaveFaultInjection();
        EXPECT_FALSE(failing.Close());
        // The failed writer never replaced the file, so the earlier complete contents remain.
        EXPECT_EQ(ReadFileBytes(dir.File("ring.csv")), expected) << threads << " threads";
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
            // getline keeps the CR of CRLF endings; it is removed so the last field is split and
            // parsed without it.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> fields;
            SplitCSVLine(line, fields);
            std::vector<double> values(fields.size());
            ASSERT_EQ(ParseNumberRow(line, values.data(), static_cast<int>(fields.size())), static_cast<int>(fields.size()));
            for (std::size_t i = 0; i < fields.size(); ++i, ++compared) {
                const double expected = ParseDouble(fields[i].c_str());
                // memcmp compares bit patterns, so -0 against 0, or NaNs with differing bits,
                // count as mismatches.
                ASSERT_EQ(std::memcmp(&values[i], &expected, sizeof expected), 0) << line << " field " << i;
            }
        }
        // Keeps a fixture that reads as nearly empty from passing trivially.
        EXPECT_GT(compared, 50);
    }
}
