/*
 * Exercises the main control panel, TForm1, against a private settings store and temporary
 * folders. It covers how the panel reads and writes its stored working folder and start-up flag,
 * its window and menus, the file and folder pickers, the working-folder change with its copy of
 * the history file, and the reading of scenario sets for analysis. Message boxes, modal pickers,
 * file dialogs and wait windows are scripted fakes: a test queues their answers before the call
 * and checks what they recorded afterwards. Every test creates its settings isolation before any
 * form, because the values in the store are already in effect once the form is constructed.
 */
#include "UiTestSupport.h"
#include "data/AtomicSave.h"
#include "data/NumberText.h"
#include "data/ScenarioSet.h"
#include "ui/FormMain.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/FormStartup.h"
#include "ui/services/LongCommand.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/KilledSave.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Opens the store under the same names the panel uses, so it sees whatever the panel wrote under
// the current isolated settings path; a name that is absent converts to an empty string.
QString StoredValue(const char* name) { return QSettings("Kestrane", "Generator").value(name).toString(); }

// The QSettings object is destroyed when the function returns, which syncs the value to the store
// before any form is constructed and reads it.
void StoreValue(const char* name, const QString& value)
{
    QSettings settings("Kestrane", "Generator");
    settings.setValue(name, value);
}

// The fallback working folder is a "Scenarios" folder beside the application's folder; for an
// application folder /opt/app/bin it is /opt/app/Scenarios.
std::string DefaultWorkingFolder()
{
    return (fs::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "Scenarios").string();
}

// A control panel on a private settings store whose working folder is a fresh temporary folder.
struct PanelInFolder {
    // Declared first, so the isolation is in place before the values below are stored, and members
    // are destroyed in reverse order: the form goes before the folder and the settings.
    IsolatedSettings settings;
    TempFolder folder;
    std::unique_ptr<TForm1> form;
    PanelInFolder()
    {
        // Both values are stored before the form exists, so the panel starts in the temporary
        // folder and no start-up window opens.
        StoreValue("Working Folder", QString::fromStdString(folder.Path()));
        StoreValue("Show startup screen", "No");
        form = std::make_unique<TForm1>();
    }
};

} // namespace

// An empty store produces no message boxes; the panel writes its defaults back, shows the start-up
// window with its check box clear, and points the global Form1 and the engine's working folder at
// the same state.
TEST(MainPanel, FirstStartWritesTheDefaults)
{
    IsolatedSettings settings;
    ScriptedMessageBoxes boxes;
    TForm1 form;
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form.WorkingFolderUtf8, DefaultWorkingFolder());
    EXPECT_EQ(form.WorkingFolder.toStdString(), DefaultWorkingFolder());
    EXPECT_EQ(StoredValue("Working Folder").toStdString(), DefaultWorkingFolder());
    EXPECT_EQ(StoredValue("Show startup screen"), "Yes");
    EXPECT_EQ(form.ShowStartupScreen, "Yes");
    EXPECT_TRUE(form.StartupWindowWanted());
    ASSERT_NE(StartupForm, nullptr) << "a first start shows the start-up window";
    EXPECT_FALSE(StartupForm->DoNotShowCheckBox->isChecked());
    // Closing with the box still clear must leave the stored flag at "Yes".
    StartupForm->CloseButtonClick();
    EXPECT_EQ(StoredValue("Show startup screen"), "Yes") << "closing it untouched keeps showing it";
    EXPECT_EQ(form.StatusText().toStdString(), "Working folder: " + DefaultWorkingFolder());
    EXPECT_EQ(form.ProgramFolder, QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(form.HelpFolder, form.ProgramFolder + "/Help");
    EXPECT_EQ(Form1, &form);
    EXPECT_EQ(WorkingFolder(), DefaultWorkingFolder());
}

// The flag comparison is case-sensitive, so "yes" does not count, and any stored text, even one
// that is neither Yes nor No, is left in the store unchanged.
TEST(MainPanel, StartUpFlagIsReadAsStoredAndOnlyYesAsksForTheStartUpWindow)
{
    const struct {
        const char* stored;
        bool wanted;
    } cases[] = {{"Yes", true}, {"No", false}, {"yes", false}, {"maybe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        IsolatedSettings settings;
        StoreValue("Show startup screen", c.stored);
        // A stored working folder lets the check at the end confirm that each case reads it as
        // stored.
        StoreValue("Working Folder", "/somewhere/else");
        TForm1 form;
        EXPECT_EQ(form.StartupWindowWanted(), c.wanted);
        EXPECT_EQ(StoredValue("Show startup screen"), c.stored);
        EXPECT_EQ(StartupForm != nullptr && StartupForm->isVisible(), c.wanted);
        if (StartupForm) StartupForm->CloseButtonClick();
        // Runs pending deferred deletions so the closed start-up window is destroyed before the
        // check that the global pointer has been cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(StartupForm, nullptr) << "a closed start-up window is gone";
        EXPECT_EQ(form.WorkingFolderUtf8, "/somewhere/else");
    }
}

// Value names match regardless of case: "working folder" is read, then overwritten under that same
// spelling, and no second value named "Working Folder" is created.
TEST(MainPanel, ValueNamesAreMatchedWithoutRegardToCase)
{
    IsolatedSettings settings;
    StoreValue("working folder", "/from/lower/case");
    TForm1 form;
    EXPECT_EQ(form.WorkingFolderUtf8, "/from/lower/case");
    form.Setworkingfolder1Click("/changed");
    EXPECT_EQ(StoredValue("working folder"), "/changed");
    EXPECT_FALSE(QSettings("Kestrane", "Generator").contains("Working Folder"));
}

TEST(MainPanel, AStoreThatCannotBeWrittenIsReportedAndTheDefaultsAreUsed)
{
    TempFolder blocked;
    // A regular file used as the store's path makes the store impossible to create.
    WriteFileBytes(blocked.File("not a folder"), "x");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(blocked.File("not a folder")));
    ScriptedMessageBoxes boxes;
    {
        // The panel reports the failure once in an Error box, falls back to the defaults, and
        // still accepts a new working folder in memory.
        TForm1 form;
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Unable to create registry key!");
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(form.WorkingFolderUtf8, DefaultWorkingFolder());
        EXPECT_TRUE(form.StartupWindowWanted());
        form.Setworkingfolder1Click(QString::fromStdString(blocked.Path()));
        EXPECT_EQ(form.WorkingFolderUtf8, blocked.Path());
    }
    IsolatedSettings restore;
}

TEST(MainPanel, WindowAndMenuAsTheUserSeesThem)
{
    PanelInFolder panel;
    TForm1& form = *panel.form;
    // The window has neither a minimize nor a maximize button and opens at the screen origin.
    EXPECT_EQ(form.windowTitle(), "Stochastic generator of economic scenarios");
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.pos(), QPoint(0, 0));

    QStringList menus;
    for (QAction* a : form.menuBar()->actions()) menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Calibrate", "&Generate", "&Analyze", "&Help"}));

    const struct {
        const char* name;
        const char* caption;
        bool enabled;
    } items[] = {
        {"Setworkingfolder1", "Set working folder...", true},
        {"Updatehistoricaldata1", "Update historical data...", true},
        {"FromAIRG1", "From AIRG...", true},
        {"FromConning", "From Conning...", true},
        {"Exit1", "E&xit", true},
        {"Showparms1", "&Show parms...", true},
        {"Measuregoodnessoffit1", "&Measure overall goodness of fit to history...", true},
        {"Fithistoricalcurves1", "&Fit a historical curve...", true},
        {"Curvefromstatevariables1", "&Calc curve from state variables...", true},
        {"Generatescenarios1", "Generate &scenarios...", true},
        {"Intratescenarios1", "Interest rate scenarios...", true},
        {"Investmentfundscenarios1", "Fund scenarios...", true},
        {"CIR31", "&CIR3", true},
        {"Aboutthisprogram1", "&About this program", true},
        {"Userguide1", "&User guide", true},
        {"Emailsupport1", "&Email support...", true},
        {"Showstartupmessage1", "&Show startup message", true},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        // Actions are looked up by object name, so renaming one breaks this lookup even when its
        // caption stays the same.
        auto* action = form.findChild<QAction*>(item.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), item.caption);
        // CIR31 is the only item expected to be hidden; every item is expected to be enabled.
        const bool hidden = std::string(item.name) == "CIR31";
        EXPECT_EQ(action->isVisible(), !hidden);
        // Qt reports a hidden action as disabled; its own state shows once it is made visible.
        if (hidden) action->setVisible(true);
        EXPECT_EQ(action->isEnabled(), item.enabled);
        if (hidden) action->setVisible(false);
    }
    // The import submenu holds just the two import actions, in this order, and the File menu has
    // four entries in all.
    EXPECT_EQ(form.Importexternalfiles1->title(), "&Import external files");
    EXPECT_EQ(form.Importexternalfiles1->actions(), (QList<QAction*>{form.FromAIRG1, form.FromConning}));
    EXPECT_EQ(form.File1->actions().size(), 4);
}

TEST(MainPanel, EmptyListsAreReportedAndNothingIsChosen)
{
    PanelInFolder panel;
    ScriptedMessageBoxes boxes;
    // Neither a .txt file nor a directory whose name ends in .param counts as a parameter file.
    WriteFileBytes(panel.folder.File("notes.txt"), "x");
    fs::create_directory(panel.folder.File("folder.param"));
    // Each picker returns an empty path and shows its own Information box with only an OK button,
    // in call order.
    EXPECT_EQ(panel.form->SelectParameterSet(), "");
    EXPECT_EQ(panel.form->SelectCurveDatabase(), "");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "There are no parameter files in the working folder.");
    EXPECT_EQ(boxes.shown[1].text,
              "There are no yield curve databases in the working folder.  To create one, use the Calibrate | "
              "Show parms... menu item then click the button to create a yield curve database.");
    for (const auto& box : boxes.shown) {
        EXPECT_EQ(box.caption, "Information");
        EXPECT_EQ(box.icon, MessageIcon::Information);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
    }
}

TEST(MainPanel, WithoutParameterFilesShowParmsOffersANewSet)
{
    // With no parameter files, the information box is followed by a Yes/No question. Yes returns
    // an engaged optional holding an empty path, and No returns nullopt, so a caller can tell the
    // two answers apart.
    for (MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
        PanelInFolder panel;
        ScriptedMessageBoxes boxes;
        boxes.QueueAnswer(answer);
        std::optional<std::string> path = panel.form->ChooseParameterSetToEdit();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, "There are no parameter files in the working folder.");
        EXPECT_EQ(boxes.shown[1].text, "Do you want to create a set of parameters?");
        EXPECT_EQ(boxes.shown[1].buttons, MessageButtons::YesNo);
        EXPECT_EQ(boxes.shown[1].icon, MessageIcon::Question);
        if (answer == MessageAnswer::Yes) EXPECT_EQ(path, std::optional<std::string>(""));
        else EXPECT_EQ(path, std::nullopt);
    }
}

TEST(MainPanel, PickersListTheirKindOfFileAndReturnTheFullPath)
{
    PanelInFolder panel;
    // The files are written in the order b then a, and the picker is expected to list them by
    // name, so the list does not depend on write order; x.txt and the .curves file stay out of the
    // parameter list.
    for (const char* f : {"b.param", "a.param", "a.curves", "x.txt"}) WriteFileBytes(panel.folder.File(f), "1");
    ScriptedDialogs dialogs;
    PickerView params;
    PickerView curves;
    dialogs.QueueModal(PickEntry("b.param", &params));
    dialogs.QueueModal(PickEntry("a.curves", &curves));
    EXPECT_EQ(panel.form->ChooseParameterSetToEdit(), std::optional<std::string>(panel.folder.File("b.param")));
    // The curve picker is expected to show whatever the shared picker form's second label already
    // holds, so the test sets that label first.
    SelectScenariosForm->Label2->setText("for fitting yield curves");
    // The pickers return the full path in the working folder, not the bare name shown in the list.
    EXPECT_EQ(panel.form->SelectCurveDatabase(), panel.folder.File("a.curves"));

    EXPECT_EQ(params.caption, "Available parameter sets");
    EXPECT_EQ(params.label1, "Select a parameter set");
    EXPECT_EQ(params.label2, "to view / edit");
    EXPECT_EQ(params.names, (std::vector<std::string>{"a.param", "b.param"}));
    EXPECT_EQ(curves.caption, "Available yeild curve databases");
    EXPECT_EQ(curves.label1, "Select a curve database");
    EXPECT_EQ(curves.label2, "for fitting yield curves");
    EXPECT_EQ(curves.names, (std::vector<std::string>{"a.curves"}));
}

TEST(MainPanel, CancelInTheParameterPickerAsksWhetherToCreateASet)
{
    PanelInFolder panel;
    WriteFileBytes(panel.folder.File("a.param"), "1");
    ScriptedDialogs dialogs;
    // Escape dismisses the picker, which leads to the create question; no answer is queued for
    // that question, and the result is nullopt, the same as for No.
    dialogs.QueueModal(PressEscape());
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(panel.form->ChooseParameterSetToEdit(), std::nullopt);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Do you want to create a set of parameters?");
}

TEST(MainPanel, HiddenCir3ItemAsksForAParameterFileOfTheWorkingFolder)
{
    PanelInFolder panel;
    ScriptedDialogs dialogs;
    // The first queued path is returned as given, even though cir3.param is never created; the
    // second, cancelled dialog yields nullopt.
    dialogs.QueueOpenFile(QString::fromStdString(panel.folder.File("cir3.param")));
    dialogs.QueueOpenFile(std::nullopt);
    EXPECT_EQ(panel.form->ChooseCIR3ParameterFile(), std::optional<std::string>(panel.folder.File("cir3.param")));
    EXPECT_EQ(panel.form->ChooseCIR3ParameterFile(), std::nullopt);
    ASSERT_EQ(dialogs.openRequests.size(), 2u);
    // The dialog opens in the working folder with a *.param filter, a "param" default suffix and
    // no preset file name.
    EXPECT_EQ(dialogs.openRequests[0].folder.toStdString(), panel.folder.Path());
    EXPECT_EQ(dialogs.openRequests[0].filter, "parameter files (*.param)");
    EXPECT_EQ(dialogs.openRequests[0].defaultSuffix, "param");
    EXPECT_EQ(dialogs.openRequests[0].fileName, "");
}

TEST(MainPanel, SetWorkingFolderCancelledChangesNothing)
{
    PanelInFolder panel;
    ScriptedDialogs dialogs;
    // A cancelled folder dialog leaves the working folder as it was; the dialog still starts at
    // the current folder under its fixed caption.
    dialogs.QueueFolder(std::nullopt);
    panel.form->Setworkingfolder1->trigger();
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(dialogs.folderRequests[0].caption, "Select the working folder...");
    EXPECT_EQ(dialogs.folderRequests[0].start.toStdString(), panel.folder.Path());
    EXPECT_EQ(panel.form->WorkingFolderUtf8, panel.folder.Path());
}

TEST(MainPanel, SetWorkingFolderReachesTheStoreTheStatusBarAndTheEngine)
{
    PanelInFolder panel;
    TempFolder other;
    ScriptedDialogs dialogs;
    dialogs.QueueFolder(QString::fromStdString(other.Path()));
    // One folder choice must reach the panel's field, the status bar, the store and the engine's
    // WorkingFolder().
    panel.form->Setworkingfolder1->trigger();
    EXPECT_EQ(panel.form->WorkingFolderUtf8, other.Path());
    EXPECT_EQ(panel.form->StatusText().toStdString(), "Working folder: " + other.Path());
    EXPECT_EQ(StoredValue("Working Folder").toStdString(), other.Path());
    EXPECT_EQ(WorkingFolder(), other.Path());
}

TEST(MainPanel, ClosingIsRefusedWhileALongCommandRuns)
{
    PanelInFolder panel;
    panel.form->show();
    {
        // While the guard is alive, close() is refused and the window stays visible; once the
        // guard leaves scope, the same call succeeds.
        LongCommandGuard running;
        EXPECT_FALSE(panel.form->close());
        EXPECT_TRUE(panel.form->isVisible());
    }
    EXPECT_TRUE(panel.form->close());
    EXPECT_FALSE(panel.form->isVisible());
}

TEST(MainPanel, ANewWorkingFolderReceivesTheOldHistoryFileAsItIsAndHearsOfItsDamage)
{
    PanelInFolder panel;
    // A garbled row stops the load at line 3: a copy of what loaded would lose the months after it.
    const std::string history = "Year,Month,0.25,0.50,1,2,3,5,7,10,20,30\r\n"
                                "2024,2,0.0525,0.05,0.049,0.048,0.047,0.046,0.045,0.044,0.043,0.042\r\n"
                                "2024,13,0.01,0.02,0.03,0.04,0.05,0.06,0.07,0.08,0.09,0.1\r\n"
                                "2024,3,0.01,0.02,0.03,0.04,0.05,0.06,0.07,0.08,0.09,0.1\r\n";
    WriteFileBytes(panel.folder.File("historical curves.csv"), history);
    TempFolder other;
    ScriptedMessageBoxes boxes;
    panel.form->Setworkingfolder1Click(QString::fromStdString(other.Path()));
    // The copy keeps every byte, including the garbled row and the row after it, and the damage is
    // reported in a single box.
    EXPECT_EQ(ReadFileBytes(other.File("historical curves.csv")), history);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the damage is told once";
    EXPECT_EQ(boxes.shown[0].text, "historical curves.csv: line 3 cannot be read; months after 202402 are not loaded "
                                   "(the month \"13\" is not a month from 1 to 12).");
}

TEST(MainPanel, AFolderWithoutHistoryGivesTheNewFolderAnEmptyOne)
{
    PanelInFolder panel;
    TempFolder other;
    panel.form->Setworkingfolder1Click(QString::fromStdString(other.Path()));
    // With no history in the old folder, the new folder receives a file holding only the header
    // row, ending in CRLF.
    EXPECT_EQ(ReadFileBytes(other.File("historical curves.csv")), "Year,Month,0.25,0.50,1,2,3,5,7,10,20,30\r\n");
}

TEST(MainPanel, TheRealHistoryIsCopiedByteForByte)
{
    PanelInFolder panel;
    // The real fixture is copied unchanged.
    const std::string real = ReadFileBytes(FixturePath("historical curves.csv"));
    WriteFileBytes(panel.folder.File("historical curves.csv"), real);
    TempFolder other;
    panel.form->Setworkingfolder1Click(QString::fromStdString(other.Path()));
    EXPECT_EQ(ReadFileBytes(other.File("historical curves.csv")), real);
}

TEST(MainPanel, WhatAlreadyBearsTheHistoryNameIsNeverReplaced)
{
    PanelInFolder panel;
    WriteFileBytes(panel.folder.File("historical curves.csv"), ReadFileBytes(FixturePath("historical curves.csv")));
    TempFolder withFile;
    WriteFileBytes(withFile.File("historical curves.csv"), "the user's own history");
    // A file already in the new folder keeps its own contents.
    panel.form->Setworkingfolder1Click(QString::fromStdString(withFile.Path()));
    EXPECT_EQ(ReadFileBytes(withFile.File("historical curves.csv")), "the user's own history");

    TempFolder withFolder;
    // A directory bearing the history file's name is neither replaced nor filled; one box reports
    // it, and the folder change is still made.
    fs::create_directory(withFolder.File("historical curves.csv"));
    ScriptedMessageBoxes boxes;
    panel.form->Setworkingfolder1Click(QString::fromStdString(withFolder.Path()));
    ASSERT_EQ(boxes.shown.size(), 1u) << "a history that cannot be read is told";
    EXPECT_TRUE(fs::is_directory(withFolder.File("historical curves.csv")));
    EXPECT_TRUE(fs::is_empty(withFolder.File("historical curves.csv")));
    EXPECT_EQ(panel.form->WorkingFolderUtf8, withFolder.Path());
}

namespace {

// The rate of maturity i at month t of scenario s in the folders these tests write.
double TestRate(int i, int t, int s) { return 0.01 * (i + 1) + 0.001 * t + 0.0001 * s; }

// A set folder <parent>/<name> of two scenarios over months 0..2: the rate files of the first
// `maturities` maturities and a wealth file for each fund given.
std::string WriteSetFolder(const std::string& parent, const std::string& name, int maturities,
                           const std::vector<std::string>& funds = {})
{
    const std::string folder = parent + "/" + name;
    fs::create_directory(folder);
    for (int i = 0; i < maturities; ++i) {
        std::string text;
        for (int s = 0; s < 2; ++s) {
            // One CRLF line per scenario, with months 0..2 as columns at four decimals; for
            // example TestRate(0, 1, 0) = 0.01 + 0.001 = 0.011, written as 0.0110.
            for (int t = 0; t <= 2; ++t) text += (t ? "," : "") + FormatFixed(TestRate(i, t, s), 4);
            text += "\r\n";
        }
        // Each rate file is named <name>_<maturity label>.csv, such as Beta_30yr.csv, which the
        // wait-window check below looks for.
        WriteFileBytes(folder + "/" + name + "_" + ScenarioSetClass::maturityLabels[i] + ".csv", text);
    }
    for (const std::string& fund : funds)
        WriteFileBytes(folder + "/" + name + "_" + fund + ".csv", "1.0000,1.1000,0.9900\r\n1.0000,1.0000,1.0000\r\n");
    return folder;
}

} // namespace

TEST(MainPanel, AnalyzeWithoutScenarioFoldersSaysHowToMakeThem)
{
    for (ScenarioKind kind : {ScenarioKind::InterestRates, ScenarioKind::Funds}) {
        PanelInFolder panel;
        // A parameter file is present, so only the missing scenario folders can cause the message,
        // for both kinds of scenario.
        WriteFileBytes(panel.folder.File("a.param"), "1");
        ScriptedMessageBoxes boxes;
        EXPECT_EQ(panel.form->SelectAndReadScenarioSet(kind), nullptr);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "There are no scenario sets in the working folder.  To generate scenarios, "
                                       "use the menu's Generate command.");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Information);
    }
}

TEST(MainPanel, InterestRateCommandReadsTheChosenFolderAndNamesTheSetAfterIt)
{
    PanelInFolder panel;
    WriteSetFolder(panel.folder.Path(), "Alpha", 10);
    const std::string beta = WriteSetFolder(panel.folder.Path(), "Beta", 10);
    ScriptedDialogs dialogs;
    PickerView view;
    // The picker lists both set folders by name, and the set read takes the chosen folder's name.
    dialogs.QueueModal(PickEntry("Beta", &view));
    RecordedWaitWindows waits;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ScenarioSetClass> set = panel.form->SelectAndReadScenarioSet(ScenarioKind::InterestRates);

    EXPECT_EQ(view.caption, "Available scenario folders");
    EXPECT_EQ(view.label1, "Select a set of scenarios");
    EXPECT_EQ(view.label2, "for analysis");
    EXPECT_EQ(view.names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "Beta");
    EXPECT_EQ(set->numScenarios, 2);
    // Three monthly columns, 0..2, make two periods.
    EXPECT_EQ(set->numPeriods, 2);
    for (int i : {0, 9})
        for (int s : {0, 1}) EXPECT_NEAR(set->scenarios[s]->rate[i][2], TestRate(i, 2, s), 1e-12);
    // The wait window records one "text:Reading <path>" call per file it reads.
    EXPECT_NE(std::find(waits.calls.begin(), waits.calls.end(), "text:Reading " + beta + "/Beta_30yr.csv"),
              waits.calls.end());
}

// A save killed on a file system without the folder exchange, between setting the previous set aside and
// putting the new one in its place, leaves no folder of the set's name: the picker puts it back before it
// lists the sets, and the set reads as it was.
TEST(MainPanel, ASetLeftAsideByAKilledSaveIsListedAndReadAgain)
{
    PanelInFolder panel;
    WriteSetFolder(panel.folder.Path(), "Alpha", 10);
    const std::string beta = WriteSetFolder(panel.folder.Path(), "Beta", 10);
    // Every existing file of Beta is added to one group and rewritten as "new"; the save is killed
    // at the PutInPlace step, so no folder named Beta is left.
    ASSERT_TRUE(SaveKilledAt(SaveStep::PutInPlace, true, [&] {
        AtomicFileGroupClass group(SetSaveMode::OwnFolder);
        for (const std::string& name : FileNamesIn(beta))
            if (AtomicFileClass* file = group.Add(beta + "/" + name)) file->Write("new\r\n");
        group.CommitAll();
    }));
    ASSERT_FALSE(fs::exists(beta));
    ScriptedDialogs dialogs;
    PickerView view;
    dialogs.QueueModal(PickEntry("Beta", &view));
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ScenarioSetClass> set = panel.form->SelectAndReadScenarioSet(ScenarioKind::InterestRates);
    // Beta is listed again even though its folder was absent just before the picker ran.
    EXPECT_EQ(view.names, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "Beta");
    // The value read is the original rate, not the "new" text, so the restored set is the previous
    // one.
    EXPECT_NEAR(set->scenarios[1]->rate[9][2], TestRate(9, 2, 1), 1e-12);
}

TEST(MainPanel, AScenarioFolderWithoutItsFilesOpensNothing)
{
    PanelInFolder panel;
    // Only six of the rate files that the interest-rate set reads are written.
    WriteSetFolder(panel.folder.Path(), "Broken", 6);
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("Broken"));
    RecordedWaitWindows waits;
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(panel.form->SelectAndReadScenarioSet(ScenarioKind::InterestRates), nullptr);
    // A "Missing file" box comes first, then a "File read error" box, and the result is null.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].caption, "Missing file");
    EXPECT_EQ(boxes.shown[1].caption, "File read error");
    // The wait window is closed even though the read failed.
    EXPECT_EQ(waits.calls.back(), "close");
}

TEST(MainPanel, FundCommandTakesTheFundsThatWereFound)
{
    PanelInFolder panel;
    // Only two fund files exist in this folder; the other fund files count as missing.
    WriteSetFolder(panel.folder.Path(), "Mixed", 10, {"Money market", "Aggressive equity"});
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("Mixed"));
    RecordedWaitWindows waits;
    ScriptedMessageBoxes boxes;
    std::unique_ptr<ScenarioSetClass> set = panel.form->SelectAndReadScenarioSet(ScenarioKind::Funds);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->name, "Mixed");
    // The expected fund names appear in this order, which is not alphabetical.
    EXPECT_EQ(set->fundNames, (std::vector<std::string>{"Money market", "Aggressive equity"}));
    ASSERT_EQ(boxes.shown.size(), 1u) << "one box for the eight missing fund files";
    EXPECT_EQ(boxes.shown[0].caption, "Missing file");
    // This is the −0.1 traced at the fund file's writer above: scenario 0, period 2, of the
    // money-market fund.
    EXPECT_NEAR(set->fundScenarios.at("Money market")[0]->periodReturn[2], -0.1, 1e-12);
}

TEST(MainPanel, CancelInTheScenarioPickerReadsNothing)
{
    PanelInFolder panel;
    WriteSetFolder(panel.folder.Path(), "Alpha", 10);
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PressEscape());
    RecordedWaitWindows waits;
    EXPECT_EQ(panel.form->SelectAndReadScenarioSet(ScenarioKind::InterestRates), nullptr);
    // Cancelling the picker starts no read, so no wait window is ever opened.
    EXPECT_TRUE(waits.calls.empty());
}

// A copy that fails as on a full disk: one Error box naming the file, no history file left in the new
// folder, and the folder change itself still made.
TEST(MainPanel, AFailedHistoryCopyIsReportedAndLeavesNoFile)
{
    PanelInFolder panel;
    WriteFileBytes(panel.folder.File("historical curves.csv"), ReadFileBytes(FixturePath("historical curves.csv")));
    // Each step of the save (write, fsync, rename) is failed in turn, and every failure must leave
    // the new folder empty.
    for (SaveFaultInjection::Step step : {SaveFaultInjection::Step::Write, SaveFaultInjection::Step::Fsync,
                                          SaveFaultInjection::Step::Rename}) {
        TempFolder other;
        ScriptedMessageBoxes boxes;
        SaveFaultInjection fault;
        fault.failAt = step;
        // Failing after 1000 bytes lets part of the fixture be written before the error, so the
        // test covers removal of a partial file.
        fault.failAfterBytes = 1000;
        InstallSaveFaultInjection(fault);
        panel.form->Setworkingfolder1Click(QString::fromStdString(other.Path()));
        // The injection is removed right after the call so that the switch back at the end of the
        // loop copies normally.
        ClearSaveFaultInjection();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        // The box names the target file and carries the system's full-disk message text.
        EXPECT_NE(boxes.shown[0].text.find(other.File("historical curves.csv")), std::string::npos);
        EXPECT_NE(boxes.shown[0].text.find("No space left on device"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(other.Path()));
        EXPECT_EQ(panel.form->WorkingFolderUtf8, other.Path());
        // The failed change still moved the working folder to the empty folder, so switching back
        // is needed before the next iteration can copy the history from the original folder again.
        panel.form->Setworkingfolder1Click(QString::fromStdString(panel.folder.Path()));
    }
}
