#include "data/ScenarioFileReader.h"

#include "support/FakeAvailableMemory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

// The first lines give the room the file's scenarios are expected to need; a file whose lines narrow as it
// goes holds more, and the rest go into further blocks, each row whole in one of them.
TEST(ScenarioFileReader, AFileWhoseLinesNarrowAsItGoesIsReadIntoFurtherBlocks)
{
    constexpr int kWide = 30000, kNarrow = 300000;
    std::string bytes;
    for (int row = 0; row < kWide; ++row) bytes += "0.123456789012345678,0.123456789012345678\r\n";
    for (int row = 0; row < kNarrow; ++row) bytes += row % 2 ? "0,1\r\n" : "1,0\r\n";
    TempFolder dir;
    const std::string path = dir.File("S_10yr.csv");
    WriteFileBytes(path, bytes);

    ScenarioSetClass set;
    set.fileThreads = 4;
    ScenarioFileReaderClass reader(set, path, ScenarioFileKind::Rate);
    EXPECT_EQ(reader.Shape().points, 2);
    EXPECT_EQ(reader.Shape().series, 7);
    EXPECT_FALSE(reader.Shape().fund);
    reader.ReadAll();
    ASSERT_EQ(reader.Rows(), static_cast<std::size_t>(kWide + kNarrow));
    ASSERT_EQ(reader.rates.size(), reader.Rows());
    for (int s = 0; s < kWide + kNarrow; ++s) {
        const double* rate = reader.rates[static_cast<std::size_t>(s)]->rate[7];
        const double first = s < kWide ? 0.123456789012345678 : (s - kWide) % 2 ? 0.0 : 1.0;
        const double second = s < kWide ? 0.123456789012345678 : 1.0 - first;
        ASSERT_EQ(rate[0], first) << s;
        ASSERT_EQ(rate[1], second) << s;
    }
    // Rows of one block lie a stride apart; the last row is not where one block would have put it. The
    // rows lie in different allocations, so their places are compared as numbers, not as pointers.
    auto at = [&](std::size_t s) { return reinterpret_cast<std::uintptr_t>(reader.rates[s]->rate[0]); };
    const std::uintptr_t stride = at(1) - at(0);
    EXPECT_EQ(stride, 24 * sizeof(double)) << "ten series of two points rounded up to a cache line";
    EXPECT_NE(at(reader.rates.size() - 1), at(0) + stride * (kWide + kNarrow - 1));
}

namespace {

// count rows of points values, each value decimals digits after "0." (decimals 0: the value 0); row
// overLong (1-based, 0: none) with values of 70 decimals instead.
std::string RowsOf(int count, int points, int decimals, int overLong = 0)
{
    auto value = [](int digits) {
        std::string text = digits > 0 ? "0." : "0";
        for (int d = 0; d < digits; ++d) text += static_cast<char>('1' + d % 9);
        return text;
    };
    const std::string usual = value(decimals), wide = value(70);
    std::string bytes;
    for (int row = 1; row <= count; ++row) {
        const std::string& v = row == overLong ? wide : usual;
        for (int t = 0; t < points; ++t) bytes += (t ? "," : "") + v;
        bytes += "\r\n";
    }
    return bytes;
}

} // namespace

// Every line of a file is held to the same bound from line 1, whether it lies in the first block of lines
// (read before the first line gave the number of values) or far after it. The bound takes values of any
// sensible width, 30 decimals among them; a line of 70 decimals a value is refused wherever it stands.
TEST(ScenarioFileReader, EveryLineIsHeldToTheSameLengthFromTheFirst)
{
    constexpr int kRows = 600, kPoints = 121; // 30-decimal rows of 4 KB: the first block ends near row 260
    struct Case {
        const char* what;
        int decimals;
        int overLong;
    };
    const Case cases[] = {
        {"four decimals", 4, 0},
        {"thirty decimals", 30, 0},
        {"an over-long first line", 30, 1},
        {"an over-long line in the first block", 30, 5},
        {"an over-long last line, far past the first block", 30, kRows},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const std::string path = dir.File("S_10yr.csv");
        WriteFileBytes(path, RowsOf(kRows, kPoints, c.decimals, c.overLong));
        ScenarioSetClass set;
        set.fileThreads = 2;
        const bool read = set.ReadScenarioFile(path);
        if (c.overLong) {
            EXPECT_FALSE(read) << c.what;
            EXPECT_EQ(set.lastReadProblem, path + ", line " + std::to_string(c.overLong) +
                                               ": the line is far longer than 121 values can be")
                << c.what;
            EXPECT_TRUE(set.scenarios.empty()) << c.what;
            continue;
        }
        ASSERT_TRUE(read) << c.what << ": " << set.lastReadProblem;
        ASSERT_EQ(set.scenarios.size(), static_cast<std::size_t>(kRows)) << c.what;
        const double expected = c.decimals == 4 ? 0.1234 : 0.123456789123456789123456789123;
        EXPECT_EQ(set.scenarios.back()->rate[7][kPoints - 1], expected) << c.what;
    }
}

// The memory a file needs is what its rows need, whatever its first lines suggest: a rate file whose first
// 1,500 lines are zeros (a tenth of the width of the 1,500 after them) is read with twice the memory its
// scenarios need, though its first block of lines promises seven times as many scenarios; the room its
// blocks had beyond its rows is not kept, so a fund file that needs only a little less than the memory
// left is read after it; a fund file that needs more than there is is refused, naming its scenarios.
TEST(ScenarioFileReader, TheMemoryCheckFollowsTheFileNotItsFirstLines)
{
    constexpr int kMonths = 360, kPoints = kMonths + 1, kHalf = 1500, kRows = 2 * kHalf;
    TempFolder dir;
    const std::string rates = dir.File("S_3mo.csv");
    WriteFileBytes(rates, RowsOf(kHalf, kPoints, 0) + RowsOf(kHalf, kPoints, 20));
    auto fundFile = [&](const std::string& name) {
        std::string bytes;
        for (int row = 0; row < kRows; ++row) {
            for (int t = 0; t < kPoints; ++t) bytes += t ? ",1.0100" : "1.0000";
            bytes += "\r\n";
        }
        WriteFileBytes(dir.File(name), bytes);
        return dir.File(name);
    };
    const std::string money = fundFile("S_Money market.csv"), international = fundFile("S_International.csv");
    const std::uint64_t rateNeed = ScenarioSetClass::HeldBytes(kRows, kMonths, true, 0);
    const std::uint64_t fundNeed = ScenarioSetClass::HeldBytes(kRows, kMonths, false, 1);

    ScenarioSetClass set;
    {
        // Not even the first block's lines fit: the file's scenarios are counted for the refusal.
        FakeAvailableMemory fake(std::uint64_t{1} << 20);
        EXPECT_FALSE(set.ReadScenarioFile(rates));
        EXPECT_EQ(set.lastReadProblem,
                  rates + ": There is not enough memory for the 3,000 scenarios of 360 months of S_3mo.csv.");
        EXPECT_TRUE(set.scenarios.empty());
    }
    {
        FakeAvailableMemory fake(2 * rateNeed);
        ASSERT_TRUE(set.ReadScenarioFile(rates)) << set.lastReadProblem;
        ASSERT_EQ(set.scenarios.size(), static_cast<std::size_t>(kRows));
        EXPECT_EQ(set.scenarios[0]->rate[0][kMonths], 0.0);
        EXPECT_EQ(set.scenarios[kRows - 1]->rate[0][kMonths], 0.12345678912345678912);
    }
    {
        FakeAvailableMemory fake(fundNeed + (std::uint64_t{4} << 20));
        ASSERT_TRUE(set.ReadScenarioFile(money, ScenarioFileKind::Fund)) << set.lastReadProblem;
        set.StoreFund("Money market", std::move(set.readFund));
        EXPECT_EQ(set.fundScenarios.at("Money market").size(), static_cast<std::size_t>(kRows));
    }
    {
        FakeAvailableMemory fake(fundNeed - 1);
        EXPECT_FALSE(set.ReadScenarioFile(international, ScenarioFileKind::Fund));
        EXPECT_EQ(set.lastReadProblem, international + ": There is not enough memory for the 3,000 scenarios of 360 "
                                                       "months of S_International.csv.");
    }
    EXPECT_EQ(set.scenarios.size(), static_cast<std::size_t>(kRows)) << "the set keeps what it had";
}

// A fund line gives the returns its wealth implies; a wealth of 0 has no return after it.
TEST(ScenarioFileReader, AFundLineGivesTheReturnsOfItsWealth)
{
    FundScenarioClass scenario(3);
    EXPECT_EQ(ParseFundLine("1.0000,1.1000,0.9900,1.0890", scenario), "");
    EXPECT_EQ(scenario.periodReturn[0], 0.0);
    EXPECT_EQ(scenario.periodReturn[1], 1.1 / 1.0 - 1.0);
    EXPECT_EQ(scenario.periodReturn[2], 0.99 / 1.1 - 1.0);
    EXPECT_EQ(scenario.cumulative[3], 1.089);
    EXPECT_EQ(ParseFundLine("1.0000,0.0000,1.0000,1.0000", scenario), "the wealth at month 1 is 0.0000, not above 0");
    EXPECT_NE(ParseFundLine("1.0000,1.1000", scenario).find("it has 2 values where 4 belong"), std::string::npos);
}
