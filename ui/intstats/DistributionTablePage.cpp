/*
 * Compares the chosen maturity's rate across the scenarios at the horizon month with the same
 * maturity across every stored historical curve. Show fills column 1 of the grid with the scenario
 * percentiles and column 2 with the historical ones. It then scores their gap as a weighted fit
 * error and draws both as S-curves of level against rate. Both arrays of eleven percentiles are
 * built first, because the fit error and the chart both read them.
 */
#include "ui/intstats/DistributionTablePage.h"

#include "data/HistoricalCurves.h"
#include "data/Percentile.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLegend>
#include <QLineSeries>

#include <algorithm>

namespace {

// Levels run down column 0. Rows 1 and 11 are headed Max and Min instead of their levels, the nine
// inner levels show with two decimals, and row 12 holds the fit error.
void SetLevelLabels(TStringGrid* grid)
{
    grid->SetCells(0, 1, "Max");
    for (int j = 1; j <= 9; ++j) grid->SetCells(0, j + 1, FixedText(ScenarioSetClass::percentileLevels[j], 2));
    grid->SetCells(0, 11, "Min");
    grid->SetCells(1, 0, "Scenarios");
    grid->SetCells(2, 0, "Historical");
    grid->SetCells(0, 12, "Fit error");
}

// The weight of a level's squared gap: doubled in the lower tail (below 0.2), and doubled again where
// the scenarios are narrower than history (above the median and below it, or below and above it).
double FitWeight(double level, double scenario, double history)
{
    // At level 0.1, with scenarios at 0.03 and history at 0.02, both rules apply and the weight is
    // 4. At level 0.5 neither rule can apply, so it stays 1.
    double w = 1.0;
    if (level < 0.2) w *= 2.0;
    if ((level > 0.5 && scenario < history) || (level < 0.5 && scenario > history)) w *= 2.0;
    return w;
}

} // namespace

TDistributionTablePage::TDistributionTablePage()
{
    setObjectName("DistTableTabSheet");
    DistributionStringGrid = new TStringGrid(3, 13, this, "DistributionStringGrid");
    DistributionStringGrid->SetEditable(false);
    SCurveChart = NewChart(this, "SCurveChart", QString());
    QChart* sCurve = SCurveChart->chart();
    SetTickInterval(SetXAxis(sCurve, -0.02, 0.25, "rate"), 0.05);
    SetYAxis(sCurve, 0.0, 1.0, "percentile");
    Series6 = AddLineSeries(sCurve, "Historical");
    Series6->setObjectName("Series6");
    ShowAsHistory(Series6);
    Series7 = AddLineSeries(sCurve, "Projected");
    Series7->setObjectName("Series7");
    Series7->setColor(ModelColour());
    sCurve->legend()->setAlignment(Qt::AlignBottom);
    sCurve->legend()->show();
    auto* page = new QHBoxLayout(this);
    page->addWidget(DistributionStringGrid, 0, Qt::AlignTop);
    page->addWidget(SCurveChart, 1);
}

void TDistributionTablePage::Show(const IntStatsInput& in)
{
    const ScenarioSetClass& set = in.set;
    const int i = in.maturity;
    const std::string seriesName = in.MaturitySeries();
    TStringGrid* grid = DistributionStringGrid;
    SetLevelLabels(grid);

    const int n = set.numScenarios;
    const int m = in.HorizonMonth();
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s) values[s] = set.scenarios[s]->GetSeries(seriesName)[m];
    SortAscending(values.data(), n);
    double A[11];
    for (int j = 0; j <= 10; ++j) {
        A[j] = set.Percentile(values.data(), ScenarioSetClass::percentileLevels[j]);
        grid->SetCells(1, j + 1, FixedText(A[j], 4));
    }

    std::vector<double> history;
    history.reserve(in.history.curves.size());
    // Every curve in the history's map counts here, not only the months HistoricalMonthCurves
    // visits.
    for (const auto& [month, curve] : in.history.curves) history.push_back(curve.GetParYield(i));
    const int months = static_cast<int>(history.size());
    double H[11];
    for (int j = 0; j <= 10; ++j) {
        H[j] = Percentile(history.data(), months, ScenarioSetClass::percentileLevels[j]);
        grid->SetCells(2, j + 1, months > 0 ? FixedText(H[j], 4) : kNotAvailable);
    }

    double sum = 0.0;
    // Only the nine inner levels are scored, so Max and Min never affect the error. A single gap
    // of 0.01 at weight 2 adds 0.0002, shown as 0.0200 after the factor 100. With no history both
    // the historical column and the error show n/a.
    for (int j = 1; j <= 9; ++j) {
        const double gap = H[j] - A[j];
        sum += FitWeight(ScenarioSetClass::percentileLevels[j], A[j], H[j]) * gap * gap;
    }
    grid->SetCells(1, 12, months > 0 ? FixedText(100.0 * sum, 4) : kNotAvailable);

    SCurveChart->chart()->setTitle(
        QString("S-Curve, Historial vs. Model for %1").arg(QString::fromStdString(seriesName)) + in.HorizonNote());
    std::vector<QPointF> historical, projected;
    // Points are (rate, level), so each curve climbs along the rate axis; the extreme levels are
    // left out here, as they are in the fit error.
    for (int j = 1; j <= 9; ++j) {
        historical.emplace_back(H[j], ScenarioSetClass::percentileLevels[j]);
        projected.emplace_back(A[j], ScenarioSetClass::percentileLevels[j]);
    }
    ReplacePointsInXOrder(Series6, months > 0 ? historical : std::vector<QPointF>());
    ReplacePointsInXOrder(Series7, projected);
}
