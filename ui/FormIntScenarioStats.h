#pragma once
// The interest-rate statistics window: ten pages of statistics and charts of one scenario set's rates,
// compared with the working folder's historical curves. Only the page on show is computed, from scratch,
// whenever the page, the maturity or "Show historical" changes. The window owns the set it is given and
// the history it loads, and frees both when it closes. Each page is its own widget (ui/intstats/), given
// the set, the history and the choices when it is built; the window keeps the names of their components.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class HistoricalCurvesClass;
struct IntStatsInput;
class TConsistencyPage;
class TCurveShapesPage;
class TDispersionChartPage;
class TDispersionTablePage;
class TDistributionChartPage;
class TDistributionTablePage;
class TLowForLongPage;
class TScenarioPathPage;
class TSlopeChartPage;
class TVolatilityPage;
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

    // The slope page's distance between the historical and the model points (TSlopeChartPage).
    double SlopeDistributionDistance(bool historicalToModel) const;

    std::unique_ptr<ScenarioSetClass> ScenarioSet;
    std::unique_ptr<HistoricalCurvesClass> HistoricalCurves;
    // Threads of the pages that spread their scenarios (IntStatsInput::buildThreads).
    int BuildThreads = 0;

    QWidget* Panel1;
    QLabel* Label1;
    QLabel* ScenarioSetNameLabel;
    QCheckBox* HistoricalCheckBox;
    QWidget* Panel3;
    TRadioGroup* MaturityRadioGroup;
    QTabWidget* PageControl1;

    // The pages, in page order.
    TDistributionTablePage* DistributionTablePage;
    TDistributionChartPage* DistributionChartPage;
    TDispersionTablePage* DispersionTablePage;
    TDispersionChartPage* DispersionChartPage;
    TSlopeChartPage* SlopeChartPage;
    TCurveShapesPage* CurveShapesPage;
    TLowForLongPage* LowForLongPage;
    TVolatilityPage* VolatilityPage;
    TConsistencyPage* ConsistencyPage;
    TScenarioPathPage* PathPage;

    // The pages' components by the names the window has always given them.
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
    QLabel* ShapesNoteLabel;

    QWidget* LowForLongTabSheet;
    TStringGrid* LLStringGrid;
    QLabel* LLNoteLabel;
    QPlainTextEdit* LLMemo;

    QWidget* VolatilityTabSheet;
    QLabel* VolatilityPanel;
    TStringGrid* VolatilityStringGrid;
    QLabel* VolatilityNoteLabel;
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
    void AddPages();
    // What the pages are built from: the set, the history and the window's choices.
    IntStatsInput Input() const;
};

// The newest interest-rate statistics window.
extern TIntScenarioStatsForm* IntScenarioStatsForm;
