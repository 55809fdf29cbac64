#include "data/ScenarioFileReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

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
    // Rows of one block lie a stride apart; the last row is not where one block would have put it.
    const auto& rates = reader.rates;
    const std::ptrdiff_t stride = rates[1]->rate[0] - rates[0]->rate[0];
    EXPECT_NE(rates.back()->rate[0] - rates.front()->rate[0], stride * (kWide + kNarrow - 1));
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
