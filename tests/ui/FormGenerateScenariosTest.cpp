/*
 * Tests for the scenario-generation window, each driving a real TFormGenerateScen on a control
 * panel whose working folder is a temporary copy of two fixtures: a bond-rate history and a small
 * curve database. The GenerationWindow helper builds that setup and calls the form's click
 * handlers directly, so every run happens synchronously inside the test. Message boxes, modal
 * dialogs and file-write faults are scripted through helpers from the support headers. The tests
 * check the window's look on opening, how the month field drives the curve grid, and that typed
 * rates are checked before anything else. They also check the order of the name, database and
 * folder checks, the full output of a generation run, and that no file is left half-made when a
 * write fails.
 */
#include "UiTestSupport.h"
#include "data/AtomicSave.h"
#include "data/NumberText.h"
#include "data/ScenarioSet.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormMain.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/services/LongCommand.h"
#include "ui/widgets/StringGrid.h"
#include "support/FaultInjectingFileSystem.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Fixture file names, copied from the fixture folder into each test's working folder.
const char* const kHistory = "history_2023-10_to_2024-03.csv";
const char* const kDatabase = "small_dmr.curves";

// History rows of the fixture as the grid shows them ("%.4f" of the file's bond rates).
const char* const kDecember2023[10] = {"0.0540", "0.0526", "0.0479", "0.0423", "0.0401",
                                       "0.0384", "0.0388", "0.0388", "0.0420", "0.0403"};
// Each of these arrays holds the ten rate cells, top to bottom, that the grid should show for one
// month of the history fixture.
const char* const kJanuary2024[10] = {"0.0542", "0.0518", "0.0473", "0.0427", "0.0405",
                                      "0.0391", "0.0395", "0.0399", "0.0434", "0.0422"};
const char* const kMarch2024[10] = {"0.0546", "0.0538", "0.0503", "0.0459", "0.0440",
                                    "0.0421", "0.0420", "0.0420", "0.0445", "0.0434"};

// A control panel whose working folder holds the fixture history (unless told otherwise) and the small
// database, with a generation window open on it.
struct GenerationWindow {
    // Declared before form so it is built first and destroyed last; the form is parented to its
    // panel and reads the folder while it is being constructed.
    ControlPanelInFolder panel;
    // Made in the constructor body only after the fixture files are in place, since the form fills
    // its grid from the history file as it opens.
    std::unique_ptr<TFormGenerateScen> form;
    // With an empty workingFolder the panel makes its own folder; a given one lets a test watch
    // the folder above it.
    explicit GenerationWindow(bool withHistory = true, const std::string& workingFolder = std::string())
        : panel(workingFolder)
    {
        // The history is copied under the name the form looks for, not under its fixture name.
        if (withHistory) fs::copy_file(FixturePath(kHistory), panel.File("historical curves.csv"));
        fs::copy_file(FixturePath(kDatabase), panel.File(kDatabase));
        form = std::make_unique<TFormGenerateScen>(&panel.Panel());
    }
    // Reads the rate column (column 1) of one grid row; row 0 is the header, so the rates sit in
    // rows 1 to 10.
    std::string Column(int row) const { return form->InitialCurveStringGrid->Cells(1, row).toStdString(); }
    // Compares all ten rate rows; a failure names the grid row that differs.
    void ExpectColumn(const char* const expected[10]) const
    {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Column(i + 1), expected[i]) << "row " << i + 1;
    }
    // Sets the path the picker would store, without opening the picker dialog.
    void ChooseDatabase() { form->CurveDatabasePath = panel.File(kDatabase); }
    // Calls the click handler rather than clicking the button, so the whole request, its checks
    // and any message boxes finish before this returns.
    void Generate(const std::string& name)
    {
        form->ScenarioNameEdit->setText(QString::fromStdString(name));
        form->GenerateButtonClick();
    }
};

// Builds the sorted list of file names a set called name should contain: one per maturity label
// and one per fund type, each formed as name_label.csv. It is sorted so it can be compared with a
// sorted folder listing.
std::vector<std::string> ExpectedSetFiles(const std::string& name)
{
    std::vector<std::string> files;
    for (const std::string& label : ScenarioSetClass::maturityLabels) files.push_back(name + "_" + label + ".csv");
    for (const std::string& fund : ScenarioSetClass::fundTypeNames) files.push_back(name + "_" + fund + ".csv");
    std::sort(files.begin(), files.end());
    return files;
}

// Rows and values per row of a scenario file (values counted by their commas).
struct FileShape {
    // Number of CRLF-separated lines found.
    int rows = 0;
    // One entry per line, holding its comma count plus one.
    std::vector<int> values;
};
// Splits the file on "\r\n" only, so a bare "\n" does not end a line. A final CRLF adds no empty
// row, because the loop stops once start reaches the size. For example, "a,b\r\nc\r\n" gives rows
// 2 and values {2, 1}. An empty file gives rows 0 and no values.
FileShape ShapeOf(const std::string& path)
{
    FileShape shape;
    const std::string bytes = ReadFileBytes(path);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        // A line without commas still counts as one value.
        shape.values.push_back(static_cast<int>(std::count(line.begin(), line.end(), ',')) + 1);
        ++shape.rows;
        // Skipping past the two bytes of the separator; on the last line without one, this
        // overshoots the size and ends the loop.
        start = end + 2;
    }
    return shape;
}

} // namespace

// Checks everything the constructor sets: texts, fonts, the spin ranges and defaults, and the
// grid's headings. The month field's range is the span of months in the history fixture, and it
// opens on the last of them, with that month's curve already in the grid.
TEST(GenerationWindow, OpensWithItsTextsRangesDefaultsAndTheLastMonthOfHistory)
{
    GenerationWindow w;
    TFormGenerateScen& f = *w.form;
    EXPECT_EQ(f.windowTitle(), "Generate scenarios");
    EXPECT_EQ(f.size(), QSize(624, 532));
    EXPECT_EQ(f.Label2->text(), "Scenario set name:");
    EXPECT_EQ(f.Label4->text(), "Number of scenarios:");
    EXPECT_EQ(f.Label5->text(), "Number of years per scenario:");
    EXPECT_EQ(f.Label1->text(), "Yield curves database:");
    EXPECT_EQ(f.Label3->text(), "Initial yield curve (bond rates)");
    EXPECT_TRUE(f.Label3->font().underline());
    EXPECT_EQ(f.Label6->text(), "Input a curve below or select a historical curve date (YYYYMM):");
    EXPECT_EQ(f.SelectDatabaseButton->text(), "Select...");
    EXPECT_EQ(f.DatabasePathLabel->text(), "Not selected");
    EXPECT_EQ(f.GenerateButton->text(), "Generate");
    EXPECT_TRUE(f.GenerateButton->font().bold());
    EXPECT_TRUE(f.ScenarioNameEdit->text().isEmpty());
    EXPECT_TRUE(f.TaskInProgressLabel->isHidden());

    // Each entry holds a spin box and the minimum, maximum, step and value it should open with;
    // SCOPED_TRACE names the box in any failure.
    const struct {
        QSpinBox* edit;
        int min, max, step, value;
    } spins[] = {{f.NumScenariosSpinEdit, 1000, 10000, 1000, 1000},
                 {f.NumYearsSpinEdit, 50, 100, 10, 100},
                 {f.DateSpinEdit, 202310, 202403, 1, 202403}};
    for (const auto& s : spins) {
        SCOPED_TRACE(s.edit->objectName().toStdString());
        EXPECT_EQ(s.edit->minimum(), s.min);
        EXPECT_EQ(s.edit->maximum(), s.max);
        EXPECT_EQ(s.edit->singleStep(), s.step);
        EXPECT_EQ(s.edit->value(), s.value);
    }
    EXPECT_TRUE(f.DateSpinEdit->isEnabled());

    EXPECT_EQ(f.InitialCurveStringGrid->columnCount(), 2);
    EXPECT_EQ(f.InitialCurveStringGrid->rowCount(), 11);
    EXPECT_EQ(f.InitialCurveStringGrid->Cells(0, 0), "Term");
    EXPECT_EQ(f.InitialCurveStringGrid->Cells(1, 0), "Rate");
    const char* const rows[10] = {"3mo", "6mo", "1yr", "2yr", "3yr", "5yr", "7yr", "10yr", "20yr", "30yr"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.InitialCurveStringGrid->Cells(0, i + 1), rows[i]);
    w.ExpectColumn(kMarch2024);
}

// The month field keeps to year-month numbers: stepping past month 12 or below month 1 carries
// into the year. Values inside the range that the history does not hold are turned back to the
// month the grid shows.
TEST(GenerationWindow, MonthStepsCrossTheYearAndMonthsWithoutHistoryLeaveTheCurve)
{
    GenerationWindow w;
    QSpinBox& date = *w.form->DateSpinEdit;

    date.setValue(202312);
    w.ExpectColumn(kDecember2023);
    date.stepBy(1);   // 202313 becomes January of the next year
    EXPECT_EQ(date.value(), 202401);
    w.ExpectColumn(kJanuary2024);
    date.stepBy(-1);   // 202400 becomes December of the previous year
    EXPECT_EQ(date.value(), 202312);
    w.ExpectColumn(kDecember2023);

    // Within the range but not a month the history holds: refused, the field goes back to the month the
    // grid shows (it used to show 202350 beside the curve of 202312).
    for (int notHeld : {202350, 202399, 202314}) {
        SCOPED_TRACE(notHeld);
        date.setValue(notHeld);
        EXPECT_EQ(date.value(), 202312);
        w.ExpectColumn(kDecember2023);
    }

    // Typed rates stand until the next month change overwrites the whole column.
    w.form->InitialCurveStringGrid->SetCells(1, 8, "0.05");
    EXPECT_EQ(w.Column(8), "0.05");
    date.setValue(202403);
    w.ExpectColumn(kMarch2024);
}

// Without a history file the month field is disabled and the rate column opens empty.
TEST(GenerationWindow, WithoutHistoryTheMonthIsDisabledAndTheCurveLeftToType)
{
    GenerationWindow w(false);
    EXPECT_FALSE(w.form->DateSpinEdit->isEnabled());
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(w.Column(i).empty());
    w.form->DateSpinEdit->setValue(202401);   // refused by the range; nothing to read in any case
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(w.Column(i).empty());
}

// A rate that is not a number in the "C" locale is refused, naming the row and what was typed, and nothing
// is generated (a typed "4,5" used to start the 10-year rate from 0). One beyond its bounds is used at the
// bound, and the cell then shows it.
TEST(GenerationWindow, TypedRatesThatAreNotNumbersAreRefusedAndClampedOnesShowTheValueUsed)
{
    GenerationWindow w;
    w.ChooseDatabase();
    const auto before = FileNamesIn(w.panel.Folder());
    const struct {
        int row;
        const char* typed;
        const char* label;
    } refused[] = {{8, "4,5", "10yr"}, {8, "abc", "10yr"}, {10, "", "30yr"}, {5, "0.031x", "3yr"}, {1, "nan", "3mo"}, {3, "1e999", "1yr"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        const QString shown = w.form->InitialCurveStringGrid->Cells(1, c.row);
        w.form->InitialCurveStringGrid->SetCells(1, c.row, c.typed);
        ScriptedMessageBoxes boxes;
        w.Generate("Run1");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, std::string("The rate typed for ") + c.label + " (\"" + c.typed +
                                           "\") is not a number.\nNothing was generated.");
        EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
        w.form->InitialCurveStringGrid->SetCells(1, c.row, shown);
    }
    // Beyond the bounds: asked before anything is generated; No leaves the typing and generates nothing,
    // Yes goes on with the bound, which the cell then shows. (4.24 is a percentage typed for a fraction.)
    const struct {
        int row;
        const char* typed;
        const char* label;
        const char* shown;
    } clamped[] = {{8, "4.24", "10yr", "0.2000"}, {8, "0.5", "10yr", "0.2000"}, {1, "-0.3", "3mo", "-0.0100"}};
    // Each clamped value is tried first with No, then with Yes. The cell is restored after each,
    // so the Yes run meets the same typed value again.
    for (const auto& c : clamped)
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.typed) + (answer == MessageAnswer::Yes ? " Yes" : " No"));
            const QString shown = w.form->InitialCurveStringGrid->Cells(1, c.row);
            w.form->InitialCurveStringGrid->SetCells(1, c.row, c.typed);
            ScriptedMessageBoxes boxes;
            boxes.QueueAnswer(answer);
            // An empty name lets the Yes run pass the rate check and then stop at the name check,
            // which is what keeps this test from writing a set.
            w.Generate("");   // with Yes, stops at the name, after the rates were read
            ASSERT_GE(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "Values beyond their bounds");
            // The message may list more than one value, so only the line for this row is searched
            // for.
            EXPECT_NE(boxes.shown[0].text.find(std::string(c.label) + ": typed " + c.typed + ", used " + c.shown),
                      std::string::npos)
                << boxes.shown[0].text;
            if (answer == MessageAnswer::No) {
                EXPECT_EQ(boxes.shown.size(), 1u) << "nothing after the question";
                EXPECT_EQ(w.Column(c.row), c.typed);
            } else {
                ASSERT_EQ(boxes.shown.size(), 2u);
                EXPECT_EQ(boxes.shown[1].text, "Need to provide a name for the scenario set");
                EXPECT_EQ(w.Column(c.row), c.shown);
            }
            w.form->InitialCurveStringGrid->SetCells(1, c.row, shown);
        }
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
}

// No database is chosen here, so the first call proves that the name check comes before the
// database check. The second call, with a name, then reaches the database check.
TEST(GenerationWindow, TheNameIsAskedForBeforeTheDatabaseAndNothingIsWritten)
{
    GenerationWindow w;
    const auto before = FileNamesIn(w.panel.Folder());
    {
        ScriptedMessageBoxes boxes;
        w.Generate("");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Need to provide a name for the scenario set");
        EXPECT_EQ(boxes.shown[0].caption, "Information");
    }
    {
        ScriptedMessageBoxes boxes;
        w.Generate("Run1");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Need to select a yield curves database");
        EXPECT_EQ(boxes.shown[0].caption, "Information");
    }
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
}

// The working folder is a subfolder of root, so a name that climbed out of it would leave
// something in root. The final listings show that neither folder gained an entry.
TEST(GenerationWindow, NamesThatWouldLeaveTheWorkingFolderAreRefusedBeforeAnythingIsMade)
{
    TempFolder root;
    const std::string working = root.File("work");
    fs::create_directory(working);
    GenerationWindow w(true, working);
    w.ChooseDatabase();
    // These cover a parent reference, a bare "..", a separator inside the name and a name of
    // spaces only.
    for (const char* name : {"../x", "..", "a/b", "  "}) {
        SCOPED_TRACE(name);
        ScriptedMessageBoxes boxes;
        w.Generate(name);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Information");
        EXPECT_NE(boxes.shown[0].text.find("scenario set name"), std::string::npos) << boxes.shown[0].text;
    }
    EXPECT_EQ(FileNamesIn(root.Path()), std::vector<std::string>{"work"});
    EXPECT_EQ(FileNamesIn(working), (std::vector<std::string>{"historical curves.csv", kDatabase}));
}

// Return in a field does what the field does; none of the window's buttons takes it (a dialog's first
// button used to, so Return after a month opened the database picker). Any modal window opened would fail
// the scripted dialogs, which have no answer queued.
TEST(GenerationWindow, ReturnInAFieldDoesWhatTheFieldDoesAndOpensNoDialog)
{
    GenerationWindow w;
    TFormGenerateScen& f = *w.form;
    f.show();
    ScriptedDialogs dialogs;
    const struct {
        QWidget* field;
        const char* typed;
        std::function<void()> check;
    } fields[] = {
        {f.DateSpinEdit, "202312", [&] {
             EXPECT_EQ(f.DateSpinEdit->value(), 202312);
             w.ExpectColumn(kDecember2023);
         }},
        {f.ScenarioNameEdit, "Run1", [&] { EXPECT_EQ(f.ScenarioNameEdit->text(), "Run1"); }},
        {f.NumScenariosSpinEdit, "3000", [&] { EXPECT_EQ(f.NumScenariosSpinEdit->value(), 3000); }},
        {f.NumYearsSpinEdit, "60", [&] { EXPECT_EQ(f.NumYearsSpinEdit->value(), 60); }},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        c.field->setFocus();
        // Selecting the whole spin text first makes the typed digits replace the value instead of
        // being added to it.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(c.field)) box->selectAll();
        QTest::keyClicks(c.field, c.typed);
        QTest::keyClick(c.field, Qt::Key_Return);
        c.check();
        EXPECT_TRUE(dialogs.modalTitles.empty());
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.CurveDatabasePath, "");
        EXPECT_EQ(f.DatabasePathLabel->text(), "Not selected");
    }
    // Checks every push button in the window, including any added later, against becoming the
    // default button.
    for (const QPushButton* button : f.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
}

// The first pick stores both the path and its label. The picker is shown only the database, even
// though the folder also holds the history csv. An Escape on the second picker leaves both the
// path and the label as they were.
TEST(GenerationWindow, TheDatabaseIsPickedFromTheWorkingFolderAndCancelKeepsTheChoice)
{
    GenerationWindow w;
    ScriptedDialogs dialogs;
    PickerView view;
    dialogs.QueueModal(PickEntry(kDatabase, &view));
    w.form->SelectDatabaseButtonClick();
    EXPECT_EQ(view.label2, "to generate scenarios");
    EXPECT_EQ(view.names, std::vector<std::string>{kDatabase});
    EXPECT_EQ(w.form->CurveDatabasePath, w.panel.File(kDatabase));
    EXPECT_EQ(w.form->DatabasePathLabel->text().toStdString(), w.panel.File(kDatabase));

    dialogs.QueueModal(PressEscape());
    w.form->SelectDatabaseButtonClick();
    EXPECT_EQ(w.form->CurveDatabasePath, w.panel.File(kDatabase));
    EXPECT_EQ(w.form->DatabasePathLabel->text().toStdString(), w.panel.File(kDatabase));
}

// Both a database file that does not exist and one cut short must stop the run with a read error
// naming the file. Neither may leave a set folder behind or the window in its running state.
TEST(GenerationWindow, AMissingOrIncompleteDatabaseIsAFileReadErrorAndNothingIsGenerated)
{
    GenerationWindow w;
    // Cut after the first node row: the bounds call for 108 nodes.
    const std::string full = ReadFileBytes(w.panel.File(kDatabase));
    // Looks for the first line starting with "0,", taken here as the first node row, and keeps
    // everything up to and including that line's CRLF.
    const std::size_t firstNode = full.find("\r\n0,");
    ASSERT_NE(firstNode, std::string::npos);
    WriteFileBytes(w.panel.File("cut.curves"), full.substr(0, full.find("\r\n", firstNode + 2) + 2));
    for (const char* database : {"missing.curves", "cut.curves"}) {
        SCOPED_TRACE(database);
        w.form->CurveDatabasePath = w.panel.File(database);
        ScriptedMessageBoxes boxes;
        w.Generate("Run1");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "File read error");
        EXPECT_NE(boxes.shown[0].text.find(database), std::string::npos) << boxes.shown[0].text;
        EXPECT_FALSE(fs::exists(w.panel.File("Run1")));
        EXPECT_TRUE(w.form->TaskInProgressLabel->isHidden());
        EXPECT_TRUE(w.form->GenerateButton->isEnabled());
    }
}

TEST(GenerationWindow, AThousandScenariosOfFiftyYearsMakeAFullSetFolderAndTheWindowStaysAsItWas)
{
    GenerationWindow w;
    w.ChooseDatabase();
    w.form->NumYearsSpinEdit->setValue(50);
    w.form->InitialCurveStringGrid->SetCells(1, 8, "0.05");
    w.form->show();
    bool looked = false;
    // At the first pumped message of the request: the window cannot close and no second request starts.
    QTimer::singleShot(0, w.form.get(), [&] {
        looked = true;
        EXPECT_TRUE(w.form->RequestRunning());
        EXPECT_FALSE(w.form->GenerateButton->isEnabled());
        EXPECT_TRUE(w.form->TaskInProgressLabel->isVisible());
        EXPECT_EQ(w.form->TaskInProgressLabel->text(), "Generating scenarios...");
        EXPECT_TRUE(LongCommandRunning());
        EXPECT_FALSE(w.form->close());
        w.form->reject();
        EXPECT_TRUE(w.form->isVisible());
        w.Generate("Second");
        // Puts back the name that the nested Generate call changed, so the name check after the
        // run still expects Run1.
        w.form->ScenarioNameEdit->setText("Run1");
        EXPECT_FALSE(w.panel.Panel().close());
    });
    ScriptedMessageBoxes boxes;
    w.Generate("Run1");
    EXPECT_TRUE(looked);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_FALSE(fs::exists(w.panel.File("Second")));

    const std::string folder = w.panel.File("Run1");
    ASSERT_EQ(FileNamesIn(folder), ExpectedSetFiles("Run1"));
    for (const std::string& file : ExpectedSetFiles("Run1")) {
        SCOPED_TRACE(file);
        const FileShape shape = ShapeOf(folder + "/" + file);
        EXPECT_EQ(shape.rows, 1000);
        // Every row of every file holds 601 values; for each file, both the row count and the
        // per-row counts must match.
        EXPECT_TRUE(std::all_of(shape.values.begin(), shape.values.end(), [](int n) { return n == 601; }));
    }
    // Fund files hold wealth indices starting at exactly 1; rate files bond rates near the starting curve.
    EXPECT_EQ(ReadFileBytes(folder + "/Run1_Money market.csv").substr(0, 7), "1.0000,");
    // Parses only the first 12 bytes, enough to cover the first value of the first row.
    const double tenYearAtStart = ParseDouble(ReadFileBytes(folder + "/Run1_10yr.csv").substr(0, 12));
    EXPECT_NEAR(tenYearAtStart, 0.05, 0.002);

    EXPECT_FALSE(w.form->RequestRunning());
    EXPECT_FALSE(LongCommandRunning());
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_TRUE(w.form->GenerateButton->isEnabled());
    // The finished request says so, rather than looking as if it never started.
    EXPECT_TRUE(w.form->TaskInProgressLabel->isVisible());
    // The label stays visible after the run and reports the count and the full set folder.
    EXPECT_EQ(w.form->TaskInProgressLabel->text().toStdString(), "1000 scenarios written to folder " + folder);
    EXPECT_EQ(w.form->ScenarioNameEdit->text(), "Run1");
    EXPECT_EQ(w.form->NumScenariosSpinEdit->value(), 1000);
    EXPECT_EQ(w.form->NumYearsSpinEdit->value(), 50);
    EXPECT_EQ(w.form->CurveDatabasePath, w.panel.File(kDatabase));
    EXPECT_EQ(w.Column(8), "0.05");

    EXPECT_TRUE(w.form->close());
    // Closing is allowed again once the request is over, and the form then holds no history
    // curves.
    EXPECT_FALSE(w.form->HistoricalCurves);
}

// The database is kept outside the working folder so that removing the working folder leaves it
// readable. That way the run gets past the database check and reaches the folder checks.
TEST(GenerationWindow, AFolderThatCannotBeMadeIsReportedBeforeGeneratingAndNothingIsWritten)
{
    GenerationWindow w;
    TempFolder elsewhere;
    fs::copy_file(FixturePath(kDatabase), elsewhere.File(kDatabase));
    w.form->CurveDatabasePath = elsewhere.File(kDatabase);
    // A plain file already holds the set's name, so the set folder cannot be created there.
    WriteFileBytes(w.panel.File("Taken"), "a file, not a folder");
    {
        ScriptedMessageBoxes boxes;
        w.Generate("Taken");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_NE(boxes.shown[0].text.find(w.panel.File("Taken")), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(ReadFileBytes(w.panel.File("Taken")), "a file, not a folder");
    }
    {
        // The working folder itself is gone: only the set's own folder is ever created.
        const std::string working = w.panel.Folder();
        // With the working folder gone, the run must report it rather than create it, and the
        // folder must still be missing afterwards.
        fs::remove_all(working);
        ScriptedMessageBoxes boxes;
        w.Generate("Run1");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(boxes.shown[0].text, "The working folder " + working + " does not exist.");
        EXPECT_FALSE(fs::exists(working));
        // Recreated so the panel can clean up its folder when the test ends.
        fs::create_directory(working);
    }
    // Neither failure got as far as generating: the progress bar never moved and the window is
    // back to idle.
    EXPECT_EQ(w.form->ProgressBar1->value(), 0);
    EXPECT_TRUE(w.form->GenerateButton->isEnabled());
    EXPECT_TRUE(w.form->TaskInProgressLabel->isHidden());
}

// The set folder already holds two files from an earlier run. One write is made to fail partway,
// and the test checks that the failure is reported in one message box while the earlier files stay
// untouched.
TEST(GenerationWindow, AFileThatCannotBeWrittenIsReportedOnceAndAnEarlierSetKeepsItsFiles)
{
    GenerationWindow w;
    w.ChooseDatabase();
    w.form->NumYearsSpinEdit->setValue(50);
    fs::create_directory(w.panel.File("Run1"));
    WriteFileBytes(w.panel.File("Run1/Run1_2yr.csv"), "earlier set");
    WriteFileBytes(w.panel.File("Run1/Run1_3mo.csv"), "earlier 3mo");
    SaveFaultInjection fault;
    // The fault strikes during writing, after 1000 bytes, in the file with zero-based index 3.
    fault.failAt = SaveFaultInjection::Step::Write;
    fault.failAfterBytes = 1000;
    fault.failFileIndex = 3;   // the fourth file written: the 2-year rates
    InstallSaveFaultInjection(fault);
    ScriptedMessageBoxes boxes;
    w.Generate("Run1");
    // Cleared straight after the run and before any ASSERT, so an early return cannot leave the
    // fault installed for later tests.
    ClearSaveFaultInjection();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find("Run1_2yr.csv"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("No space left on device"), std::string::npos) << boxes.shown[0].text;
    // No file of the earlier set is replaced, the ones before the failing file included.
    EXPECT_EQ(ReadFileBytes(w.panel.File("Run1/Run1_2yr.csv")), "earlier set");
    EXPECT_EQ(ReadFileBytes(w.panel.File("Run1/Run1_3mo.csv")), "earlier 3mo");
    // No file of the new set remains, not even the ones before the failing file.
    EXPECT_EQ(FileNamesIn(w.panel.File("Run1")), (std::vector<std::string>{"Run1_2yr.csv", "Run1_3mo.csv"}));
    EXPECT_TRUE(w.form->TaskInProgressLabel->isHidden());
    EXPECT_TRUE(w.form->GenerateButton->isEnabled());
}

// The menu action is triggered twice. Each time, the queued handler checks that the dialog is the
// one held in FormGenerateScen and is centred on its screen within 4 pixels, then closes it. Each
// trigger must open its own window with the window's title.
TEST(GenerationWindow, TheMenuOpensANewModalWindowEachTimeInTheMiddleOfTheScreen)
{
    ControlPanelInFolder panel;
    ScriptedDialogs dialogs;
    std::vector<QDialog*> opened;
    for (int i = 0; i < 2; ++i) {
        dialogs.QueueModal([&](QDialog& dialog) {
            opened.push_back(&dialog);
            EXPECT_EQ(&dialog, FormGenerateScen);
            // In the middle of the screen, not over the control panel at its corner.
            const QPoint offCentre = dialog.geometry().center() - dialog.screen()->availableGeometry().center();
            EXPECT_LE(std::abs(offCentre.x()), 4);
            EXPECT_LE(std::abs(offCentre.y()), 4);
            dialog.close();
        });
        panel.Panel().show();
        panel.Panel().Generatescenarios1->trigger();
    }
    EXPECT_EQ(dialogs.modalTitles, (std::vector<QString>{"Generate scenarios", "Generate scenarios"}));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
}

// A working folder that is not there is said as the window opens (not found out at Generate), naming the
// folder and where to choose another; the window opens all the same.
TEST(GenerationWindow, AMissingWorkingFolderIsSaidWhenTheWindowOpens)
{
    TempFolder parent;
    const std::string gone = parent.File("gone");
    ControlPanelInFolder panel(gone);
    ScriptedMessageBoxes boxes;
    TFormGenerateScen form(&panel.Panel());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Working folder");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Warning);
    EXPECT_NE(boxes.shown[0].text.find("The working folder " + gone + " cannot be used: it does not exist."),
              std::string::npos)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("File | Set working folder..."), std::string::npos);

    ControlPanelInFolder present;
    ScriptedMessageBoxes none;
    TFormGenerateScen usable(&present.Panel());
    EXPECT_TRUE(none.shown.empty());
}
