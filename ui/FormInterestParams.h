#pragma once
// The editor of one DMR parameter set: the 22 rate parameters and the ten funds' parameters in editable
// grids, saved as a parameter file, and the build of the set's yield-curve database (with an Abort
// button that ends the program).
#include "data/RandomStream.h"

#include <QWidget>

#include <memory>
#include <string>

class DMR_ShortRate_IntGenerator;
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
    void ReadAllGrids();
    void ReadBondFund(const std::string& fund);
    void ReadEquityFund(const std::string& fund);
    void DisableControls();
    void EnableControls();
    // The database that belongs to a parameter file: its extension replaced by ".curves".
    static std::string DatabaseNameFor(const std::string& parameterPath);
    // Whether a command that pumps messages (the database build) is under way; the window then refuses
    // to close.
    bool CommandRunning() const { return commandRunning; }

    std::string ParameterPath;
    ParameterListClass* RateParameters = nullptr;
    std::unique_ptr<DMR_ShortRate_IntGenerator> Generator;
    RandomStreamClass RandomEngine;
    // The sample-path and distribution commands are not part of the program yet: their buttons stay
    // disabled, whatever EnableControls does, until this says they are.
    bool RateChartsAvailable = false;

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
    QPushButton* GenerateDBButton;
    QProgressBar* ProgressBar1;
    QLabel* ProgressLabel1;
    QPushButton* AbortButton;
    QPlainTextEdit* AbortMemo;

    TStringGrid* BondParmsGrid;
    QPushButton* BondScenarioButton;
    QChartView* BondSpreadChart;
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

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class BuildScope;
    void BuildInterestRatePage();
    void BuildBondFundPage();
    void BuildEquityFundPage();
    void FillRateGrids();
    // Writes the whole set to path; an "Error" box naming the file and the reason when it fails.
    bool SaveParametersTo(const std::string& path);
    void SetCaption(const std::string& path);

    std::unique_ptr<QProgressBarAdapter> progress;
    std::unique_ptr<QLabelStatusAdapter> status;
    bool commandRunning = false;
};

// The newest parameter editor.
extern TParametersForm* ParametersForm;
