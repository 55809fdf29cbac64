/*
 * Tests how DMR_ShortRate_IntGenerator saves and reads its parameter file. They check the exact
 * bytes of the default set, the source name taken from the file name or first line, and round
 * trips of rate and fund values. They also check which odd rows are clamped, skipped or ignored,
 * and which files are refused. A refused file throws FileReadError, which names the file and line,
 * or std::out_of_range for a missing file or a short row. In each refused case checked, the
 * generator's values and source stay as they were. The last tests cover TermPremiums, which is
 * zero under the default lists and follows a formula once three more named values are added.
 */
#include "data/FileReadError.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <stdexcept>

// Saving the default set must match the stored fixture byte for byte, CRLF line ends included.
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
    // The cut is made at the first dot, so "base.old.param" gives "base". A name without a dot is
    // kept whole, and spaces are kept.
    const Case cases[] = {{"base.old.param", "base"}, {"plain", "plain"}, {"a b.param", "a b"}};
    for (const Case& c : cases) {
        DMR_ShortRate_IntGenerator g;
        ASSERT_TRUE(g.SaveParameters(folder.File(c.file)));
        EXPECT_EQ(g.source, c.source);
        // The written file starts with the source and CRLF: for "a b" the first 3 + 2 = 5 bytes
        // must be "a b\r\n".
        EXPECT_EQ(ReadFileBytes(folder.File(c.file)).substr(0, std::string(c.source).size() + 2),
                  std::string(c.source) + "\r\n");
    }
}

TEST(DMRParameterFile, SaveReportsAFileThatCannotBeWritten)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    // A path inside a folder that does not exist makes SaveParameters return false rather than
    // throw.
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
    // The tolerance 5e-8 is half the last place of a value written to seven decimals, as in the
    // rows of the refusal test below.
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
                   "Parameter,No such fund,maturity,not a number,0,50\r\n");
    // The title row becomes the source. Zero rev. point 5.0 lies above its upper bound of 1 and
    // reads as 1.0. The Comment row is skipped, so Vol at 2% keeps its default 0.012. Unknown
    // names and funds add nothing: the counts stay at 22 rates, 10 funds and 8 Money market
    // values. The non-numeric value under an unknown fund raises no error.
    DMR_ShortRate_IntGenerator g;
    g.ReadParameters(path);
    EXPECT_EQ(g.source, "My title");
    EXPECT_EQ(g.parameters->GetValue("Zero rev. point"), 1.0);
    EXPECT_EQ(g.parameters->GetValue("Vol at 2%"), 0.012);
    EXPECT_EQ(g.parameters->Count(), 22);
    EXPECT_EQ(g.funds.size(), 10u);
    EXPECT_EQ(g.funds.at("Money market")->parameters->GetValue("maturity"), 1.5);
    EXPECT_EQ(g.funds.at("Money market")->parameters->Count(), 8);
    EXPECT_EQ(g.zeroRevPoint, 1.0);
}

TEST(DMRParameterFile, ReducedFileReadsRatesOnly)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator source;
    source.parameters->SetValue("Ult. mean rev. point", 0.06);
    // The list's own WriteFile gives a file of rate rows only, whose first line the read takes as
    // source.
    ASSERT_TRUE(source.parameters->WriteFile(folder.File("reduced.param")));
    DMR_ShortRate_IntGenerator g;
    g.funds.at("Aggressive equity")->parameters->SetValue("b", 0.9);
    g.ReadParameters(folder.File("reduced.param"));
    EXPECT_EQ(g.source, "Int rates");
    EXPECT_EQ(g.parameters->GetValue("Ult. mean rev. point"), 0.06);
    EXPECT_EQ(g.funds.at("Aggressive equity")->parameters->GetValue("b"), 0.9);
}

TEST(DMRParameterFile, UnreadableFilesThrowOutOfRange)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    EXPECT_THROW(g.ReadParameters(folder.File("missing.param")), std::out_of_range);
    // The source is already taken from the file name when the missing file makes the read throw.
    EXPECT_EQ(g.source, "missing");

    const std::string shortRow = folder.File("short.param");
    WriteFileBytes(shortRow, "t\r\nParameter,Int rates,Vol at 2%,0.02,0,1\r\nParameter,Int rates,Vol at 6%\r\n");
    DMR_ShortRate_IntGenerator h;
    h.LoadParameters();
    EXPECT_THROW(h.ReadParameters(shortRow), std::out_of_range);
    // The valid row for Vol at 2% comes before the short row, yet its 0.02 is not applied.
    EXPECT_EQ(h.parameters->GetValue("Vol at 2%"), 0.012) << "a refused file changes nothing";
    EXPECT_DOUBLE_EQ(h.volAt2, 0.012 / std::sqrt(12.0));
}

// Files that loaded as the defaults under their own name, or changed values silently, are refused with the
// file, the line and the reason; the generator keeps every value and its source.
TEST(DMRParameterFile, FilesItCannotReadAreRefusedAndChangeNothing)
{
    // A valid rate row with values written to seven decimals, which the cases reuse.
    const std::string row = "Parameter,Int rates,Vol at 2%,0.0300000,0.0010000,0.2000000\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    // Any row that does not split on commas into a known group and parameter counts as naming no
    // parameter, so the first five cases share one message. "nan" parses, yet is refused. Decimal
    // commas split one row into 9 fields.
    const Case cases[] = {
        {"title only", "set\r\n", "no row of it names a parameter"},
        {"lines ended by CR alone", "set\r" + row.substr(0, row.size() - 2) + "\r", "no row of it names a parameter"},
        {"semicolons", "set\r\nParameter;Int rates;Vol at 2%;0.03;0;1\r\n", "no row of it names a parameter"},
        {"UTF-16", LiteralBytes("\xFF\xFEs\0e\0t\0\r\0\n\0P\0"), "no row of it names a parameter"},
        {"a misspelt group", "set\r\nParameter,Int rate,Vol at 2%,0.03,0,1\r\n", "no row of it names a parameter"},
        {"a value that is not a number", "set\r\n" + row + "Parameter,Int rates,Vol at 6%,abc,0,1\r\n",
         "line 3: the value \"abc\" of Vol at 6% is not a number"},
        {"NaN", "set\r\nParameter,Money market,maturity,nan,0,50\r\n" + row, "line 2: the value \"nan\""},
        {"decimal commas", "set\r\n" + row + "Parameter,Int rates,Vol at 6%,0,0300000,0,0010000,0,2000000\r\n",
         "line 3: the row has 9 fields where 6 belong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string path = folder.File("bad.param");
        WriteFileBytes(path, c.bytes);
        DMR_ShortRate_IntGenerator g;
        // The source of a fresh generator, kept so a refused read can be shown to leave it
        // unchanged.
        const std::string source = g.source;
        try {
            g.ReadParameters(path);
            ADD_FAILURE() << "read without a word";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.file, path);
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        EXPECT_EQ(g.source, source);
        EXPECT_EQ(g.parameters->GetValue("Vol at 2%"), 0.012);
        // The Money market maturity must equal a fresh generator's default, since the NaN row
        // precedes the valid one.
        EXPECT_EQ(g.funds.at("Money market")->parameters->GetValue("maturity"),
                  DMR_ShortRate_IntGenerator().funds.at("Money market")->parameters->GetValue("maturity"));
    }
}

TEST(DMRParameterFile, TermPremiumsOfTheDmrListsAreZero)
{
    DMR_ShortRate_IntGenerator g;
    // TermPremiums gives 31 entries, indexes 0 to 30, and the default lists make every one zero.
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
    // Adding these three names switches TermPremiums to its formula, which the loop recomputes
    // from the added values.
    const std::vector<double> t = g.TermPremiums();
    const double a = 1 - std::exp(-0.05 / 12), U = 0.0475, base = 0.04 / U;
    for (int k : {1, 10, 30}) {
        const double B = (1 - std::exp(-12 * a * k)) / (12 * a * k);
        EXPECT_DOUBLE_EQ(t[k], 0.3 * B * (std::pow((U + 1) / (std::sqrt(base) * 0.02 * B + U + 1), -k) - 1));
    }
    // Index 0 stays zero while the formula fills the other indexes.
    EXPECT_EQ(t[0], 0.0);
}

// An empty line in a hand-edited set used to end the read: the rows before it were taken and the rest kept
// their defaults, shown as if they were the file. The read goes on past empty lines, as everywhere the CSV
// layer is read to the end of a file.
TEST(DMRParameterFile, EmptyLinesAnywhereNeverCutTheSetShort)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator written;
    ParameterListClass& rates = *written.parameters;
    ASSERT_EQ(rates.Count(), 22);
    // Every rate parameter moved off its default, within its bounds.
    for (int i = 0; i < 22; ++i) {
        ParameterClass& p = *rates.At(i);
        // The fraction runs from 0.31 at i = 0 to 0.52 at i = 21, so each value stays inside its
        // bounds.
        const double moved = p.min + (p.max - p.min) * (0.31 + 0.01 * i);
        ASSERT_NE(moved, p.value);
        p.SetValue(moved);
    }
    written.funds.at("International")->parameters->At(0)->SetValue(
        written.funds.at("International")->parameters->At(0)->max);
    ASSERT_TRUE(written.SaveParameters(folder.File("set.param")));
    std::string bytes = ReadFileBytes(folder.File("set.param"));
    // After the third rate row (line 4), twice between the rates and the funds, and at the end.
    auto afterLine = [&bytes](int line) {
        std::size_t at = 0;
        for (int k = 0; k < line; ++k) at = bytes.find("\r\n", at) + 2;
        return at;
    };
    // The later insertion goes first, so the earlier one cannot shift the line that afterLine(23)
    // counts to.
    bytes.insert(afterLine(23), "\r\n\r\n");
    bytes.insert(afterLine(4), "\r\n");
    bytes += "\r\n";
    WriteFileBytes(folder.File("set.param"), bytes);

    DMR_ShortRate_IntGenerator read;
    read.ReadParameters(folder.File("set.param"));
    for (int i = 0; i < 22; ++i)
        EXPECT_NEAR(read.parameters->At(i)->value, rates.At(i)->value, 5e-8) << rates.At(i)->name;
    EXPECT_EQ(read.funds.at("International")->parameters->At(0)->value,
              written.funds.at("International")->parameters->At(0)->value);

    // A refusal after empty lines names the line as an editor counts it.
    WriteFileBytes(folder.File("bad.param"), "bad\r\nParameter,Int rates,Zero rev. point,0.5,0,1\r\n\r\n\r\n"
                                             "Parameter,Int rates,Market price of risk,abc,0,1\r\n");
    DMR_ShortRate_IntGenerator refused;
    try {
        refused.ReadParameters(folder.File("bad.param"));
        ADD_FAILURE() << "read without a word";
    } catch (const FileReadError& e) {
        EXPECT_NE(std::string(e.what()).find("line 5"), std::string::npos) << e.what();
    }
}
