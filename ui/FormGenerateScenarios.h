#pragma once
// The window of the system's main request: a set of DMR scenarios with its ten funds, generated from a
// yield-curve database and a starting curve, written as a scenario-set folder of the working folder.

#include "ui/widgets/MonthSpinEdit.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class HistoricalCurvesClass;
struct ScenarioSetRequest;
class QProgressBarAdapter;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class TStringGrid;

class TFormGenerateScen : public QDialog {
    Q_OBJECT
public:
    explicit TFormGenerateScen(QWidget* owner);
    ~TFormGenerateScen() override;

    void SelectDatabaseButtonClick();
    void OnChangeDate();
    void GenerateButtonClick();
    // Bond rates of that month into column 1 of the grid; a month the history does not hold leaves the
    // grid as it is.
    void SetInitialCurveFromHistory(int yyyymm);
    // Whether a request is under way (the window then refuses to close).
    bool RequestRunning() const { return requestRunning; }

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* ScenarioNameEdit;
    QSpinBox* NumScenariosSpinEdit;
    QSpinBox* NumYearsSpinEdit;
    QPushButton* SelectDatabaseButton;
    QLabel* DatabasePathLabel;
    TMonthSpinEdit* DateSpinEdit;
    TStringGrid* InitialCurveStringGrid;
    QPushButton* GenerateButton;
    QLabel* TaskInProgressLabel;
    QProgressBar* ProgressBar1;

    std::string CurveDatabasePath;
    std::string ScenarioSetName;
    std::string WorkingFolder;
    std::unique_ptr<HistoricalCurvesClass> HistoricalCurves;

public slots:
    // Every way of closing the window ends here; refused while a request runs.
    void done(int result) override;

private:
    void RunRequest(const ScenarioSetRequest& request);

    std::unique_ptr<QProgressBarAdapter> progress;
    bool requestRunning = false;
};

// The newest generation window.
extern TFormGenerateScen* FormGenerateScen;
