#include "ui/FormMain.h"

#include "data/AtomicSave.h"
#include "data/HistoricalCurves.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/UiSeams.h"
#include "ui/FormCurveFromStateVars.h"
#include "ui/FormGenerateScenarios.h"
#include "ui/FormInterestParams.h"
#include "ui/FormSelectScenarios.h"
#include "ui/LongCommand.h"
#include "ui/ModalDialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>

#include <filesystem>

TForm1* Form1 = nullptr;

namespace {

const QString WorkingFolderValue = "Working Folder";
const QString StartupScreenValue = "Show startup screen";

QAction* AddItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

} // namespace

TForm1::TForm1(QWidget* owner)
    : QMainWindow(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint)
{
    Form1 = this;
    setObjectName("Form1");
    setWindowTitle("Stochastic generator of economic scenarios");
    BuildMenu();
    StatusPanel = new QLabel(this);
    StatusPanel->setObjectName("StatusPanel");
    statusBar()->setObjectName("StatusBar1");
    statusBar()->addWidget(StatusPanel, 1);
    statusBar()->setSizeGripEnabled(false);
    setCentralWidget(new QWidget(this));
    centralWidget()->setFixedHeight(0);
    setFixedSize(496, menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    move(0, 0);

    const QString modulePath = QCoreApplication::applicationFilePath();
    ModulePath = modulePath.toStdString();
    ProgramFolder = Utf8FromPath(PathFromUtf8(ModulePath).parent_path());
    ReadConfiguration();
    ShowWorkingFolder();
    HelpFolder = ProgramFolder + "/Help";
    if (ShowStartupScreen.isEmpty()) {
        ShowStartupScreen = "Yes";
        WriteValue(StartupScreenValue, ShowStartupScreen);
    }
    // The start-up window opens here, once it exists, when StartupWindowWanted().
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

    // These open windows that are not part of the program yet; each item is enabled with its window.
    for (QAction* pending : {Updatehistoricaldata1, FromAIRG1, FromConning, Measuregoodnessoffit1,
                             Fithistoricalcurves1, Intratescenarios1,
                             Investmentfundscenarios1, CIR31, Aboutthisprogram1, Userguide1, Emailsupport1,
                             Showstartupmessage1})
        pending->setEnabled(false);

    connect(Setworkingfolder1, &QAction::triggered, this, &TForm1::BrowseForFolder1Execute);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(Showparms1, &QAction::triggered, this, &TForm1::Showparms1Click);
    connect(Generatescenarios1, &QAction::triggered, this, &TForm1::Generatescenarios1Click);
    connect(Curvefromstatevariables1, &QAction::triggered, this, &TForm1::Curvefromstatevariables1Click);
}

void TForm1::ReadConfiguration()
{
    Registry = std::make_unique<QSettings>("Kestrane", "Generator");
    // Checking writability creates the folder of the store, as creating the key would.
    if (!Registry->isWritable())
        ShowMessageBox("Unable to create registry key!", "Error", MessageIcon::Error);
    WorkingFolder = ReadValue(WorkingFolderValue);
    ShowStartupScreen = ReadValue(StartupScreenValue);
    WorkingFolderUtf8 = WorkingFolder.toStdString();
    if (WorkingFolder.isEmpty()) {
        WorkingFolderUtf8 = Utf8FromPath(PathFromUtf8(ProgramFolder).parent_path() / "Scenarios");
        WorkingFolder = QString::fromStdString(WorkingFolderUtf8);
        WriteValue(WorkingFolderValue, WorkingFolder);
    }
}

QString TForm1::ReadValue(const QString& name) const
{
    if (!Registry) return QString();
    // Value names are matched without regard to case, as the registry does.
    for (const QString& key : Registry->childKeys())
        if (key.compare(name, Qt::CaseInsensitive) == 0) return Registry->value(key).toString();
    return QString();
}

void TForm1::WriteValue(const QString& name, const QString& value)
{
    if (!Registry || !Registry->isWritable()) return;
    QString key = name;
    for (const QString& existing : Registry->childKeys())
        if (existing.compare(name, Qt::CaseInsensitive) == 0) key = existing;
    Registry->setValue(key, value);
    // Qt writes the store atomically; a store that could not be written keeps its previous contents.
    Registry->sync();
    if (Registry->status() != QSettings::NoError)
        ReportSaveFailure({Registry->fileName().toStdString(), Registry->status() == QSettings::AccessError
                                                                   ? "the settings file could not be written"
                                                                   : "the settings file is not in the expected format"});
}

void TForm1::ShowWorkingFolder() { StatusPanel->setText("Working folder: " + WorkingFolder); }

QString TForm1::StatusText() const { return StatusPanel->text(); }

TSelectScenariosForm& TForm1::Picker()
{
    if (!SelectScenariosForm) SelectScenariosForm = new TSelectScenariosForm(this);
    return *SelectScenariosForm;
}

std::string TForm1::RunPicker(const std::vector<std::string>& names, const QString& caption, const QString& label1)
{
    TSelectScenariosForm& picker = Picker();
    picker.setWindowTitle(caption);
    picker.Label1->setText(label1);
    picker.FillList(names);
    picker.ShowModal();
    return picker.Selection;
}

std::string TForm1::SelectFile(const std::string& extension, const QString& caption, const QString& label1,
                               const std::string& emptyMessage)
{
    std::vector<std::string> names = ListFilesWithExtension(WorkingFolderUtf8, extension);
    if (names.empty()) {
        ShowMessageBox(emptyMessage, "Information", MessageIcon::Information);
        return std::string();
    }
    std::string selection = RunPicker(names, caption, label1);
    if (selection.empty()) return std::string();
    return WorkingFolderUtf8 + "/" + selection;
}

std::string TForm1::SelectParameterSet()
{
    return SelectFile(".param", "Available parameter sets", "Select a parameter set",
                      "There are no parameter files in the working folder.");
}

std::string TForm1::SelectCurveDatabase()
{
    return SelectFile(".curves", "Available yeild curve databases", "Select a curve database",
                      "There are no yield curve databases in the working folder.  To create one, use the "
                      "Calibrate | Show parms... menu item then click the button to create a yield curve database.");
}

std::optional<std::string> TForm1::ChooseParameterSetToEdit()
{
    Picker().Label2->setText("to view / edit");
    std::string path = SelectParameterSet();
    if (!path.empty()) return path;
    if (ShowMessageBox("Do you want to create a set of parameters?", "Confirm", MessageIcon::Question,
                       MessageButtons::YesNo) == MessageAnswer::Yes)
        return std::string();
    return std::nullopt;
}

std::unique_ptr<ScenarioSetClass> TForm1::SelectAndReadScenarioSet(ScenarioKind kind)
{
    std::vector<std::string> folders = ListSubfolders(WorkingFolderUtf8);
    if (folders.empty()) {
        ShowMessageBox("There are no scenario sets in the working folder.  To generate scenarios, use the menu's "
                       "Generate command.",
                       "Information", MessageIcon::Information);
        return nullptr;
    }
    Picker().Label2->setText("for analysis");
    std::string selection = RunPicker(folders, "Available scenario folders", "Select a set of scenarios");
    if (selection.empty()) return nullptr;
    const std::string folder = WorkingFolderUtf8 + "/" + selection;
    auto set = std::make_unique<ScenarioSetClass>();
    const bool read = kind == ScenarioKind::InterestRates ? set->ReadInterestScenarios(folder)
                                                          : set->ReadFundScenarios(folder);
    if (!read) return nullptr;
    set->name = ScenarioSetClass::NameFromPath(folder);
    return set;
}

std::optional<std::string> TForm1::ChooseCIR3ParameterFile()
{
    FileDialogRequest request;
    request.caption = "Open";
    request.folder = WorkingFolder;
    request.filter = "parameter files (*.param)";
    request.defaultSuffix = "param";
    std::optional<QString> file = ChooseOpenFile(this, request);
    if (!file) return std::nullopt;
    return file->toStdString();
}

void TForm1::Showparms1Click()
{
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

void TForm1::Generatescenarios1Click()
{
    auto* form = new TFormGenerateScen(this);
    ExecModal(*form);
}

void TForm1::Curvefromstatevariables1Click()
{
    Picker().Label2->setText("for generating yield curves");
    const std::string path = SelectParameterSet();
    if (path.empty()) return;
    try {
        (new TCurveFromStateVarsForm(this, path))->show();
    } catch (const std::exception& e) {
        // A parameter file the reader rejects opens no window.
        ShowMessageBox(std::string("The parameter file cannot be opened.\n") + e.what(), "Error", MessageIcon::Error);
    }
}

void TForm1::BrowseForFolder1Execute()
{
    std::optional<QString> folder = ChooseFolder(this, "Select the working folder...", WorkingFolder);
    if (folder) Setworkingfolder1Click(*folder);
}

void TForm1::Setworkingfolder1Click(const QString& folder)
{
    // Loaded before the change, so that it holds the old folder's history.
    HistoricalCurvesClass history;
    WorkingFolder = folder;
    WriteValue(WorkingFolderValue, WorkingFolder);
    ShowWorkingFolder();
    WorkingFolderUtf8 = WorkingFolder.toStdString();
    // A new folder starts with the old history; whatever already bears the name is the user's and stays.
    const std::string target = WorkingFolderUtf8 + "/historical curves.csv";
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(PathFromUtf8(target), ec)) && !history.Save(target))
        ReportSaveFailure(LastSaveFailure());
}

void TForm1::Exit1Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing destroys every window the panel owns, including one whose command is still running.
    if (LongCommandRunning()) {
        event->ignore();
        statusBar()->showMessage("Please wait until the running command ends.", 5000);
        return;
    }
    Registry.reset();
    event->accept();
    QCoreApplication::quit();
}
