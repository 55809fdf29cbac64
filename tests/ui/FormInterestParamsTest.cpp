/*
 * These tests drive the parameter editor window through a control panel working in a scratch
 * folder, and they script every message box and file dialog. Each question's answer is queued
 * before the click that asks it, and what was shown is read back from the recorders afterwards.
 * The checks cover the starting layout and grid contents, how cells are read back (rounded
 * display, clamping to bounds, refusing non-numbers), Save as with its replace question and failed
 * writes, and the chain of questions before a database build. They also cover the build with its
 * locked controls and its abort, and closing with unsaved typing. Save fault injection is
 * installed just around the one click it targets and cleared right after, so later saves in the
 * same process are not failed.
 */
#include "UiTestSupport.h"
#include "data/AtomicSave.h"
#include "data/NumberText.h"
#include "data/Parameter.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormInterestParams.h"
#include "ui/FormMain.h"
#include "ui/services/LongCommand.h"
#include "ui/widgets/StringGrid.h"
#include "support/FaultInjectingFileSystem.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The whole first question GenerateDBButtonClick asks, under the caption "Confirm parameter file
// name". Tests compare it byte for byte, so it must match the form's text exactly.
const char* const kFirstQuestion =
    "If you changed any parameter values without saving the file, you must save the new parameters to a file "
    "before generating a database.  Do you need to save new parameters?";
// Shown under the caption "File exists" in two places: when Save as picks an existing file, and
// when the database a build would write is already there. It is compared whole, so it must stay
// identical to the form's text.
const char* const kFileExists = "File name already exists.  Do you wish to replace the exisitng file?";

// Builds the "Confirm file name" question for one database path. The path sits on its own line
// between the fixed sentences, e.g. "...will be named\n/w/set.curves\nconsistent with...".
std::string NameQuestion(const std::string& database)
{
    return "The yield curve database file will be named\n" + database +
           "\nconsistent with the name of the parameters file.\nThis process can take hours.\nDo you wish to continue?";
}

// Flattens the recorded boxes into "caption: text" strings in the order they were shown. A whole
// sequence of questions can then be checked with one comparison, and a missing, extra or reordered
// box fails it.
std::vector<std::string> Texts(const ScriptedMessageBoxes& boxes)
{
    std::vector<std::string> texts;
    for (const RecordedMessage& m : boxes.shown) texts.push_back(m.caption + ": " + m.text);
    return texts;
}

} // namespace

// An Editor given no file opens the built-in values, so the title and ParameterPath stay empty.
// The rest pins the designed geometry, page order, button texts, the widgets that start hidden and
// the grid headings and values.
TEST(ParameterEditor, ANewSetShowsTheBuiltInValuesWithAnEmptyCaption)
{
    Editor e;
    TParametersForm& f = *e.form;
    EXPECT_TRUE(f.windowTitle().isEmpty());
    EXPECT_TRUE(f.ParameterPath.empty());
    // 893 x 660 as designed, a little wider when the pages' content needs it (never cut off).
    EXPECT_GE(f.width(), 893);
    // The width may grow by at most 16 pixels over the designed 893, and only so that the layout's
    // minimum still fits.
    EXPECT_LE(f.width(), 893 + 16);
    EXPECT_EQ(f.height(), 660);
    // The window is never narrower than its layout's minimum, so no page content is cut off.
    EXPECT_GE(f.width(), f.layout()->minimumSize().width());
    EXPECT_EQ(f.PageControl1->count(), 3);
    EXPECT_EQ(f.PageControl1->tabText(0), "Interest rates");
    EXPECT_EQ(f.PageControl1->tabText(1), "Bond funds");
    EXPECT_EQ(f.PageControl1->tabText(2), "Equity funds");
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.SaveAsButton->text(), "Save all parameter values to a file");
    EXPECT_TRUE(f.SaveAsButton->font().bold());
    EXPECT_EQ(f.GenerateDBButton->text(), "Generate a yield curve database");
    EXPECT_EQ(f.AbortButton->text(), "Abort");
    EXPECT_EQ(f.AbortMemo->toPlainText(), "Clicking Abort will\nexit the program,\nclosing all open\nwindows.");
    // These start hidden. The build test below shows AbortButton and AbortMemo appearing only
    // while a command runs.
    for (QWidget* hidden : {static_cast<QWidget*>(f.AbortButton), static_cast<QWidget*>(f.AbortMemo),
                            static_cast<QWidget*>(f.PercentilesGrid), static_cast<QWidget*>(f.CalculatingLabel)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // The lower half says what it is for until a command draws there.
    EXPECT_FALSE(f.Chart1->isHidden());
    EXPECT_EQ(f.Chart1->chart()->title(), "Sample Scenario and Probability Distribution draw their charts here");
    for (QPushButton* b : {f.ShortRateDistButton, f.CurrentMeanDistButton, f.VolMultDistButton, f.ShortRateScenButton,
                           f.CurrentMeanScenButton, f.VolMultScenButton, f.BondScenarioButton,
                           f.UpdateEquityChartsButton})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(f.GenerateDBButton->isEnabled());
    EXPECT_TRUE(f.SaveAsButton->isEnabled());

    // Cells takes (column, row): column 0 holds the parameter names and column 1 the values.
    // Values are shown with four decimals, e.g. 0.22 as "0.2200" and -0.001 as "-0.0010".
    EXPECT_EQ(f.ShortRateParmsGrid->Cells(0, 0), "Parm name");
    EXPECT_EQ(f.ShortRateParmsGrid->Cells(1, 0), "Value");
    EXPECT_EQ(f.ShortRateParmsGrid->Cells(0, 1), "Rev. to current mean");
    EXPECT_EQ(f.ShortRateParmsGrid->Cells(1, 1), "0.2200");
    EXPECT_EQ(f.ShortRateParmsGrid->Cells(0, 6), "Short rate floor");
    EXPECT_EQ(f.ShortRateParmsGrid->Cells(1, 6), "-0.0010");
    EXPECT_EQ(f.CurrentMeanParmsGrid->Cells(0, 1), "Ult. mean rev. point");
    EXPECT_EQ(f.CurrentMeanParmsGrid->Cells(1, 1), "0.0475");
    // The current-mean grid has fewer parameters than the short-rate grid, so its row 6 is blank.
    EXPECT_TRUE(f.CurrentMeanParmsGrid->Cells(0, 6).isEmpty());
    EXPECT_EQ(f.VolatilityMultParmsGrid->Cells(0, 3), "Rev. to vol multiple mean");
    EXPECT_EQ(f.VolatilityMultParmsGrid->Cells(1, 3), "0.9000");
    // The tabulated volatility grid is laid out the other way round. Row 0 holds the level
    // headings such as "at 14%", and columns 1 and 2 hold the rate vol and MRP vol values.
    EXPECT_TRUE(f.TabulatedVolatilityGrid->Cells(0, 0).isEmpty());
    EXPECT_EQ(f.TabulatedVolatilityGrid->Cells(1, 0), "Rate vol");
    EXPECT_EQ(f.TabulatedVolatilityGrid->Cells(2, 0), "MRP vol");
    EXPECT_EQ(f.TabulatedVolatilityGrid->Cells(0, 4), "at 14%");
    EXPECT_EQ(f.TabulatedVolatilityGrid->Cells(1, 4), "0.0320");   // Vol at 14%
    EXPECT_EQ(f.TabulatedVolatilityGrid->Cells(2, 1), "-0.0020");  // MRP floor
    EXPECT_EQ(f.PercentilesGrid->Cells(0, 0), "Percentile");
    EXPECT_EQ(f.PercentilesGrid->Cells(0, 8), "05%");
    // The percentiles grid only shows results and never takes typing.
    EXPECT_FALSE(f.PercentilesGrid->Editable());

    // In the bond and equity grids, column 0 names the parameter and each later column is one
    // fund. Column widths are fixed per column.
    EXPECT_EQ(f.BondParmsGrid->Cells(0, 0), "Parameter");
    EXPECT_EQ(f.BondParmsGrid->Cells(3, 0), "Short corp");
    EXPECT_EQ(f.BondParmsGrid->Cells(0, 7), "Mult < kappa");
    EXPECT_EQ(f.BondParmsGrid->columnWidth(0), 150);
    EXPECT_EQ(f.BondParmsGrid->columnWidth(6), 90);
    EXPECT_EQ(f.EquityParmsGrid->Cells(3, 0), "Medium risk");
    EXPECT_EQ(f.EquityParmsGrid->Cells(0, 12), "SET volatility");
    EXPECT_EQ(f.EquityParmsGrid->columnWidth(4), 120);
    // Every fund column shows the fund its heading stands for, each row that fund's parameter.
    const char* const bondFunds[6] = {"Money market",   "Intermediate govt", "Corp bond 1-5",
                                      "Corp bond 5-10", "Long corp bond",    "High yield bond"};
    const char* const bondRows[8] = {"maturity", "spread mean", "spread reversion",    "spread vol",
                                     "cost min", "kappa",       "spread mult < kappa", "spread mult > kappa"};
    // Column c+1 and row r+1 skip the heading column and row. Each cell must equal the fund's
    // loaded value at four decimals, so the grids' column and row order must match these arrays.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(f.BondParmsGrid->Cells(c + 1, r + 1).toStdString(), FormatFixed(e.Fund(bondFunds[c], bondRows[r]), 4))
                << bondFunds[c] << " " << bondRows[r];
    const char* const equityFunds[4] = {"Diversified equity", "International", "Intermediate risk equity",
                                        "Aggressive equity"};
    const char* const equityRows[12] = {"targetVol", "meanRevStrength", "volStdDev",   "a",
                                        "b",         "C",               "minVol",      "maxVolBefore",
                                        "maxVolAfter", "correlation",   "SETmedianReturn", "SETvolatility"};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ(f.EquityParmsGrid->Cells(c + 1, r + 1).toStdString(),
                      FormatFixed(e.Fund(equityFunds[c], equityRows[r]), 4))
                << equityFunds[c] << " " << equityRows[r];
}

// A fixture is edited to carry more decimals than the grid shows. The cell then reads "0.0512"
// while the rate list still holds 0.0512345678, which proves display rounding does not touch the
// loaded value.
TEST(ParameterEditor, AFileIsShownRoundedToFourDecimalsAndReadBackRoundedAndClamped)
{
    ControlPanelInFolder panel;
    std::string text = ReadFileBytes(FixturePath("dmr_default.param"));
    // The replace depends on the fixture holding exactly this line. The ASSERT stops the test if
    // it is gone, rather than replacing at npos.
    const std::string from = "Ult. mean rev. point,0.0475000";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "Ult. mean rev. point,0.0512345678");
    WriteFileBytes(panel.File("set.param"), text);
    // Opening with a path loads that file and uses the full path as both window title and
    // ParameterPath.
    TParametersForm form(&panel.Panel(), QString::fromStdString(panel.File("set.param")));
    EXPECT_EQ(form.windowTitle().toStdString(), panel.File("set.param"));
    EXPECT_EQ(form.ParameterPath, panel.File("set.param"));
    EXPECT_EQ(form.CurrentMeanParmsGrid->Cells(1, 1), "0.0512");
    EXPECT_DOUBLE_EQ(form.RateParameters->GetValue("Ult. mean rev. point"), 0.0512345678);

    // Each case is a cell, the text typed there, the list that owns the parameter (a named fund's
    // list, or the rate list when fund is null) and the value expected after read back.
    const struct {
        TStringGrid* grid;
        int col, row;
        const char* typed;
        const char* fund;   // nullptr: a rate parameter
        const char* parameter;
        double expected;
    } cases[] = {
        {form.CurrentMeanParmsGrid, 1, 1, "0.0512", nullptr, "Ult. mean rev. point", 0.0512},   // the shown rounding
        {form.ShortRateParmsGrid, 1, 5, "0.05 ", nullptr, "Market price of risk", 0.05},
        {form.TabulatedVolatilityGrid, 1, 2, "-0.01", nullptr, "Vol at 2%", 0.0},          // below its bounds
        {form.TabulatedVolatilityGrid, 2, 4, "0.5", nullptr, "MRP vol at 14%", 0.1},       // above them
        {form.BondParmsGrid, 6, 6, "0", "High yield bond", "kappa", 0.0001},
        {form.BondParmsGrid, 1, 1, "0.25", "Money market", "maturity", 0.25},
        {form.EquityParmsGrid, 3, 10, "-2", "Intermediate risk equity", "correlation", -1.0},
        {form.EquityParmsGrid, 4, 11, " 0.0777", "Aggressive equity", "SETmedianReturn", 0.0777},
    };
    // All cells are typed first, then one ReadAllGrids reads every grid. Surrounding spaces such
    // as "0.05 " and " 0.0777" are accepted as numbers.
    for (const auto& c : cases) c.grid->SetCells(c.col, c.row, c.typed);
    EXPECT_TRUE(form.ReadAllGrids());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameter);
        // Fund parameters live in Generator->funds, keyed by the fund's display name. at() throws
        // on a name that is not there, which fails the case rather than passing it silently.
        const ParameterListClass& list = c.fund ? *form.Generator->funds.at(c.fund)->parameters : *form.RateParameters;
        EXPECT_DOUBLE_EQ(list.GetValue(c.parameter), c.expected);
        // A value within its bounds keeps what was typed; one beyond them shows the bound that is used.
        double typed = 0.0;
        ASSERT_TRUE(ParseWholeNumber(c.typed, typed));
        // Worked cases: "0.5" for MRP vol at 14% is clamped to 0.1, so the cell must now read
        // "0.1000". "0" for high-yield kappa becomes "0.0001". "0.05 " parses to exactly 0.05, so
        // the cell keeps "0.05 " with its space.
        EXPECT_EQ(c.grid->Cells(c.col, c.row).toStdString(), typed == c.expected ? std::string(c.typed) : FormatFixed(c.expected, 4));
    }
    // The loaded (monthly) values are renewed only by a command that computes.
    EXPECT_DOUBLE_EQ(form.Generator->ultMeanRevPoint, 0.0512345678);
}

// A cell that is not a number in the "C" locale is refused with the cell and what was typed; nothing is
// read back, saved or built (it used to read as 0, then clamped).
TEST(ParameterEditor, CellsThatAreNotNumbersAreRefusedAndNothingChanges)
{
    // Each case puts one unparseable text in a cell. Comma decimals, letters, an empty cell,
    // trailing junk, "nan" and "1e999" (beyond double range) are all refused.
    ControlPanelInFolder panel;
    TParametersForm form(&panel.Panel(), QString());
    // The message names the cell by its parameter name for rate grids, and as "fund, parameter"
    // for bond and equity grids.
    const struct {
        TStringGrid* grid;
        int col, row;
        const char* typed;
        const char* named;
    } cases[] = {
        {form.TabulatedVolatilityGrid, 1, 2, "4,5", "Vol at 2%"},
        {form.ShortRateParmsGrid, 1, 6, "abc", "Short rate floor"},
        {form.VolatilityMultParmsGrid, 1, 3, "", "Rev. to vol multiple mean"},
        {form.ShortRateParmsGrid, 1, 5, "0.05x", "Market price of risk"},
        {form.TabulatedVolatilityGrid, 2, 1, "nan", "MRP floor"},
        {form.BondParmsGrid, 6, 6, "1e999", "High yield, Kappa"},
        {form.EquityParmsGrid, 3, 10, "0,9", "Medium risk, correlation"},
    };
    // Each case restores both changed cells at its end, so the next case starts again from the
    // built-in values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString before = c.grid->Cells(c.col, c.row);
        // Another cell changed too: it must not reach its list either.
        form.CurrentMeanParmsGrid->SetCells(1, 1, "0.0999");
        c.grid->SetCells(c.col, c.row, c.typed);
        ScriptedMessageBoxes boxes;
        // ReadAllGrids returns false after exactly one box. The check that Ult. mean rev. point
        // stays 0.0475 shows the valid 0.0999 elsewhere was not applied either: read back is all
        // or nothing.
        EXPECT_FALSE(form.ReadAllGrids());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, std::string("The value typed for ") + c.named + " (\"" + c.typed +
                                           "\") is not a number.\nNothing was changed.");
        EXPECT_EQ(c.grid->Cells(c.col, c.row).toStdString(), c.typed) << "the cell keeps the text to correct";
        EXPECT_DOUBLE_EQ(form.RateParameters->GetValue("Ult. mean rev. point"), 0.0475);
        c.grid->SetCells(c.col, c.row, before);
        form.CurrentMeanParmsGrid->SetCells(1, 1, "0.0475");
    }
    // Save as stops before its dialog.
    form.ShortRateParmsGrid->SetCells(1, 6, "abc");
    ScriptedMessageBoxes boxes;
    // Save as reads the grids first, so the refused cell shows its message and the single recorded
    // box proves no other question or dialog followed.
    form.SaveAsButtonClick();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a prefix test on the message.
    EXPECT_EQ(boxes.shown[0].text.rfind("The value typed for Short rate floor", 0), 0u);
}

// A file missing the parameters the set needs makes the constructor throw std::out_of_range, so no
// window object is left.
TEST(ParameterEditor, ARejectedFileOpensNoWindowAndSaysWhy)
{
    ControlPanelInFolder panel;
    // The file holds only a title line and one parameter line.
    WriteFileBytes(panel.File("bad.param"), "title\r\nParameter,Int rates,Vol at 2%\r\n");
    EXPECT_THROW(TParametersForm(&panel.Panel(), QString::fromStdString(panel.File("bad.param"))), std::out_of_range);

    // Through the menu the same file is picked, and the error is turned into one "Error" box that
    // names the file. The global ParametersForm stays null.
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("bad.param"));
    ScriptedMessageBoxes boxes;
    // The global is cleared first, so the later check proves the menu did not assign a window.
    ParametersForm = nullptr;
    panel.Panel().Showparms1->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_NE(boxes.shown[0].text.find("bad.param"), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(ParametersForm, nullptr);
}

// Showparms1 opens a picker over the working folder; PickerView records the label the picker
// showed.
TEST(ParameterEditor, TheMenuOpensTheChosenSetOrANewOne)
{
    ControlPanelInFolder panel;
    fs::copy_file(FixturePath("dmr_default.param"), panel.File("mine.param"));
    ScriptedDialogs dialogs;
    PickerView view;
    dialogs.QueueModal(PickEntry("mine.param", &view));
    panel.Panel().Showparms1->trigger();
    EXPECT_EQ(view.label2, "to view / edit");
    ASSERT_NE(ParametersForm, nullptr);
    EXPECT_EQ(ParametersForm->ParameterPath, panel.File("mine.param"));
    EXPECT_TRUE(ParametersForm->isVisible());
    TParametersForm* first = ParametersForm;

    // The second trigger escapes the picker, and the Yes answer is taken by the box that follows.
    // The result is a new window with no file, replacing the first.
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::Yes);
    dialogs.QueueModal(PressEscape());
    panel.Panel().Showparms1->trigger();
    ASSERT_NE(ParametersForm, first);
    EXPECT_TRUE(ParametersForm->ParameterPath.empty());
    EXPECT_TRUE(ParametersForm->windowTitle().isEmpty());
}

// Only the file name's last extension is replaced. Dots in folder names are left alone,
// "set.x.param" keeps ".x", a name with no extension gets ".curves" appended, and an empty path
// gives just ".curves".
TEST(ParameterEditor, DatabaseNameReplacesOnlyTheFileNamesExtension)
{
    const struct {
        const char* parameters;
        const char* database;
    } cases[] = {{"/w/set.param", "/w/set.curves"},
                 {"/w/a.b/set.param", "/w/a.b/set.curves"},
                 {"/w/a.b/set", "/w/a.b/set.curves"},
                 {"/w/set.x.param", "/w/set.x.curves"},
                 {"set.param", "set.curves"},
                 {"", ".curves"}};
    for (const auto& c : cases) EXPECT_EQ(TParametersForm::DatabaseNameFor(c.parameters), c.database) << c.parameters;
}

TEST(ParameterEditor, SaveAsWritesTheGridsAndAsksBeforeReplacingAFile)
{
    Editor e;
    ScriptedDialogs dialogs;
    e.form->CurrentMeanParmsGrid->SetCells(1, 1, "0.06");
    const std::string path = e.panel.File("new.param");

    // nullopt makes the save dialog return as cancelled.
    dialogs.QueueSaveFile(std::nullopt);
    e.form->SaveAsButtonClick();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_DOUBLE_EQ(e.Rate("Ult. mean rev. point"), 0.06);   // read back even though nothing was saved
    // Exactly one dialog was requested: in the working folder, filtered to .param files, with
    // "param" added when no suffix is typed.
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].folder.toStdString(), e.panel.Folder());
    EXPECT_EQ(dialogs.saveRequests[0].filter, "parameter files (*.param)");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "param");

    // A file name that does not exist yet is written without any box.
    dialogs.QueueSaveFile(QString::fromStdString(path));
    {
        ScriptedMessageBoxes boxes;
        e.form->SaveAsButtonClick();
        EXPECT_TRUE(boxes.shown.empty());
    }
    EXPECT_EQ(e.form->ParameterPath, path);
    EXPECT_EQ(e.form->windowTitle().toStdString(), path);
    const std::string saved = ReadFileBytes(path);
    // The file starts with the file's base name as its title line, and lines end in CRLF. Values
    // are written with seven decimals, e.g. 0.06 as "0.0600000".
    EXPECT_EQ(saved.substr(0, 5), "new\r\n");
    EXPECT_NE(saved.find("Parameter,Int rates,Ult. mean rev. point,0.0600000,"), std::string::npos);
    // Reading the file back through the generator's own reader shows the saved file is loadable,
    // not just text that looks right.
    DMR_ShortRate_IntGenerator reread;
    reread.ReadParameters(path);
    EXPECT_DOUBLE_EQ(reread.parameters->GetValue("Ult. mean rev. point"), 0.06);

    // Over an existing file: No writes nothing and keeps the window's file; Yes replaces it.
    WriteFileBytes(e.panel.File("other.param"), "keep me");
    e.form->CurrentMeanParmsGrid->SetCells(1, 1, "0.07");
    // No is answered first, then Yes. Only Yes's outcome is checked after the loop; the next test
    // checks what No leaves behind.
    for (MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        dialogs.QueueSaveFile(QString::fromStdString(e.panel.File("other.param")));
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(answer);
        e.form->SaveAsButtonClick();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, kFileExists);
        EXPECT_EQ(boxes.shown[0].caption, "File exists");
    }
    EXPECT_NE(ReadFileBytes(e.panel.File("other.param")).find("Ult. mean rev. point,0.0700000,"), std::string::npos);
    EXPECT_EQ(e.form->ParameterPath, e.panel.File("other.param"));
}

// The path is built from segments of 120, 120 and 40 characters, so it is well over 259 characters
// once the folder prefix is added.
TEST(ParameterEditor, APathLongerThanTheOldBuffersIsSavedAndOpenedWhole)
{
    Editor e;
    ScriptedDialogs dialogs;
    const std::string folder = e.panel.File(std::string(120, 'a')) + "/" + std::string(120, 'b');
    fs::create_directories(folder);
    const std::string path = folder + "/" + std::string(40, 'c') + ".param";
    // Guards that the path really passes 259 characters; otherwise the test would prove nothing
    // about long paths.
    ASSERT_GT(path.size(), 259u);
    e.form->CurrentMeanParmsGrid->SetCells(1, 1, "0.06");
    dialogs.QueueSaveFile(QString::fromStdString(path));
    e.form->SaveAsButtonClick();
    EXPECT_EQ(e.form->ParameterPath, path);
    // The folder holds only the saved file, so the save left no other file behind.
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{std::string(40, 'c') + ".param"});

    TParametersForm reopened(&e.panel.Panel(), QString::fromStdString(path));
    EXPECT_EQ(reopened.ParameterPath, path);
    EXPECT_DOUBLE_EQ(reopened.RateParameters->GetValue("Ult. mean rev. point"), 0.06);
}

// Answering No to replacing keeps the target's bytes, the window's own file, its title and its
// path.
TEST(ParameterEditor, SaveAsNoKeepsTheFileTheCaptionAndThePath)
{
    Editor e("set.param");
    const std::string before = ReadFileBytes(e.panel.File("set.param"));
    WriteFileBytes(e.panel.File("other.param"), "keep me");
    ScriptedDialogs dialogs;
    dialogs.QueueSaveFile(QString::fromStdString(e.panel.File("other.param")));
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::No);
    e.form->SaveAsButtonClick();
    EXPECT_EQ(ReadFileBytes(e.panel.File("other.param")), "keep me");
    EXPECT_EQ(ReadFileBytes(e.panel.File("set.param")), before);
    EXPECT_EQ(e.form->ParameterPath, e.panel.File("set.param"));
    EXPECT_EQ(e.form->windowTitle().toStdString(), e.panel.File("set.param"));
}

// The save is made to fail at its fsync step. The replace question comes first, then one "Error"
// box that names the target and the device-full reason.
TEST(ParameterEditor, AFailedSaveShowsOneErrorAndKeepsTheOldFileTheCaptionAndThePath)
{
    Editor e("set.param");
    const std::string before = ReadFileBytes(e.panel.File("set.param"));
    WriteFileBytes(e.panel.File("other.param"), "keep me");
    ScriptedDialogs dialogs;
    dialogs.QueueSaveFile(QString::fromStdString(e.panel.File("other.param")));
    SaveFaultInjection fault;
    fault.failAt = SaveFaultInjection::Step::Fsync;
    InstallSaveFaultInjection(fault);
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::Yes);
    e.form->SaveAsButtonClick();
    // Cleared right after the click, so no later save in this process is failed.
    ClearSaveFaultInjection();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].caption, "Error");
    EXPECT_NE(boxes.shown[1].text.find(e.panel.File("other.param")), std::string::npos) << boxes.shown[1].text;
    EXPECT_NE(boxes.shown[1].text.find("No space left on device"), std::string::npos) << boxes.shown[1].text;
    EXPECT_EQ(ReadFileBytes(e.panel.File("other.param")), "keep me");
    EXPECT_EQ(e.form->ParameterPath, e.panel.File("set.param"));
    EXPECT_EQ(e.form->windowTitle().toStdString(), e.panel.File("set.param"));
    // Only the two original files remain, so the failed save left no partial or temporary file.
    EXPECT_EQ(FileNamesIn(e.panel.Folder()), (std::vector<std::string>{"other.param", "set.param"}));
    EXPECT_EQ(ReadFileBytes(e.panel.File("set.param")), before);
}

// Both answers end the same way for a set with no file. No, or Yes followed by a cancelled save
// dialog, gives an "Information" box saying the set must be saved, and nothing is written.
TEST(ParameterEditor, ANewSetMustBeSavedBeforeItsDatabaseIsBuilt)
{
    for (bool answerYes : {false, true}) {
        SCOPED_TRACE(answerYes);
        Editor e;
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(answerYes ? MessageAnswer::Yes : MessageAnswer::No);
        if (answerYes) dialogs.QueueSaveFile(std::nullopt);   // the save dialog is cancelled
        e.form->GenerateDBButtonClick();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, kFirstQuestion);
        EXPECT_EQ(boxes.shown[0].caption, "Confirm parameter file name");
        EXPECT_EQ(boxes.shown[1].caption, "Information");
        EXPECT_NE(boxes.shown[1].text.find("must be saved"), std::string::npos) << boxes.shown[1].text;
        EXPECT_TRUE(FileNamesIn(e.panel.Folder()).empty());
        // A set with no file would name its database ".curves" relative to the current directory,
        // so that file must not appear either.
        EXPECT_FALSE(fs::exists(".curves"));
        EXPECT_TRUE(e.form->GenerateDBButton->isEnabled());
    }
}

TEST(ParameterEditor, TheBuildQuestionsStopAtEachNo)
{
    Editor e("set.param");
    const std::string param = e.panel.File("set.param");
    const std::string database = e.panel.File("set.curves");
    const std::string before = ReadFileBytes(param);
    {
        // Yes to saving, the dialog cancelled: the set goes on with its own file, then No to the name.
        ScriptedDialogs dialogs;
        dialogs.QueueSaveFile(std::nullopt);
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(MessageAnswer::Yes);
        boxes.QueueAnswer(MessageAnswer::No);
        e.form->GenerateDBButtonClick();
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Confirm parameter file name: " + std::string(kFirstQuestion),
                                                          "Confirm file name: " + NameQuestion(database)}));
    }
    // An existing database adds a third question, whether to replace it.
    WriteFileBytes(database, "earlier database");
    {
        ScriptedMessageBoxes boxes;
        // No to saving, Yes to the name, No to replacing: all three are asked and nothing is
        // touched.
        boxes.QueueAnswer(MessageAnswer::No);
        boxes.QueueAnswer(MessageAnswer::Yes);
        boxes.QueueAnswer(MessageAnswer::No);
        e.form->GenerateDBButtonClick();
        EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Confirm parameter file name: " + std::string(kFirstQuestion),
                                                          "Confirm file name: " + NameQuestion(database),
                                                          "File exists: " + std::string(kFileExists)}));
    }
    EXPECT_EQ(ReadFileBytes(database), "earlier database");
    EXPECT_EQ(ReadFileBytes(param), before);
    // A progress bar still at 0 shows no build step ran.
    EXPECT_EQ(e.form->ProgressBar1->value(), 0);
}

// No to saving and Yes to the name still lead to the parameter file being rewritten before
// building. The write fails after 100 bytes, and the third box is an "Error" naming set.param.
TEST(ParameterEditor, AParameterFileThatCannotBeRewrittenStartsNoBuild)
{
    Editor e("set.param");
    const std::string before = ReadFileBytes(e.panel.File("set.param"));
    SaveFaultInjection fault;
    fault.failAt = SaveFaultInjection::Step::Write;
    fault.failAfterBytes = 100;
    InstallSaveFaultInjection(fault);
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::No);
    boxes.QueueAnswer(MessageAnswer::Yes);
    e.form->GenerateDBButtonClick();
    ClearSaveFaultInjection();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2].caption, "Error");
    EXPECT_NE(boxes.shown[2].text.find(e.panel.File("set.param")), std::string::npos) << boxes.shown[2].text;
    EXPECT_EQ(ReadFileBytes(e.panel.File("set.param")), before);
    EXPECT_FALSE(fs::exists(e.panel.File("set.curves")));
    EXPECT_EQ(FileNamesIn(e.panel.Folder()), std::vector<std::string>{"set.param"});
    // After the failure the Abort button is hidden again and Generate is enabled, so the controls
    // are back as before the click.
    EXPECT_TRUE(e.form->AbortButton->isHidden());
    EXPECT_TRUE(e.form->GenerateDBButton->isEnabled());
}

TEST(ParameterEditor, DuringABuildTheEditorIsActiveAndAbortTakesTheKeys)
{
    Editor e("set.param");
    e.panel.Panel().show();
    e.form->show();
    // As the window system may leave it after the questions: another window active.
    ASSERT_TRUE(BecomesActive(e.panel.Panel()));
    bool looked = false;
    // A zero timer fires while the build handles events inside the click, so the lambda sees the
    // window mid-build; looked proves it ran.
    QTimer::singleShot(0, e.form.get(), [&] {
        looked = true;
        EXPECT_TRUE(BecomesActive(*e.form, false));
        EXPECT_EQ(QApplication::focusWidget(), e.form->AbortButton);
    });
    ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(MessageAnswer::No);
    boxes.QueueAnswer(MessageAnswer::Yes);
    e.form->GenerateDBButtonClick();
    EXPECT_TRUE(looked);
}

TEST(ParameterEditor, AShrunkenBuildFromTheWindowGivesADatabaseTheGenerationWindowUses)
{
    Editor e("set.param");
    e.form->show();
    e.form->CurrentMeanParmsGrid->SetCells(1, 1, "0.045");   // typed, not saved: the build saves it
    bool looked = false;
    QTimer::singleShot(0, e.form.get(), [&] {
        looked = true;
        TParametersForm& f = *e.form;
        // During a build the rate grids and every rate command are disabled. The bond and equity
        // pages, the tabs and Abort stay usable, and both this window and the panel refuse to
        // close while LongCommandRunning is true.
        EXPECT_TRUE(f.CommandRunning());
        EXPECT_TRUE(f.AbortButton->isVisible());
        EXPECT_TRUE(f.AbortMemo->isVisible());
        EXPECT_EQ(f.focusWidget(), f.AbortButton);
        for (QWidget* w : std::initializer_list<QWidget*>{f.ShortRateParmsGrid, f.CurrentMeanParmsGrid,
                                                         f.VolatilityMultParmsGrid, f.TabulatedVolatilityGrid,
                                                         f.PercentilesGrid, f.GenerateDBButton, f.SaveAsButton,
                                                         f.ShortRateDistButton, f.CurrentMeanDistButton,
                                                         f.VolMultDistButton, f.ShortRateScenButton,
                                                         f.CurrentMeanScenButton, f.VolMultScenButton})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        for (QWidget* w : std::initializer_list<QWidget*>{f.BondParmsGrid, f.EquityParmsGrid, f.PageControl1,
                                                         f.AbortButton, f.BondScenarioButton,
                                                         f.UpdateEquityChartsButton})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(LongCommandRunning());
        EXPECT_FALSE(e.panel.Panel().close());
    });
    {
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(MessageAnswer::No);
        boxes.QueueAnswer(MessageAnswer::Yes);
        e.form->GenerateDBButtonClick();
        // Only the two questions appear and no error, so the typed value was saved and the build
        // ran to its end.
        EXPECT_EQ(boxes.shown.size(), 2u);
    }
    EXPECT_TRUE(looked);
    TParametersForm& f = *e.form;
    EXPECT_FALSE(f.CommandRunning());
    EXPECT_TRUE(f.AbortButton->isHidden());
    EXPECT_TRUE(f.GenerateDBButton->isEnabled());
    // Afterwards focus goes back to the Generate button and every disabled control is enabled
    // again.
    EXPECT_EQ(f.focusWidget(), f.GenerateDBButton);
    EXPECT_TRUE(f.SaveAsButton->isEnabled());
    EXPECT_TRUE(f.ShortRateScenButton->isEnabled());
    EXPECT_EQ(f.windowTitle().toStdString(), e.panel.File("set.param"));
    EXPECT_NE(ReadFileBytes(e.panel.File("set.param")).find("Ult. mean rev. point,0.0450000,"), std::string::npos);

    // The database is complete and carries the values it was built from.
    StateVariableFitterClass grid;
    // Reading the database returns the parameter list stored with it, which must hold the 0.045
    // typed before the build.
    auto parameters = grid.ReadFile(e.panel.File("set.curves"));
    EXPECT_TRUE(grid.IsComplete()) << grid.IncompleteReason();
    // The built database holds 108 curves.
    EXPECT_EQ(grid.CurveCount(), 108);
    EXPECT_DOUBLE_EQ(parameters->GetValue("Ult. mean rev. point"), 0.045);

    // The generation window picks it from the working folder and writes a full set from it.
    fs::copy_file(FixturePath("history_2023-10_to_2024-03.csv"), e.panel.File("historical curves.csv"));
    TFormGenerateScen generation(&e.panel.Panel());
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("set.curves"));
    generation.SelectDatabaseButtonClick();
    generation.NumYearsSpinEdit->setValue(50);
    generation.ScenarioNameEdit->setText("FromBuild");
    ScriptedMessageBoxes boxes;
    generation.GenerateButtonClick();
    EXPECT_TRUE(boxes.shown.empty());
    // The scenario run writes 20 files into a folder named after the scenario.
    EXPECT_EQ(FileNamesIn(e.panel.File("FromBuild")).size(), 20u);
}

TEST(ParameterEditorAbort, AClickOrACharacterKeyEndsTheProgramAtOnceWithStatusZero)
{
    // The "fast" style runs the block in a forked child. The Editor and settings objects built
    // before EXPECT_EXIT are copied into that child.
    GTEST_FLAG_SET(death_test_style, "fast");
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        Editor e("set.param");
        // The settings file path is taken in the parent so it can be read after the child has
        // exited.
        const std::string settingsFile = QSettings("Kestrane", "Generator").fileName().toStdString();
        EXPECT_EXIT(
            {
                e.form->show();
                // A configuration value not yet written: the end flushes it.
                e.panel.Panel().Registry->setValue("Pending", "flushed");
                QTimer::singleShot(0, e.form.get(), [&] {
                    // Any character key on the focused Abort button ends the program, just as a
                    // click does.
                    if (byKey) QTest::keyClick(e.form->AbortButton, Qt::Key_A);
                    else e.form->AbortButton->click();
                });
                ScriptedMessageBoxes boxes;
                boxes.QueueAnswer(MessageAnswer::No);
                boxes.QueueAnswer(MessageAnswer::Yes);
                e.form->Generator->databaseSettings.paths = 5000;
                e.form->GenerateDBButtonClick();
                std::exit(3);   // the build ended without the abort
            },
            ::testing::ExitedWithCode(0), "");
        // The aborted build leaves no database file, and the pending setting reached the settings
        // file before the exit.
        EXPECT_FALSE(fs::exists(e.panel.File("set.curves")));
        EXPECT_NE(ReadFileBytes(settingsFile).find("Pending=flushed"), std::string::npos);
    }
}

TEST(ParameterEditor, ValueCellsTakeTypingAndHeadingsDoNot)
{
    Editor e;
    TStringGrid& grid = *e.form->CurrentMeanParmsGrid;
    e.form->show();
    QApplication::setActiveWindow(e.form.get());
    grid.setFocus();
    grid.setCurrentCell(1, 1);
    // F2 opens the cell's line editor, which is found as a QLineEdit child of the viewport.
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "0.061");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the cell takes the text when the editor closes
    EXPECT_EQ(grid.Cells(1, 1), "0.061");
    // Typed text reaches the rate list only through ReadAllGrids.
    e.form->ReadAllGrids();
    EXPECT_DOUBLE_EQ(e.Rate("Ult. mean rev. point"), 0.061);

    // item takes (row, col), the reverse of Cells(col, row). The three heading cells must not be
    // editable.
    for (const auto& [col, row] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 0}})
        EXPECT_FALSE(grid.item(row, col)->flags() & Qt::ItemIsEditable) << col << "," << row;
    EXPECT_FALSE(e.form->PercentilesGrid->item(1, 1)->flags() & Qt::ItemIsEditable);
}

// Closing with typing not saved asks: Yes saves (a cancelled save keeps the window), No closes without
// saving, Cancel keeps the window and the typing. Unchanged cells, or cells saved since, close at once.
TEST(ParameterEditor, ClosingWithUnsavedEditsAsksToSaveDiscardOrStay)
{
    struct Case {
        const char* name;
        MessageAnswer answer;
        // saveChosen picks the dialog's outcome when Yes is answered: the window's own file, or a
        // cancel.
        bool saveChosen;   // when saving: a file is chosen in the dialog (else it is cancelled)
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"save", MessageAnswer::Yes, true, true, true},
        {"save, dialog cancelled", MessageAnswer::Yes, false, false, false},
        {"discard", MessageAnswer::No, false, true, false},
        {"stay", MessageAnswer::Cancel, false, false, false},
    };
    // Each case uses a fresh Editor, so a case that saves cannot change the next case's starting
    // file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e("set.param");
        const std::string before = ReadFileBytes(e.panel.File("set.param"));
        e.form->show();
        e.form->CurrentMeanParmsGrid->SetCells(1, 1, "0.06");
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(c.answer);
        if (c.answer == MessageAnswer::Yes) {
            dialogs.QueueSaveFile(c.saveChosen ? std::optional<QString>(QString::fromStdString(e.panel.File("set.param")))
                                               : std::nullopt);
            // Saving over set.param itself raises the replace question, answered Yes.
            boxes.QueueAnswer(MessageAnswer::Yes);   // replacing the file
        }
        EXPECT_EQ(e.form->close(), c.closes);
        ASSERT_GE(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Unsaved changes");
        EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNoCancel);
        // The file's bytes change exactly in the cases that saved.
        EXPECT_EQ(ReadFileBytes(e.panel.File("set.param")) != before, c.saved);
        if (!c.closes) EXPECT_EQ(e.form->CurrentMeanParmsGrid->Cells(1, 1), "0.06") << "the typing stays";
    }
    {
        // With no typing, or with typing already saved to another file, close returns true and no
        // box is shown at all.
        SCOPED_TRACE("nothing changed, or changed and saved");
        Editor e("set.param");
        e.form->show();
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e.form->close());
        Editor saved("set.param");
        saved.form->show();
        saved.form->CurrentMeanParmsGrid->SetCells(1, 1, "0.06");
        ScriptedDialogs dialogs;
        dialogs.QueueSaveFile(QString::fromStdString(saved.panel.File("other.param")));
        saved.form->SaveAsButtonClick();
        EXPECT_TRUE(saved.form->close());
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// A typed value beyond its bounds is said before the save (where, what was typed, what would be used);
// No saves nothing and leaves the typing as it is, Yes saves the bound.
TEST(ParameterEditor, AValueBeyondItsBoundsIsAskedAboutBeforeSaving)
{
    // 999 is typed for Ult. mean rev. point, far above its upper bound.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        Editor e;
        ScriptedDialogs dialogs;
        ScriptedMessageBoxes boxes;
        e.form->CurrentMeanParmsGrid->SetCells(1, 1, "999");
        boxes.QueueAnswer(answer);
        if (answer == MessageAnswer::Yes) dialogs.QueueSaveFile(QString::fromStdString(e.panel.File("new.param")));
        e.form->SaveAsButtonClick();
        ASSERT_GE(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Values beyond their bounds");
        EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNo);
        // The parameter's bound record gives the max that read back will use.
        const ParameterClass* bounds = e.form->RateParameters->Find("Ult. mean rev. point");
        ASSERT_NE(bounds, nullptr);
        // The box lists each such value as "name: typed X, used Y", with Y at four decimals.
        const std::string used = FormatFixed(bounds->max, 4);
        EXPECT_NE(boxes.shown[0].text.find("Ult. mean rev. point: typed 999, used " + used), std::string::npos)
            << boxes.shown[0].text;
        if (answer == MessageAnswer::No) {
            EXPECT_TRUE(dialogs.saveRequests.empty()) << "stopped before the file dialog";
            EXPECT_EQ(e.form->CurrentMeanParmsGrid->Cells(1, 1), "999");
        } else {
            // On Yes the cell is rewritten to show the bound, and the saved file holds exactly the
            // max.
            EXPECT_EQ(e.form->CurrentMeanParmsGrid->Cells(1, 1).toStdString(), used);
            DMR_ShortRate_IntGenerator reread;
            reread.ReadParameters(e.panel.File("new.param"));
            EXPECT_DOUBLE_EQ(reread.parameters->GetValue("Ult. mean rev. point"), bounds->max);
        }
    }
}
