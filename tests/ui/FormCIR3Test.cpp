#include "UiTestSupport.h"
#include "data/AtomicSave.h"
#include "data/NumberText.h"
#include "data/ParameterList.h"
#include "models/cir3/CIR3FitMeasure.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/widgets/Charts.h"
#include "ui/FormCIR3.h"
#include "ui/FormMain.h"
#include "ui/services/LongCommand.h"
#include "ui/widgets/StringGrid.h"
#include "support/FaultInjectingFileSystem.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The history fixture. Its months bound the date spin box and give the measurement its six
// records.
const char* const kHistory = "history_2023-10_to_2024-03.csv";
// The rates of the history's last month, which the curve grid shows when the window opens.
const char* const kMarch2024[10] = {"0.0546", "0.0538", "0.0503", "0.0459", "0.0440",
                                    "0.0421", "0.0420", "0.0420", "0.0445", "0.0434"};
// The rates the curve grid shows for the month the date test picks inside the history.
const char* const kDecember2023[10] = {"0.0540", "0.0526", "0.0479", "0.0423", "0.0401",
                                       "0.0384", "0.0388", "0.0388", "0.0420", "0.0403"};

// Where a parameter sits in ParmsStringGrid. Columns 1 to 3 are the factors; rows 1 to 3 hold the
// RW values, rows 5 to 7 the RN values, and row 9 holds Shift alone.
struct Cell {
    int col;
    int row;
    const char* parameter;
    const char* shown;   // the model's built-in value as the grid shows it
};
// Nineteen parameters: nine RW, nine RN and Shift. Rows 4 and 8 stay empty between the groups.
const Cell kCells[19] = {
    {1, 1, "RW mean 1", "0.0457"}, {2, 1, "RW mean 2", "0.0534"},   {3, 1, "RW mean 3", "0.0562"},
    {1, 2, "RW rev 1", "0.2212"},  {2, 2, "RW rev 2", "0.0999"},    {3, 2, "RW rev 3", "0.0606"},
    {1, 3, "RW vol 1", "0.0054"},  {2, 3, "RW vol 2", "0.0133"},    {3, 3, "RW vol 3", "0.0115"},
    {1, 5, "RN mean 1", "0.0482"}, {2, 5, "RN mean 2", "0.0766"},   {3, 5, "RN mean 3", "75.6149"},
    {1, 6, "RN rev 1", "0.9999"},  {2, 6, "RN rev 2", "0.1832"},    {3, 6, "RN rev 3", "0.0000168"},
    {1, 7, "RN vol 1", "0.0055"},  {2, 7, "RN vol 2", "0.0159"},    {3, 7, "RN vol 3", "0.4218"},
    {1, 9, "Shift", "-0.1276"},
};

// Finds a parameter by name. A name missing from kCells throws, so a typo fails the test at once
// instead of reading another cell.
const Cell& CellOf(const std::string& parameter)
{
    for (const Cell& c : kCells)
        if (parameter == c.parameter) return c;
    throw std::logic_error("no cell for " + parameter);
}

// A control panel on a working folder with the six-month history (unless told otherwise) and a parameter
// file of the model's built-in values, with a CIR3 window open on that file.
struct CIR3Window {
    ControlPanelInFolder panel;
    std::unique_ptr<TCIR3Form> form;
    explicit CIR3Window(bool withHistory = true, const std::string& workingFolder = std::string(),
                        const std::string& parameterFile = std::string())
        : panel(workingFolder)
    {
        // The history is copied in under the name the window reads from the working folder;
        // without it the date spin box is disabled and the curve is left empty.
        if (withHistory) fs::copy_file(FixturePath(kHistory), panel.File("historical curves.csv"));
        // The parameter file lives in the working folder unless a test must keep it elsewhere, as
        // when the working folder cannot be written.
        path = parameterFile.empty() ? panel.File("cir3.param") : parameterFile;
        CIR3_ShortRate_IntGenerator defaults;
        // The window reads this file as it opens, so the file is written before the form is made.
        EXPECT_TRUE(defaults.parameters->WriteFile(path));
        form = std::make_unique<TCIR3Form>(&panel.Panel(), QString::fromStdString(path));
    }
    std::string Shown(const std::string& parameter) const
    {
        const Cell& c = CellOf(parameter);
        // The grid's text, which can differ from the list until the first page is entered again.
        return form->ParmsStringGrid->Cells(c.col, c.row).toStdString();
    }
    void Type(const std::string& parameter, const QString& text)
    {
        const Cell& c = CellOf(parameter);
        form->ParmsStringGrid->SetCells(c.col, c.row, text);
    }
    // The value in the form's parameter list, as opposed to the text in the grid.
    double Value(const std::string& parameter) const { return form->Parameters->GetValue(parameter); }
    std::string Curve(int row) const { return form->InitialCurveStringGrid->Cells(1, row).toStdString(); }
    // Expects the ten rate cells, rows 1 to 10 of column 1, to hold expected in order.
    void ExpectCurve(const char* const expected[10]) const
    {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(Curve(i + 1), expected[i]) << "row " << i + 1;
    }
    void Generate(const std::string& name)
    {
        form->ScenarioNameEdit->setText(QString::fromStdString(name));
        // Calls the handler directly; the tests read its files and boxes as soon as it returns.
        form->GenerateButtonClick();
    }
    // Changing the tab drives the form's page handling: entering page 0 rewrites the parameter
    // grid from the list, and entering page 2 starts a measurement.
    void EnterPage(int page) { form->PageControl1->setCurrentIndex(page); }
    // Path, label and list as they stand.
    struct State {
        std::string path;
        QString label;
        std::vector<std::string> names;
        std::vector<double> values;
        // Compared as a whole to prove that a refused or cancelled action left the path, the label
        // and the list untouched.
        bool operator==(const State&) const = default;
    };
    State Now() const
    {
        State s{form->ParameterPath, form->ParmPathLabel->text(), {}, {}};
        for (int i = 0; i < form->Parameters->Count(); ++i) {
            s.names.push_back(form->Parameters->At(i)->name);
            s.values.push_back(form->Parameters->At(i)->value);
        }
        return s;
    }
    std::string path;
};

// The ten files a set named name is written to, one per maturity, from name_3mo.csv to
// name_30yr.csv.
std::vector<std::string> RateFiles(const std::string& name)
{
    std::vector<std::string> files;
    for (const char* label : {"3mo", "6mo", "1yr", "2yr", "3yr", "5yr", "7yr", "10yr", "20yr", "30yr"})
        files.push_back(name + "_" + label + ".csv");
    return files;
}

// Rows of a scenario file and the count of values on each.
std::vector<int> ValuesPerRow(const std::string& path)
{
    std::vector<int> rows;
    const std::string bytes = ReadFileBytes(path);
    std::size_t start = 0;
    // Rows end in CRLF. A last row without one still counts, and a trailing CRLF adds no empty
    // row. Example: "1,2\r\n3" gives {2, 1}.
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        rows.push_back(static_cast<int>(std::count(bytes.begin() + static_cast<long>(start),
                                                   bytes.begin() + static_cast<long>(end), ',')) + 1);
        start = end + 2;
    }
    return rows;
}

std::vector<QPointF> PointsOf(const QLineSeries* series)
{
    // Copied into a vector so whole point lists compare with EXPECT_EQ and print on failure.
    const QList<QPointF> points = series->points();
    return std::vector<QPointF>(points.begin(), points.end());
}

} // namespace

// A window opened on a file alone: its title, captions, fonts, spin box ranges, grid layout and
// starting curve as the user first sees them.
TEST(CIR3Window, OpensOnItsFileWithPagesCaptionsRangesAndTheLastMonthOfHistory)
{
    CIR3Window w;
    TCIR3Form& f = *w.form;
    EXPECT_EQ(f.windowTitle(), "3-factor Cox-Ingersoll-Ross interest rate model");
    // The form is a top-level window of its own, not a widget inside the panel.
    EXPECT_TRUE(f.windowFlags() & Qt::Window);
    EXPECT_EQ(f.Label1->text(), "Parameters file:");
    EXPECT_EQ(f.ParmPathLabel->text().toStdString(), w.path);
    EXPECT_EQ(f.ParameterPath, w.path);
    ASSERT_EQ(f.PageControl1->count(), 3);
    EXPECT_EQ(f.PageControl1->tabText(0), "Parameters");
    EXPECT_EQ(f.PageControl1->tabText(1), "Generate scenarios");
    EXPECT_EQ(f.PageControl1->tabText(2), "Measure fit");
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);

    const struct {
        QWidget* widget;
        const char* text;
    } captions[] = {{f.SaveButton, "Save to a file..."},
                    {f.ReadButton, "Read from a file..."},
                    {f.Label5, "Scenario set name:"},
                    {f.Label7, "Number of scenarios:"},
                    {f.Label8, "Number of years per scenario:"},
                    {f.Label4, "Using parameters file named at top of window"},
                    {f.Label6, "Initial yield curve (bond rates)"},
                    {f.Label9, "Input a curve below or select a historical curve date (YYYYMM):"},
                    {f.GenerateButton, "Generate"},
                    {f.CalculationLabel, "Calculations not started"},
                    {f.Label2, "Avg. curve shape fitting error:"},
                    {f.YieldCurveFitLabel, "Not yet calculated"},
                    {f.Label3, "Avg. historical noise vs signal:"},
                    {f.NoiseValueLabel, "Not yet calculated"},
                    {f.ChartFitErrorButton, "Chart Historical Curve Fit Error by month"},
                    {f.ChartNoiseButton, "Chart Historical Noise given model signal by month"}};
    // Labels and buttons are checked through one table; a widget of neither kind leaves text empty
    // and fails.
    for (const auto& c : captions) {
        SCOPED_TRACE(c.text);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(c.widget)) text = label->text();
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) text = button->text();
        EXPECT_EQ(text, c.text);
    }
    EXPECT_TRUE(f.Label6->font().underline());
    EXPECT_TRUE(f.GenerateButton->font().bold());
    EXPECT_TRUE(f.CalculationLabel->font().bold());
    EXPECT_TRUE(f.CalculationLabel->font().italic());
    EXPECT_EQ(f.CalculationLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(f.TaskInProgressLabel->isHidden());
    EXPECT_TRUE(f.ScenarioNameEdit->text().isEmpty());

    // The scenario count steps by thousands. The date range is bounded by the history's first and
    // last months and starts at the last.
    const struct {
        QSpinBox* edit;
        int min, max, step, value;
    } spins[] = {{f.NumScenariosSpinEdit, 1000, 10000, 1000, 1000},
                 {f.NumYearsSpinEdit, 30, 100, 1, 100},
                 {f.DateSpinEdit, 202310, 202403, 1, 202403}};
    for (const auto& s : spins) {
        SCOPED_TRACE(s.edit->objectName().toStdString());
        EXPECT_EQ(s.edit->minimum(), s.min);
        EXPECT_EQ(s.edit->maximum(), s.max);
        EXPECT_EQ(s.edit->singleStep(), s.step);
        EXPECT_EQ(s.edit->value(), s.value);
    }

    // The parameter grid: headings, labels, rows 4 and 8 empty, every value in its cell.
    TStringGrid& g = *f.ParmsStringGrid;
    ASSERT_EQ(g.columnCount(), 4);
    ASSERT_EQ(g.rowCount(), 10);
    // Only a lower bound, so a style that makes the column wider still passes.
    EXPECT_GE(g.columnWidth(0), 125);
    EXPECT_EQ(g.Cells(1, 0), "Factor 1");
    EXPECT_EQ(g.Cells(2, 0), "Factor 2");
    EXPECT_EQ(g.Cells(3, 0), "Factor 3");
    const char* const labels[10] = {"",          "RW mean rev point", "RW reversion rate", "RW volatility",
                                    "",          "RN mean rev point", "RN reversion rate", "RN volatility",
                                    "",          "Shift"};
    for (int row = 0; row < 10; ++row) EXPECT_EQ(g.Cells(0, row), labels[row]) << "row " << row;
    for (int row : {4, 8})
        for (int col = 1; col <= 3; ++col) EXPECT_TRUE(g.Cells(col, row).isEmpty()) << row << "," << col;
    // Shift has a single value, so columns 2 and 3 of its row stay empty.
    for (int col : {2, 3}) EXPECT_TRUE(g.Cells(col, 9).isEmpty());
    for (const Cell& c : kCells) EXPECT_EQ(w.Shown(c.parameter), c.shown) << c.parameter;
    // The list holds what the grid shows: 0.99994 is now 0.9999.
    EXPECT_DOUBLE_EQ(w.Value("RN rev 1"), 0.9999);
    // The grid's 0.0000168 is taken into the list as shown.
    EXPECT_DOUBLE_EQ(w.Value("RN rev 3"), 0.0000168);

    EXPECT_EQ(f.InitialCurveStringGrid->Cells(0, 0), "Term");
    EXPECT_EQ(f.InitialCurveStringGrid->Cells(1, 0), "Rate");
    const char* const terms[10] = {"3mo", "6mo", "1yr", "2yr", "3yr", "5yr", "7yr", "10yr", "20yr", "30yr"};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(f.InitialCurveStringGrid->Cells(0, i + 1), terms[i]);
    // The curve belongs to the month the spin box starts on, the history's last.
    w.ExpectCurve(kMarch2024);
}

// Saved values come back in a new window; a typed value is clamped in the list and the file while the grid
// keeps the typed text until the first page is entered again.
// A cell that is not a number stops Save before its dialog, naming the cell and what was typed; a value
// beyond its bounds is saved at the bound and the cell shows the bound at once.
TEST(CIR3Window, SavedValuesOpenInANewWindowAndTypedValuesAreClampedOnTheirWayIn)
{
    CIR3Window w;
    // Four typings: one within bounds with more decimals than shown, one precise value, one beyond
    // its bound, and one that is not a number.
    w.Type("RN rev 3", "0.12345678");
    w.Type("RW mean 2", "0.061249");
    w.Type("RW rev 1", "2");
    w.Type("Shift", "abc");
    ScriptedDialogs dialogs;
    // Taken after typing. The grid is not part of State, so this captures the list, path and label
    // that the refused Save must leave.
    const CIR3Window::State untouched = w.Now();
    {
        ScriptedMessageBoxes boxes;
        w.form->SaveButtonClick();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Information");
        EXPECT_EQ(boxes.shown[0].text, "The value typed for Shift (\"abc\") is not a number.\nNothing was changed.");
    }
    EXPECT_TRUE(dialogs.saveRequests.empty());
    EXPECT_EQ(w.Now(), untouched);
    // -2 lies below Shift's lower bound, so it is saved as -1, as the file check below shows.
    w.Type("Shift", "-2");
    const std::string saved = w.panel.File("saved.param");
    dialogs.QueueSaveFile(QString::fromStdString(saved));
    {
        ScriptedMessageBoxes boxes;
        w.form->SaveButtonClick();
        // A new file name asks no question, so no box appears at all.
        EXPECT_TRUE(boxes.shown.empty());
    }
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].filter, "parameter files (*.param)");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "param");
    // Saving to another file moves the window onto that file.
    EXPECT_EQ(w.form->ParameterPath, saved);
    EXPECT_EQ(w.form->ParmPathLabel->text().toStdString(), saved);

    // The file holds the clamped values, the other parameters as the grid showed them.
    ParameterListClass file;
    CIR3_ShortRate_IntGenerator model;
    file.CopyFrom(*model.parameters);
    ASSERT_TRUE(file.ReadFile(saved));
    // The 2 typed for RW rev 1 is stored at its upper bound, 1.
    EXPECT_DOUBLE_EQ(file.GetValue("RW rev 1"), 1.0);
    EXPECT_DOUBLE_EQ(file.GetValue("RN rev 3"), 0.1234568);   // seven decimals in the file
    EXPECT_DOUBLE_EQ(file.GetValue("RW mean 2"), 0.061249);
    EXPECT_DOUBLE_EQ(file.GetValue("Shift"), -1.0);
    EXPECT_DOUBLE_EQ(file.GetValue("RN rev 1"), 0.9999);
    // The clamped values show what is used; values within their bounds stay as typed.
    EXPECT_EQ(w.Shown("RW rev 1"), "1.0000");
    EXPECT_EQ(w.Shown("Shift"), "-1.0000");
    EXPECT_EQ(w.Shown("RW mean 2"), "0.061249");

    // Pages other than the first leave the grid; the first rewrites it from the list.
    w.EnterPage(1);
    // Entering page 1 leaves the typed 0.061249 in its cell.
    EXPECT_EQ(w.Shown("RW mean 2"), "0.061249");
    w.EnterPage(0);
    EXPECT_EQ(w.Shown("RW rev 1"), "1.0000");
    EXPECT_EQ(w.Shown("RN rev 3"), "0.1234568");
    // Back on page 0 the grid is rewritten from the list at four decimals, while 0.1234568 keeps
    // its seven.
    EXPECT_EQ(w.Shown("RW mean 2"), "0.0612");

    CIR3Window::State before = w.Now();
    // A second form on the same panel opens the saved file; the first window must not change.
    TCIR3Form reopened(&w.panel.Panel(), QString::fromStdString(saved));
    const struct {
        const char* parameter;
        const char* shown;
    } expected[] = {{"RW rev 1", "1.0000"}, {"RN rev 3", "0.1234568"}, {"RW mean 2", "0.0612"},
                    {"Shift", "-1.0000"},   {"RN mean 3", "75.6149"},  {"RN rev 1", "0.9999"}};
    // What the new window shows: the clamped bounds, a rounded and a small value, and two
    // parameters never typed.
    for (const auto& e : expected) {
        const Cell& c = CellOf(e.parameter);
        EXPECT_EQ(reopened.ParmsStringGrid->Cells(c.col, c.row), e.shown) << e.parameter;
    }
    EXPECT_EQ(w.Now(), before);
}

// Saving over an existing file asks Yes/No; No leaves both the file and the window as they were.
TEST(CIR3Window, SaveOverAnExistingFileAsksAndNoKeepsEverything)
{
    CIR3Window w;
    const std::string other = w.panel.File("other.param");
    WriteFileBytes(other, "keep me");
    const CIR3Window::State before = w.Now();
    ScriptedDialogs dialogs;
    dialogs.QueueSaveFile(QString::fromStdString(other));
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::No);
    w.form->SaveButtonClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "File exists");
    EXPECT_EQ(boxes.shown[0].text, "File name already exists.  Do you wish to replace the exisitng file?");
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(ReadFileBytes(other), "keep me");
    EXPECT_EQ(w.Now(), before);

    // A cancelled dialog still takes the grid into the list.
    w.Type("RW vol 1", "0.0100");
    // nullopt stands for the user cancelling the save dialog.
    dialogs.QueueSaveFile(std::nullopt);
    w.form->SaveButtonClick();
    // The typed value reached the list though nothing was saved.
    EXPECT_DOUBLE_EQ(w.Value("RW vol 1"), 0.01);
    // A cancelled save keeps the window on its own file.
    EXPECT_EQ(w.form->ParameterPath, before.path);
}

TEST(CIR3Window, AFailedSaveShowsOneErrorAndKeepsTheFilePathAndLabel)
{
    CIR3Window w;
    const std::string original = ReadFileBytes(w.path);
    const CIR3Window::State before = w.Now();
    ScriptedDialogs dialogs;
    dialogs.QueueSaveFile(QString::fromStdString(w.panel.File("new.param")));
    SaveFaultInjection fault;
    // Every file the save creates fails at its sync with the default error, ENOSPC.
    fault.failAt = SaveFaultInjection::Step::Fsync;
    InstallSaveFaultInjection(fault);
    ScriptedMessageBoxes boxes;
    w.form->SaveButtonClick();
    // Cleared before any ASSERT can end the test, so later tests use the real file system again.
    ClearSaveFaultInjection();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find(w.panel.File("new.param")), std::string::npos) << boxes.shown[0].text;
    // The system's text for ENOSPC, so the box gives the cause as well as the path.
    EXPECT_NE(boxes.shown[0].text.find("No space left on device"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(w.Now(), before);
    EXPECT_EQ(ReadFileBytes(w.path), original);
    // Neither the new file nor any temporary file is left in the folder.
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), (std::vector<std::string>{"cir3.param", "historical curves.csv"}));
}

// Read takes a file only when it is a complete CIR3 set; otherwise list, path and label stay as they were.
TEST(CIR3Window, ReadTakesOnlyACompleteCir3SetAndLeavesEverythingElseAsItWas)
{
    CIR3Window w;
    const std::string full = ReadFileBytes(w.path);
    // The offset just past the eleventh CRLF, so cutting there keeps the first eleven lines and
    // drops the rest.
    const std::size_t rowEleven = [&] {
        std::size_t at = 0;
        for (int i = 0; i < 11; ++i) at = full.find("\r\n", at) + 2;
        return at;
    }();
    std::string otherValues = full;
    // The same set with one value changed, so a taken file can be told from the one already shown.
    // 18 is the length of the replaced text, so the line keeps its shape.
    otherValues.replace(otherValues.find("RW vol 1,0.0054000"), 18, "RW vol 1,0.0077000");
    std::string otherGroup = full;
    // Every group field is renamed, so the file stays well formed but belongs to another group. 11
    // is the length of ",Int rates,".
    for (std::size_t at = otherGroup.find(",Int rates,"); at != std::string::npos; at = otherGroup.find(",Int rates,", at + 1))
        otherGroup.replace(at, 11, ",Money market,");
    // Cut just before the value of RW mean 2, so the file ends inside that row.
    std::string shortRow = full.substr(0, full.find(",0.0534000"));

    // The three ways Read ends: the file is taken, one File read error box is shown, or the click
    // throws.
    enum class Outcome { Taken, FileReadError, Throws };
    const struct {
        const char* name;
        std::string bytes;
        Outcome outcome;
    } cases[] = {{"complete.param", otherValues, Outcome::Taken},
                 {"ten-rows.param", full.substr(0, rowEleven), Outcome::FileReadError},
                 {"other-group.param", otherGroup, Outcome::FileReadError},
                 {"dmr.param", ReadFileBytes(FixturePath("dmr_default.param")), Outcome::FileReadError},
                 {"short-row.param", shortRow, Outcome::Throws},
                 {"missing.param", "", Outcome::Throws}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = w.panel.File(c.name);
        // An empty case writes nothing, so missing.param does not exist when it is read.
        if (!c.bytes.empty()) WriteFileBytes(file, c.bytes);
        const CIR3Window::State before = w.Now();
        // Typed text that is never saved. A taken file or a read error replaces it with the list's
        // value.
        w.Type("RW vol 3", "0.5");   // typed, never saved
        ScriptedDialogs dialogs;
        dialogs.QueueOpenFile(QString::fromStdString(file));
        ScriptedMessageBoxes boxes;
        switch (c.outcome) {
        case Outcome::Taken:
            w.form->ReadButtonClick();
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(w.form->ParameterPath, file);
            EXPECT_EQ(w.form->ParmPathLabel->text().toStdString(), file);
            EXPECT_DOUBLE_EQ(w.Value("RW vol 1"), 0.0077);
            EXPECT_EQ(w.Shown("RW vol 1"), "0.0077");
            EXPECT_EQ(w.Shown("RW vol 3"), "0.0115");
            EXPECT_EQ(w.Now().names, before.names);
            break;
        case Outcome::FileReadError:
            w.form->ReadButtonClick();
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].caption, "File read error");
            EXPECT_NE(boxes.shown[0].text.find(file), std::string::npos) << boxes.shown[0].text;
            EXPECT_EQ(w.Now(), before);
            EXPECT_EQ(w.Shown("RW vol 3"), "0.0115");   // the grid shows the list again
            break;
        case Outcome::Throws:
            // A missing or cut-short file throws out of the click handler, with the path in the
            // message and no box.
            try {
                w.form->ReadButtonClick();
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
            }
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(w.Now(), before);
            break;
        }
        // Every case asked for exactly one open dialog, with the parameter filter and suffix.
        ASSERT_EQ(dialogs.openRequests.size(), 1u);
        EXPECT_EQ(dialogs.openRequests[0].filter, "parameter files (*.param)");
        EXPECT_EQ(dialogs.openRequests[0].defaultSuffix, "param");
    }

    // A cancelled dialog only shows the list again.
    const CIR3Window::State before = w.Now();
    w.Type("RW vol 3", "0.5");
    ScriptedDialogs dialogs;
    dialogs.QueueOpenFile(std::nullopt);
    w.form->ReadButtonClick();
    EXPECT_EQ(w.Now(), before);
    EXPECT_EQ(w.Shown("RW vol 3"), "0.0115");
}

// The CIR31 action asks for a file and opens a new, modeless window on it each time. A file of
// another model is refused with one box and no window, and a cancelled dialog opens nothing.
TEST(CIR3Window, TheHiddenItemOpensANewWindowPerCommandAndRefusesAFileThatIsNotACir3Set)
{
    ControlPanelInFolder panel;
    const std::string cir3 = panel.File("cir3.param");
    CIR3_ShortRate_IntGenerator defaults;
    ASSERT_TRUE(defaults.parameters->WriteFile(cir3));
    const std::string dmr = panel.File("dmr.param");
    WriteFileBytes(dmr, ReadFileBytes(FixturePath("dmr_default.param")));
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;

    std::vector<TCIR3Form*> opened;
    for (int i = 0; i < 2; ++i) {
        dialogs.QueueOpenFile(QString::fromStdString(cir3));
        panel.Panel().CIR31->trigger();
        // CIR3Form names the window opened last.
        ASSERT_NE(CIR3Form, nullptr);
        EXPECT_TRUE(CIR3Form->isVisible());
        EXPECT_FALSE(CIR3Form->isModal());
        EXPECT_EQ(CIR3Form->ParameterPath, cir3);
        opened.push_back(CIR3Form);
    }
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_TRUE(boxes.shown.empty());

    dialogs.QueueOpenFile(QString::fromStdString(dmr));
    panel.Panel().CIR31->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "File read error");
    EXPECT_NE(boxes.shown[0].text.find(dmr), std::string::npos) << boxes.shown[0].text;
    // A refused file leaves CIR3Form on the last window and adds none, so the panel still holds
    // two.
    EXPECT_EQ(CIR3Form, opened[1]);
    EXPECT_EQ(panel.Panel().findChildren<TCIR3Form*>().size(), 2);

    // A cancelled dialog opens nothing and shows no box.
    dialogs.QueueOpenFile(std::nullopt);
    panel.Panel().CIR31->trigger();
    EXPECT_EQ(panel.Panel().findChildren<TCIR3Form*>().size(), 2);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(CIR3Window, MonthStepsCrossTheYearAndMonthsWithoutHistoryLeaveTheCurve)
{
    CIR3Window w;
    QSpinBox& date = *w.form->DateSpinEdit;
    date.setValue(202312);
    w.ExpectCurve(kDecember2023);
    // A step up from the year's last month goes to the next year's first month, and a step down
    // comes back.
    date.stepBy(1);
    EXPECT_EQ(date.value(), 202401);
    date.stepBy(-1);
    EXPECT_EQ(date.value(), 202312);
    w.ExpectCurve(kDecember2023);
    for (int value : {202350, 202399, 202314}) {
        SCOPED_TRACE(value);
        date.setValue(value);   // within the range, but not a month the history holds: refused
        EXPECT_EQ(date.value(), 202312);
        w.ExpectCurve(kDecember2023);
    }
    // A month typed beyond the history's last one is never taken.
    date.setValue(202312);
    date.selectAll();
    // Typed key by key, past the history's end; the spin box keeps its previous value and the
    // curve stays.
    QTest::keyClicks(&date, "202512");
    EXPECT_EQ(date.value(), 202312);
    w.ExpectCurve(kDecember2023);

    // Without the history file the spin box is disabled and every rate cell is left empty.
    CIR3Window empty(false);
    EXPECT_FALSE(empty.form->DateSpinEdit->isEnabled());
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(empty.Curve(i).empty());
}

// A thousand scenarios of 30 years: ten rate files of the set in the working folder itself.
TEST(CIR3Window, AGenerationWritesTenRateFilesIntoTheWorkingFolderItself)
{
    CIR3Window w;
    // Thirty years, the spin box's minimum, keeps the run short.
    w.form->NumYearsSpinEdit->setValue(30);
    // Row 8 is the 10-year rate, checked below in the first value of Run1_10yr.csv.
    w.form->InitialCurveStringGrid->SetCells(1, 8, "0.05");
    w.EnterPage(1);
    ScriptedMessageBoxes boxes;
    w.Generate("Run1");
    // The end is told: the window's only sign that the set was written.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Information");
    EXPECT_EQ(boxes.shown[0].text, "The scenario set \"Run1\" was written: 1000 scenarios of 30 years, in the files "
                                   "Run1_*.csv of the working folder " + w.panel.Folder() + ".");
    boxes.shown.clear();

    std::vector<std::string> expected = RateFiles("Run1");
    expected.push_back("cir3.param");
    expected.push_back("historical curves.csv");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), expected);
    for (const std::string& file : RateFiles("Run1")) {
        SCOPED_TRACE(file);
        const std::vector<int> rows = ValuesPerRow(w.panel.File(file));
        // One row per scenario. 361 values are months 0 to 360: 30 years × 12 months, plus month
        // 0.
        EXPECT_EQ(rows.size(), 1000u);
        EXPECT_TRUE(std::all_of(rows.begin(), rows.end(), [](int n) { return n == 361; }));
    }
    // Month 0 holds bond rates near the starting curve, the typed 10-year rate among them.
    EXPECT_NEAR(ParseDouble(ReadFileBytes(w.panel.File("Run1_10yr.csv")).substr(0, 12)), 0.05, 0.002);
    // 0.0546 is the 3-month rate of the starting curve.
    EXPECT_NEAR(ParseDouble(ReadFileBytes(w.panel.File("Run1_3mo.csv")).substr(0, 12)), 0.0546, 0.002);
    EXPECT_FALSE(w.form->CommandRunning());
    EXPECT_TRUE(w.form->TaskInProgressLabel->isHidden());
    EXPECT_TRUE(w.form->GenerateButton->isEnabled());
    EXPECT_EQ(w.form->ScenarioNameEdit->text(), "Run1");

    // The same name again overwrites the set without a question.
    const std::string first = ReadFileBytes(w.panel.File("Run1_2yr.csv"));
    w.form->InitialCurveStringGrid->SetCells(1, 8, "0.06");
    w.Generate("Run1");
    ASSERT_EQ(boxes.shown.size(), 1u) << "only the written set's message, no question";
    EXPECT_EQ(boxes.shown[0].caption, "Information");
    EXPECT_NE(ReadFileBytes(w.panel.File("Run1_2yr.csv")), first);
    // Still exactly the ten files plus the two inputs, so nothing temporary is left.
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), expected);
}

// Values typed into the parameter grid reach the generator only through Save.
TEST(CIR3Window, ATypedValueReachesTheGenerationOnlyAfterSave)
{
    CIR3Window w;
    w.form->NumYearsSpinEdit->setValue(30);
    w.Generate("Before");
    // Typed but not saved; the Typed set must match Before.
    w.Type("RW vol 1", "0.0200");
    w.EnterPage(1);
    w.Generate("Typed");
    ScriptedDialogs dialogs;
    // Saving over the window's own file asks File exists, and the queued Yes replaces the file.
    dialogs.QueueSaveFile(QString::fromStdString(w.path));
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::Yes);
    // Back on page 0 the grid is rewritten from the list, so the value is typed again before Save.
    w.EnterPage(0);
    w.Type("RW vol 1", "0.0200");
    w.form->SaveButtonClick();
    w.EnterPage(1);
    w.Generate("Saved");
    ASSERT_EQ(boxes.shown.size(), 2u);   // the "File exists" question, the written set
    EXPECT_EQ(boxes.shown[0].caption, "File exists");
    for (const char* maturity : {"3mo", "10yr"}) {
        SCOPED_TRACE(maturity);
        const std::string before = ReadFileBytes(w.panel.File(std::string("Before_") + maturity + ".csv"));
        // The unsaved typing left the rates unchanged; only the saved value moved them.
        EXPECT_EQ(ReadFileBytes(w.panel.File(std::string("Typed_") + maturity + ".csv")), before);
        EXPECT_NE(ReadFileBytes(w.panel.File(std::string("Saved_") + maturity + ".csv")), before);
    }
}

TEST(CIR3Window, GenerationRefusalsWriteNothing)
{
    // The working folder sits inside a folder of its own, so anything written beside it shows up
    // in root.
    TempFolder root;
    const std::string working = root.File("work");
    fs::create_directory(working);
    CIR3Window w(true, working);
    w.form->NumYearsSpinEdit->setValue(30);
    const std::vector<std::string> before = FileNamesIn(working);
    const struct {
        const char* name;
        const char* caption;
        const char* says;
    } cases[] = {{"", "Information", "Need to provide a name for the scenario set"},
                 {"../x", "Information", "scenario set name"},
                 {"a/b", "Information", "scenario set name"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBoxes boxes;
        w.Generate(c.name);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, c.caption);
        EXPECT_NE(boxes.shown[0].text.find(c.says), std::string::npos) << boxes.shown[0].text;
    }
    // Parameters the model cannot use end the command with the model's reason.
    w.form->Parameters->SetValue("RN rev 2", 1.0);
    {
        ScriptedMessageBoxes boxes;
        w.Generate("Undefined");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_NE(boxes.shown[0].text.find("RN rev 2"), std::string::npos) << boxes.shown[0].text;
    }
    // Nothing reached the parent, where ../x would have written.
    EXPECT_EQ(FileNamesIn(root.Path()), std::vector<std::string>{"work"});
    EXPECT_EQ(FileNamesIn(working), before);
    EXPECT_FALSE(w.form->CommandRunning());
    EXPECT_TRUE(w.form->GenerateButton->isEnabled());
    EXPECT_TRUE(w.form->TaskInProgressLabel->isHidden());
}

TEST(CIR3Window, AWorkingFolderThatCannotTakeTheFilesIsOneErrorAndNothingIsWritten)
{
    // A working folder below a regular file cannot be written by anyone, root included.
    TempFolder root;
    WriteFileBytes(root.File("plain"), "a file");
    TempFolder parameters;
    // No history, and the parameter file kept in another folder, so the working path is the only
    // one that cannot be written.
    CIR3Window w(false, root.File("plain/work"), parameters.File("cir3.param"));
    w.form->NumYearsSpinEdit->setValue(30);
    // Rates are typed in because, without history, the curve cells start empty.
    for (int row = 1; row <= 10; ++row) w.form->InitialCurveStringGrid->SetCells(1, row, "0.03");
    ScriptedMessageBoxes boxes;
    w.Generate("Run1");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find(root.File("plain/work")), std::string::npos) << boxes.shown[0].text;
    // The system's text for ENOTDIR, since a component of the path is a regular file.
    EXPECT_NE(boxes.shown[0].text.find("Not a directory"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(FileNamesIn(root.Path()), std::vector<std::string>{"plain"});
    EXPECT_EQ(ReadFileBytes(root.File("plain")), "a file");
    // The parameter file is untouched and nothing was added beside it.
    EXPECT_EQ(FileNamesIn(parameters.Path()), std::vector<std::string>{"cir3.param"});
}

TEST(CIR3Window, AFileOfTheSetThatCannotBeWrittenIsReportedAndNoFileOfTheSetIsLeft)
{
    CIR3Window w;
    w.form->NumYearsSpinEdit->setValue(30);
    // A file of an earlier set under the name the run writes, to check that it is kept.
    WriteFileBytes(w.panel.File("Run1_2yr.csv"), "earlier set");
    SaveFaultInjection fault;
    fault.failAt = SaveFaultInjection::Step::Write;
    // The write that would pass 1000 bytes fails, partway into the file.
    fault.failAfterBytes = 1000;
    fault.failFileIndex = 3;   // the 2-year rates
    InstallSaveFaultInjection(fault);
    ScriptedMessageBoxes boxes;
    w.Generate("Run1");
    ClearSaveFaultInjection();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find("Run1_2yr.csv"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("No space left on device"), std::string::npos) << boxes.shown[0].text;
    // The earlier file keeps its bytes, and no file of the new set remains.
    EXPECT_EQ(ReadFileBytes(w.panel.File("Run1_2yr.csv")), "earlier set");
    EXPECT_EQ(FileNamesIn(w.panel.Folder()),
              (std::vector<std::string>{"Run1_2yr.csv", "cir3.param", "historical curves.csv"}));
}

// The measurement: labels and chart points as an independent measure of the same file gives them, the
// same again on every entry to the page.
TEST(CIR3Window, MeasuringShowsTheAveragesAndChartsEveryMonthTheSameEachTime)
{
    CIR3Window w;
    // An independent measure over the same parameter file gives the expected numbers.
    CIR3FitMeasureClass reference(w.path);
    // The window rounds what it shows into the list; so does the reference.
    for (const Cell& c : kCells) reference.parameters->SetValue(c.parameter, w.Value(c.parameter));
    // Reloads the generator from the changed list before measuring.
    reference.generator->LoadParameters();
    ASSERT_TRUE(reference.MeasureFit());
    // One record per month of the six-month history.
    ASSERT_EQ(reference.records.size(), 6u);
    std::vector<QPointF> fitErrors, noises;
    for (const auto& [month, record] : reference.records) {
        // Points are numbered from 1 in the records' order, as the chart's x axis counts months.
        fitErrors.emplace_back(static_cast<double>(fitErrors.size() + 1), record->fitError);
        noises.emplace_back(static_cast<double>(noises.size() + 1), record->noise);
    }

    TCIR3Form& f = *w.form;
    std::vector<std::vector<QPointF>> runs;
    // Entered twice, leaving for page 1 in between, to show that a second entry gives the same
    // labels and points.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        w.EnterPage(2);
        // Four decimals, as FormatFixed gives them.
        EXPECT_EQ(f.YieldCurveFitLabel->text().toStdString(), FormatFixed(reference.avgFitError, 4));
        EXPECT_EQ(f.NoiseValueLabel->text().toStdString(), FormatFixed(reference.avgNoise, 4));
        EXPECT_TRUE(f.CalculationLabel->isHidden());
        EXPECT_TRUE(f.ProgressBar1->isHidden());
        EXPECT_TRUE(f.ChartFitErrorButton->isEnabled());
        EXPECT_TRUE(f.ChartNoiseButton->isEnabled());
        EXPECT_FALSE(f.Chart1->isHidden());
        QChart* chart = f.Chart1->chart();
        EXPECT_EQ(chart->title(), "Historical curve fit error by month");
        EXPECT_FALSE(chart->legend()->isVisible());
        QValueAxis* y = YAxisOf(chart);
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(y->min(), 0.0);
        // The fit chart's fixed y range, 0 to 10.
        EXPECT_EQ(y->max(), 10.0);
        EXPECT_EQ(y->titleText(), "error measure");
        EXPECT_EQ(XAxisOf(chart)->titleText(), "historical month");
        EXPECT_EQ(PointsOf(f.Series1), fitErrors);
        // Only Series1 carries points; Series2 stays empty on this chart.
        EXPECT_TRUE(f.Series2->points().isEmpty());
        runs.push_back(PointsOf(f.Series1));
        w.EnterPage(1);
    }
    EXPECT_EQ(runs[0], runs[1]);

    // The noise chart changes the title, uses a symmetric range from -6 to 6, and puts its points
    // in the same series.
    f.ChartNoiseButtonClick();
    QChart* chart = f.Chart1->chart();
    EXPECT_EQ(chart->title(), "Historical noise filtered from model signal by month");
    EXPECT_EQ(YAxisOf(chart)->min(), -6.0);
    EXPECT_EQ(YAxisOf(chart)->max(), 6.0);
    EXPECT_EQ(YAxisOf(chart)->titleText(), "std errors");
    EXPECT_EQ(PointsOf(f.Series1), noises);
    EXPECT_EQ(noises[0].y(), 0.0);   // the first month has no move
    // Back to the fit chart, with its points restored.
    f.ChartFitErrorButtonClick();
    EXPECT_EQ(PointsOf(f.Series1), fitErrors);
}

TEST(CIR3Window, AMeasurementWithNothingToShowSaysNotApplicable)
{
    {
        SCOPED_TRACE("no history");
        CIR3Window w(false);
        ScriptedMessageBoxes boxes;
        // Without history nothing is measured and no box is shown; both averages read n/a and the
        // chart buttons stay disabled.
        w.EnterPage(2);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(w.form->YieldCurveFitLabel->text(), "n/a");
        EXPECT_EQ(w.form->NoiseValueLabel->text(), "n/a");
        EXPECT_FALSE(w.form->ChartFitErrorButton->isEnabled());
        EXPECT_FALSE(w.form->ChartNoiseButton->isEnabled());
    }
    {
        SCOPED_TRACE("parameters the model cannot use");
        CIR3Window w;
        // A value the model refuses gives one Error box naming the parameter, and the command ends
        // with the tabs enabled again.
        w.form->Parameters->SetValue("RN rev 2", 1.0);
        ScriptedMessageBoxes boxes;
        w.EnterPage(2);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_NE(boxes.shown[0].text.find("RN rev 2"), std::string::npos) << boxes.shown[0].text;
        EXPECT_EQ(w.form->YieldCurveFitLabel->text(), "n/a");
        EXPECT_EQ(w.form->NoiseValueLabel->text(), "n/a");
        EXPECT_FALSE(w.form->ChartFitErrorButton->isEnabled());
        EXPECT_FALSE(w.form->ChartNoiseButton->isEnabled());
        EXPECT_FALSE(w.form->CommandRunning());
        EXPECT_TRUE(w.form->PageControl1->tabBar()->isEnabled());
    }
}

// Messages pumped during a generation or a measurement can neither start another command, change the
// page, nor close the window or the control panel.
TEST(CIR3Window, WhileACommandRunsNothingElseStartsAndNothingCloses)
{
    // Runs twice: once a generation from page 1, once a measurement started by entering page 2.
    for (int command = 0; command < 2; ++command) {
        const bool generating = command == 0;
        SCOPED_TRACE(generating ? "generation" : "measurement");
        CIR3Window w;
        TCIR3Form& f = *w.form;
        f.NumYearsSpinEdit->setValue(30);
        const int page = generating ? 1 : 2;
        if (generating) w.EnterPage(1);
        // Shown, so close() goes through the window's close handling and isVisible can be checked.
        f.show();
        ScriptedDialogs dialogs;   // any dialog asked for fails the test
        bool looked = false;
        // A zero-time timer fires only when the event loop runs, which happens while the command
        // pumps messages. There it acts as a user trying every control.
        QTimer::singleShot(0, &f, [&] {
            looked = true;
            EXPECT_TRUE(f.CommandRunning());
            EXPECT_TRUE(LongCommandRunning());
            for (QWidget* control : {static_cast<QWidget*>(f.GenerateButton), static_cast<QWidget*>(f.SaveButton),
                                     static_cast<QWidget*>(f.ReadButton),
                                     static_cast<QWidget*>(f.PageControl1->tabBar())})
                EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
            f.SaveButtonClick();
            f.ReadButtonClick();
            w.Generate("Second");
            f.ScenarioNameEdit->setText("Run1");
            // Tries the other page; the tab must stay where the command started.
            f.PageControl1->setCurrentIndex(generating ? 2 : 0);
            EXPECT_EQ(f.PageControl1->currentIndex(), page);
            // Closing the window or the panel is refused while the command runs.
            EXPECT_FALSE(f.close());
            EXPECT_TRUE(f.isVisible());
            EXPECT_FALSE(w.panel.Panel().close());
        });
        ScriptedMessageBoxes boxes;
        if (generating) w.Generate("Run1");
        else w.EnterPage(2);
        // Proves the timer ran during the command, not after it.
        EXPECT_TRUE(looked);
        // Only the end of the generation is told.
        EXPECT_EQ(boxes.shown.size(), generating ? 1u : 0u);
        for (const RecordedMessage& m : boxes.shown) EXPECT_EQ(m.text.rfind("The scenario set \"Run1\" was written", 0), 0u);
        EXPECT_TRUE(dialogs.saveRequests.empty());
        EXPECT_TRUE(dialogs.openRequests.empty());
        // The second Generate tried during the command wrote nothing.
        EXPECT_FALSE(fs::exists(w.panel.File("Second_3mo.csv")));
        // No measurement was started under the generation.
        if (generating) {
            EXPECT_EQ(f.YieldCurveFitLabel->text(), "Not yet calculated");
        }
        EXPECT_FALSE(f.CommandRunning());
        EXPECT_FALSE(LongCommandRunning());
        for (QWidget* control : {static_cast<QWidget*>(f.GenerateButton), static_cast<QWidget*>(f.SaveButton),
                                 static_cast<QWidget*>(f.ReadButton), static_cast<QWidget*>(f.PageControl1->tabBar())})
            EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(f.PageControl1->currentIndex(), page);

        // Once the command is over the window closes and lets go of the measure and the history.
        EXPECT_TRUE(f.close());
        // Closing releases the measure, the history and the parameter list.
        EXPECT_FALSE(f.FitMeasure);
        EXPECT_FALSE(f.HistoricalCurves);
        EXPECT_EQ(f.Parameters, nullptr);
    }
}

// A typed parameter not saved is asked about on close: Cancel keeps the window and the typing, Yes saves
// it to the chosen file and closes, No closes without writing; a window whose values were saved closes at
// once.
TEST(CIR3Window, ClosingWithUnsavedParametersAsksToSaveDiscardOrStay)
{
    for (const MessageAnswer answer : {MessageAnswer::Cancel, MessageAnswer::Yes, MessageAnswer::No}) {
        SCOPED_TRACE(static_cast<int>(answer));
        CIR3Window w;
        w.form->show();
        const std::string before = ReadFileBytes(w.path);
        // Row 3 of column 1 is RW vol 1, which is checked again after Cancel.
        w.Type("RW vol 1", "0.0200");
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(answer);
        if (answer == MessageAnswer::Yes) {
            dialogs.QueueSaveFile(QString::fromStdString(w.panel.File("saved.param")));
        }
        // Only Cancel keeps the window open; Yes and No close it.
        EXPECT_EQ(w.form->close(), answer != MessageAnswer::Cancel);
        ASSERT_GE(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Unsaved changes");
        EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(fs::exists(w.panel.File("saved.param")), answer == MessageAnswer::Yes);
        // No answer writes the window's own file; Yes saves to the chosen file instead.
        EXPECT_EQ(ReadFileBytes(w.path), before);
        if (answer == MessageAnswer::Cancel) EXPECT_EQ(w.form->ParmsStringGrid->Cells(1, 3), "0.0200");
    }
    // With nothing typed there is no question at all.
    CIR3Window untouched;
    untouched.form->show();
    ScriptedMessageBoxes none;
    EXPECT_TRUE(untouched.form->close());
    EXPECT_TRUE(none.shown.empty());
}

// A starting rate that is not a number in the "C" locale is refused naming the row and what was typed, and
// nothing is generated; one beyond its bounds is used at the bound, which the cell then shows.
TEST(CIR3Window, StartingRatesThatAreNotNumbersAreRefusedAndClampedOnesShowTheValueUsed)
{
    CIR3Window w;
    w.form->NumYearsSpinEdit->setValue(30);
    const std::vector<std::string> before = FileNamesIn(w.panel.Folder());
    const struct {
        int row;
        const char* typed;
        const char* label;
    } refused[] = {{1, "abc", "3mo"}, {4, "4,5", "2yr"}, {8, "nan", "10yr"}, {10, "", "30yr"}, {9, "1e999", "20yr"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        const QString kept = w.form->InitialCurveStringGrid->Cells(1, c.row);
        w.form->InitialCurveStringGrid->SetCells(1, c.row, c.typed);
        ScriptedMessageBoxes boxes;
        w.Generate("Refused");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Information");
        EXPECT_EQ(boxes.shown[0].text, std::string("The rate typed for ") + c.label + " (\"" + c.typed +
                                           "\") is not a number.\nNothing was generated.");
        EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
        // The kept text goes back, so each case tests one bad row.
        w.form->InitialCurveStringGrid->SetCells(1, c.row, kept);
    }
    // 0.5 lies above the rate's upper bound of 0.2 and -0.5 below its lower bound of -0.01, as the
    // question's text shows.
    w.form->InitialCurveStringGrid->SetCells(1, 1, "0.5");
    w.form->InitialCurveStringGrid->SetCells(1, 2, "-0.5");
    w.form->NumScenariosSpinEdit->setValue(1000);
    ScriptedMessageBoxes boxes;
    // Asked first (row, typed, used); Yes goes on with the bounds, and the written set is told.
    boxes.QueueAnswer(MessageAnswer::Yes);
    w.Generate("Clamped");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, "Values beyond their bounds");
    EXPECT_NE(boxes.shown[0].text.find("3mo: typed 0.5, used 0.2000"), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("6mo: typed -0.5, used -0.0100"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(boxes.shown[1].text.rfind("The scenario set \"Clamped\" was written", 0), 0u);
    // The cells now show the bounds used, at four decimals.
    EXPECT_EQ(w.Curve(1), "0.2000");
    EXPECT_EQ(w.Curve(2), "-0.0100");
    // The generator's state holds the clamped rates, so the bounds, not the typed values, were
    // used.
    EXPECT_DOUBLE_EQ(w.form->FitMeasure->generator->stateVariables->GetValue("3 month rate"), 0.2);
    EXPECT_DOUBLE_EQ(w.form->FitMeasure->generator->stateVariables->GetValue("6 month rate"), -0.01);
}
