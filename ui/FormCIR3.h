#pragma once
// The window of the three-factor CIR model: its 19 parameters shown, edited, saved and read as a reduced
// parameter file; interest-rate scenario sets generated with it from a historical or typed starting
// curve; and the parameter set's fit to history measured month by month, with two charts.
#include "ui/widgets/MonthSpinEdit.h"
#include "ui/services/UnsavedEdits.h"

#include <QWidget>

#include <memory>
#include <vector>
#include <string>

class CIR3FitMeasureClass;
struct CIR3ScenarioSetRequest;
class FitRecordClass;
class HistoricalCurvesClass;
class ParameterListClass;
class QChartView;
class TFitMeasureChartPanel;
class QLabel;
class QLineEdit;
class QLineSeries;
class QProgressBar;
class QProgressBarAdapter;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TStringGrid;

class TCIR3Form : public QWidget {
    Q_OBJECT
public:
    // path: the parameter file to open. A file that cannot be read throws std::runtime_error naming it,
    // one that is not a complete CIR3 set CIR3ParameterSetError; no window is made then.
    TCIR3Form(QWidget* owner, const QString& path);
    ~TCIR3Form() override;

    void SaveButtonClick();
    void ReadButtonClick();
    void OnChangePage();
    void GenerateButtonClick();
    void OnChangeDate();
    void ChartFitErrorButtonClick();
    void ChartNoiseButtonClick();

    // The list into the grid ("%.4f", "RN rev 3" "%.7f"), then read back, so the list holds what is shown.
    void ShowParameters();
    // Every cell into its parameter, clamped to its bounds, a clamped value shown in its cell. A cell that is
    // not a number is refused with an "Information" box naming it and what was typed: false, nothing changed.
    bool ReadParametersFromGrid();
    void SetInitialCurveFromHistory(int yyyymm);
    void StartMeasureFit();
    void MeasureFit();
    // Whether a generation or a measurement is under way (they pump messages; the window then refuses
    // to close and offers no other command).
    bool CommandRunning() const { return commandRunning; }
    // Whether a parameter cell differs from the file as it was last read or saved.
    bool HasUnsavedEdits() const;

    std::string ParameterPath;
    std::string ScenarioSetName;
    std::string WorkingFolder;
    ParameterListClass* Parameters = nullptr;
    std::unique_ptr<HistoricalCurvesClass> HistoricalCurves;
    std::unique_ptr<CIR3FitMeasureClass> FitMeasure;

    QLabel* Label1;
    QLabel* ParmPathLabel;
    QTabWidget* PageControl1;

    QWidget* ParametersTabSheet;
    TStringGrid* ParmsStringGrid;
    QPushButton* SaveButton;
    QPushButton* ReadButton;

    QWidget* GenerateTabSheet;
    QLabel* Label5;
    QLineEdit* ScenarioNameEdit;
    QLabel* Label7;
    QSpinBox* NumScenariosSpinEdit;
    QLabel* Label8;
    QSpinBox* NumYearsSpinEdit;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label9;
    TMonthSpinEdit* DateSpinEdit;
    TStringGrid* InitialCurveStringGrid;
    QPushButton* GenerateButton;
    QLabel* TaskInProgressLabel;
    QProgressBar* ProgressBar2;

    QWidget* MeasureFitTabSheet;
    QLabel* CalculationLabel;
    QLabel* Label2;
    QLabel* YieldCurveFitLabel;
    QLabel* Label3;
    QLabel* NoiseValueLabel;
    QPushButton* ChartFitErrorButton;
    QPushButton* ChartNoiseButton;
    QProgressBar* ProgressBar1;
    QChartView* Chart1;
    QLineSeries* Series1;
    QLineSeries* Series2;
    // The chart of the latest measurement, month by month (Chart1, Series1, Series2 are its own).
    std::unique_ptr<TFitMeasureChartPanel> FitChart;

protected:
    // The form's close: refused while a command runs; otherwise the measure (with the generator and its
    // parameter list) and the history are deleted.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildParametersPage();
    void BuildGeneratePage();
    void BuildMeasureFitPage();
    void RunGeneration(const CIR3ScenarioSetRequest& request);
    // What a running command disables: every command that could start beside it (a page change would
    // reload or refit the generator in use).
    std::vector<QWidget*> CommandControls() const;

    QStringList ParameterCellTexts() const;
    UnsavedEdits savedCells;
    std::unique_ptr<QProgressBarAdapter> generationProgress;
    std::unique_ptr<QProgressBarAdapter> measureProgress;
    bool commandRunning = false;
    int shownPage = 0;
};

// The newest CIR3 window.
extern TCIR3Form* CIR3Form;
