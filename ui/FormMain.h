#pragma once
// The main control panel: a menu bar over a status bar, from which every other window is opened. It holds
// the configuration (working folder, start-up flag), the program, help and working folders that the other
// windows read, and the pickers of a parameter set, a yield-curve database and a scenario set.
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
class TSelectScenariosForm;

enum class ScenarioKind { InterestRates, Funds };

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);
    ~TForm1() override;

    // The full path of the chosen file of the working folder, or an empty text when there is nothing to
    // choose or the user cancels. The caller sets the picker's Label2 first.
    // The shared list picker (made on first use); callers set its Label2 before a choice.
    TSelectScenariosForm& Picker();
    std::string SelectParameterSet();
    std::string SelectCurveDatabase();

    // "&Show parms...": the parameter file the editor opens, an empty path for a new set, or nothing.
    std::optional<std::string> ChooseParameterSetToEdit();
    // The Analyze commands' picker and reader: the set of the chosen scenario folder, read with the reader
    // of kind and named after the folder; nothing when there is no folder, the user cancels or the
    // reader fails (it reports why itself). The statistics window takes the set.
    std::unique_ptr<ScenarioSetClass> SelectAndReadScenarioSet(ScenarioKind kind);
    // The hidden "&CIR3" item: the parameter file chosen in the file dialog, or nothing.
    std::optional<std::string> ChooseCIR3ParameterFile();

    // Menu handlers.
    void BrowseForFolder1Execute();
    void Setworkingfolder1Click(const QString& folder);
    void Exit1Click();
    void Showparms1Click();
    void Generatescenarios1Click();
    void Curvefromstatevariables1Click();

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
    QString ReadValue(const QString& name) const;
    void WriteValue(const QString& name, const QString& value);
    std::string RunPicker(const std::vector<std::string>& names, const QString& caption, const QString& label1);
    std::string SelectFile(const std::string& extension, const QString& caption, const QString& label1,
                           const std::string& emptyMessage);

    QLabel* StatusPanel;
};

// The one control panel, created first and living until the program ends.
extern TForm1* Form1;
