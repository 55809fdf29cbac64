#pragma once
// The interest-rate statistics window: ten pages of statistics and charts of one scenario set's rates,
// compared with the working folder's historical curves. Only the page on show is computed, from scratch,
// whenever the page, the maturity or "Show historical" changes. The window owns the set it is given and
// the history it loads, and frees both when it closes.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class HistoricalCurvesClass;
class QBarSet;
class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPlainTextEdit;
class QScatterSeries;
class QSpinBox;
class QTabWidget;
class ScenarioSetClass;
class TRadioGroup;
class TStringGrid;
class YieldCurveClass;

class TIntScenarioStatsForm : public QWidget {
    Q_OBJECT
public:
    // Takes the set; loads the working folder's history; shows page 0.
    TIntScenarioStatsForm(QWidget* owner, std::unique_ptr<ScenarioSetClass> set);
    ~TIntScenarioStatsForm() override;

    // Sets the check box's visibility and the maturity group's enabling for the page on show, then
    // builds that page.
    void UpdateActivePage();
    void OnChangePage();
    void OnClickHistoricalCheckBox();
    void OnChangeMaturity();
    void OnChangeScenarioNum();
    // Frees the set and the history; the window then shows what it showed and builds nothing more.
    void OnCloseForm();

    // The page builders, one per page in page order.
    void ShowDistributionTable();
    void ShowDistributionChart();
    void ShowDispersionTable();
    void ShowDispersionChart();
    void ShowSlopeChart();
    void ShowCurveShapes();
    void ShowLowForLong();
    void ShowVolatility();
    void ShowConsistency();
    void ShowScenarioPath();

    // The mean distance, x 100, from each historical (1-year, 20-year) point to its nearest model point
    // (historicalToModel), or from each model point to its nearest historical point; the model points
    // are the first 1,000 scenarios at month 600. A side without points counts as 1000.0 away; NaN when
    // there is nothing to average over.
    double SlopeDistributionDistance(bool historicalToModel) const;

    // The month the end-of-set pages look at: 600 (50 years), or the set's last month when it is shorter.
    int HorizonMonth() const;
    // "" at month 600; otherwise what a title adds to say which month it shows.
    QString HorizonNote() const;

    std::unique_ptr<ScenarioSetClass> ScenarioSet;
    std::unique_ptr<HistoricalCurvesClass> HistoricalCurves;
    // Threads of the builders that spread their scenarios (<= 0: one per hardware thread); every count
    // shows the same.
    int BuildThreads = 0;

    QWidget* Panel1;
    QLabel* Label1;
    QLabel* ScenarioSetNameLabel;
    QCheckBox* HistoricalCheckBox;
    QWidget* Panel3;
    TRadioGroup* MaturityRadioGroup;
    QTabWidget* PageControl1;

    QWidget* DistTableTabSheet;
    TStringGrid* DistributionStringGrid;
    QChartView* SCurveChart;
    QLineSeries* Series6;
    QLineSeries* Series7;

    QWidget* DistChartTabSheet;
    QChartView* DistributionChart;
    QBarSet* Series3;
    QBarSet* Series4;

    QWidget* DispersionTableTabSheet;
    QLabel* DispersionTablePanel;
    TStringGrid* DispersionStringGrid;

    QWidget* DispersionChartTabSheet;
    QChartView* DispersionChart;
    QLineSeries* Series12;
    QLineSeries* Series13;
    QLineSeries* Series14;
    QLineSeries* Series15;
    QLineSeries* Series16;
    QLineSeries* Series17;
    QLineSeries* Series18;

    QWidget* SlopeChartTabSheet;
    QChartView* SlopeChart;
    QScatterSeries* Series1;
    QScatterSeries* Series2;
    QLineSeries* Series5;
    QWidget* Panel4;
    QLabel* SlopeErrorLabel;

    QWidget* CurveShapesTabSheet;
    TStringGrid* ShapesStringGrid;

    QWidget* LowForLongTabSheet;
    TStringGrid* LLStringGrid;
    QPlainTextEdit* LLMemo;

    QWidget* VolatilityTabSheet;
    QLabel* VolatilityPanel;
    TStringGrid* VolatilityStringGrid;
    QPlainTextEdit* VolatilityMemo;

    QWidget* ConsistencyTabSheet;
    QChartView* ConsistencyChart;
    QLineSeries* Series8;
    QLineSeries* Series9;
    QWidget* Panel5;
    QLabel* ConsistencyLabel;

    QWidget* PathTabSheet;
    QWidget* Panel7;
    QLabel* Label2;
    QSpinBox* ScenarioNumSpinEdit;
    QChartView* PathChart;
    QLineSeries* Series10;
    QLineSeries* Series11;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildFrame();
    void BuildDistributionPages();
    void BuildDispersionPages();
    void BuildSlopePage();
    void BuildShapeAndLowRatePages();
    void BuildVolatilityPage();
    void BuildConsistencyPage();
    void BuildPathPage();

    // The selected maturity's index, series name ("10yr rate") and label ("10yr").
    int Maturity() const;
    std::string MaturitySeries() const;
    QString MaturityLabel() const;
    // The curves of the historical months the history loops visit: from the first month while the key is
    // below the last, stepping by one month (a month part of 13 moves to January after the test, so the
    // last month takes part only when it is a January); months the history lacks are skipped.
    std::vector<const YieldCurveClass*> HistoricalMonthCurves() const;
    // Value of the selected maturity at month t of every scenario, in scenario order, each read from the
    // curve at that month (as the dispersion pages read them).
    std::vector<double> ParYieldsAt(int t) const;
};

// The newest interest-rate statistics window.
extern TIntScenarioStatsForm* IntScenarioStatsForm;
