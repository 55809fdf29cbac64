#pragma once
// The main control panel: a menu bar over a status bar, from which every other window is opened. It holds
// the configuration (working folder, start-up flag), the program, help and working folders that the other
// windows read, and the pickers of a parameter set, a yield-curve database and a scenario set.
#include "ui/dialogs/Pickers.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSettings;
class ScenarioSetClass;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The pickers of ui/dialogs/Pickers.h, for the menu's commands: the caller sets the shared picker's Label2
    // first. Other windows call the pickers themselves.
    std::string SelectParameterSet();
    std::string SelectCurveDatabase();

    // "&Show parms...": the parameter file the editor opens, an empty path for a new set, or nothing.
    std::optional<std::string> ChooseParameterSetToEdit();
    // The Analyze commands' picker and reader; the statistics window takes the set.
    std::unique_ptr<ScenarioSetClass> SelectAndReadScenarioSet(ScenarioKind kind);
    // The hidden "&CIR3" item: the parameter file chosen in the file dialog, or nothing.
    std::optional<std::string> ChooseCIR3ParameterFile();

    // Menu handlers.
    void BrowseForFolder1Execute();
    void Setworkingfolder1Click(const QString& folder);
    // Tells, once, when the working folder's history cannot be read to its end (line, reason, and the
    // last month that loaded); called when the panel is shown and when the working folder changes.
    void TellHistoryProblem();
    void Exit1Click();
    void Showparms1Click();
    void Generatescenarios1Click();
    void Aboutthisprogram1Click();
    void Userguide1Click();
    void Emailsupport1Click();
    void Showstartupmessage1Click();
    void Curvefromstatevariables1Click();
    void Fithistoricalcurves1Click();
    void Measuregoodnessoffit1Click();
    // "Interest rate scenarios...": the picked set in a new interest-rate statistics window, which takes it.
    void Intratescenarios1Click();
    // "Fund scenarios...": the picked set's funds in a new fund statistics window, which takes the set.
    void Investmentfundscenarios1Click();
    void Updatehistoricaldata1Click();
    // "From AIRG...": a new AIRG import window, modeless.
    void FromAIRG1Click();
    // "From Conning...": a new Conning import window, modeless.
    void FromConningClick();
    // Opens a new CIR3 window on the parameter file chosen in the file dialog.
    void CIR31Click();

    // Whether start-up asks for the start-up window: only the exact text "Yes" does.
    bool StartupWindowWanted() const { return ShowStartupScreen == "Yes"; }
    // The text of the status bar's one panel.
    QString StatusText() const;

    std::string ModulePath;
    std::string ProgramFolder;
    std::string HelpFolder;
    std::string WorkingFolderUtf8;
    std::unique_ptr<QSettings> Registry;
    QString WorkingFolder;
    QString ShowStartupScreen;

    QMenu* File1;
    QMenu* Importexternalfiles1;
    QMenu* Calibrate1;
    QMenu* Generate1;
    QMenu* Analyze1;
    QMenu* Help1;
    QAction* Setworkingfolder1;
    QAction* Updatehistoricaldata1;
    QAction* FromAIRG1;
    QAction* FromConning;
    QAction* Exit1;
    QAction* Showparms1;
    QAction* Measuregoodnessoffit1;
    QAction* Fithistoricalcurves1;
    QAction* Curvefromstatevariables1;
    QAction* Generatescenarios1;
    QAction* Intratescenarios1;
    QAction* Investmentfundscenarios1;
    QAction* CIR31;
    QAction* Aboutthisprogram1;
    QAction* Userguide1;
    QAction* Emailsupport1;
    QAction* Showstartupmessage1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void ReadConfiguration();
    void ShowWorkingFolder();

    QLabel* StatusPanel;
};

// The one control panel, created first and living until the program ends.
extern TForm1* Form1;

// Gives the engine the control panel's working folder, empty while there is no panel.
void InstallControlPanelWorkingFolder();
