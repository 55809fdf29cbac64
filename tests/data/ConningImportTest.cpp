// A Conning file streamed into a scenario-set folder: the files equal those the set writer makes from the
// same scenarios held in memory, and an import that stops leaves the folder exactly as it was.
#include "data/AtomicSave.h"
#include "data/ConningImport.h"
#include "data/SaveFileSystem.h"
#include "data/Scenario.h"
#include "data/ScenarioSet.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Each generated row has 96 fields. The default columns read rates from below 68 and fund returns
// from 72 upward.
constexpr int kColumns = 96;

// The value of field c in month m of scenario s (from 1): rates near 4%, and in the money market's columns
// 72 and 73 the price return 0.01 and the income return 0.002; other fund columns vary.
double FieldValue(int s, int m, int c)
{
    // Worked example for column 36 in scenario 1, month 0: 0.03 + 0.0036 + 0.001 = 0.0346. Columns
    // from 68 upward cycle through (c+s+m)%7, so they span about -0.012 to 0.012.
    if (c == 72) return 0.01;
    if (c == 73) return 0.002;
    if (c < 68) return 0.03 + 0.0001 * c + 0.001 * s + 0.00003 * m;
    return 0.004 * ((c + s + m) % 7) - 0.012 + 0.00001 * c;
}

std::string Field(double v)
{
    // Six decimals are printed. SetInMemory parses the same text back with stod, so both sides
    // hold identical doubles.
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// A heading row of "H0" .. "H95", then scenarios x (months + 1) rows, then extra rows that do not belong.
std::string ConningText(int scenarios, int months, int extraRows = 0)
{
    std::string text;
    for (int c = 0; c < kColumns; ++c) text += (c ? ",H" : "H") + std::to_string(c);
    text += "\r\n";
    for (int s = 1; s <= scenarios + (extraRows ? 1 : 0); ++s)
        for (int m = 0; m <= months && (s <= scenarios || m < extraRows); ++m) {
            for (int c = 0; c < kColumns; ++c) text += (c ? "," : "") + Field(FieldValue(s, m, c));
            text += "\r\n";
        }
    return text;
}

// text with field column of file line `line` (from 1, the heading row's) replaced by value.
std::string WithField(std::string text, int line, int column, const std::string& value)
{
    std::size_t at = 0;
    // The function skips line-1 CRLFs, then column commas, and the field ends at the next comma or
    // CR. It assumes no quoted commas before the target field.
    for (int l = 1; l < line; ++l) at = text.find("\r\n", at) + 2;
    for (int c = 0; c < column; ++c) at = text.find(',', at) + 1;
    const std::size_t end = text.find_first_of(",\r", at);
    return text.replace(at, end - at, value);
}

// text with line (without its end) put before file line `before` (from 1).
std::string WithLineBefore(std::string text, int before, const std::string& line)
{
    std::size_t at = 0;
    for (int l = 1; l < before; ++l) at = text.find("\r\n", at) + 2;
    // The inserted line gets its own CRLF, so an empty line argument makes an empty file line.
    return text.insert(at, line + "\r\n");
}

// The same scenarios built in memory with the default columns, as the set writer would write them.
std::unique_ptr<ScenarioSetClass> SetInMemory(int scenarios, int months)
{
    const ConningColumns columns;
    const std::vector<std::string> funds(ScenarioSetClass::fundTypeNames, ScenarioSetClass::fundTypeNames + 10);
    auto set = std::make_unique<ScenarioSetClass>(scenarios, months, funds);
    for (int s = 0; s < scenarios; ++s)
        for (int m = 0; m <= months; ++m)
            for (int k = 0; k < 10; ++k) {
                // The ten rates and ten funds are indexed alike. A fund's period return is its
                // price column plus the income column right after it, each rounded through Field
                // as the file text would be.
                set->scenarios[s]->rate[k][m] = std::stod(Field(FieldValue(s + 1, m, columns.rate[k])));
                set->fundScenarios.at(funds[k])[s]->periodReturn[m] =
                    std::stod(Field(FieldValue(s + 1, m, columns.fund[k]))) +
                    std::stod(Field(FieldValue(s + 1, m, columns.fund[k] + 1)));
            }
    return set;
}

std::map<std::string, std::string> FolderBytes(const std::string& folder)
{
    std::map<std::string, std::string> bytes;
    for (const std::string& name : FileNamesIn(folder)) bytes[name] = ReadFileBytes(folder + "/" + name);
    return bytes;
}

// Runs one ConningImportClass into the temporary folder. It records the scenario and saving
// callbacks and keeps the message. A test may call Run twice in order to import over an earlier
// import.
struct Import {
    TempFolder work;
    std::string source = work.File("conning.csv");
    ConningShape shape{3, 12};
    ConningColumns columns;
    std::vector<int> scenariosTold;
    bool savingTold = false;
    std::string message;
    std::function<void(int)> onScenario;   // what else happens as a scenario starts

    bool Run(const std::string& setName)
    {
        // Reset on every Run, so a second Run's checks see only its own callbacks.
        scenariosTold.clear();
        savingTold = false;
        ConningImportClass import(shape, columns);
        import.scenarioStarted = [&](int s) {
            scenariosTold.push_back(s);
            if (onScenario) onScenario(s);
        };
        import.saving = [&] { savingTold = true; };
        const bool ok = import.Import(source, work.Path(), setName);
        // The message is read even on success, so the asserts can print it when a run is refused.
        message = import.Message();
        return ok;
    }
};

} // namespace

TEST(ConningImport, FilesEqualThoseTheSetWriterMakesFromTheSameScenarios)
{
    Import import;
    WriteFileBytes(import.source, ConningText(3, 12));
    ASSERT_TRUE(import.Run("Import 2023")) << import.message;
    EXPECT_EQ(import.scenariosTold, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(import.savingTold);

    const std::string folder = import.work.File("Import 2023");
    TempFolder expected;
    auto set = SetInMemory(3, 12);
    set->name = "Import 2023";
    // The expected folder is made by the set writer itself. The byte-for-byte match below then
    // covers names, number formats and line ends together.
    ASSERT_TRUE(set->WriteScenarios(expected.Path(), SetSaveMode::InsideFolder));
    const auto written = FolderBytes(folder);
    EXPECT_EQ(written, FolderBytes(expected.Path()));
    // 20 files: one per rate and one per fund, ten of each.
    ASSERT_EQ(written.size(), 20u);

    // Field 36 is the 3-month rate; 0.01 + 0.002 compounds to 1.012, 1.012^2 in the money market's line.
    const std::string rates = written.at("Import 2023_3mo.csv");
    EXPECT_EQ(rates.substr(0, 7), "0.0346,");
    const std::string money = written.at("Import 2023_Money market.csv");
    EXPECT_EQ(money.substr(0, 21), "1.0000,1.0120,1.0241,");
    // One line per scenario, so three CRLFs.
    EXPECT_EQ(std::count(money.begin(), money.end(), '\n'), 3);
}

TEST(ConningImport, ChosenColumnsAreReadAsTheUserSetThem)
{
    Import import;
    std::string text = "a,b,c,d\r\n";
    // One scenario of two months needs three rows. The heading names are never checked.
    for (int m = 0; m <= 2; ++m) text += "0.05,x,0.01,\"0.02\"\r\n";
    WriteFileBytes(import.source, text);
    import.shape = {1, 2};
    import.columns.rate.fill(0);
    import.columns.fund.fill(2);     // 0.01 + a quoted 0.02; the text in column 1 is not chosen
    ASSERT_TRUE(import.Run("S")) << import.message;
    // Every rate file reads column 0, printed with four decimals. Each fund compounds 0.01 + 0.02
    // = 0.03 a month: 1.03, then 1.03^2 = 1.0609.
    EXPECT_EQ(ReadFileBytes(import.work.File("S/S_3mo.csv")), "0.0500,0.0500,0.0500\r\n");
    EXPECT_EQ(ReadFileBytes(import.work.File("S/S_Aggressive equity.csv")), "1.0000,1.0300,1.0609\r\n");
}

TEST(ConningImport, AChosenFieldThatIsNotADecimalNumberOrAnExtraRowRefusesTheFile)
{
    const std::string full = ConningText(3, 12);
    const struct {
        const char* what;
        std::string text;
        std::string message;
    } cases[] = {
        {"text", WithField(full, 7, 36, "abc"), "Line 7 of "},
        {"an empty field", WithField(full, 7, 36, ""), "Line 7 of "},
        {"trailing text", WithField(full, 7, 36, "0.05abc"), "Line 7 of "},
        {"hexadecimal", WithField(full, 7, 36, "0x1A"), "Line 7 of "},
        {"n/a", WithField(full, 7, 36, "n/a"), "Line 7 of "},
        {"a comma decimal", WithField(full, 7, 36, "\"0,05\""), "Line 7 of "},
        {"a blank before", WithField(full, 7, 36, " 0.05"), "Line 7 of "},
        {"nan", WithField(full, 7, 36, "nan"), "Line 7 of "},
    };
    // Each case first makes a good set S, then imports a broken file over it. The refusal must
    // leave S byte for byte as it was, and must never reach saving.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Import import;
        WriteFileBytes(import.source, ConningText(3, 12));
        ASSERT_TRUE(import.Run("S"));
        const auto before = FolderBytes(import.work.File("S"));
        WriteFileBytes(import.source, c.text);
        EXPECT_FALSE(import.Run("S"));
        EXPECT_EQ(import.message.rfind(c.message, 0), 0u) << import.message;
        EXPECT_NE(import.message.find("column 36 (the 3mo rate) holds \""), std::string::npos) << import.message;
        EXPECT_FALSE(import.savingTold);
        EXPECT_EQ(FolderBytes(import.work.File("S")), before);
    }
    // A fund's income return, in the last scenario.
    Import import;
    WriteFileBytes(import.source, WithField(full, 39, 73, "-"));
    EXPECT_FALSE(import.Run("S"));
    EXPECT_EQ(import.message.rfind("Line 39 of ", 0), 0u) << import.message;
    EXPECT_NE(import.message.find("column 73 (the Money market income return) holds \"-\""), std::string::npos)
        << import.message;
    EXPECT_EQ(FileNamesIn(import.work.Path()), std::vector<std::string>{"conning.csv"});

    // Rows beyond the shape's last scenario: a file of another shape.
    for (const int extra : {1, 5}) {
        Import more;
        WriteFileBytes(more.source, ConningText(3, 12, extra));
        EXPECT_FALSE(more.Run("S"));
        EXPECT_EQ(more.message.rfind("Line 41 of ", 0), 0u) << more.message;
        EXPECT_NE(more.message.find("more rows than 3 scenarios of 12 months hold"), std::string::npos) << more.message;
        EXPECT_FALSE(more.savingTold);
        EXPECT_EQ(FileNamesIn(more.work.Path()), std::vector<std::string>{"conning.csv"});
    }
}

TEST(ConningImport, AnImportThatStopsLeavesTheFolderAsItWas)
{
    const std::string full = ConningText(3, 12);
    const std::size_t lastRow = full.rfind("\r\n", full.size() - 3) + 2;
    std::string shortRow = full;
    const std::size_t row20 = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 20; ++i) at = shortRow.find("\r\n", at) + 2;
        return at;
    }();
    shortRow.replace(row20, shortRow.find("\r\n", row20) - row20, "0.01,0.02");
    // The data rows without the heading, used both to follow an over-long heading and as a second
    // run after an empty line.
    const std::string rows = full.substr(full.find("\r\n") + 2);
    // The longest line the default columns (96 fields) allow is 163,840 bytes.
    const std::string tooLong = "is longer than 163840 bytes, the longest line the columns chosen allow.";
    const struct {
        const char* what;
        std::string text;
        int fundColumn4;   // the Long corp bond's price return column, 0 for the default
        std::string message;
        std::string line = std::string();   // the start of the message, where the case names the line
    } cases[] = {
        {"one row fewer", full.substr(0, lastRow), 0, "ends before line 40 (scenario 3, month 12)."},
        {"a short row", shortRow, 0, "Line 21 of "},
        {"a column of -1", full, -1, "has no column -1."},
        {"the largest column number", full, INT_MAX, "has 96 fields; the columns chosen need 2147483649.", "Line 2 of "},
        {"an empty file", "", 0, "is empty."},
        // Rows after an empty line are refused, not dropped; a file may end in empty lines only.
        {"an empty line within a scenario", WithLineBefore(full, 7, ""), 0, " is empty, but line 8 is not", "Line 7 of "},
        {"an empty line between scenarios", WithLineBefore(full, 15, ""), 0, " is empty, but line 16 is not",
         "Line 15 of "},
        {"two runs separated by an empty line", full + "\r\n" + rows, 0, " is empty, but line 42 is not", "Line 41 of "},
        {"one row fewer, then empty lines", full.substr(0, lastRow) + "\r\n\r\n", 0,
         "ends before line 42 (scenario 3, month 12); its lines 40 to 41 are empty."},
        // A line longer than the columns chosen can use is refused before it is held.
        {"an over-long heading", std::string(163841, 'H') + "\r\n" + rows, 0, tooLong, "Line 1 of "},
        {"an over-long row", WithField(full, 9, 0, std::string(170000, '7')), 0, tooLong, "Line 9 of "},
        // Values the set's files cannot hold, or that the set reader would take for something else.
        {"nan as a rate", WithField(full, 5, 36, "nan"), 0, ": column 36 (the 3mo rate) holds \"nan\"", "Line 5 of "},
        {"a rate of 1e30", WithField(full, 9, 40, "1e30"), 0, "the 3yr rate in column 40 is 1e+30;"},
        {"a first rate that prints as 1", WithField(full, 2, 37, "0.99996"), 0,
         "the 6mo rate in column 37 starts the set's rate file at 1.0000"},
        {"a return of -100%", WithField(WithField(full, 17, 72, "-1"), 17, 73, "0"), 0,
         ": the return -1 in columns 72 and 73 takes the Money market wealth of scenario 2 to 0;", "Line 17 of "},
        {"a return too large", WithField(full, 30, 84, "1e300"), 0,
         "the return 1e+300 in columns 84 and 85 takes the Diversified equity wealth of scenario 3 to 1.01369e+300;"},
    };
    // Every case runs twice: into a folder with no set, and over an earlier import of S. The
    // working folder's listing must match exactly in both runs.
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier import" : ", into no folder"));
            Import import;
            if (earlier) {
                WriteFileBytes(import.source, ConningText(3, 12));
                ASSERT_TRUE(import.Run("S"));
            }
            const auto setBefore = earlier ? FolderBytes(import.work.File("S")) : std::map<std::string, std::string>();
            WriteFileBytes(import.source, c.text);
            import.columns.fund[4] = c.fundColumn4 ? c.fundColumn4 : import.columns.fund[4];
            EXPECT_FALSE(import.Run("S"));
            EXPECT_NE(import.message.find(c.message), std::string::npos) << import.message;
            EXPECT_EQ(import.message.rfind(c.line, 0), 0u) << import.message;
            EXPECT_FALSE(import.savingTold);
            EXPECT_EQ(FileNamesIn(import.work.Path()), (earlier ? std::vector<std::string>{"S", "conning.csv"}
                                                                : std::vector<std::string>{"conning.csv"}));
            if (earlier) {
                EXPECT_EQ(FolderBytes(import.work.File("S")), setBefore);
            }
        }
    }
}

TEST(ConningImport, EmptyLinesAtTheEndOfTheFileAreAccepted)
{
    Import plain;
    WriteFileBytes(plain.source, ConningText(3, 12));
    ASSERT_TRUE(plain.Run("S")) << plain.message;
    // One empty line, mixed CRLF and bare LF empty lines, and a trailing bare CR all give the same
    // set as the plain file.
    for (const std::string ending : {"\r\n", "\r\n\n\r\n", "\r"}) {
        Import import;
        WriteFileBytes(import.source, ConningText(3, 12) + ending);
        EXPECT_TRUE(import.Run("S")) << import.message;
        EXPECT_EQ(FolderBytes(import.work.File("S")), FolderBytes(plain.work.File("S")));
    }
}

// Memory that runs out midway stops the import with a message that says so, and leaves no set folder behind
// and an earlier import whole; anything else thrown goes on to the window, leaving the folder as well.
TEST(ConningImport, RunningOutOfMemoryIsToldAndLeavesTheWorkingFolderAsItWas)
{
    struct ThrowingWrites : SaveFileSystem {
        // Once it is installed by UseSaveFileSystem, every save write throws bad_alloc, so the
        // failure comes while the files are written rather than while they are read.
        int Write(int, const char*, std::size_t, std::size_t&) override { throw std::bad_alloc(); }
    };
    auto throwAtSecondScenario = [](auto failure) {
        // The returned hook throws the given object when scenario 2 starts, midway through
        // reading.
        return [failure](int s) {
            if (s == 2) throw failure;
        };
    };
    const struct {
        const char* what;
        std::function<void(int)> onScenario;   // else the save's writes throw std::bad_alloc
        bool toldAsMemory;                      // else thrown on
    } cases[] = {
        {"no memory reading the second scenario", throwAtSecondScenario(std::bad_alloc()), true},
        {"a scenario that does not fit", throwAtSecondScenario(ScenarioMemoryError("There is not enough memory.")), true},
        {"no memory writing the files", nullptr, true},
        {"another failure", throwAtSecondScenario(std::runtime_error("the window went away")), false},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier import" : ", into no folder"));
            Import import;
            WriteFileBytes(import.source, ConningText(3, 12));
            if (earlier) {
                ASSERT_TRUE(import.Run("S"));
            }
            const auto setBefore = earlier ? FolderBytes(import.work.File("S")) : std::map<std::string, std::string>();
            ThrowingWrites throwing;
            if (c.onScenario) {
                import.onScenario = c.onScenario;
            } else {
                UseSaveFileSystem(&throwing);
            }
            if (c.toldAsMemory) {
                EXPECT_FALSE(import.Run("S"));
                // Both bad_alloc and ScenarioMemoryError give this one message, while the
                // runtime_error case leaves Run by throwing.
                EXPECT_EQ(import.message, "The import stopped: there is not enough memory to import " + import.source +
                                              " into the scenario set S. The working folder is as it was.");
            } else {
                EXPECT_THROW(import.Run("S"), std::runtime_error);
            }
            // The save file system is reset before the folder checks, so later iterations write
            // normally.
            UseSaveFileSystem(nullptr);
            EXPECT_EQ(FileNamesIn(import.work.Path()), (earlier ? std::vector<std::string>{"S", "conning.csv"}
                                                                : std::vector<std::string>{"conning.csv"}));
            if (earlier) {
                EXPECT_EQ(FolderBytes(import.work.File("S")), setBefore);
            }
        }
    }
}

TEST(ConningImport, AWriteFailureAtAnyFileKeepsTheEarlierImportWhole)
{
    // Failing at indexes 0, 9 and 19 puts the write failure at the first, a middle and the last of
    // the 20 files.
    for (const int failing : {0, 9, 19}) {
        SCOPED_TRACE("file " + std::to_string(failing + 1));
        Import import;
        WriteFileBytes(import.source, ConningText(3, 12));
        ASSERT_TRUE(import.Run("S"));
        const auto before = FolderBytes(import.work.File("S"));
        import.columns.rate.fill(50);
        SaveFaultInjection fault;
        fault.failAt = SaveFaultInjection::Step::Write;
        fault.failAfterBytes = 10;
        fault.failFileIndex = failing;
        InstallSaveFaultInjection(fault);
        const bool ok = import.Run("S");
        ClearSaveFaultInjection();
        EXPECT_FALSE(ok);
        // The injected write fails after 10 bytes. The message carries the system's out-of-space
        // text and says the earlier files are unchanged.
        EXPECT_NE(import.message.find("No space left on device"), std::string::npos) << import.message;
        EXPECT_NE(import.message.find("The previous files of the set in " + import.work.File("S") + " are unchanged."),
                  std::string::npos)
            << import.message;
        EXPECT_EQ(FolderBytes(import.work.File("S")), before);
    }
}

TEST(ConningImport, HeadingsAreTheFirstRowsFields)
{
    TempFolder work;
    WriteFileBytes(work.File("a.csv"), "Year,\"Rate, 3m\",X\r\n1,2,3\r\n");
    // The headings are the first row's fields under the same quoting rules, so the quoted comma is
    // kept. A missing file gives an empty list rather than an error.
    EXPECT_EQ(ReadConningHeadings(work.File("a.csv")), (std::vector<std::string>{"Year", "Rate, 3m", "X"}));
    EXPECT_TRUE(ReadConningHeadings(work.File("missing.csv")).empty());
}
