#pragma once
// The editor of one DMR parameter set: the 22 rate parameters and the ten funds' parameters in editable
// grids, saved as a parameter file, and the build of the set's yield-curve database (with an Abort
// button that ends the program); its charts show what the typed values imply before a build.
#include "data/RandomStream.h"
#include "ui/panels/ParameterChartsPanel.h"
#include "ui/services/UnsavedEdits.h"

#include <QWidget>

#include <memory>
#include <string>

class DMR_ShortRate_IntGenerator;
class QBarSet;
class QLineSeries;
class ParameterListClass;
class QChartView;
class QProgressBarAdapter;
class QLabelStatusAdapter;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TStringGrid;

class TParametersForm : public QWidget {
    Q_OBJECT
public:
    // path: the parameter file to show, empty for a new set with the built-in values. A file that the
    // reader rejects throws (std::out_of_range) and no window is made.
    TParametersForm(QWidget* owner, const QString& path);
    ~TParametersForm() override;

    void SaveAsButtonClick();
    void GenerateDBButtonClick();
    void AbortButtonClick();
    // A key that produces a character while the Abort button has the focus.
    void KeyPressAbort();

    void ShowBondFund(const std::string& fund);
    void ShowEquityFund(const std::string& fund);
    // False, with a message naming the cell and what was typed, when a cell is not a number: no value
    // is then changed and the command stops. A value beyond its bounds is clamped and its cell shows it.
    bool ReadAllGrids();
    // ReadAllGrids, but before work ("saving the parameters") the user is first asked whether to go on with
    // values beyond their bounds; No stops the command with nothing changed.
    bool ReadAllGridsBefore(const char* work);
    bool ReadBondFund(const std::string& fund);
    bool ReadEquityFund(const std::string& fund);
    void DisableControls();
    void EnableControls();
    // The database that belongs to a parameter file: its extension replaced by ".curves".
    static std::string DatabaseNameFor(const std::string& parameterPath);
    // Whether the database build is under way.
    bool CommandRunning() const { return commandRunning; }
    // Whether a value cell differs from what the file (or the built-in set) held when it was last opened
    // or saved.
    bool HasUnsavedEdits() const;
    // Whether a chart command is under way; like the build, it keeps the window (and the control panel)
    // from closing, since some of them let messages through while they use the generator.
    bool ChartCommandRunning() const { return chartCommandsRunning > 0; }

    // The chart commands. Each reads the grids back first and draws from the window's own random stream,
    // so the same clicks in two fresh windows give the same charts.
    void ShortRateScenButtonClick();
    void CurrentMeanScenButtonClick();
    void VolMultScenButtonClick();
    void ShortRateDistButtonClick();
    void CurrentMeanDistButtonClick();
    void VolMultDistButtonClick();
    void BondScenarioButtonClick();
    void UpdateEquityChartsButtonClick();
    // The grids read back and loaded, and the model put at r = m = "Ult. mean rev. point" and
    // v = "Mean of vol multiple" (also its startState).
    bool ResetSimulation();
    // Sorts exactly 10,000 values ascending in place (NaN last) and shows the order statistics at indexes
    // 9,900, 9,500, 8,500, 7,000, 5,000, 3,000, 1,500, 500 and 100 in the percentile grid.
    void ShowPercentiles(double* values);
    // The bins (0 .. 100) of the equity charts' histograms: a one-month return in steps of 0.005 from -0.25,
    // a volatility in steps of 0.01 from 0; anything beyond an end, infinities included, counts in the end
    // bin, and a value that is not a number in bin 0.
    static int EquityReturnBin(double monthReturn);
    static int EquityVolBin(double volatility);

    std::string ParameterPath;
    ParameterListClass* RateParameters = nullptr;
    std::unique_ptr<DMR_ShortRate_IntGenerator> Generator;
    RandomStreamClass RandomEngine;
    // The charts of all three pages and their commands.
    std::unique_ptr<TParameterChartsPanel> Charts;

    QTabWidget* PageControl1;
    QWidget* InterestRateTabSheet;
    QWidget* BondFundTabSheet;
    QWidget* EquityFundTabSheet;
    QWidget* Panel1;
    QPushButton* SaveAsButton;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TStringGrid* ShortRateParmsGrid;
    TStringGrid* CurrentMeanParmsGrid;
    TStringGrid* VolatilityMultParmsGrid;
    TStringGrid* TabulatedVolatilityGrid;
    QPushButton* ShortRateDistButton;
    QPushButton* CurrentMeanDistButton;
    QPushButton* VolMultDistButton;
    QPushButton* ShortRateScenButton;
    QPushButton* CurrentMeanScenButton;
    QPushButton* VolMultScenButton;
    QLabel* CalculatingLabel;
    TStringGrid* PercentilesGrid;
    QChartView* Chart1;
    QLineSeries* Series1;
    QPushButton* GenerateDBButton;
    QProgressBar* ProgressBar1;
    QLabel* ProgressLabel1;
    QPushButton* AbortButton;
    QPlainTextEdit* AbortMemo;

    TStringGrid* BondParmsGrid;
    QPushButton* BondScenarioButton;
    QChartView* BondSpreadChart;
    QLineSeries* Series2;
    QLineSeries* Series3;
    QPlainTextEdit* BondPageMemo;

    TStringGrid* EquityParmsGrid;
    QPushButton* UpdateEquityChartsButton;
    QPlainTextEdit* Memo1;
    QLabel* Label5;
    QLabel* EquityFundNameLabel;
    QLabel* TotalReturnLabel;
    QChartView* EquityMeanChart;
    QChartView* EquityVolChart;
    QChartView* EquityReturnChart;
    QLineSeries* Series4;
    QBarSet* Series5;
    QBarSet* Series6;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TypedCell;
    std::vector<TypedCell> FundCells(const std::string& fund) const;
    bool ReadCells(const std::vector<TypedCell>& cells, const char* work = nullptr);
    void BuildInterestRatePage();
    void BuildBondFundPage();
    void BuildEquityFundPage();
    void FillRateGrids();
    // Writes the whole set to path; an "Error" box naming the file and the reason when it fails.
    bool SaveParametersTo(const std::string& path);
    void SetCaption(const std::string& path);
    // The fund a column of the bond or equity grid stands for; column 1's fund for any other column
    // (no cell selected, or the label column).
    static std::string BondFundOfColumn(int col);
    static std::string EquityFundOfColumn(int col);
    // Every bond / equity fund's column shown again from its parameters.
    void ShowBondFunds();
    void ShowEquityFunds();
    std::vector<QPushButton*> RateChartButtons() const;
    void SetRateChartButtonsEnabled(bool enabled);
    // A rate chart command: the grids read back, then the panel draws.
    void ShowRateChart(TParameterChartsPanel::RateVariable variable, bool distribution);

    std::unique_ptr<QProgressBarAdapter> progress;
    std::unique_ptr<QLabelStatusAdapter> status;
    // Every value cell's text, rate grids first, in a fixed order.
    QStringList ValueCellTexts() const;
    UnsavedEdits savedCells;
    bool commandRunning = false;
    int chartCommandsRunning = 0;
};

// The newest parameter editor.
extern TParametersForm* ParametersForm;
