/*
 * Exercises HistoricalCurvesClass, which holds one yield curve per month key (year times 100 plus
 * month) and returns them in ascending key order. A database built without arguments loads
 * "historical curves.csv" from the working folder of that moment. Load reads row by row and stops
 * at the first row it cannot read, keeping the months before it and recording the line and the
 * reason. Save writes the header and every month back; it refuses to overwrite a partly loaded
 * file unless confirmed, and keeps the old file when writing fails. Insert, GetCurve and
 * ShapeFrequencies are covered too.
 */
#include "data/HistoricalCurves.h"
#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// The header every saved file begins with: year, month, then the ten maturities in years whose par
// yields fill each row.
const std::string kHeader = "Year,Month,0.25,0.50,1,2,3,5,7,10,20,30\r\n";

// Lists the month keys in the order the database iterates them, which the load rules show is
// ascending.
std::vector<int> Keys(const HistoricalCurvesClass& db)
{
    std::vector<int> keys;
    for (const auto& entry : db.curves) keys.push_back(entry.first);
    return keys;
}

// Sets the 1-, 7- and 20-year par yields, indexes 2, 6 and 8 of the header's maturities, which are
// the values the shape tests vary.
YieldCurveClass ParCurve(double oneYear, double sevenYear, double twentyYear)
{
    double par[10] = {0.01, 0.01, oneYear, 0.02, 0.02, 0.02, sevenYear, 0.03, twentyYear, 0.03};
    YieldCurveClass curve;
    curve.SetParYields(par);
    return curve;
}

} // namespace

TEST(HistoricalCurves, RealHistoryLoadsEveryMonthAndSavesBackByteForByte)
{
    struct Case {
        const char* file;
        int months, first, last;
    };
    const Case cases[] = {
        {"historical curves.csv", 526, 198109, 202506},
        {"historical_curves_observed_months_only.csv", 397, 198109, 202506},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder dir;
        const std::string original = ReadFileBytes(FixturePath(c.file));
        WriteFileBytes(dir.File("historical curves.csv"), original);
        // The database below is built with no path, so it reads the copy placed in this folder.
        ScopedWorkingFolder working(dir.Path());

        HistoricalCurvesClass db;
        EXPECT_FALSE(db.LoadStoppedEarly());
        EXPECT_EQ(db.Count(), c.months);
        EXPECT_EQ(db.FirstDate(), c.first);
        EXPECT_EQ(db.LastDate(), c.last);
        ASSERT_TRUE(db.Save(HistoricalCurvesFilePath()));
        // Saving what was loaded reproduces the file byte for byte, CR LF line ends and number
        // formatting included, and leaves no other file in the folder.
        EXPECT_EQ(ReadFileBytes(dir.File("historical curves.csv")), original);
        EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"historical curves.csv"});
    }
}

TEST(HistoricalCurves, RealHistoryHoldsTheFiguresOfItsRows)
{
    HistoricalCurvesClass db;
    ASSERT_TRUE(db.Load(FixturePath("historical curves.csv")));
    const YieldCurveClass* first = db.GetCurve(198109);
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->GetParYield(0), 0.1505);
    EXPECT_DOUBLE_EQ(first->GetParYield(9), 0.1519);
    const YieldCurveClass* zero = db.GetCurve(201509);
    ASSERT_NE(zero, nullptr);
    // A zero yield is stored as 0.0, not dropped as missing.
    EXPECT_EQ(zero->GetParYield(0), 0.0);
    EXPECT_FALSE(zero->SpotValid()) << "spot rates are bootstrapped only when asked for";

    HistoricalCurvesClass gaps;
    ASSERT_TRUE(gaps.Load(FixturePath("historical_curves_observed_months_only.csv")));
    // Months missing from a file with gaps stay missing: GetCurve returns null for them.
    EXPECT_EQ(gaps.GetCurve(199001), nullptr);
    EXPECT_EQ(gaps.GetCurve(200401), nullptr);
    EXPECT_EQ(gaps.Count(), 397) << "asking for a month in a gap must not add it";
    EXPECT_NE(gaps.GetCurve(198612), nullptr);
    EXPECT_NE(gaps.GetCurve(199310), nullptr);
}

TEST(HistoricalCurves, LoadRules)
{
    // r3 is the month before r1, so putting the rows out of order tests the sorting.
    const std::string r1 = "2024,1,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05\r\n";
    const std::string r2 = "2024,2,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04\r\n";
    const std::string r3 = "2023,12,0.03,0.03,0.03,0.03,0.03,0.03,0.03,0.03,0.03,0.03\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> keys;
        bool complete;
    };
    // Rows in any order come back ascending. A short row, or a blank line followed by rows, stops
    // the load and keeps only the months before it, while trailing blank lines or a missing final
    // line end lose nothing. The month is read in decimal, so 08 gives month 8; fields after the
    // twelfth are ignored; an empty file is a complete load of nothing.
    const Case cases[] = {
        {"rows in any order", kHeader + r2 + r1 + r3, {202312, 202401, 202402}, true},
        {"a short row ends the load", kHeader + r3 + "2024,1,0.01,0.02,0.03,0.04,0.05\r\n" + r2, {202312}, false},
        {"a blank line with rows after it ends the load", kHeader + r1 + "\r\n" + r2, {202401}, false},
        {"blank lines at the very end lose nothing", kHeader + r1 + r2 + "\r\n\r\n", {202401, 202402}, true},
        {"a last row without its line end", kHeader + r1 + r2.substr(0, r2.size() - 2), {202401, 202402}, true},
        {"the month is decimal even with a leading zero",
         kHeader + "2024,08,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01\r\n"
                   "2024,09,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01,0.01\r\n",
         {202408, 202409}, true},
        {"fields beyond the twelfth are ignored", kHeader + "2024,3,0,0,0,0,0,0,0,0,0,0,extra\r\n", {202403}, true},
        {"an empty first line is passed over as the header", "\r\n" + r1, {202401}, true},
        {"an empty file", "", {}, true},
        {"a year too large for a month key stops the load", kHeader + r1 + "99999999999,1,0,0,0,0,0,0,0,0,0,0\r\n", {202401}, false},
        {"an empty first line followed by nothing", "\r\n", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        WriteFileBytes(dir.File("h.csv"), c.text);
        HistoricalCurvesClass db;
        // Load returns true exactly when it read to the end, and LoadStoppedEarly is its negation.
        EXPECT_EQ(db.Load(dir.File("h.csv")), c.complete);
        EXPECT_EQ(db.LoadStoppedEarly(), !c.complete);
        EXPECT_EQ(Keys(db), c.keys);
    }
}

// Rows that would store wrong numbers stop the load at their line, which is named with the reason; the
// months before stay, and the file counts as not read to its end, so Save will not write over it.
TEST(HistoricalCurves, RowsItCannotReadStopTheLoadAtTheirLine)
{
    const std::string r1 = "2024,1,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05\r\n";
    const std::string r2 = "2024,2,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04\r\n";
    // Builds a month-3 row whose first rate is the given text and whose other nine rates are 0.04.
    auto rates = [](const std::string& first) { return "2024,3," + first + ",0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04\r\n"; };
    struct Case {
        const char* what;
        std::string text;
        std::vector<int> keys;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"lines ended by CR alone", "Year,Month,0.25\r2024,1,0.05\r2024,2,0.04\r", {}, 1, "do not end with a line feed"},
        {"decimal commas", kHeader + r1 + "2024,2,0,040000,0,040000,0,040000,0,040000,0,040000,0,040000,0,040000,0,040000,0,040000,0,040000\r\n",
         {202401}, 3, "decimal commas"},
        {"a rate read as 150500", kHeader + r1 + r2 + rates("150500"), {202401, 202402}, 4, "\"150500\" is not a decimal fraction"},
        {"NaN", kHeader + r1 + rates("nan"), {202401}, 3, "\"nan\" is not a decimal fraction"},
        {"Inf", kHeader + r1 + rates("inf"), {202401}, 3, "\"inf\""},
        {"1e999", kHeader + r1 + rates("1e999"), {202401}, 3, "\"1e999\""},
        {"an empty rate", kHeader + r1 + rates(""), {202401}, 3, "\"\" is not a decimal fraction"},
        {"month 13", kHeader + r1 + "2024,13,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04\r\n", {202401}, 3,
         "the month \"13\" is not a month from 1 to 12"},
        {"month 0", kHeader + "2024,0,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04\r\n" + r1, {}, 2, "the month \"0\""},
        {"a year that is not a number", kHeader + r1 + "20x4,2,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04,0.04\r\n", {202401}, 3,
         "the year \"20x4\" is not a year"},
        {"a short row", kHeader + r1 + "2024,2,0.04\r\n", {202401}, 3, "it has 3 fields where 12 belong"},
        {"a blank line with rows after it", kHeader + r1 + "\r\n" + r2, {202401}, 3, "an empty line comes before more rows"},
        {"a line far too long", kHeader + r1 + std::string(kMaxCSVLineBytes + 1, '0') + "\r\n" + r2, {202401}, 3, "too long"},
        {"no month at all in a file with bytes", "\x01\x02\x03\r\n\x04,\x05\r\n", {}, 2, "fields where 12 belong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        WriteFileBytes(dir.File("historical curves.csv"), c.text);
        HistoricalCurvesClass db;
        EXPECT_FALSE(db.Load(dir.File("historical curves.csv")));
        EXPECT_TRUE(db.LoadStoppedEarly());
        EXPECT_EQ(Keys(db), c.keys);
        EXPECT_EQ(db.StopLine(), c.line);
        // The reason is matched as a substring, since the full wording may carry more.
        EXPECT_NE(db.StopReason().find(c.reason), std::string::npos) << db.StopReason();
        const std::string message = db.StopMessage();
        // rfind from position 0 matches only at the start, so the message must begin with the file
        // name, the line and "cannot be read; ".
        EXPECT_EQ(message.rfind("historical curves.csv: line " + std::to_string(c.line) + " cannot be read; ", 0), 0u) << message;
        if (!c.keys.empty()) {
            // When months were kept, the message names the last of them, after which nothing was
            // loaded.
            EXPECT_NE(message.find("months after " + std::to_string(c.keys.back()) + " are not loaded"), std::string::npos) << message;
        }
        EXPECT_FALSE(db.Save(dir.File("historical curves.csv"))) << "saving would drop what was not read";
        EXPECT_EQ(ReadFileBytes(dir.File("historical curves.csv")), c.text);
    }
}

TEST(HistoricalCurves, AHistoryThatLoadsFullyHasNothingToTell)
{
    TempFolder dir;
    // A file holding only the header loads fully.
    WriteFileBytes(dir.File("h.csv"), kHeader);
    HistoricalCurvesClass db;
    EXPECT_TRUE(db.Load(dir.File("h.csv")));
    EXPECT_EQ(db.StopLine(), 0);
    EXPECT_EQ(db.StopMessage(), "");
    ScriptedMessageBoxes boxes;
    // With nothing to tell, no message box is shown.
    TellIfStoppedEarly(db);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(HistoricalCurves, TheFirstRowOfAMonthWinsOnLoadAndInsert)
{
    TempFolder dir;
    // Two rows for the same month: the first is kept and the second is passed over without
    // stopping the load.
    WriteFileBytes(dir.File("h.csv"), kHeader +
                                          "2024,1,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05\r\n"
                                          "2024,1,0.07,0.07,0.07,0.07,0.07,0.07,0.07,0.07,0.07,0.07\r\n");
    HistoricalCurvesClass db;
    EXPECT_TRUE(db.Load(dir.File("h.csv")));
    ASSERT_EQ(db.Count(), 1);
    YieldCurveClass* held = db.GetCurve(202401);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetParYield(3), 0.05);

    // Insert refuses a month already held, returning false and keeping the stored curve.
    EXPECT_FALSE(db.Insert(202401, ParCurve(0.09, 0.09, 0.09)));
    EXPECT_EQ(db.GetCurve(202401)->GetParYield(2), 0.05);
    for (int month = 2; month <= 12; ++month) EXPECT_TRUE(db.Insert(202400 + month, ParCurve(0.01, 0.02, 0.03)));
    // Curves keep their address as other months are added, so a pointer from GetCurve stays valid
    // across Insert.
    EXPECT_EQ(db.GetCurve(202401), held) << "later inserts must not move a stored curve";
    // Asking the held pointer for a spot rate bootstraps the curve stored in the database itself.
    held->GetSpotRate(5);
    EXPECT_TRUE(db.GetCurve(202401)->SpotValid()) << "the spot rates are bootstrapped in the stored curve";
}

TEST(HistoricalCurves, SaveWritesTheHeaderThenAscendingMonthsWithSixDecimals)
{
    HistoricalCurvesClass db;
    // Loading an empty path leaves no months, so only the two inserted below are saved.
    db.Load("");
    double par[10] = {0.0525, 0.05, 0.0425, 0.04, 0.1, 0.12345678, -0.0012, 0, 1, 0.0000005};
    YieldCurveClass curve;
    curve.SetParYields(par);
    db.Insert(202412, curve);
    db.Insert(199901, ParCurve(0.01, 0.02, 0.03));
    TempFolder dir;
    ASSERT_TRUE(db.Save(dir.File("out.csv")));
    // Months come out in key order whatever the insert order. The year and month are written
    // without padding, and rates are rounded to six decimals, so 0.12345678 becomes 0.123457 and
    // 0.0000005 becomes 0.000000.
    EXPECT_EQ(ReadFileBytes(dir.File("out.csv")),
              kHeader + "1999,1,0.010000,0.010000,0.010000,0.020000,0.020000,0.020000,0.020000,0.030000,0.030000,0.030000\r\n"
                        "2024,12,0.052500,0.050000,0.042500,0.040000,0.100000,0.123457,-0.001200,0.000000,1.000000,0.000000\r\n");
}

// A rate is held exactly when a month saved with it loads back whole: the promise the update window relies
// on before it stores the service's values, checked against the file round trip itself.
TEST(HistoricalCurves, ARateIsHeldExactlyWhenItsMonthLoadsBack)
{
    const double rates[] = {0.0479,  -0.0012, 0.0,     0.9999994, -0.9999994, 0.9999995, 0.99999999,
                            -0.9999996, 1.0,   -1.0,    46.64,      1.5,        -1.5,      1e298,
                            NAN,     INFINITY, -INFINITY};
    TempFolder dir;
    for (const double rate : rates) {
        SCOPED_TRACE(rate);
        HistoricalCurvesClass db;
        db.Load("");
        double par[10] = {0.01, 0.01, 0.01, 0.02, 0.02, 0.02, 0.02, 0.03, 0.03, 0.03};
        // Index 7 is the 10-year column.
        par[7] = rate;
        YieldCurveClass curve;
        curve.SetParYields(par);
        db.Insert(202402, curve);
        ASSERT_TRUE(db.Save(dir.File("h.csv")));
        HistoricalCurvesClass read;
        // A rate counts as held only if the file loads to its end and still holds the one month.
        const bool loaded = read.Load(dir.File("h.csv")) && read.Count() == 1;
        // HistoryFileHoldsRate must predict this round trip for each rate listed, whether small,
        // large or not finite.
        EXPECT_EQ(HistoryFileHoldsRate(rate), loaded);
    }
}

TEST(HistoricalCurves, EmptyDatabaseAnswersWithoutInventingMonths)
{
    TempFolder dir;
    ScopedWorkingFolder working(dir.Path());
    HistoricalCurvesClass db;   // a new working folder has no history yet
    EXPECT_TRUE(db.Empty());
    EXPECT_FALSE(db.LoadStoppedEarly());
    // With no months, FirstDate and LastDate both answer 0.
    EXPECT_EQ(db.FirstDate(), 0);
    EXPECT_EQ(db.LastDate(), 0);
    // Asking for a missing month does not add one, so Empty still holds afterwards.
    EXPECT_EQ(db.GetCurve(202401), nullptr);
    EXPECT_TRUE(db.Empty());
    // All four shares are 0 when no month is held.
    std::array<double, 4> shares = db.ShapeFrequencies();
    for (double s : shares) EXPECT_EQ(s, 0.0);
    ASSERT_TRUE(db.Save(HistoricalCurvesFilePath()));
    // Saving an empty database writes the header alone.
    EXPECT_EQ(ReadFileBytes(dir.File("historical curves.csv")), kHeader);
}

TEST(HistoricalCurves, ShapeFrequenciesShareTheDefinedShapes)
{
    HistoricalCurvesClass db;
    db.Load("");
    // Keys 1 to 4 need not be real months. Three of these curves rise and one falls, giving shares
    // of 0.75 and 0.25.
    db.Insert(1, ParCurve(0.01, 0.02, 0.03));
    db.Insert(2, ParCurve(0.01, 0.015, 0.02));
    db.Insert(3, ParCurve(0.02, 0.03, 0.04));
    db.Insert(4, ParCurve(0.05, 0.04, 0.03));
    std::array<double, 4> shares = db.ShapeFrequencies();
    EXPECT_EQ(shares[0], 0.75);
    EXPECT_EQ(shares[1], 0.25);
    EXPECT_EQ(shares[2], 0.0);
    EXPECT_EQ(shares[3], 0.0);

    db.Insert(5, ParCurve(0.01, 0.05, 0.02));            // humped
    db.Insert(6, ParCurve(0.04, 0.01, 0.03));            // dipped
    db.Insert(7, ParCurve(std::nan(""), 0.01, 0.03));    // undefined: counted nowhere
    shares = db.ShapeFrequencies();
    // The NaN curve is left out of the total as well, so each share is out of 6, not 7: three
    // rising, one falling, one humped, one dipped.
    EXPECT_DOUBLE_EQ(shares[0], 3.0 / 6.0);
    EXPECT_DOUBLE_EQ(shares[1], 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(shares[2], 1.0 / 6.0);
    EXPECT_DOUBLE_EQ(shares[3], 1.0 / 6.0);
}

TEST(HistoricalCurves, APartialLoadIsNotSavedOverItsFileUnlessConfirmed)
{
    TempFolder dir;
    const std::string text = kHeader +
                             "2024,1,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05\r\n"
                             "2024,2,0.05,0.05\r\n"
                             "2024,3,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05,0.05\r\n";
    WriteFileBytes(dir.File("historical curves.csv"), text);
    ScopedWorkingFolder working(dir.Path());
    HistoricalCurvesClass db;
    // The database built with no path loads from the working folder and stops early there.
    ASSERT_TRUE(db.LoadStoppedEarly());
    db.Insert(202404, ParCurve(0.01, 0.02, 0.03));

    EXPECT_FALSE(db.Save(HistoricalCurvesFilePath()));
    // The refusal also holds for a path that names the same file through "/./".
    EXPECT_FALSE(db.Save(dir.Path() + "/./historical curves.csv")) << "the same file by another spelling";
    EXPECT_EQ(ReadFileBytes(dir.File("historical curves.csv")), text);

    // Saving a partial load to some other file is allowed.
    ASSERT_TRUE(db.Save(dir.File("elsewhere.csv")));
    // The second argument confirms the overwrite.
    ASSERT_TRUE(db.Save(HistoricalCurvesFilePath(), true));
    EXPECT_EQ(ReadFileBytes(dir.File("historical curves.csv")), ReadFileBytes(dir.File("elsewhere.csv")));

    HistoricalCurvesClass reloaded;
    EXPECT_FALSE(reloaded.LoadStoppedEarly());
    // After the confirmed save, the unread third month is gone from the file and only the loaded
    // and inserted months remain.
    EXPECT_EQ(Keys(reloaded), (std::vector<int>{202401, 202404}));
}

TEST(HistoricalCurves, AFailedSaveReportsFailureAndKeepsThePreviousFile)
{
    TempFolder dir;
    HistoricalCurvesClass db;
    db.Load("");
    db.Insert(202401, ParCurve(0.01, 0.02, 0.03));

    // A folder that does not exist makes the save fail.
    EXPECT_FALSE(db.Save(dir.File("no such folder/historical curves.csv")));

    // A folder where the file should be: the temporary is written but cannot replace it.
    std::filesystem::create_directory(dir.File("blocked.csv"));
    WriteFileBytes(dir.File("blocked.csv/keep"), "x");
    // A folder standing where the file should go cannot be replaced: its content stays, and no
    // temporary file is left beside it.
    EXPECT_FALSE(db.Save(dir.File("blocked.csv")));
    EXPECT_EQ(ReadFileBytes(dir.File("blocked.csv/keep")), "x");
    EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"blocked.csv"}) << "no temporary is left behind";

    // A disk that fills up halfway through the file.
    const std::string previous = kHeader + "2001,5,0,0,0,0,0,0,0,0,0,0\r\n";
    WriteFileBytes(dir.File("historical curves.csv"), previous);
    for (int month = 2; month <= 12; ++month) db.Insert(202400 + month, ParCurve(0.01, 0.02, 0.03));
    SaveFaultInjection full;
    // The injected fault fails the write step after 300 bytes, part way through the file.
    full.failAt = SaveFaultInjection::Step::Write;
    full.failAfterBytes = 300;
    InstallSaveFaultInjection(full);
    bool saved = db.Save(dir.File("historical curves.csv"));
    // Cleared straight after the save and before any check, so the fault cannot reach later saves.
    ClearSaveFaultInjection();
    EXPECT_FALSE(saved);
    // The failed write leaves the previous file exactly as it was.
    EXPECT_EQ(ReadFileBytes(dir.File("historical curves.csv")), previous);
}

TEST(HistoricalCurves, ConstructionReadsTheWorkingFolderOfThatMoment)
{
    TempFolder a, b;
    // Two folders, each holding a history with a different single month.
    WriteFileBytes(a.File("historical curves.csv"), kHeader + "2001,5,0,0,0,0,0,0,0,0,0,0\r\n");
    WriteFileBytes(b.File("historical curves.csv"), kHeader + "2002,6,0,0,0,0,0,0,0,0,0,0\r\n");
    {
        ScopedWorkingFolder working(a.Path());
        HistoricalCurvesClass db;
        // The database reads the folder that is current when it is built.
        EXPECT_EQ(db.LastDate(), 200105);
    }
    ScopedWorkingFolder working(b.Path());
    HistoricalCurvesClass db;
    // Built after the change of folder, the second database reads the other file.
    EXPECT_EQ(db.LastDate(), 200206);
}
