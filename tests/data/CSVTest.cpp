/*
 * Exercises the CSV writer and the ReadCSVRow reader through files in a temporary folder and
 * through in-memory streams. The writer joins a row's fields with commas and ends each row with
 * CRLF. The reader fills a CSVRowClass one line at a time. It returns false at the end of the
 * input, at an empty line, or at a line over kMaxCSVLineBytes, and reading can go on after the
 * last two. GetField checks its index at both ends.
 */
#include "data/CSV.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(CSVWriter, JoinsFieldsWithCommasAndEndsWithCRLF)
{
    TempFolder dir;
    CSVWriterClass writer;
    ASSERT_TRUE(writer.Open(dir.File("a.csv")));
    CSVRowClass row;
    row.AddField("Parameter");
    row.AddField("Int rates");
    row.AddField("Shift");
    // The writer adds no quoting: the field a,b and the quotes around x go out unchanged. An empty
    // row writes only the CRLF.
    writer.WriteRow(row);
    CSVRowClass quoted;
    quoted.AddField("a,b");
    quoted.AddField("say \"x\"");
    writer.WriteRow(quoted);
    writer.WriteRow(CSVRowClass());
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(ReadFileBytes(dir.File("a.csv")), "Parameter,Int rates,Shift\r\na,b,say \"x\"\r\n\r\n");
}

TEST(CSVWriter, UnopenableFileIsReportedAndWritesNothing)
{
    TempFolder dir;
    CSVWriterClass writer;
    // Open fails because the parent folder does not exist. The WriteRow and Close that follow on
    // the unopened writer then both report false.
    EXPECT_FALSE(writer.Open(dir.File("no such folder/a.csv")));
    CSVRowClass row;
    row.AddField("x");
    EXPECT_FALSE(writer.WriteRow(row));
    EXPECT_FALSE(writer.Close());
}

namespace {

std::vector<std::vector<std::string>> ReadAll(const std::string& text)
{
    std::istringstream in(text);
    CSVRowClass row;
    std::vector<std::vector<std::string>> rows;
    // A reader's loop ends at the first false: the end of the file or an empty line.
    while (ReadCSVRow(in, row)) rows.push_back(row.fields);
    return rows;
}

} // namespace

TEST(ReadCSVRow, SplitsLinesByTheQuotingRules)
{
    struct Case {
        const char* line;
        std::vector<std::string> fields;
    };
    // In these cases a doubled quote inside quotes is kept as two quotes, and text after a closing
    // quote is dropped. A trailing comma adds no empty field, while a lone comma gives one empty
    // field. Blanks around a field are kept, and an unclosed quote runs to the line end.
    const Case cases[] = {
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"a\"\"b\"", {"a\"\"b"}},
        {"\"abc\"x,1", {"abc", "1"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b"}},
        {",", {""}},
        {" a , b", {" a ", " b"}},
        {"\"open,x", {"open,x"}},
    };
    for (const Case& c : cases) {
        auto rows = ReadAll(std::string(c.line) + "\r\n");
        ASSERT_EQ(rows.size(), 1u) << c.line;
        EXPECT_EQ(rows[0], c.fields) << c.line;
    }
}

TEST(ReadCSVRow, LineEndsAndEmptyLines)
{
    EXPECT_EQ(ReadAll("x\r\ny").size(), 2u) << "a last line without an end is read once";
    auto rows = ReadAll("x\r\n\r\ny\r\n");
    ASSERT_EQ(rows.size(), 1u) << "an empty line ends a reader's loop";
    EXPECT_EQ(rows[0], std::vector<std::string>{"x"});
    EXPECT_EQ(ReadAll("a\nb\n").size(), 2u) << "bare LF line ends are read too";
    // Of the two CRs, only the one just before the LF is stripped, so the field keeps the other.
    EXPECT_EQ(ReadAll("a\r\r\n")[0][0], "a\r") << "only one CR before the LF belongs to the line end";
}

// Only the end of the file is permanent: a reader that goes on after an empty line (the history's check
// for months left unread, a title line left empty) still finds the lines after it.
TEST(ReadCSVRow, TheReadAfterAnEmptyLineGoesOnWithTheNextLine)
{
    std::istringstream in("x\r\n\r\ny\r\n");
    CSVRowClass row;
    EXPECT_TRUE(ReadCSVRow(in, row));
    EXPECT_FALSE(ReadCSVRow(in, row));
    ASSERT_TRUE(ReadCSVRow(in, row));
    EXPECT_EQ(row.fields, std::vector<std::string>{"y"});
    EXPECT_FALSE(ReadCSVRow(in, row));
    EXPECT_FALSE(ReadCSVRow(in, row)) << "the end stays the end";
}

TEST(ReadCSVRow, ALineTooLongIsRefusedWithoutBeingHeld)
{
    // The middle line is 10 bytes over the limit, so the second read returns false with tooLong
    // set, and the line's text is not kept.
    std::istringstream in("a\r\n" + std::string(kMaxCSVLineBytes + 10, '7') + "\r\nb\r\n");
    CSVRowClass row;
    EXPECT_TRUE(ReadCSVRow(in, row));
    EXPECT_FALSE(row.tooLong);
    EXPECT_FALSE(ReadCSVRow(in, row));
    EXPECT_TRUE(row.tooLong);
    EXPECT_LT(row.line.capacity(), 1024u) << "the long line is not kept";
    ASSERT_TRUE(ReadCSVRow(in, row)) << "the read goes on after it";
    EXPECT_EQ(row.fields, std::vector<std::string>{"b"});
    // The limit is inclusive: a line of exactly kMaxCSVLineBytes is read.
    std::istringstream exact(std::string(kMaxCSVLineBytes, '7') + "\r\n");
    EXPECT_TRUE(ReadCSVRow(exact, row)) << "a line of the limit itself is read";
}

TEST(CSVRow, GetFieldOutOfRangeThrows)
{
    CSVRowClass row;
    for (int i = 0; i < 5; ++i) row.AddField(std::to_string(i));
    EXPECT_STREQ(row.GetField(4), "4");
    EXPECT_THROW(row.GetField(5), std::out_of_range);
    EXPECT_THROW(row.GetField(-1), std::out_of_range);
}
