/*
 * Tests for ScenarioSetClass, which writes a set's ten rate files and its fund files as CRLF-ended
 * comma rows of four-decimal values and reads them back from a folder. Each test builds a set in
 * memory (MakeSet), writes it with WriteScenarios, changes or damages files on disk, and then
 * reads them with ReadInterestScenarios, ReadFundScenarios or ReadScenarioFile. The checks cover
 * the values read, lastReadProblem and lastWriteFailure, and what the ScriptedMessageBoxes and
 * RecordedWaitWindows fixtures record while they are alive. Fault injection, a fake
 * available-memory figure and fileThreads let the same files be written and read under failing
 * saves, low memory and several parsing threads, with the results expected to match to the bit.
 */
#include "data/ScenarioSetFiles.h"
#include "support/FakeAvailableMemory.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Maturity labels in the order of the set's rate series, so kLabels[i] names the file of rate
// index i, for example kLabels[4] is "3yr".
const std::string kLabels[10] = {"3mo", "6mo", "1yr", "2yr", "3yr", "5yr", "7yr", "10yr", "20yr", "30yr"};

// Rate of maturity i at point t of scenario s, in ten-thousandths: every value has an exact 4-decimal text.
int RateUnits(int s, int i, int t) { return 425 + 100 * i + 7 * t + 3 * s - (i == 0 && t == 5 ? 472 : 0); }

// Formats whole ten-thousandths as a signed four-decimal text, so 425 gives "0.0425" and -12 gives
// "-0.0012". The sign is printed apart from the digits because %04d of a negative number would put
// the minus inside the zero padding. Only magnitudes below 10000 fit the "0." prefix; the largest
// value these tests make is 425 + 900 + 7*600 + 3*699 = 7622.
std::string UnitsText(int units)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s0.%04d", units < 0 ? "-" : "", std::abs(units));
    return buffer;
}

// Builds a set named S whose rates come from RateUnits at points 0..periods. Each fund f gets a
// return 0.01*(f+1) - 0.003*((s+t)%5) at points 1..periods, for example 0.007 for the first fund
// at s=0, t=1. Point 0 of a fund is left untouched.
std::unique_ptr<ScenarioSetClass> MakeSet(int scenarios, int periods, const std::vector<std::string>& funds = {})
{
    // The constructor is expected to allocate scenarios and fundScenarios for every listed fund;
    // the loops below index them with operator[] and at() without checking.
    auto set = std::make_unique<ScenarioSetClass>(scenarios, periods, funds);
    set->name = "S";
    // Dividing integer units by 10000.0 gives the double nearest to each four-decimal text, which
    // is why the writer's output can be compared byte for byte with ExpectedRateFile.
    for (int s = 0; s < scenarios; ++s)
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= periods; ++t) set->scenarios[s]->rate[i][t] = RateUnits(s, i, t) / 10000.0;
    for (std::size_t f = 0; f < funds.size(); ++f)
        for (int s = 0; s < scenarios; ++s)
            for (int t = 1; t <= periods; ++t)
                set->fundScenarios.at(funds[f])[s]->periodReturn[t] = 0.01 * (static_cast<double>(f) + 1) - 0.003 * ((s + t) % 5);
    return set;
}

// What the rate file of maturity i holds, built from the integer units (not from the writer's formatting).
std::string ExpectedRateFile(int scenarios, int periods, int i)
{
    std::string text;
    for (int s = 0; s < scenarios; ++s) {
        // One row per scenario, with the value of point 0 first and no separator before it, ending
        // in CRLF as the writer does.
        for (int t = 0; t <= periods; ++t) text += (t ? "," : "") + UnitsText(RateUnits(s, i, t));
        text += "\r\n";
    }
    return text;
}

// The ten rate-file names of a set, for example "S_3yr.csv".
std::vector<std::string> SetFileNames(const std::string& prefix)
{
    std::vector<std::string> names;
    for (const std::string& label : kLabels) names.push_back(prefix + "_" + label + ".csv");
    // Sorted, so the comparison in the first test relies on FileNamesIn listing a folder in the
    // same order.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder of a set named S inside dir.
std::string SetFolder(const TempFolder& dir)
{
    // SetSaveMode::OwnFolder tests write into this folder, and the readers are given the same path
    // back.
    std::filesystem::create_directories(dir.File("S"));
    return dir.File("S");
}

} // namespace

// RateUnits(0,0,0) is 425, so the first value of the 3mo file is "0.0425". At i=0, t=5 the extra
// -472 makes the rate negative: -12 + 3s units, that is "-0.0012" for scenario 0.
TEST(ScenarioSetFiles, TwoScenariosOfTwelveMonthsAreWrittenByteForByte)
{
    TempFolder dir;
    auto set = MakeSet(2, 12);
    // InsideFolder writes the files straight into dir.Path() with the set's name as prefix, so
    // exactly the ten rate files appear.
    ASSERT_TRUE(set->WriteScenarios(dir.Path(), SetSaveMode::InsideFolder));
    EXPECT_EQ(FileNamesIn(dir.Path()), SetFileNames("S"));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ReadFileBytes(dir.File("S_" + kLabels[i] + ".csv")), ExpectedRateFile(2, 12, i)) << kLabels[i];
    const std::string first = ReadFileBytes(dir.File("S_3mo.csv"));
    EXPECT_EQ(first.substr(0, 7), "0.0425,");
    EXPECT_NE(first.find(",-0.0", 0), std::string::npos) << "a negative rate keeps its sign";
}

TEST(ScenarioSetFiles, FundLinesAreTheWealthCompoundedInFullPrecision)
{
    TempFolder dir;
    ScenarioSetClass set(2, 12, {"Money market"});
    set.name = "S";
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t <= 12; ++t) {
            // Deliberately odd values at point 0 and in cumulative: the writer must ignore both
            // and compound only periodReturn[1..12] from a start of 1.
            set.fundScenarios.at("Money market")[s]->periodReturn[t] = t == 0 ? 0.5 : 0.01;   // point 0 is never used
            set.fundScenarios.at("Money market")[s]->cumulative[t] = 7.0;                     // nor is the stored wealth
        }
    ASSERT_TRUE(set.WriteScenarios(dir.Path(), SetSaveMode::InsideFolder));
    // Compounding 1.01 each month: 1.0201, 1.030301 shown as 1.0303, and so on up to 1.01^12 =
    // 1.126825 shown as 1.1268. Each value is rounded only when printed, not carried rounded into
    // the next month.
    const std::string line = "1.0000,1.0100,1.0201,1.0303,1.0406,1.0510,1.0615,1.0721,1.0829,1.0937,1.1046,1.1157,1.1268\r\n";
    EXPECT_EQ(ReadFileBytes(dir.File("S_Money market.csv")), line + line);
    // Ten rate files plus the one fund file.
    EXPECT_EQ(FileNamesIn(dir.Path()).size(), 11u);
    ASSERT_EQ(set.currentFund.size(), 2u);
    // After writing, currentFund holds one pointer per scenario, and they point into the fund
    // written last.
    EXPECT_EQ(set.currentFund[0], set.fundScenarios.at("Money market")[0].get()) << "the fund last written";
}

// A set of 3 scenarios of 24 months with two funds, written into its own folder, must read back
// with every value rounded to four decimals.
TEST(ScenarioSetFiles, WrittenSetsReadBackRoundedToFourDecimals)
{
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    auto written = MakeSet(3, 24, {"Money market", "International"});
    written->scenarios[1]->rate[7][3] = 0.0425170001;
    ASSERT_TRUE(written->WriteScenarios(folder, SetSaveMode::OwnFolder));

    ScenarioSetClass rates;
    // Both fixtures record only while they live, so the reads below are what they capture.
    RecordedWaitWindows waits;
    ScriptedMessageBoxes boxes;
    // Reading the rates must show no message box, since all ten files exist and fit.
    ASSERT_TRUE(rates.ReadInterestScenarios(folder));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(rates.numScenarios, 3);
    EXPECT_EQ(rates.numPeriods, 24);
    ASSERT_EQ(rates.scenarios.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(rates.scenarios[s]->numPoints, 25);
        EXPECT_FALSE(rates.scenarios[s]->spotRates);
        for (int i = 0; i < 10; ++i)
            for (int t = 0; t <= 24; ++t)
                EXPECT_NEAR(rates.scenarios[s]->rate[i][t], std::round(written->scenarios[s]->rate[i][t] * 1e4) / 1e4, 1e-12);
    }
    EXPECT_EQ(rates.scenarios[1]->rate[7][3], 0.0425);
    // One "show", then one text per rate file in label order, then one "close": 1 + 10 + 1 = 12
    // calls.
    ASSERT_EQ(waits.calls.size(), 12u);
    EXPECT_EQ(waits.calls[0], "show");
    EXPECT_EQ(waits.calls[1], "text:Reading " + folder + "/S_3mo.csv");
    EXPECT_EQ(waits.calls[10], "text:Reading " + folder + "/S_30yr.csv");
    EXPECT_EQ(waits.calls[11], "close");

    ScenarioSetClass funds;
    ASSERT_TRUE(funds.ReadFundScenarios(folder));
    EXPECT_EQ(funds.fundNames, (std::vector<std::string>{"Money market", "International"}));
    // The fund reader looks for every name in fundTypeNames; the eight absent files go in one box,
    // one line each, so the text holds seven newlines.
    ASSERT_EQ(boxes.shown.size(), 1u) << "one box for the eight funds the set has no file of";
    EXPECT_EQ(std::count(boxes.shown[0].text.begin(), boxes.shown[0].text.end(), '\n'), 7);
    EXPECT_EQ(funds.numScenarios, 3);
    EXPECT_EQ(funds.numPeriods, 24);
    // readFund stays empty after a folder read; only ReadScenarioFile leaves a fund in it (see the
    // next test).
    EXPECT_TRUE(funds.readFund.empty());
    for (const std::string& fund : funds.fundNames) {
        ASSERT_EQ(funds.fundScenarios.at(fund).size(), 3u);
        for (int s = 0; s < 3; ++s) {
            const FundScenarioClass& got = *funds.fundScenarios.at(fund)[s];
            const FundScenarioClass& original = *written->fundScenarios.at(fund)[s];
            // The reader sets point 0 of every fund scenario to a wealth of 1 and a return of 0.
            EXPECT_EQ(got.cumulative[0], 1.0);
            EXPECT_EQ(got.periodReturn[0], 0.0);
            double w = 1.0;
            for (int t = 1; t <= 24; ++t) {
                w *= 1.0 + original.periodReturn[t];
                // The file holds the wealth compounded from the written returns and rounded to
                // four decimals, so the wealth read differs from it by at most half a unit in the
                // last place.
                EXPECT_NEAR(got.cumulative[t], w, 0.5e-4 + 1e-12);
                EXPECT_NEAR(got.periodReturn[t], got.cumulative[t] / got.cumulative[t - 1] - 1.0, 1e-15);
                // Returns are recomputed from rounded wealth, so they can differ from the written
                // ones by more than the wealth does; 2e-4 bounds that difference for these values.
                EXPECT_NEAR(got.periodReturn[t], original.periodReturn[t], 2e-4);
            }
        }
    }
}

// A single row of wealth 1, 1.1, 0.99 makes one scenario of two months, with returns 0.1 and
// 0.99/1.1 - 1 = -0.1.
TEST(ScenarioSetFiles, ReadingAFundFileRecoversReturnsFromTheWealth)
{
    TempFolder dir;
    WriteFileBytes(dir.File("S_International.csv"), "1.0000,1.1000,0.9900\r\n");
    ScenarioSetClass set;
    // Read without a kind; the fund it makes goes into readFund and currentFund, and the set's
    // rate scenarios stay empty.
    ASSERT_TRUE(set.ReadScenarioFile(dir.File("S_International.csv")));
    EXPECT_EQ(set.numScenarios, 1);
    EXPECT_EQ(set.numPeriods, 2);
    ASSERT_EQ(set.currentFund.size(), 1u);
    ASSERT_EQ(set.readFund.size(), 1u);
    const FundScenarioClass& f = *set.currentFund[0];
    EXPECT_EQ(f.cumulative[1], 1.1);
    EXPECT_EQ(f.cumulative[2], 0.99);
    EXPECT_EQ(f.periodReturn[0], 0.0);
    EXPECT_NEAR(f.periodReturn[1], 0.1, 1e-15);
    EXPECT_NEAR(f.periodReturn[2], -0.1, 1e-15);
    EXPECT_TRUE(set.scenarios.empty());
}

// A 3mo file named with a UST prefix, with either the "3mo" or the "3m" label, is taken as the
// set's 3mo rate file.
TEST(ScenarioSetFiles, OtherGeneratorsNamesFillTheirMaturity)
{
    for (const std::string name : {"UST_3mo.csv", "UST_3m.csv"}) {
        SCOPED_TRACE(name);
        TempFolder dir;
        const std::string folder = SetFolder(dir);
        ASSERT_TRUE(MakeSet(2, 3)->WriteScenarios(folder, SetSaveMode::OwnFolder));
        // Only the 3mo file is renamed; the other nine keep the S_ names they were written with.
        std::filesystem::rename(folder + "/S_3mo.csv", folder + "/" + name);
        ScenarioSetClass set;
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(set.ReadInterestScenarios(folder));
        // The renamed file fills rate index 0, and the 6mo file still fills index 1, both with the
        // exact values that were written.
        EXPECT_EQ(set.scenarios[1]->rate[0][2], RateUnits(1, 0, 2) / 10000.0);
        EXPECT_EQ(set.scenarios[1]->rate[1][2], RateUnits(1, 1, 2) / 10000.0);
    }
}

// Removing the 7yr file (rate index 6) stops the folder read after the six maturities before it.
TEST(ScenarioSetFiles, AMissingMaturityShowsTheLastNameTriedThenTheFolderError)
{
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    ASSERT_TRUE(MakeSet(2, 3)->WriteScenarios(folder, SetSaveMode::OwnFolder));
    // Every name tried for the maturity is missing, and the box that follows names the last one
    // tried.
    std::filesystem::remove(folder + "/S_7yr.csv");

    ScenarioSetClass set;
    ScriptedMessageBoxes boxes;
    RecordedWaitWindows waits;
    EXPECT_FALSE(set.ReadInterestScenarios(folder));
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The missing-file box names the last candidate, the UST_ form with a short label, not the S_
    // name the set was written with.
    EXPECT_EQ(boxes.shown[0].text, folder + "/UST_7y.csv was not found.");
    EXPECT_EQ(boxes.shown[0].caption, "Missing file");
    EXPECT_EQ(boxes.shown[1].text, "An error occurred trying to scenarios from the folder\n" + folder +
                                       ".  There may be no scenarios in that folder.");
    EXPECT_EQ(boxes.shown[1].caption, "File read error");
    for (const RecordedMessage& m : boxes.shown) {
        EXPECT_EQ(m.icon, MessageIcon::None);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
    // One show, the six files from 3mo to 5yr read before the missing one, and one close: eight
    // calls.
    EXPECT_EQ(waits.calls.size(), 8u) << "show, six files, close";
    EXPECT_EQ(waits.calls.back(), "close");
    // The failed folder read does not clear the scenarios filled from the six maturities already
    // read.
    EXPECT_EQ(set.scenarios.size(), 2u) << "the maturities read so far stay";
    EXPECT_EQ(set.scenarios[0]->rate[5][1], RateUnits(0, 5, 1) / 10000.0);
}

// A folder holding only rate files: the fund read still returns true, reports every fund file
// once, and adds no fund.
TEST(ScenarioSetFiles, ASetWithoutFundsShowsOneBoxListingTheTenMissingFilesAndReadsNoFund)
{
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    ASSERT_TRUE(MakeSet(2, 3)->WriteScenarios(folder, SetSaveMode::OwnFolder));
    ScenarioSetClass set;
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(set.ReadFundScenarios(folder));
    ASSERT_EQ(boxes.shown.size(), 1u);
    std::string expected;
    // The expected box lists every fund in fundTypeNames order, one line each, joined by newlines
    // with none at the end.
    for (const std::string& fund : ScenarioSetClass::fundTypeNames)
        expected += (expected.empty() ? "" : "\n") + folder + "/S_" + fund + ".csv was not found.";
    EXPECT_EQ(boxes.shown[0].text, expected);
    EXPECT_EQ(boxes.shown[0].caption, "Missing file");
    EXPECT_TRUE(set.fundNames.empty());
    EXPECT_TRUE(set.fundScenarios.empty());
}

// With every fund written and three removed, the box names only the three missing, in
// fundTypeNames order, and the other seven are read.
TEST(ScenarioSetFiles, ASetOfSevenFundsShowsOneBoxNamingTheThreeMissing)
{
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    // Every fund type, so MakeSet writes a fund file for each name the reader looks for.
    const std::vector<std::string> allFunds(std::begin(ScenarioSetClass::fundTypeNames), std::end(ScenarioSetClass::fundTypeNames));
    ASSERT_TRUE(MakeSet(2, 3, allFunds)->WriteScenarios(folder, SetSaveMode::OwnFolder));
    const std::vector<std::string> gone = {"Corp bond 1-5", "Long corp bond", "International"};
    for (const std::string& fund : gone) std::filesystem::remove(folder + "/S_" + fund + ".csv");
    ScenarioSetClass set;
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(set.ReadFundScenarios(folder));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Missing file");
    // The order of these three names is the order of fundTypeNames, not the order of the gone list
    // above.
    EXPECT_EQ(boxes.shown[0].text, folder + "/S_Corp bond 1-5.csv was not found.\n" + folder +
                                       "/S_Long corp bond.csv was not found.\n" + folder +
                                       "/S_International.csv was not found.");
    EXPECT_EQ(set.fundNames.size(), 7u);
}

// A set of six scenarios whose files hold an empty line after row 3 used to open as three scenarios, and
// with only its first file damaged the refusal blamed an intact one. Only empty lines may end a file.
TEST(ScenarioSetFiles, AnEmptyLineWithLinesAfterItRefusesTheFileThatHoldsIt)
{
    struct Case {
        const char* what;
        std::vector<int> damaged;   // the maturities whose files get an empty line after row 3
        bool atEnd;                 // every file ends in empty lines
        const char* refused;        // the file named, with its line; empty when the set reads
    };
    // Damage to index 4 names S_3yr.csv, since kLabels[4] is "3yr". When the first or every file
    // is damaged, the 3mo file, read first, is the one named.
    const Case cases[] = {
        {"mid-file in the fifth file", {4}, false, "S_3yr.csv, line 4: "},
        {"in the first file only", {0}, false, "S_3mo.csv, line 4: "},
        {"in every file", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false, "S_3mo.csv, line 4: "},
        {"only at the end of every file", {}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string folder = SetFolder(dir);
        ASSERT_TRUE(MakeSet(6, 2)->WriteScenarios(folder, SetSaveMode::OwnFolder));
        for (int i = 0; i < 10; ++i) {
            const std::string path = folder + "/S_" + kLabels[i] + ".csv";
            std::string bytes = ReadFileBytes(path);
            if (std::find(c.damaged.begin(), c.damaged.end(), i) != c.damaged.end()) {
                std::size_t row4 = 0;
                for (int row = 1; row < 4; ++row) row4 = bytes.find("\r\n", row4) + 2;
                bytes.insert(row4, "\r\n");
            }
            // Mixed endings (CRLF, LF, CRLF) after the last row; only trailing empty lines like
            // these are allowed.
            if (c.atEnd) bytes += "\r\n\n\r\n";
            WriteFileBytes(path, bytes);
        }
        ScenarioSetClass set;
        ScriptedMessageBoxes boxes;
        const bool read = set.ReadInterestScenarios(folder);
        // An empty refused string marks the case in which the set must read all six scenarios
        // without a box.
        if (*c.refused == '\0') {
            EXPECT_TRUE(read);
            EXPECT_EQ(set.numScenarios, 6);
            EXPECT_TRUE(boxes.shown.empty());
            continue;
        }
        EXPECT_FALSE(read);
        // rfind(x, 0) returns 0 only when lastReadProblem starts with x, that is with the folder,
        // file name and line.
        EXPECT_EQ(set.lastReadProblem.rfind(folder + "/" + c.refused, 0), 0u) << set.lastReadProblem;
        EXPECT_NE(set.lastReadProblem.find("empty"), std::string::npos) << set.lastReadProblem;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find(folder + "/" + c.refused), std::string::npos) << boxes.shown[0].text;
    }
}

// Each case puts empty lines at a different place in a fund file of two-month rows and gives the
// line that must be named (0 when the file reads, -1 when it holds no row).
TEST(ScenarioSetFiles, AnEmptyLineInsideAFundFileRefusesItNamingTheLine)
{
    struct Case {
        const char* what;
        std::string bytes;
        int line;   // 0: read
    };
    const std::string row = "1.0000,1.0100\r\n";
    const Case cases[] = {
        {"after row 2", row + row + "\r\n" + row, 3},
        {"several before the next row", row + "\r\n\r\n\n" + row, 2},
        {"as the first line", "\r\n" + row, 1},
        {"only empty lines after the last row", row + row + "\r\n\n\r\n\r", 0},
        {"only empty lines", "\r\n\r\n", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.File("S_International.csv");
        WriteFileBytes(path, c.bytes);
        ScenarioSetClass set;
        const bool read = set.ReadScenarioFile(path, ScenarioFileKind::Fund);
        if (c.line == 0) {
            EXPECT_TRUE(read) << set.lastReadProblem;
            EXPECT_EQ(set.numScenarios, 2);
        } else if (c.line < 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(set.lastReadProblem, path + ", line 1: the file holds no scenario");
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(set.lastReadProblem.rfind(path + ", line " + std::to_string(c.line) + ": the line is empty", 0), 0u)
                << set.lastReadProblem;
            EXPECT_TRUE(set.readFund.empty());
        }
    }
}

// A good 3mo file of 2 scenarios of points 0..2 is read first; a 6mo file that does not fit it
// must fail and leave that set unchanged.
TEST(ScenarioSetFiles, FilesThatDoNotFitTheSetFailWithoutChangingIt)
{
    // Two scenarios of three values each, so numPeriods is 2.
    const std::string good = "0.01,0.02,0.03\r\n0.04,0.05,0.06\r\n";
    struct Case {
        const char* what;
        std::string file;             // the 6-month file, read after a good 3-month file
        ScenarioFileKind kind;
        bool failsAlone;              // also refused as the first file of an empty set
    };
    // failsAlone marks files that are refused even with no earlier file to measure against; shape
    // mismatches such as more scenarios or longer lines are refused only against the 3mo file.
    const Case cases[] = {
        {"more scenarios", good + "0.07,0.08,0.09\r\n", ScenarioFileKind::Rate, false},
        {"fewer scenarios", "0.01,0.02,0.03\r\n", ScenarioFileKind::Rate, false},
        {"longer lines", "0.01,0.02,0.03,0.04\r\n0.01,0.02,0.03,0.04\r\n", ScenarioFileKind::Rate, false},
        {"shorter lines", "0.01,0.02\r\n0.01,0.02\r\n", ScenarioFileKind::Rate, false},
        {"a short second line", "0.01,0.02,0.03\r\n0.04,0.05\r\n", ScenarioFileKind::Rate, true},
        {"an empty file", "", ScenarioFileKind::Rate, true},
        {"an empty first line", "\r\n0.01,0.02,0.03\r\n", ScenarioFileKind::Rate, true},
        {"a rate file whose first value is 1", "1,0.02,0.03\r\n0.04,0.05,0.06\r\n", ScenarioFileKind::Rate, true},
        {"a fund file of the wrong length", "1.0000,1.0100\r\n1.0000,1.0100\r\n", ScenarioFileKind::Either, false},
        {"a rate file read as a fund file", good, ScenarioFileKind::Fund, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        WriteFileBytes(dir.File("S_3mo.csv"), good);
        WriteFileBytes(dir.File("S_6mo.csv"), c.file);
        ScenarioSetClass set;
        ASSERT_TRUE(set.ReadScenarioFile(dir.File("S_3mo.csv"), ScenarioFileKind::Rate));
        EXPECT_FALSE(set.ReadScenarioFile(dir.File("S_6mo.csv"), c.kind));
        // The failed read leaves the shape set by the 3mo file and adds no fund.
        EXPECT_EQ(set.numScenarios, 2);
        EXPECT_EQ(set.numPeriods, 2);
        ASSERT_EQ(set.scenarios.size(), 2u);
        // Scenario 1, point 2 of the 3mo file is its last value, 0.06; it must still be there
        // after the failed read.
        EXPECT_EQ(set.scenarios[1]->rate[0][2], 0.06);
        EXPECT_TRUE(set.readFund.empty());
        EXPECT_TRUE(set.currentFund.empty());

        // As the first file of an empty set, nothing read is left behind either.
        if (!c.failsAlone) continue;
        // For files refused on their own, a fresh set must also end with no scenarios and a shape
        // of 0 by 0.
        ScenarioSetClass empty;
        EXPECT_FALSE(empty.ReadScenarioFile(dir.File("S_6mo.csv"), c.kind));
        EXPECT_TRUE(empty.scenarios.empty());
        EXPECT_EQ(empty.numScenarios, 0);
        EXPECT_EQ(empty.numPeriods, 0);
    }
}

// Values the readers used to take silently (NaN, infinities, a longer row cut short, a wealth of 0 or
// next to it that gives infinite returns) refuse the file, and the problem names the file, the line and the reason.
TEST(ScenarioSetFiles, ValuesAndLinesItCannotReadAreRefusedWithFileLineAndReason)
{
    // Each case is a file the reader must refuse, with the line (0 for none) and words its problem
    // must hold.
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        int line;
        const char* reason;
    };
    // 1e999 overflows a double to infinity and is taken as not a number like nan and inf. For the
    // subnormal wealth, 0.9 / 1e-320 overflows, and 1e300 / 1e-10 is 1e310, beyond a double, so
    // both returns are not finite. The long-line cases use lines of 9 and 8 MiB of digits, with no
    // separators.
    const Case cases[] = {
        {"NaN", "S_3mo.csv", "0.01,0.02,0.03\r\n0.01,nan,0.03\r\n", 2, "value 2 (\"nan\") is not a number"},
        {"Inf", "S_3mo.csv", "0.01,inf,0.03\r\n", 1, "value 2 (\"inf\") is not a number"},
        {"1e999", "S_3mo.csv", "0.01,0.02,1e999\r\n", 1, "value 3 (\"1e999\") is not a number"},
        {"text", "S_3mo.csv", "0.01,0.02,0.03\r\n0.01,0.02,abc\r\n", 2, "value 3 (\"abc\") is not a number"},
        {"an empty value", "S_3mo.csv", "0.01,,0.03\r\n", 1, "value 2 (\"\") is not a number"},
        {"a row longer than the first", "S_3mo.csv", "0.01,0.02,0.03\r\n0.01,0.02,0.03,0.04\r\n", 2,
         "it has 4 values where 3 belong"},
        {"a row shorter than the first", "S_3mo.csv", "0.01,0.02,0.03\r\n0.01,0.02\r\n", 2, "it has 2 values where 3 belong"},
        {"a wealth of 0", "S_Money market.csv", "1.0000,1.0100,1.0201\r\n1.0000,0.0000,0.9000\r\n", 2,
         "the wealth at month 1 is 0.0000, not above 0"},
        {"a subnormal wealth", "S_Money market.csv", "1.0000,1.0100,1.0201\r\n1.0000,1e-320,0.9000\r\n", 2,
         "value 3 gives a return from the wealth before it that is not a finite number"},
        {"a wealth beyond the range of returns", "S_Money market.csv", "1,1e-10,1e300\r\n", 1,
         "value 3 gives a return from the wealth before it that is not a finite number"},
        {"a line far longer than the first", "S_3mo.csv", "0.01,0.02,0.03\r\n" + std::string(9 << 20, '1') + "\r\n", 2,
         "far longer than 3 values can be"},
        {"a first line longer than any set", "S_3mo.csv", std::string(8 << 20, '1') + "\r\n", 1, "far too long"},
        {"a name without a maturity", "S_4mo.csv", "0.01,0.02\r\n", 0, "its name gives no maturity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.File(c.name);
        WriteFileBytes(path, c.bytes);
        ScenarioSetClass set;
        EXPECT_FALSE(set.ReadScenarioFile(path));
        // A problem with no line (the name without a maturity) starts with the path and a colon
        // only.
        const std::string where = c.line > 0 ? path + ", line " + std::to_string(c.line) + ": " : path + ": ";
        EXPECT_EQ(set.lastReadProblem.rfind(where, 0), 0u) << set.lastReadProblem;
        EXPECT_NE(set.lastReadProblem.find(c.reason), std::string::npos) << set.lastReadProblem;
        // Every refused file leaves the fresh set with no scenarios, no fund and a count of 0.
        EXPECT_TRUE(set.scenarios.empty());
        EXPECT_TRUE(set.readFund.empty());
        EXPECT_EQ(set.numScenarios, 0);
    }
}

TEST(ScenarioSetFiles, TheRateReaderNamesTheFileLineAndReasonInItsFolderError)
{
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    ASSERT_TRUE(MakeSet(2, 3)->WriteScenarios(folder, SetSaveMode::OwnFolder));
    // Four values per row match the set's three months (points 0 to 3).
    WriteFileBytes(folder + "/S_2yr.csv", "0.01,0.02,0.03,0.04\r\n0.01,0.02,inf,0.04\r\n");
    ScenarioSetClass set;
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(set.ReadInterestScenarios(folder));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The folder message keeps its wording as it stands and appends lastReadProblem after a
    // newline.
    EXPECT_EQ(boxes.shown[0].text, "An error occurred trying to scenarios from the folder\n" + folder +
                                       ".  There may be no scenarios in that folder.\n" + folder +
                                       "/S_2yr.csv, line 2: value 3 (\"inf\") is not a number");
}

// Fund files in fundTypeNames order: one good, one with a short line, one that is a rate file,
// then Corp bond 5-10 missing. Files after the missing one are still refused when bad, but without
// a box.
TEST(ScenarioSetFiles, FundReaderReportsABadFundOnlyBeforeTheFirstMissingOne)
{
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    auto file = [&](const std::string& fundName) { return folder + "/S_" + fundName + ".csv"; };
    const std::string fund = "1.0000,1.0100,1.0201\r\n1.0000,0.9900,0.9801\r\n";
    WriteFileBytes(file("Money market"), fund);
    WriteFileBytes(file("Intermediate govt"), "1.0000,1.0100,1.0201\r\n1.0000,0.9900\r\n");   // short line
    WriteFileBytes(file("Corp bond 1-5"), "0.0300,0.0310,0.0320\r\n0.0300,0.0310,0.0320\r\n");   // a rate file
    // Corp bond 5-10 is missing; later bad files are no longer reported.
    WriteFileBytes(file("Long corp bond"), "");
    // Indices 5 to 9 of fundTypeNames get the good file; the next line then overwrites
    // International with rows one value too long.
    for (int f = 5; f < 10; ++f) WriteFileBytes(file(ScenarioSetClass::fundTypeNames[f]), fund);
    // Four values where the set's files have three, so International is refused, silently because
    // it comes after the missing fund.
    WriteFileBytes(file("International"), "1.0000,1.0100,1.0201,1.0303\r\n1.0000,1.0100,1.0201,1.0303\r\n");

    ScenarioSetClass set;
    ScriptedMessageBoxes boxes;
    // The fund read returns true even though files were refused or missing; the two bad files
    // ahead of the missing one each get a File read error box, and the missing one gets its own
    // box.
    EXPECT_TRUE(set.ReadFundScenarios(folder));
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text,
              "Error reading " + folder + "/S_Intermediate govt.csv\nline 2: it has 2 values where 3 belong");
    EXPECT_EQ(boxes.shown[0].caption, "File read error");
    EXPECT_EQ(boxes.shown[1].text, "Error reading " + folder +
                                       "/S_Corp bond 1-5.csv\nline 1: it does not start with 1, as a fund file does");
    EXPECT_EQ(boxes.shown[2].text, folder + "/S_Corp bond 5-10.csv was not found.");
    // The five funds read: Money market and those at indices 5 to 9 other than International. The
    // empty Long corp bond file is refused.
    EXPECT_EQ(set.fundNames, (std::vector<std::string>{"Money market", "High yield bond", "Diversified equity",
                                                       "Intermediate risk equity", "Aggressive equity"}));
    EXPECT_EQ(set.fundScenarios.size(), 5u);
    EXPECT_TRUE(set.scenarios.empty()) << "a rate file met by the fund reader fills nothing";
    // Money market, read first, sets the shape of 2 scenarios of 2 months.
    EXPECT_EQ(set.numScenarios, 2);
    EXPECT_EQ(set.numPeriods, 2);
    // Scenario 1 of the good file: 0.9801 / 0.99 - 1 = -0.01.
    EXPECT_NEAR(set.fundScenarios.at("Aggressive equity")[1]->periodReturn[2], -0.01, 1e-12);
}

// A write that cannot open one file must leave the previous files as they were and no temporary
// behind. A retry without the fault writes everything.
TEST(ScenarioSetFiles, WriteScenariosReplacesNothingWhenAFileCannotBeWritten)
{
    TempFolder dir;
    auto set = MakeSet(2, 3, {"Money market"});
    WriteFileBytes(dir.File("S_30yr.csv"), "previous set\r\n");
    // A folder at the path of the 5yr file makes that one file fail.
    std::filesystem::create_directory(dir.File("S_5yr.csv"));   // a folder where a file should go
    EXPECT_FALSE(set->WriteScenarios(dir.Path(), SetSaveMode::InsideFolder));
    EXPECT_EQ(set->lastWriteFailure.file, dir.File("S_5yr.csv"));
    // The reason is the system's text for the error, here the one for a directory.
    EXPECT_EQ(set->lastWriteFailure.reason, "Is a directory");
    EXPECT_EQ(set->lastWriteFailure.onDisk, "The previous files of the set in " + dir.Path() + " are unchanged.");
    EXPECT_EQ(ReadFileBytes(dir.File("S_30yr.csv")), "previous set\r\n") << "the previous set stays whole";
    EXPECT_FALSE(std::filesystem::exists(dir.File("S_Money market.csv")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("S_5yr.csv")));
    // Only the untouched S_30yr.csv and the S_5yr.csv folder remain: no temporary and no file of
    // the new set.
    EXPECT_EQ(FileNamesIn(dir.Path()).size(), 2u) << "no temporary is left behind";

    std::filesystem::remove(dir.File("S_5yr.csv"));
    WriteFileBytes(dir.File("S_readme.txt"), "the user's");
    // Files that are no part of the set, like S_readme.txt, are left as they are.
    ASSERT_TRUE(set->WriteScenarios(dir.Path(), SetSaveMode::InsideFolder)) << "a retry without the fault writes the whole set";
    EXPECT_EQ(ReadFileBytes(dir.File("S_30yr.csv")), ExpectedRateFile(2, 3, 9));
    EXPECT_EQ(ReadFileBytes(dir.File("S_readme.txt")), "the user's") << "the folder's other files stay";
    // Ten rate files, one fund file and the readme.
    EXPECT_EQ(FileNamesIn(dir.Path()).size(), 12u);

    // A folder that does not exist makes the whole write fail.
    EXPECT_FALSE(set->WriteScenarios(dir.File("no such folder"), SetSaveMode::InsideFolder));
    // "11yr rate" names no rate series and International is no fund of this set, so both
    // single-file writes fail and create nothing.
    EXPECT_FALSE(set->WriteRateFile("11yr rate", dir.File("x.csv")));
    EXPECT_FALSE(set->WriteFundFile("International", dir.File("x.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.csv")));
}

// Files written and read with one thread and with several must match byte for byte and bit for
// bit, and a parse error must name the same line whatever the thread count.
TEST(ScenarioSetFiles, FilesAndValuesAreTheSameForEveryThreadCount)
{
    // Files of more than a megabyte, so the readers parse several blocks at once.
    constexpr int kScenarios = 1500, kMonths = 120;
    auto set = MakeSet(kScenarios, kMonths, {"International"});
    for (int s = 0; s < kScenarios; ++s)
        for (int t = 0; t <= kMonths; ++t) set->scenarios[s]->rate[4][t] = std::sin(s * 31.0 + t) * 0.05;
    TempFolder dirOne, dirMany;
    const std::string one = SetFolder(dirOne), many = SetFolder(dirMany);
    // The same set written twice, once per thread count, into two folders whose files must be
    // identical.
    set->fileThreads = 1;
    ASSERT_TRUE(set->WriteScenarios(one, SetSaveMode::OwnFolder));
    set->fileThreads = 8;
    ASSERT_TRUE(set->WriteScenarios(many, SetSaveMode::OwnFolder));
    for (const std::string& file : FileNamesIn(one)) EXPECT_EQ(ReadFileBytes(one + "/" + file), ReadFileBytes(many + "/" + file)) << file;
    // The 5yr file must exceed one MiB so its lines are parsed in more than one block.
    ASSERT_GT(std::filesystem::file_size(one + "/" + set->name + "_5yr.csv"), 1u << 20);

    ScriptedMessageBoxes boxes;
    ScenarioSetClass a;
    a.fileThreads = 1;
    ASSERT_TRUE(a.ReadInterestScenarios(one));
    ASSERT_TRUE(a.ReadFundScenarios(one));
    // Each thread count must give the same bits as the one-thread read, compared with memcmp so
    // that even -0.0 against 0.0 or NaN payloads would differ.
    for (int threads : {2, 8, 0}) {
        SCOPED_TRACE(threads);
        ScenarioSetClass b;
        b.fileThreads = threads;
        ASSERT_TRUE(b.ReadInterestScenarios(one));
        ASSERT_TRUE(b.ReadFundScenarios(one));
        ASSERT_EQ(b.numScenarios, kScenarios);
        for (int s = 0; s < kScenarios; ++s) {
            for (int i = 0; i < 10; ++i)
                ASSERT_EQ(std::memcmp(a.scenarios[s]->rate[i], b.scenarios[s]->rate[i], sizeof(double) * (kMonths + 1)), 0);
            ASSERT_EQ(std::memcmp(a.fundScenarios.at("International")[s]->periodReturn,
                                  b.fundScenarios.at("International")[s]->periodReturn, sizeof(double) * (kMonths + 1)),
                      0);
        }
    }

    // Bad lines in two later blocks: the lowest is told whatever thread parses it first.
    const std::string rateFile = one + "/" + set->name + "_5yr.csv";
    std::string bytes = ReadFileBytes(rateFile);
    auto spoil = [&](int line) {
        std::size_t at = 0;
        for (int l = 1; l < line; ++l) at = bytes.find("\r\n", at) + 2;
        // Overwrites the first value of the line, six bytes such as "0.0925", with "x.0000" of the
        // same length, so the lines after it keep their offsets.
        bytes.replace(at, 6, "x.0000");
    };
    spoil(1490);
    spoil(1100);
    WriteFileBytes(rateFile, bytes);
    for (int threads : {1, 2, 8}) {
        ScenarioSetClass c;
        c.fileThreads = threads;
        EXPECT_FALSE(c.ReadScenarioFile(rateFile));
        EXPECT_NE(c.lastReadProblem.find(", line 1100: value 1 (\"x.0000\")"), std::string::npos) << c.lastReadProblem;
    }
}

// A scenario costs more than its values: a file of one-value rows once took 180 times its size. The
// check counts the scenarios the file makes, as the set holds them, and refuses the file before they
// outgrow the memory that was available when its read began.
TEST(ScenarioSetFiles, AFileOfMillionsOfOneValueRowsIsRefusedBeforeItsScenariosOutgrowTheMemory)
{
    // A million rows of "0.01\r\n", six bytes each, make a million scenarios of one point (0
    // months).
    constexpr int kRows = 1000000;
    TempFolder dir;
    const std::string path = dir.File("S_3mo.csv");
    std::string bytes;
    bytes.reserve(kRows * 6u);
    for (int row = 0; row < kRows; ++row) bytes += "0.01\r\n";
    WriteFileBytes(path, bytes);
    // Twice the values the rows make (each row a scenario of ten one-point rate series) is not enough for
    // the scenarios that hold them.
    const std::uint64_t values = std::uint64_t{kRows} * IntScenarioClass::numRates * sizeof(double);
    // SeriesBytes counts only the values: one million scenarios times numRates series of one
    // double each.
    ASSERT_EQ(ScenarioSetClass::SeriesBytes(kRows, 0, 0), values);
    // HeldBytes of those scenarios is more than twice their values, so a memory figure of twice
    // the values must be too little.
    ASSERT_GT(ScenarioSetClass::HeldBytes(kRows, 0, true, 0), 2 * values);
    // Makes the reader see exactly twice the values as available memory.
    FakeAvailableMemory fake(2 * values);
    ScenarioSetClass set;
    EXPECT_FALSE(set.ReadScenarioFile(path));
    // The count is printed with thousands separators, and the problem carries the path but no
    // line.
    EXPECT_EQ(set.lastReadProblem,
              path + ": There is not enough memory for the 1,000,000 scenarios of 0 months of S_3mo.csv.");
    EXPECT_TRUE(set.scenarios.empty());
    EXPECT_EQ(set.numScenarios, 0);
}

namespace {

// Every value of two sets to the last bit, and the statistics the windows take from them.
void ExpectSameSeriesAndStatistics(ScenarioSetClass& a, ScenarioSetClass& b)
{
    // Same shape and the same number of scenarios before comparing any series.
    ASSERT_EQ(a.numScenarios, b.numScenarios);
    ASSERT_EQ(a.numPeriods, b.numPeriods);
    ASSERT_EQ(a.scenarios.size(), b.scenarios.size());
    // Each series holds numPeriods + 1 doubles, points 0 to numPeriods.
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(a.numPeriods + 1);
    for (std::size_t s = 0; s < a.scenarios.size(); ++s)
        for (int i = 0; i < 10; ++i) {
            const std::string& name = IntScenarioClass::RateSeriesName(i);
            ASSERT_EQ(std::memcmp(a.scenarios[s]->GetSeries(name), b.scenarios[s]->GetSeries(name), bytes), 0) << s << " " << i;
        }
    ASSERT_EQ(a.fundNames, b.fundNames);
    for (const std::string& fund : a.fundNames)
        for (std::size_t s = 0; s < a.scenarios.size(); ++s)
            for (const char* series : {"Period return", "Cumulative return"})
                ASSERT_EQ(std::memcmp(a.fundScenarios.at(fund)[s]->GetSeries(series),
                                      b.fundScenarios.at(fund)[s]->GetSeries(series), bytes), 0) << fund << " " << s;

    // Equal sizes and bitwise equal doubles, so the statistics must agree exactly, not only
    // closely.
    auto same = [](const std::vector<double>& x, const std::vector<double>& y) {
        return x.size() == y.size() && std::memcmp(x.data(), y.data(), sizeof(double) * x.size()) == 0;
    };
    auto sameTable = [&](const Array2DClass& x, const Array2DClass& y) {
        return x.Rows() == y.Rows() && x.Cols() == y.Cols() && same(x.Data(), y.Data());
    };
    // The statistics are compared on both sets with the same arguments, so the read set must give
    // the written set's results.
    EXPECT_TRUE(same(a.CurveShapeFrequencies(), b.CurveShapeFrequencies()));
    EXPECT_EQ(a.FractionWithRunAtOrBelow("20yr rate", 0.05, 12), b.FractionWithRunAtOrBelow("20yr rate", 0.05, 12));
    EXPECT_TRUE(sameTable(a.HorizonValues("10yr rate"), b.HorizonValues("10yr rate")));
    EXPECT_TRUE(sameTable(a.HorizonVolatilities("3mo rate"), b.HorizonVolatilities("3mo rate")));
    for (const std::string& fund : a.fundNames) {
        // The fund statistics below read the selected fund, so both sets select it before each
        // comparison.
        ASSERT_TRUE(a.SelectFund(fund));
        ASSERT_TRUE(b.SelectFund(fund));
        EXPECT_TRUE(sameTable(a.HorizonValues("Cumulative return"), b.HorizonValues("Cumulative return")));
        EXPECT_TRUE(sameTable(a.HorizonGeometricAverages("Period return"), b.HorizonGeometricAverages("Period return")));
    }
}

} // namespace

// A set read back into a few large blocks holds, to the last bit, the values that were written, and gives
// the statistics of the set that was written, on one parsing thread and on several, in several blocks of
// lines per file. Every value written has an exact four-decimal text, so the written set is what the files
// say: rates of whole ten-thousandths, and funds whose wealth is whole ten-thousandths at every month with
// the returns the reader derives from it.
TEST(ScenarioSetFiles, ASetReadIntoBlocksHoldsTheValuesAndStatisticsOfTheSetWritten)
{
    // 700 scenarios of 600 months make the rate files larger than 2 MiB, several blocks each.
    constexpr int kScenarios = 700, kMonths = 600;
    const std::vector<std::string> funds = {"Money market", "Aggressive equity"};
    auto written = MakeSet(kScenarios, kMonths, funds);
    for (std::size_t f = 0; f < funds.size(); ++f)
        for (int s = 0; s < kScenarios; ++s) {
            FundScenarioClass& fund = *written->fundScenarios.at(funds[f])[static_cast<std::size_t>(s)];
            // Wealth in whole ten-thousandths from 9500 to 11499 at every month (10000 at month
            // 0). The file then holds the wealth exactly, and the returns here are derived the way
            // the reader derives them.
            auto wealthUnits = [&](int t) { return t == 0 ? 10000 : 9500 + (s * 31 + t * 17 + static_cast<int>(f) * 7) % 2000; };
            fund.periodReturn[0] = 0.0;
            fund.cumulative[0] = 1.0;
            for (int t = 1; t <= kMonths; ++t) {
                fund.cumulative[t] = wealthUnits(t) / 10000.0;
                fund.periodReturn[t] = fund.cumulative[t] / fund.cumulative[t - 1] - 1.0;
            }
        }
    TempFolder dir;
    const std::string folder = SetFolder(dir);
    ASSERT_TRUE(written->WriteScenarios(folder, SetSaveMode::OwnFolder));
    // Checks that the files are large enough for several blocks before the reads rely on it.
    ASSERT_GT(std::filesystem::file_size(folder + "/S_20yr.csv"), 2u << 20) << "several blocks of lines per file";

    for (int threads : {1, 8}) {
        ScriptedMessageBoxes boxes;
        ScenarioSetClass read;
        read.fileThreads = threads;
        ASSERT_TRUE(read.ReadInterestScenarios(folder));
        ASSERT_TRUE(read.ReadFundScenarios(folder));
        ASSERT_EQ(boxes.shown.size(), 1u) << "the eight funds the set does not have";
        EXPECT_EQ(boxes.shown[0].caption, "Missing file");
        // The read set takes the written set's name so the two compare equal in everything.
        read.name = written->name;
        ExpectSameSeriesAndStatistics(read, *written);
        // The blocks hold the scenarios one after another, each starting on a cache line.
        EXPECT_EQ(read.scenarios[1]->rate[0] - read.scenarios[0]->rate[0], (10 * (kMonths + 1) + 7) / 8 * 8);
        // Scenario 3's first series starts on a 64-byte boundary.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(read.scenarios[3]->rate[0]) % 64, 0u);
    }
}

// The name is the last part of the path; a path ending in a slash gives an empty name.
TEST(ScenarioSetFiles, NamesFromPaths)
{
    EXPECT_EQ(ScenarioSetClass::NameFromPath("/work/Scenarios/Import 2023"), "Import 2023");
    EXPECT_EQ(ScenarioSetClass::NameFromPath("Import 2023"), "Import 2023");
    EXPECT_EQ(ScenarioSetClass::NameFromPath("/work/Scenarios/"), "");
}

// A save that fails at the first, tenth or last file, at any step, leaves every file of the previous set
// of that name with its bytes and no temporary behind.
TEST(ScenarioSetFiles, FailedSaveAtAnyFileKeepsThePreviousSet)
{
    // All ten funds, so a set has 20 files and failFileIndex 0, 9 and 19 are its first, tenth and
    // last.
    const std::vector<std::string> funds = {"Aggressive equity", "Corp bond 1-5", "Corp bond 5-10", "Diversified equity",
                                            "High yield bond", "Intermediate govt", "Intermediate risk equity",
                                            "International", "Long corp bond", "Money market"};
    // Each of the three files fails at each of the three steps, in a fresh folder holding a whole
    // previous set.
    for (int failing : {0, 9, 19}) {
        for (SaveFaultInjection::Step step : {SaveFaultInjection::Step::Write, SaveFaultInjection::Step::Close,
                                              SaveFaultInjection::Step::Rename}) {
            TempFolder dir;
            auto previous = MakeSet(2, 3, funds);
            ASSERT_TRUE(previous->WriteScenarios(dir.Path(), SetSaveMode::InsideFolder));
            std::map<std::string, std::string> before;
            for (const std::string& f : FileNamesIn(dir.Path())) before[f] = ReadFileBytes(dir.File(f));
            // Ten rate files and ten fund files of the previous set.
            ASSERT_EQ(before.size(), 20u);

            // Five months instead of three, so every file of the new set differs from the one it
            // would replace.
            auto next = MakeSet(2, 5, funds);
            SaveFaultInjection fault;
            fault.failAt = step;
            // With the Write step, the fault comes once 10 bytes of the chosen file are written.
            fault.failAfterBytes = 10;
            fault.failFileIndex = failing;
            InstallSaveFaultInjection(fault);
            EXPECT_FALSE(next->WriteScenarios(dir.Path(), SetSaveMode::InsideFolder));
            ClearSaveFaultInjection();
            // The injected fault is reported with the system's text for a full device.
            EXPECT_EQ(next->lastWriteFailure.reason, "No space left on device");
            for (const auto& [f, bytes] : before) EXPECT_EQ(ReadFileBytes(dir.File(f)), bytes) << f << " at file " << failing;
            // Still 20 files: nothing was added and nothing was removed.
            EXPECT_EQ(FileNamesIn(dir.Path()).size(), 20u);
            ASSERT_TRUE(next->WriteScenarios(dir.Path(), SetSaveMode::InsideFolder));
            EXPECT_EQ(ReadFileBytes(dir.File("S_30yr.csv")), ExpectedRateFile(2, 5, 9));
        }
    }
}

namespace {

// While it lives, opens every named pipe of paths for writing and closes it again as soon as a reader has it
// open: a reader that waits on one is let go at once with the pipe's end, so a test of the refusal never hangs.
class PipeReleaser {
public:
    // The member paths is declared before stop and thread, so both exist before the thread starts;
    // the thread reads this->paths because the parameter of the same name has been moved from.
    explicit PipeReleaser(std::vector<std::string> paths)
        : paths(std::move(paths)), thread([this] {
              // Tries every path about every 20 ms until the destructor sets stop.
              while (!stop) {
                  for (const std::string& path : this->paths) {
                      // On a named pipe, a non-blocking open for writing fails while no reader has
                      // it open. Once one does, opening and closing at once gives the reader an
                      // end of file instead of leaving it waiting.
                      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);   // fails until a reader is there
                      if (fd >= 0) ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    // Setting stop ends the loop within one pass and its 20 ms sleep, then join waits for the
    // thread.
    ~PipeReleaser()
    {
        stop = true;
        thread.join();
    }

private:
    std::vector<std::string> paths;
    // Atomic because the destructor writes it while the thread reads it.
    std::atomic<bool> stop{false};
    std::thread thread;
};

} // namespace

// A set file that is a named pipe, a folder or a device is refused at once, naming it, by both readers;
// none is waited on or read.
TEST(ScenarioSetFiles, AFileThatIsNoRegularFileIsRefusedAtOnceNamingIt)
{
    // Each case replaces the 5yr rate file and the Money market fund file with something that is
    // not a regular file; kind is the word the refusal must use.
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;
        const char* kind;
    };
    // The symlink to /dev/zero must be refused as a device, not followed and read as an endless
    // stream of bytes.
    const Case cases[] = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "a named pipe"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "a folder"},
        {"a link to a device", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
         "a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string folder = SetFolder(dir);
        const std::vector<std::string> allFunds(std::begin(ScenarioSetClass::fundTypeNames),
                                                std::end(ScenarioSetClass::fundTypeNames));
        // A whole set with every fund is written first, so only the two replaced files are wrong.
        ASSERT_TRUE(MakeSet(2, 3, allFunds)->WriteScenarios(folder, SetSaveMode::OwnFolder));
        const std::string rateFile = folder + "/S_5yr.csv", fundFile = folder + "/S_Money market.csv";
        // Each path is removed before it is replaced with the pipe, folder or link of the case.
        for (const std::string& path : {rateFile, fundFile}) {
            std::filesystem::remove(path);
            ASSERT_NO_FATAL_FAILURE(c.make(path));
        }
        // Lives through both reads, so a reader that opens a pipe is never left waiting.
        PipeReleaser releaser({rateFile, fundFile});
        // The words both readers must use, for example "it is a named pipe, not a regular file".
        const std::string refusal = std::string("it is ") + c.kind + ", not a regular file";

        ScenarioSetClass rates;
        ScriptedMessageBoxes rateBoxes;
        EXPECT_FALSE(rates.ReadInterestScenarios(folder));
        ASSERT_EQ(rateBoxes.shown.size(), 1u);
        // The rate reader fails the whole folder read, and its box ends with the file and the
        // refusal on a line of their own.
        EXPECT_NE(rateBoxes.shown[0].text.find("\n" + rateFile + ": " + refusal), std::string::npos)
            << rateBoxes.shown[0].text;

        ScenarioSetClass funds;
        ScriptedMessageBoxes fundBoxes;
        // The fund reader still succeeds, reports the refused file in an Error reading box, and
        // keeps the nine other funds.
        EXPECT_TRUE(funds.ReadFundScenarios(folder));
        ASSERT_EQ(fundBoxes.shown.size(), 1u);
        EXPECT_EQ(fundBoxes.shown[0].text, "Error reading " + fundFile + "\n" + refusal);
        EXPECT_EQ(funds.fundNames.size(), 9u);
        EXPECT_EQ(std::count(funds.fundNames.begin(), funds.fundNames.end(), "Money market"), 0);
    }
}
