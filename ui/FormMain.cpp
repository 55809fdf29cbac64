/*
 * The control panel's window: a fixed-size strip with a menu bar over a one-panel status bar, from
 * which every other window of the program is opened. The constructor registers the window in the
 * global Form1, builds and connects the menus, and then reads the configuration store for the
 * working folder and the start-up flag. Menu handlers pick a file, folder or scenario set, then
 * open a window on it and report any read error in a message box. Changing the working folder
 * saves it to the store, brings the history file into the new folder and checks that file. Closing
 * is refused while a long command runs, and otherwise releases the store and ends the application.
 */
#include "ui/FormMain.h"

#include "data/AtomicSave.h"
#include "data/HistoricalCurves.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "ui/ProductName.h"
#include "ui/services/Configuration.h"
#include "ui/FormAboutBox.h"
#include "ui/FormCurveFromStateVars.h"
#include "ui/FormEmailSupport.h"
#include "ui/FormCIR3.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormHistCurves.h"
#include "ui/FormFundScenarioStats.h"
#include "ui/FormIntScenarioStats.h"
#include "ui/FormInterestParams.h"
#include "ui/FormMeasureFit.h"
#include "ui/dialogs/FormSelectScenarios.h"
#include "ui/FormStartup.h"
#include "ui/FormImportAIRG.h"
#include "ui/FormImportConning.h"
#include "ui/FormUpdateHistory.h"
#include "ui/services/HandlerGuard.h"
#include "ui/services/LongCommand.h"
#include "ui/services/ModalDialogs.h"
#include "ui/widgets/WindowFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>

#include <filesystem>

// Set by the constructor and cleared by the destructor only while it still points at that object,
// so a later panel is never cleared by an earlier one.
TForm1* Form1 = nullptr;

namespace {

// Key names under which the configuration store keeps the working folder and the start-up flag.
const QString WorkingFolderValue = "Working Folder";
const QString StartupScreenValue = "Show startup screen";

// Adds an action with its caption and an object name, so the action can be found by name, for
// example with findChild.
QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

void InstallControlPanelWorkingFolder()
{
    // The lambda reads Form1 on each call, not when it is installed, so it may be installed before
    // the panel exists and then yields an empty string.
    SetWorkingFolderProvider([]() { return Form1 ? Form1->WorkingFolderUtf8 : std::string(); });
}

TForm1::TForm1(QWidget* owner)
    : QMainWindow(owner, Qt::Window | kTitleAndCloseBox)
{
    // Form1 is set first so that anything the constructor triggers can already reach the panel.
    Form1 = this;
    setObjectName("Form1");
    setWindowTitle(kProductName);
    BuildMenu();
    // StatusPanel must exist before ShowWorkingFolder writes to it further down.
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName("StatusPanel");
    statusBar()->setObjectName("StatusBar1");
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->setSizeGripEnabled(false);
    setCentralWidget(new QWidget(this));
    // The central widget has zero height, so the fixed size is the 496-pixel width by the menu
    // bar's height plus the status bar's height.
    centralWidget()->setFixedHeight(0);
    setFixedSize(496, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    move(0, 0);

    const QString modulePath = QCoreApplication::applicationFilePath();
    ModulePath = modulePath.toStdString();
    // The parent folder of the executable, e.g. /opt/app/bin/prog gives /opt/app/bin. It must be
    // set before ReadConfiguration, which derives the default working folder from it.
    ProgramFolder = Utf8FromPath(PathFromUtf8(ModulePath).parent_path());
    ReadConfiguration();
    ShowWorkingFolder();
    HelpFolder = ProgramFolder + "/Help";
    // An empty flag, as on a first run, becomes "Yes" and is saved, so the start-up window shows.
    // Any stored text other than exactly "Yes" keeps the window hidden.
    if (ShowStartupScreen.isEmpty()) {
        ShowStartupScreen = "Yes";
        WriteValue(*Registry, StartupScreenValue, ShowStartupScreen);
    }
    // The start-up window is given no parent, so it is not a child that Qt destroys along with the
    // panel.
    if (StartupWindowWanted()) (new TStartupForm(nullptr))->show();
}

TForm1::~TForm1()
{
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildMenu()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    File1 = MainMenu1->addMenu("&File");
    File1->setObjectName("File1");
    Setworkingfolder1 = AddItem(File1, "Setworkingfolder1", "Set working folder...");
    Updatehistoricaldata1 = AddItem(File1, "Updatehistoricaldata1", "Update historical data...");
    Importexternalfiles1 = File1->addMenu("&Import external files");
    Importexternalfiles1->setObjectName("Importexternalfiles1");
    FromAIRG1 = AddItem(Importexternalfiles1, "FromAIRG1", "From AIRG...");
    FromConning = AddItem(Importexternalfiles1, "FromConning", "From Conning...");
    Exit1 = AddItem(File1, "Exit1", "E&xit");

    Calibrate1 = MainMenu1->addMenu("&Calibrate");
    Calibrate1->setObjectName("Calibrate1");
    Showparms1 = AddItem(Calibrate1, "Showparms1", "&Show parms...");
    Measuregoodnessoffit1 =
        AddItem(Calibrate1, "Measuregoodnessoffit1", "&Measure overall goodness of fit to history...");
    Fithistoricalcurves1 = AddItem(Calibrate1, "Fithistoricalcurves1", "&Fit a historical curve...");
    Curvefromstatevariables1 = AddItem(Calibrate1, "Curvefromstatevariables1", "&Calc curve from state variables...");

    Generate1 = MainMenu1->addMenu("&Generate");
    Generate1->setObjectName("Generate1");
    Generatescenarios1 = AddItem(Generate1, "Generatescenarios1", "Generate &scenarios...");

    Analyze1 = MainMenu1->addMenu("&Analyze");
    Analyze1->setObjectName("Analyze1");
    Intratescenarios1 = AddItem(Analyze1, "Intratescenarios1", "Interest rate scenarios...");
    Investmentfundscenarios1 = AddItem(Analyze1, "Investmentfundscenarios1", "Fund scenarios...");
    CIR31 = AddItem(Analyze1, "CIR31", "&CIR3");
    CIR31->setVisible(false);

    Help1 = MainMenu1->addMenu("&Help");
    Help1->setObjectName("Help1");
    Aboutthisprogram1 = AddItem(Help1, "Aboutthisprogram1", "&About this program");
    Userguide1 = AddItem(Help1, "Userguide1", "&User guide");
    Emailsupport1 = AddItem(Help1, "Emailsupport1", "&Email support...");
    Showstartupmessage1 = AddItem(Help1, "Showstartupmessage1", "&Show startup message");

    ConnectHandler(Setworkingfolder1, &QAction::triggered, this, &TForm1::BrowseForFolder1Execute);
    ConnectHandler(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    ConnectHandler(Showparms1, &QAction::triggered, this, &TForm1::Showparms1Click);
    ConnectHandler(Generatescenarios1, &QAction::triggered, this, &TForm1::Generatescenarios1Click);
    ConnectHandler(Aboutthisprogram1, &QAction::triggered, this, &TForm1::Aboutthisprogram1Click);
    ConnectHandler(Userguide1, &QAction::triggered, this, &TForm1::Userguide1Click);
    ConnectHandler(Emailsupport1, &QAction::triggered, this, &TForm1::Emailsupport1Click);
    ConnectHandler(Showstartupmessage1, &QAction::triggered, this, &TForm1::Showstartupmessage1Click);
    ConnectHandler(Curvefromstatevariables1, &QAction::triggered, this, &TForm1::Curvefromstatevariables1Click);
    ConnectHandler(Fithistoricalcurves1, &QAction::triggered, this, &TForm1::Fithistoricalcurves1Click);
    ConnectHandler(Measuregoodnessoffit1, &QAction::triggered, this, &TForm1::Measuregoodnessoffit1Click);
    ConnectHandler(Intratescenarios1, &QAction::triggered, this, &TForm1::Intratescenarios1Click);
    ConnectHandler(Investmentfundscenarios1, &QAction::triggered, this, &TForm1::Investmentfundscenarios1Click);
    ConnectHandler(Updatehistoricaldata1, &QAction::triggered, this, &TForm1::Updatehistoricaldata1Click);
    // The hidden CIR3 item is still connected, so it works as soon as it is shown or triggered.
    ConnectHandler(CIR31, &QAction::triggered, this, &TForm1::CIR31Click);
    ConnectHandler(FromAIRG1, &QAction::triggered, this, &TForm1::FromAIRG1Click);
    ConnectHandler(FromConning, &QAction::triggered, this, &TForm1::FromConningClick);
}

void TForm1::ReadConfiguration()
{
    // An unwritable store only shows an error. Reading goes on, so the program still starts with
    // whatever values can be read.
    Registry = OpenConfigurationStore();
    // Checking writability creates the folder of the store, as creating the key would.
    if (!Registry->isWritable())
        ShowMessageBox("Unable to create registry key!", "Error", MessageIcon::Error);
    WorkingFolder = ReadValue(*Registry, WorkingFolderValue);
    ShowStartupScreen = ReadValue(*Registry, StartupScreenValue);
    WorkingFolderUtf8 = WorkingFolder.toStdString();
    if (WorkingFolder.isEmpty()) {
        // With no stored folder, the default is the "Scenarios" sibling of the program folder,
        // e.g. /opt/app/bin gives /opt/app/Scenarios. It is written back so that later runs read
        // it.
        WorkingFolderUtf8 = Utf8FromPath(PathFromUtf8(ProgramFolder).parent_path() / "Scenarios");
        WorkingFolder = QString::fromStdString(WorkingFolderUtf8);
        WriteValue(*Registry, WorkingFolderValue, WorkingFolder);
    }
}

void TForm1::ShowWorkingFolder() { StatusPanel->setText("Working folder: " + WorkingFolder); }

QString TForm1::StatusText() const { return StatusPanel->text(); }

// The caption shown by the picker is the shared picker's current Label2 text, which the caller
// must have set beforehand.
std::string TForm1::SelectParameterSet() { return ::SelectParameterSet(SharedPicker().Label2->text()); }

std::string TForm1::SelectCurveDatabase() { return ::SelectCurveDatabase(SharedPicker().Label2->text()); }

// Returns one of three outcomes: a chosen path; an empty string when nothing was picked but the
// user agrees to create a set; or nullopt when the user declines.
std::optional<std::string> TForm1::ChooseParameterSetToEdit()
{
    std::string path = ::SelectParameterSet("to view / edit");
    if (!path.empty()) return path;
    if (ShowMessageBox("Do you want to create a set of parameters?", "Confirm", MessageIcon::Question,
                       MessageButtons::YesNo) == MessageAnswer::Yes)
        return std::string();
    return std::nullopt;
}

std::unique_ptr<ScenarioSetClass> TForm1::SelectAndReadScenarioSet(ScenarioKind kind)
{
    return ::SelectAndReadScenarioSet(kind);
}

std::optional<std::string> TForm1::ChooseCIR3ParameterFile() { return ::ChooseCIR3ParameterFile(this); }

void TForm1::Showparms1Click()
{
    // An empty path from the picker means a new parameter set, and the editor is still opened on
    // it.
    const std::optional<std::string> path = ChooseParameterSetToEdit();
    if (!path) return;
    try {
        auto* form = new TParametersForm(this, QString::fromStdString(*path));
        form->show();
    } catch (const std::exception& e) {
        // A parameter file the reader rejects opens no window.
        ShowMessageBox(std::string("The parameter file cannot be opened.\n") + e.what(), "Error", MessageIcon::Error);
    }
}

// Runs the window modally through ExecModal, so the panel waits until it is closed.
void TForm1::Generatescenarios1Click()
{
    auto* form = new TFormGenerateScen(this);
    ExecModal(*form);
}

void TForm1::Aboutthisprogram1Click()
{
    auto* form = new TAboutBox(this);
    ExecModal(*form);
}

void TForm1::Userguide1Click() { (new THelpForm(this, "Index.htm", HelpFolder))->show(); }

void TForm1::Emailsupport1Click()
{
    auto* form = new TEmailSupportForm(this);
    ExecModal(*form);
}

void TForm1::Showstartupmessage1Click() { (new TStartupForm(nullptr))->show(); }

void TForm1::Curvefromstatevariables1Click()
{
    const std::string path = ::SelectParameterSet("for generating yield curves");
    if (path.empty()) return;
    try {
        (new TCurveFromStateVarsForm(this, path))->show();
    } catch (const std::exception& e) {
        // A parameter file the reader rejects opens no window.
        ShowMessageBox(std::string("The parameter file cannot be opened.\n") + e.what(), "Error", MessageIcon::Error);
    }
}

void TForm1::Fithistoricalcurves1Click()
{
    const std::string path = ::SelectCurveDatabase("for fitting yield curves");
    if (path.empty()) return;
    // Only runtime_error is caught here; any other exception from the window's constructor leaves
    // this handler.
    try {
        (new THistoricalCurvesForm(this, path))->show();
    } catch (const std::runtime_error& e) {
        // A database without every node cannot be fitted: no window.
        ShowMessageBox(e.what(), "File read error", MessageIcon::Error);
    }
}

void TForm1::Measuregoodnessoffit1Click()
{
    const std::string path = ::SelectCurveDatabase("for measuring historical fit");
    if (path.empty()) return;
    TMeasureFitForm* form = nullptr;
    // Only the construction is inside the try. Show and Calculate run outside it, so their
    // exceptions are not turned into this message box. Calculate runs after show, so the window is
    // already on screen while it calculates.
    try {
        form = new TMeasureFitForm(this, QString::fromStdString(path));
    } catch (const std::runtime_error& e) {
        // A database without every node cannot be fitted: no window.
        ShowMessageBox(e.what(), "File read error", MessageIcon::Error);
        return;
    }
    form->show();
    form->Calculate();
}

void TForm1::Intratescenarios1Click()
{
    std::unique_ptr<ScenarioSetClass> set = ::SelectAndReadScenarioSet(ScenarioKind::InterestRates);
    // A null set means nothing was picked or read, and no window opens. Otherwise ownership of the
    // set moves into the statistics window.
    if (!set) return;
    auto* form = new TIntScenarioStatsForm(this, std::move(set));
    form->show();
}

void TForm1::Investmentfundscenarios1Click()
{
    std::unique_ptr<ScenarioSetClass> set = ::SelectAndReadScenarioSet(ScenarioKind::Funds);
    if (!set) return;
    auto* form = new TFundScenarioStatsForm(this, std::move(set));
    form->show();
}

void TForm1::Updatehistoricaldata1Click()
{
    auto* form = new TUpdateHistoryForm(this);
    form->show();
}

void TForm1::FromAIRG1Click() { (new TImportAIRGForm(this))->show(); }

void TForm1::FromConningClick() { (new TImportConningForm(this))->show(); }

void TForm1::CIR31Click()
{
    const std::optional<std::string> path = ChooseCIR3ParameterFile();
    if (!path) return;
    // Only CIR3ParameterSetError is handled here; any other exception passes on.
    try {
        auto* form = new TCIR3Form(this, QString::fromStdString(*path));
        form->show();
    } catch (const CIR3ParameterSetError& e) {
        // Another model's file, or a partial one: no window on it. A file that cannot be read at all
        // goes on to the application's error box.
        ShowMessageBox(e.what(), "File read error", MessageIcon::Error);
    }
}

void TForm1::BrowseForFolder1Execute()
{
    std::optional<QString> folder = ChooseFolder(this, "Select the working folder...", WorkingFolder);
    // A cancelled dialog returns nullopt and leaves the working folder unchanged.
    if (folder) Setworkingfolder1Click(*folder);
}

void TForm1::Setworkingfolder1Click(const QString& folder)
{
    // The old folder's history goes to the new folder as its bytes, whatever part of it loads.
    const std::string source = WorkingFolderUtf8 + "/historical curves.csv";
    WorkingFolder = folder;
    // Registry is null once closeEvent has released it; the folder then changes in memory only.
    if (Registry) WriteValue(*Registry, WorkingFolderValue, WorkingFolder);
    ShowWorkingFolder();
    WorkingFolderUtf8 = WorkingFolder.toStdString();
    // A new folder starts with the old history; whatever already bears the name is the user's and stays.
    const std::string target = WorkingFolderUtf8 + "/historical curves.csv";
    std::error_code ec;
    // symlink_status counts even a dangling link at the target as present, so it is not replaced.
    // A status error gives none, which exists treats as absent. Example: switching from /a to /b,
    // where only /a holds the file, copies /a's file to /b. Choosing the same folder copies
    // nothing, because the target already exists.
    if (!std::filesystem::exists(std::filesystem::symlink_status(PathFromUtf8(target), ec))) {
        if (std::filesystem::exists(PathFromUtf8(source), ec)) {
            if (!CopyFileTo(source, target)) ReportSaveFailure(LastSaveFailure());
        } else {
            // No history in the old folder: the new one starts with an empty history.
            HistoricalCurvesClass empty;
            if (!empty.Save(target)) ReportSaveFailure(LastSaveFailure());
        }
    }
    // This runs after the copy or the empty save, so the check reads the file now in the new
    // folder.
    TellHistoryProblem();
}

void TForm1::TellHistoryProblem()
{
    HistoricalCurvesClass history;
    TellIfStoppedEarly(history);
}

// close() goes through closeEvent, so the running-command check also applies to Exit.
void TForm1::Exit1Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing destroys every window the panel owns, including one whose command is still running.
    if (LongCommandRunning()) {
        event->ignore();
        // The refusal is shown in the status bar for 5000 ms instead of in a dialog.
        statusBar()->showMessage("Please wait until the running command ends.", 5000);
        return;
    }
    // Releasing the QSettings object before quitting lets its destructor write any pending
    // changes.
    Registry.reset();
    event->accept();
    // quit ends the event loop even while top-level windows without a parent, such as the start-up
    // window, are still open.
    QCoreApplication::quit();
}
