// Pages 0 to 3 of the interest-rate statistics window: the distribution of one maturity's rate at the
// end of the set (table with S-curve, and chart) and its dispersion at future year-ends (table, chart).
#include "ui/FormIntScenarioStats.h"

#include "data/Distributions.h"
#include "data/HistoricalCurves.h"
#include "data/Percentile.h"
#include "data/ScenarioSet.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/StatisticsPages.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WaitCursor.h"

#include <QBarCategoryAxis>
#include <QValueAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Fifty-six bins of width 0.005 from -0.02: bin 0 starts at -0.02, bin 4 at 0.000 and bin 55, the
// catch-all for higher rates, at 0.255.
constexpr int kBins = 56;
constexpr double kBinWidth = 0.005;
constexpr double kLowestBin = -0.02;

// The distribution chart's bin of a rate: everything below the first bin in bin 0 (a NaN too), everything
// above the last in bin 55.
int DistributionBin(double v) { return ClampedBin(v, kLowestBin, kBinWidth, kBins); }

// The lower edge of bin b. For example, bin 4 gives 4 × 0.005 − 0.02 = 0.0 and bin 54 gives 0.25.
double BinStart(int b) { return b * kBinWidth + kLowestBin; }

// One category per bin, named by its lower edge written by FixedText with 3 decimals; these names
// are also the keys the category axis range is set by.
QStringList BinLabels()
{
    QStringList labels;
    for (int b = 0; b < kBins; ++b) labels << FixedText(BinStart(b), 3);
    return labels;
}

// Column 0 holds the labels, column 1 the scenarios and column 2 history. Rows 1 to 11 hold
// percentile levels 0 to 10, with level 0 shown as Max and level 10 as Min, and row 12 holds the
// fit error.
void SetLevelLabels(TStringGrid* grid)
{
    grid->SetCells(0, 1, "Max");
    // Only levels 1 to 9 are labelled by their number; the two ends get the words Max and Min
    // instead.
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
    // Example: at level 0.1 with scenarios at 0.03 above history at 0.02, both tests apply and the
    // weight is 4. At level 0.5 the second test never applies.
    double w = 1.0;
    if (level < 0.2) w *= 2.0;
    if ((level > 0.5 && scenario < history) || (level < 0.5 && scenario > history)) w *= 2.0;
    return w;
}

} // namespace

// Builds two pages. The table page puts the percentile grid beside an S-curve chart with a
// historical line (Series6) and a projected line (Series7). The chart page holds the bar chart of
// scenario and historical counts per rate bin (Series3, Series4).
void TIntScenarioStatsForm::BuildDistributionPages()
{
    DistributionStringGrid = new TStringGrid(3, 13, DistTableTabSheet, "DistributionStringGrid");
    DistributionStringGrid->SetEditable(false);
    SCurveChart = NewChart(DistTableTabSheet, "SCurveChart", QString());
    QChart* sCurve = SCurveChart->chart();
    // The S-curve's rate axis runs from -0.02 to 0.25 with ticks every 0.05; the level axis runs
    // from 0 to 1.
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
    // The grid keeps its natural size at the top, and the S-curve takes all the remaining width
    // (stretch 1).
    auto* tablePage = new QHBoxLayout(DistTableTabSheet);
    tablePage->addWidget(DistributionStringGrid, 0, Qt::AlignTop);
    tablePage->addWidget(SCurveChart, 1);

    DistributionChart = NewChart(DistChartTabSheet, "DistributionChart", QString());
    QChart* distribution = DistributionChart->chart();
    UseBoldTitle(distribution);
    const QStringList labels = BinLabels();
    // The sets come back in the order of the names given, so index 0 is the scenario bars and
    // index 1 the historical bars.
    const std::vector<QBarSet*> sets =
        AddBarSets(distribution, {"Scenarios", "Historical"}, labels, {"Series3", "Series4"});
    Series3 = sets[0];
    Series4 = sets[1];
    Series3->setColor(ModelColour());
    ShowAsHistory(Series4);
    // The axis ends at 0.25: the last bin, which gathers everything above, lies beyond it.
    QBarCategoryAxis* bins = CategoryAxisOf(distribution);
    bins->setRange(labels.first(), labels[kBins - 2]);
    // Fifty-five labels do not fit side by side: a scale of rates under the bars reads better.
    AddValueScaleToCategories(distribution, kLowestBin, kBinWidth, 0.05)->setTitleText("rate");
    // The 0 to 1 range is only a start; ShowDistributionChart resets the count axis to the tallest
    // bar. "%.0f" shows the counts as whole numbers.
    SetYAxis(distribution, 0.0, 1.0, "Frequency")->setLabelFormat("%.0f");
    ShowLegendBelow(distribution);
    auto* chartPage = new QVBoxLayout(DistChartTabSheet);
    chartPage->addWidget(DistributionChart);
}

// The dispersion grid is 11 by 12. Column 0 and row 0 hold the headings, columns 1 to 10 the ten
// horizons, and rows 1 to 11 the eleven percentile levels. The chart gets seven percentile lines
// whose year axis is set by ShowDispersionChart.
void TIntScenarioStatsForm::BuildDispersionPages()
{
    DispersionTablePanel = new QLabel(DispersionTableTabSheet);
    DispersionTablePanel->setObjectName("DispersionTablePanel");
    DispersionTablePanel->setAlignment(Qt::AlignCenter);
    DispersionStringGrid = new TStringGrid(11, 12, DispersionTableTabSheet, "DispersionStringGrid");
    DispersionStringGrid->SetEditable(false);
    auto* tablePage = new QVBoxLayout(DispersionTableTabSheet);
    tablePage->addWidget(DispersionTablePanel);
    tablePage->addWidget(DispersionStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    tablePage->addStretch();

    DispersionChart = NewChart(DispersionChartTabSheet, "DispersionChart", QString());
    QChart* chart = DispersionChart->chart();
    UseBoldTitle(chart);
    SetXAxis(chart, 0.0, 1.0, "Future year");
    // From -0.02 to 0.24 in steps of 0.02.
    SetYAxis(chart, -0.02, 0.24, "Bond rate", 14);
    // Seven lines come back in order and are stored in Series12 to Series18, so
    // FillPercentileLines can later be handed them in the same order.
    const std::array<QLineSeries*, 7> lines = AddPercentileLines(chart, 12);
    // Pointers to the seven members let one loop assign them.
    QLineSeries** series[7] = {&Series12, &Series13, &Series14, &Series15, &Series16, &Series17, &Series18};
    for (int k = 0; k < 7; ++k) *series[k] = lines[k];
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
    auto* chartPage = new QVBoxLayout(DispersionChartTabSheet);
    chartPage->addWidget(DispersionChart);
}

// Fills the distribution table for the chosen maturity at the horizon month. It gets 11 scenario
// percentiles from the sorted values and 11 historical percentiles from the par yields of every
// stored month, then a weighted fit error, and draws levels 1 to 9 of both sets as S-curves.
void TIntScenarioStatsForm::ShowDistributionTable()
{
    const int i = Maturity();
    const std::string seriesName = MaturitySeries();
    TStringGrid* grid = DistributionStringGrid;
    SetLevelLabels(grid);

    const int n = ScenarioSet->numScenarios;
    const int m = HorizonMonth();
    std::vector<double> values(static_cast<std::size_t>(n));
    // One value per scenario: the maturity's series at month m.
    for (int s = 0; s < n; ++s) values[s] = ScenarioSet->scenarios[s]->GetSeries(seriesName)[m];
    SortAscending(values.data(), n);
    double A[11];
    for (int j = 0; j <= 10; ++j) {
        A[j] = ScenarioSet->Percentile(values.data(), ScenarioSetClass::percentileLevels[j]);
        grid->SetCells(1, j + 1, FixedText(A[j], 4));
    }

    std::vector<double> history;
    history.reserve(HistoricalCurves->curves.size());
    // One par yield at maturity index i for each historical month; if there is no history, months
    // is 0.
    for (const auto& [month, curve] : HistoricalCurves->curves) history.push_back(curve.GetParYield(i));
    const int months = static_cast<int>(history.size());
    double H[11];
    for (int j = 0; j <= 10; ++j) {
        H[j] = Percentile(history.data(), months, ScenarioSetClass::percentileLevels[j]);
        // With no history, the Historical column shows kNotAvailable instead of numbers.
        grid->SetCells(2, j + 1, months > 0 ? FixedText(H[j], 4) : kNotAvailable);
    }

    // The fit error sums the weighted squared gaps over levels 1 to 9 only, leaving out Max and
    // Min, and shows 100 times the sum. Example: a gap of 0.01 at level 0.1 where the scenarios
    // are above history has weight 4 and adds 4 × 0.0001 = 0.0004, which shows as 0.04.
    double sum = 0.0;
    for (int j = 1; j <= 9; ++j) {
        const double gap = H[j] - A[j];
        sum += FitWeight(ScenarioSetClass::percentileLevels[j], A[j], H[j]) * gap * gap;
    }
    // The fit error goes in the Scenarios column only; with no history it shows kNotAvailable.
    grid->SetCells(1, 12, months > 0 ? FixedText(100.0 * sum, 4) : kNotAvailable);

    SCurveChart->chart()->setTitle(
        QString("S-Curve, Historial vs. Model for %1").arg(QString::fromStdString(seriesName)) + HorizonNote());
    std::vector<QPointF> historical, projected;
    // Each point puts the rate on x and the level on y, so each curve has nine points.
    for (int j = 1; j <= 9; ++j) {
        historical.emplace_back(H[j], ScenarioSetClass::percentileLevels[j]);
        projected.emplace_back(A[j], ScenarioSetClass::percentileLevels[j]);
    }
    // With no history, the historical line is emptied rather than drawn from the meaningless H
    // values.
    ReplacePointsInXOrder(Series6, months > 0 ? historical : std::vector<QPointF>());
    ReplacePointsInXOrder(Series7, projected);
}

// Counts the scenarios per rate bin at the horizon month. When the box is ticked, it also counts
// the historical par yields, scaled to the number of scenarios, and fits the count axis to the
// taller set. At month 600 the title reads "after 50 years" (600 / 12) instead of the horizon
// note.
void TIntScenarioStatsForm::ShowDistributionChart()
{
    const int i = Maturity();
    const std::string seriesName = MaturitySeries();
    QChart* chart = DistributionChart->chart();
    const int m = HorizonMonth();
    chart->setTitle(QString::fromStdString(seriesName) +
                    (m == 600 ? QString(" Distribution after 50 years") : " Distribution" + HorizonNote()));

    std::vector<double> counts(kBins, 0.0);
    // Each scenario adds one to its bin, so the counts total numScenarios.
    for (const auto& scenario : ScenarioSet->scenarios) counts[DistributionBin(scenario->GetValue(seriesName, m))] += 1.0;
    FillBarSet(Series3, counts);

    // Stays empty unless the box is ticked and the scale is at least 1; an empty vector is what
    // FillBarSet gets whenever the historical bars are left out.
    std::vector<double> history;
    ShowAsHistory(Series4);
    if (HistoricalCheckBox->isChecked()) {
        const int months = HistoricalCurves->Count();
        // Each month counts as many times as the set has scenarios per month of history, a whole number:
        // a set of fewer scenarios than the history has months gets no bars, and the legend says why.
        const int scale = months > 0 ? ScenarioSet->numScenarios / months : 0;
        if (months == 0)
            Series4->setLabel("Historical: none, the working folder has no history");
        else if (scale == 0)
            Series4->setLabel(QString("Historical: left out, the set's %1 scenarios are fewer than the history's %2 "
                                      "months")
                                  .arg(ScenarioSet->numScenarios)
                                  .arg(months));
        else {
            history.assign(kBins, 0.0);
            for (const YieldCurveClass* curve : HistoricalMonthCurves()) history[DistributionBin(curve->GetParYield(i))] += 1.0;
            for (double& c : history) c *= scale;
        }
    }
    FillBarSet(Series4, history);
    // The largest count over both sets sizes the axis; a left-out history adds nothing.
    double highest = 0.0;
    for (const std::vector<double>* bars : {&counts, &history})
        for (double c : *bars) highest = std::max(highest, c);
    SetCountAxis(chart, highest, "Frequency");
}

// Fills one column per horizon of ScenarioSetClass::horizonYears, at month 12 × years, with the 11
// percentile levels of the maturity's par yield across the scenarios.
void TIntScenarioStatsForm::ShowDispersionTable()
{
    WaitCursor wait;
    const QString label = MaturityLabel();
    DispersionTablePanel->setText(QString("Dispersion of %1 rate at selected future year-ends").arg(label));
    TStringGrid* grid = DispersionStringGrid;
    SetDispersionHeadings(grid);
    for (int h = 0; h < 10; ++h) {
        const int t = 12 * ScenarioSetClass::horizonYears[h];
        // A horizon beyond the set's last period gets kNotAvailable down its column. Example: 360
        // periods and a 40-year horizon give month 480 > 360. A horizon that lands exactly on the
        // last period is still shown.
        if (t > ScenarioSet->numPeriods) {
            for (int j = 0; j <= 10; ++j) grid->SetCells(h + 1, j + 1, kNotAvailable);
            continue;
        }
        std::vector<double> values = ParYieldsAt(t);
        // PercentileTable returns the 11 levels in the grid's row order, index 0 to 10.
        const std::vector<double> P = ScenarioSet->PercentileTable(values.data());
        for (int j = 0; j <= 10; ++j) grid->SetCells(h + 1, j + 1, PercentText(P[j], 2, 4));
    }
}

// Builds one percentile table per whole year from 0 to numPeriods / 12 and draws each level as a
// line across those years.
void TIntScenarioStatsForm::ShowDispersionChart()
{
    WaitCursor wait;
    QChart* chart = DispersionChart->chart();
    // Integer division: 30 periods give lastYear 2, so years 0, 1 and 2 are drawn; under 12
    // periods only year 0 is drawn.
    const int lastYear = ScenarioSet->numPeriods / 12;
    chart->setTitle(QString("Dispersion of %1 rate at selected future year-ends").arg(MaturityLabel()) +
                    (lastYear == 0 ? QString(": the set is shorter than a year, year 0 only") : QString()));
    // The axis spans at least 0 to 1, so a set with only year 0 still gets an axis of nonzero
    // width.
    SetWholeNumberTicks(SetXAxis(chart, 0.0, std::max(lastYear, 1), "Future year"), std::max(lastYear, 1));
    std::vector<std::vector<double>> tables;
    for (int y = 0; y <= lastYear; ++y) {
        std::vector<double> values = ParYieldsAt(12 * y);
        tables.push_back(ScenarioSet->PercentileTable(values.data()));
    }
    FillPercentileLines({Series12, Series13, Series14, Series15, Series16, Series17, Series18}, tables);
}
