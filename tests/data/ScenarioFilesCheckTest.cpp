#include "data/ScenarioFilesCheck.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Three rate files, then two fund files, each of four scenarios of three values, as a set holds them.
struct SmallSet {
    TempFolder dir;
    std::vector<ScenarioFileToCheck> files;

    SmallSet()
    {
        for (const char* name : {"S_3mo.csv", "S_6mo.csv", "S_1yr.csv"}) Add(name, ScenarioFileKind::Rate, Rows(false, 4));
        for (const char* name : {"S_Money market.csv", "S_International.csv"}) Add(name, ScenarioFileKind::Fund, Rows(true, 4));
    }
    void Add(const std::string& name, ScenarioFileKind kind, const std::string& bytes)
    {
        WriteFileBytes(dir.File(name), bytes);
        files.push_back({dir.File(name), kind});
    }
    static std::string Row(bool fund, int s) { return fund ? "1.0000,1.0100,1.0201\r\n" : "0.020" + std::to_string(s) + ",0.0210,0.0220\r\n"; }
    static std::string Rows(bool fund, int count)
    {
        std::string text;
        for (int s = 0; s < count; ++s) text += Row(fund, s);
        return text;
    }
};

} // namespace

// Every file is read as the set's reader reads it when the set is opened; the first that does not read is
// told with its line and the reader's reason, whichever kind of file it is and wherever it lies in the list.
TEST(ScenarioFilesCheck, TheFirstFileThatDoesNotReadAsTheSetsIsToldWithItsLine)
{
    const std::string fund = SmallSet::Row(true, 0);
    const std::string rate = SmallSet::Row(false, 0);
    const struct {
        const char* what;
        std::size_t file; // the file replaced
        std::string bytes;
        std::string reason; // empty: the set reads
    } cases[] = {
        {"the set as written", 3, fund + fund + fund + fund, ""},
        {"empty lines at the end only", 3, fund + fund + fund + fund + "\r\n\r\n", ""},
        {"a fund file cut mid-row", 3, fund + fund + "1.0000,1.01", "line 3: it has 2 values where 3 belong"},
        {"a rate file cut mid-row", 1, rate + rate + "0.0200,0.0", "line 3: it has 2 values where 3 belong"},
        {"a fund file cut after a row", 4, fund + fund, "line 3: the file has 2 scenarios where the set's other files have 4"},
        {"an empty line inside", 3, fund + fund + "\r\n" + fund + fund, "line 3: the line is empty and more lines follow it (only the end of a file may hold empty lines)"},
        {"a value that is not a number", 2, rate + "0.0200,x,0.0220\r\n" + rate + rate, "line 2: value 2 (\"x\") is not a number"},
        {"more scenarios", 4, fund + fund + fund + fund + fund, "line 5: the file has more scenarios than the set's other files (4)"},
        {"fewer months", 3, "1.0000,1.0100\r\n1.0000,1.0100\r\n", "line 1: it has 2 values where the set's other files have 3"},
        {"a rate file that starts like a fund file", 1, fund + fund + fund + fund, "line 1: it starts with 1, as a fund file does, not with a rate"},
        {"a fund file that does not start at 1", 4, rate + rate + rate + rate, "line 1: it does not start with 1, as a fund file does"},
        {"a wealth of 0", 3, fund + "1.0000,0.0000,1.0000\r\n" + fund + fund, "line 2: the wealth at month 1 is 0.0000, not above 0"},
        // The first file gives the measure, as when the set is opened: the next one is the one told.
        {"the first file shorter than the rest", 0, rate + rate, "line 3: the file has more scenarios than the set's other files (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SmallSet set;
        WriteFileBytes(set.files[c.file].path, c.bytes);
        std::vector<std::size_t> heard;
        const auto failure = CheckScenarioFiles(set.files, [&](std::size_t file) { heard.push_back(file); });
        if (c.reason.empty()) {
            EXPECT_FALSE(failure) << failure->reason;
            EXPECT_EQ(heard, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
            continue;
        }
        ASSERT_TRUE(failure);
        const std::size_t told = c.file == 0 ? 1 : c.file;
        EXPECT_EQ(failure->file, told);
        EXPECT_EQ(failure->reason, c.reason);
        EXPECT_EQ(heard.back(), told) << "no file after the failing one is read";
        // The same words the set's reader gives when it opens the file in a set of the others' shape.
        ScenarioSetClass opened;
        for (std::size_t i = 0; i < told; ++i) ASSERT_TRUE(opened.ReadScenarioFile(set.files[i].path, set.files[i].kind));
        EXPECT_FALSE(opened.ReadScenarioFile(set.files[told].path, set.files[told].kind));
        EXPECT_EQ(opened.lastReadReason, failure->reason);
    }
}

// Without rate files, the first fund file gives the measure; a missing file is told as such.
TEST(ScenarioFilesCheck, FundFilesAloneAreMeasuredAgainstTheFirst)
{
    SmallSet set;
    std::vector<ScenarioFileToCheck> funds(set.files.begin() + 3, set.files.end());
    EXPECT_FALSE(CheckScenarioFiles(funds));
    WriteFileBytes(funds[1].path, SmallSet::Rows(true, 3));
    auto failure = CheckScenarioFiles(funds);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->file, 1u);
    EXPECT_EQ(failure->reason, "line 4: the file has 3 scenarios where the set's other files have 4");

    funds.push_back({set.dir.File("S_Aggressive equity.csv"), ScenarioFileKind::Fund});
    WriteFileBytes(funds[1].path, SmallSet::Rows(true, 4));
    failure = CheckScenarioFiles(funds);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->file, 2u);
    EXPECT_EQ(failure->reason, "the file does not exist");
}
