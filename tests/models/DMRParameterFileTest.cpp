/*
 * Tests the DMR generator's parameter files. Saving writes the default set exactly as the fixture
 * holds it, with the file name up to its first dot as the source on the first line, and reports an
 * unwritable path as false. A save and a read restore every value within rounding. A read clamps
 * values to their bounds, skips rows not marked Parameter, ignores unknown funds and names, and
 * reads a text that is not a number as 0. A reduced file sets rates only, and a missing or short
 * file throws std::out_of_range. The last two tests cover the term premiums: zero with the DMR
 * lists, and a formula once its names are added.
 */
#include "models/DMR_ShortRate_IntGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>

TEST(DMRParameterFile, DefaultSetIsWrittenByteForByte)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    ASSERT_TRUE(g.SaveParameters(folder.File("x.param")));
    EXPECT_EQ(g.source, "x");
    EXPECT_EQ(ReadFileBytes(folder.File("x.param")), ReadFileBytes(FixturePath("dmr_default.param")));
}

TEST(DMRParameterFile, SourceIsTheFileNameUpToItsFirstDot)
{
    TempFolder folder;
    struct Case {
        const char* file;
        const char* source;
    };
    const Case cases[] = {{"base.old.param", "base"}, {"plain", "plain"}, {"a b.param", "a b"}};
    for (const Case& c : cases) {
        DMR_ShortRate_IntGenerator g;
        ASSERT_TRUE(g.SaveParameters(folder.File(c.file)));
        EXPECT_EQ(g.source, c.source);
        // The saved file opens with the source and CRLF, so "a b.param" must start with "a b\r\n".
        EXPECT_EQ(ReadFileBytes(folder.File(c.file)).substr(0, std::string(c.source).size() + 2),
                  std::string(c.source) + "\r\n");
    }
}

TEST(DMRParameterFile, SaveReportsAFileThatCannotBeWritten)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    // The folder does not exist, so the file cannot be opened and the save reports false rather
    // than throwing.
    EXPECT_FALSE(g.SaveParameters(folder.File("no such folder/x.param")));
}

TEST(DMRParameterFile, RoundTripRestoresEveryValue)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator a;
    a.parameters->SetValue("Vol at 6%", 0.0212345);
    a.parameters->SetValue("Market price of risk", 0.4);
    a.funds.at("Long corp bond")->parameters->SetValue("spread vol", 0.2222222);
    a.funds.at("International")->parameters->SetValue("C", -1.2345678);
    ASSERT_TRUE(a.SaveParameters(folder.File("set.param")));

    DMR_ShortRate_IntGenerator b;
    b.ReadParameters(folder.File("set.param"));
    EXPECT_EQ(b.source, "set");
    // The 22 rate parameters are compared within 5e-8, allowing for the digits the file keeps.
    for (int i = 0; i < 22; ++i)
        EXPECT_NEAR(b.parameters->At(i)->value, a.parameters->At(i)->value, 5e-8) << a.parameters->At(i)->name;
    for (const auto& [fundName, fund] : a.funds) {
        const ParameterListClass& read = *b.funds.at(fundName)->parameters;
        for (int i = 0; i < fund->parameters->Count(); ++i)
            EXPECT_NEAR(read.At(i)->value, fund->parameters->At(i)->value, 5e-8) << fundName;
    }
    // The rate fields follow the file at once.
    EXPECT_DOUBLE_EQ(b.volAt6, 0.0212345 / std::sqrt(12.0));
    EXPECT_EQ(b.marketPriceOfRisk, 0.4);
}

TEST(DMRParameterFile, ReadClampsSkipsAndIgnores)
{
    TempFolder folder;
    const std::string path = folder.File("odd.param");
    WriteFileBytes(path,
                   "My title\r\n"
                   "Parameter,Int rates,Zero rev. point,5.0,0,1\r\n"
                   "Comment,Int rates,Vol at 2%,0.05,0,1\r\n"
                   "Parameter,Int rates,No such parameter,0.5,0,1\r\n"
                   "Parameter,No such fund,maturity,9,0,50\r\n"
                   "Parameter,Money market,no such name,9,0,50\r\n"
                   "Parameter,Money market,maturity,1.5,0,50\r\n"
                   "Parameter,Int rates,Correlation of shocks,not a number,0,1\r\n");
    DMR_ShortRate_IntGenerator g;
    g.ReadParameters(path);
    EXPECT_EQ(g.source, "My title");
    // 5.0 lies above the bound of 1 and is clamped to 1.0. The Comment row is skipped, so "Vol at
    // 2%" keeps 0.012. The unknown name and the unknown fund add nothing, which leaves 22 rate
    // parameters and 10 funds. The text "not a number" reads as 0.0.
    EXPECT_EQ(g.parameters->GetValue("Zero rev. point"), 1.0);
    EXPECT_EQ(g.parameters->GetValue("Vol at 2%"), 0.012);
    EXPECT_EQ(g.parameters->Count(), 22);
    EXPECT_EQ(g.funds.size(), 10u);
    EXPECT_EQ(g.funds.at("Money market")->parameters->GetValue("maturity"), 1.5);
    EXPECT_EQ(g.funds.at("Money market")->parameters->Count(), 8);
    EXPECT_EQ(g.parameters->GetValue("Correlation of shocks"), 0.0);
    EXPECT_EQ(g.zeroRevPoint, 1.0);
}

TEST(DMRParameterFile, ReducedFileReadsRatesOnly)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator source;
    source.parameters->SetValue("Ult. mean rev. point", 0.06);
    ASSERT_TRUE(source.parameters->WriteFile(folder.File("reduced.param")));
    DMR_ShortRate_IntGenerator g;
    g.funds.at("Aggressive equity")->parameters->SetValue("b", 0.9);
    g.ReadParameters(folder.File("reduced.param"));
    // The list written by WriteFile is the rate list, whose name becomes the source; the fund
    // value b keeps the 0.9 set before the read.
    EXPECT_EQ(g.source, "Int rates");
    EXPECT_EQ(g.parameters->GetValue("Ult. mean rev. point"), 0.06);
    EXPECT_EQ(g.funds.at("Aggressive equity")->parameters->GetValue("b"), 0.9);
}

TEST(DMRParameterFile, UnreadableFilesThrowOutOfRange)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    EXPECT_THROW(g.ReadParameters(folder.File("missing.param")), std::out_of_range);
    // The source is taken from the file name before the read fails.
    EXPECT_EQ(g.source, "missing");

    const std::string shortRow = folder.File("short.param");
    WriteFileBytes(shortRow, "t\r\nParameter,Int rates,Vol at 2%,0.02,0,1\r\nParameter,Int rates,Vol at 6%\r\n");
    DMR_ShortRate_IntGenerator h;
    // Loads the default rate fields first, so the check below can show they keep 0.012 / sqrt(12)
    // after the throw.
    h.LoadParameters();
    EXPECT_THROW(h.ReadParameters(shortRow), std::out_of_range);
    EXPECT_EQ(h.parameters->GetValue("Vol at 2%"), 0.02);   // earlier rows stay set
    EXPECT_DOUBLE_EQ(h.volAt2, 0.012 / std::sqrt(12.0));    // but are not loaded
}

TEST(DMRParameterFile, TermPremiumsOfTheDmrListsAreZero)
{
    DMR_ShortRate_IntGenerator g;
    // 31 entries, for years 0 to 30; all are zero even when "Rev. to ult. mean" is 0.
    EXPECT_EQ(g.TermPremiums(), std::vector<double>(31, 0.0));
    g.parameters->SetValue("Rev. to ult. mean", 0.0);
    EXPECT_EQ(g.TermPremiums(), std::vector<double>(31, 0.0));
}

TEST(DMRParameterFile, TermPremiumsFormulaWhenItsNamesArePresent)
{
    DMR_ShortRate_IntGenerator g;
    g.parameters->Add("Shift of vol curve", 0.01, -1, 1);
    g.stateVariables->Add("Current volatility", 0.02, 0, 1);
    g.stateVariables->Add("Short term rate", 0.03, -1, 1);
    const std::vector<double> t = g.TermPremiums();
    // B averages the decay exp(-12ak) over k years; the premium at each checked year k must match
    // this formula, and year 0 stays 0.
    const double a = 1 - std::exp(-0.05 / 12), U = 0.0475, base = 0.04 / U;
    for (int k : {1, 10, 30}) {
        const double B = (1 - std::exp(-12 * a * k)) / (12 * a * k);
        EXPECT_DOUBLE_EQ(t[k], 0.3 * B * (std::pow((U + 1) / (std::sqrt(base) * 0.02 * B + U + 1), -k) - 1));
    }
    EXPECT_EQ(t[0], 0.0);
}
