// Pages 4 to 6 of the interest-rate statistics window: the 1-year against 20-year slope chart with its
// two distribution distances, the shares of curve shapes, and the low-for-long table.
#include "ui/FormIntScenarioStats.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Caps the scenarios that are plotted and measured. A set of 10,000 scenarios contributes only its
// scenarios 0 to 999; a set of 400 contributes all 400.
constexpr int kModelPoints = 1000;
// The rate names read from each scenario by GetValue, FractionWithRunAtOrBelow and
// RunningGeometricAverageAt.
const char* const kOneYear = "1yr rate";
const char* const kTwentyYear = "20yr rate";
// Row order of the low-for-long table, which must match the order of shares in ShowLowForLong.
// Entry 0 is also measured to set the width of the label column.
const char* const kLowRateLabels[5] = {"20yr rate below 2.00% 10 consecutive years *",
                                       "20yr rate 10yr geometric avg below 1.45% #",
                                       "20yr rate 30yr geometric avg below 1.95% #",
                                       "20yr rate 10yr geometric avg below 1.75%",
                                       "20yr rate 30yr geometric avg below 2.25%"};

struct RatePoint {
    double x;
    double y;
};

// The mean over from of the distance to the nearest point of to (1000.0 when to is empty), x 100.
double MeanNearestDistance(const std::vector<RatePoint>& from, const std::vector<RatePoint>& to)
{
    // An empty from gives NaN instead of dividing by zero.
    if (from.empty()) return std::nan("");
    double sum = 0.0;
    for (const RatePoint& p : from) {
        // If to is empty, every point keeps 1000, so the mean is 1000 and the result is 100000.
        double nearest = 1000.0;
        for (const RatePoint& q : to) {
            const double d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            if (d < nearest) nearest = d;
        }
        sum += nearest;
    }
    // Example: from holds (0.01, 0.02) and (0.03, 0.04), and to holds only (0.01, 0.03). The
    // nearest distances are 0.01 and about 0.0283, so the mean is about 0.0191 and the result
    // about 1.91. The cost grows with from.size() times to.size().
    return 100.0 * sum / static_cast<double>(from.size());
}

} // namespace

void TIntScenarioStatsForm::BuildSlopePage()
{
    SlopeChart = NewChart(SlopeChartTabSheet, "SlopeChart", "1-yr rate vs. 20-year rate");
    QChart* chart = SlopeChart->chart();
    UseBoldTitle(chart);
    // From -0.02 to 0.26 in steps of 0.02.
    SetXAxis(chart, -0.02, 0.26, "1-yr rate", 15);
    SetYAxis(chart, -0.02, 0.26, "20-yr rate", 15);
    Series1 = AddScatterSeries(chart, "Scenarios", 2.0);
    Series1->setObjectName("Series1");
    Series1->setColor(ModelColour());
    Series1->setBorderColor(ModelColour());
    Series2 = AddScatterSeries(chart, "Historical", 2.0);
    Series2->setObjectName("Series2");
    ShowAsHistory(Series2);
    // Holds the line y = x. Points above it have a 20-year rate higher than the 1-year rate.
    Series5 = AddLineSeries(chart, "Equal rates");
    Series5->setObjectName("Series5");
    ShowLegendBelow(chart);
    Panel4 = new QWidget(SlopeChartTabSheet);
    Panel4->setObjectName("Panel4");
    SlopeErrorLabel = NewLabel(Panel4, "SlopeErrorLabel", QString());
    auto* panel = new QHBoxLayout(Panel4);
    panel->addWidget(SlopeErrorLabel);
    auto* page = new QVBoxLayout(SlopeChartTabSheet);
    page->addWidget(SlopeChart, 1);
    page->addWidget(Panel4);
}

void TIntScenarioStatsForm::BuildShapeAndLowRatePages()
{
    // Three columns (labels, Scenarios, Historical) by five rows (a heading row and four shapes),
    // which matches the cells ShowCurveShapes fills.
    ShapesStringGrid = new TStringGrid(3, 5, CurveShapesTabSheet, "ShapesStringGrid");
    ShapesStringGrid->SetEditable(false);
    auto* shapes = new QVBoxLayout(CurveShapesTabSheet);
    shapes->addWidget(ShapesStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    shapes->addStretch();

    // Two columns (characteristic, portion) by six rows (a heading row and the five entries of
    // kLowRateLabels).
    LLStringGrid = new TStringGrid(2, 6, LowForLongTabSheet, "LLStringGrid");
    LLStringGrid->SetEditable(false);
    LLMemo = NewMemo(LowForLongTabSheet, "LLMemo",
                             {"* The portion of scenarios with a period of persistently low rates depends on the length of ",
                              "the scenarios and on the level of the starting yield curve.",
                              "",
                              "# The NAIC calibration criteria require that when starting from 12/31/2020:",
                              "at least 10% of scenarios have a 10-year geometric average of the 20-yr rate under 1.45%",
                              "at least 5% of scenarios have a 30-year geometric average of the 20-yr rate under 1.95%",
                              "This is materially outside the range of historical experience, but is felt necessary for ",
                              "regulatory prudence."});
    auto* lowRates = new QVBoxLayout(LowForLongTabSheet);
    lowRates->addWidget(LLStringGrid, 0, Qt::AlignTop | Qt::AlignLeft);
    lowRates->addWidget(LLMemo, 1);
}

void TIntScenarioStatsForm::ShowSlopeChart()
{
    const int n = ScenarioSet->numScenarios;
    const int c = std::min(n, kModelPoints);
    const int m = HorizonMonth();
    QChart* chart = SlopeChart->chart();
    chart->setTitle("1-yr rate vs. 20-year rate" + HorizonNote());

    const double lo = XAxisOf(chart)->min();
    const double hi = XAxisOf(chart)->max();
    // Reads the axis range, so the equal-rates line runs corner to corner of whatever range
    // SetXAxis gave.
    ReplacePointsInXOrder(Series5, {QPointF(lo, lo), QPointF(hi, hi)});

    std::vector<QPointF> scenarios;
    scenarios.reserve(static_cast<std::size_t>(c));
    for (int s = 0; s < c; ++s) {
        const IntScenarioClass& scenario = *ScenarioSet->scenarios[s];
        // x is the 1-year rate and y the 20-year rate, both at horizon month m.
        scenarios.emplace_back(scenario.GetValue(kOneYear, m), scenario.GetValue(kTwentyYear, m));
    }
    ReplacePointsInXOrder(Series1, std::move(scenarios));

    std::vector<QPointF> history;
    // With the box unchecked, Series2 is replaced by an empty list, which clears the historical
    // points.
    if (HistoricalCheckBox->isChecked())
        for (const YieldCurveClass* curve : HistoricalMonthCurves())
            history.emplace_back(curve->GetParYield(2), curve->GetParYield(8));
    ReplacePointsInXOrder(Series2, std::move(history));

    // Without history there is nothing to measure either way (the model side would read the 1000 that
    // stands for "no point").
    const bool noHistory = HistoricalCurves->Empty();
    // The distances use every historical month whether or not the box is checked, because
    // SlopeDistributionDistance reads HistoricalMonthCurves unconditionally.
    const QString d1 = noHistory ? kNotAvailable : FixedText(SlopeDistributionDistance(true), 4);
    const QString d2 = noHistory ? kNotAvailable : FixedText(SlopeDistributionDistance(false), 4);
    SlopeErrorLabel->setText("Slope distribution distance measures:\n\r Historical to model " + d1 +
                             "\n\r Model to historical " + d2 +
                             (noHistory ? QString("\n\r (no history in the working folder)") : QString()));
}

double TIntScenarioStatsForm::SlopeDistributionDistance(bool historicalToModel) const
{
    // The month the chart shows: 600, or the last of a shorter set.
    std::vector<RatePoint> model;
    // Uses the same cap and month as ShowSlopeChart, so the distances are measured over the same
    // model points the chart plots.
    const int c = std::min(ScenarioSet->numScenarios, kModelPoints);
    const int m = HorizonMonth();
    for (int s = 0; s < c; ++s) {
        const IntScenarioClass& scenario = *ScenarioSet->scenarios[s];
        model.push_back({scenario.GetValue(kOneYear, m), scenario.GetValue(kTwentyYear, m)});
    }
    std::vector<RatePoint> history;
    for (const YieldCurveClass* curve : HistoricalMonthCurves())
        history.push_back({curve->GetParYield(2), curve->GetParYield(8)});
    // With true, it averages over each historical point the distance to the nearest model point;
    // with false, the reverse. The two differ: model points far from every historical month raise
    // only the model-to-historical figure.
    return historicalToModel ? MeanNearestDistance(history, model) : MeanNearestDistance(model, history);
}

void TIntScenarioStatsForm::ShowCurveShapes()
{
    TStringGrid* grid = ShapesStringGrid;
    grid->SetColWidth(0, 100);
    grid->SetCells(1, 0, "Scenarios");
    grid->SetCells(2, 0, "Historical");
    const char* shapes[4] = {"Up slope", "Down slope", "Hump", "Valley"};
    // Rows 1 to 4 read entries 0 to 3 of F and G in the order of shapes. F must therefore hold at
    // least four frequencies, in that order.
    const std::vector<double> F = ScenarioSet->CurveShapeFrequencies();
    const std::array<double, 4> G = HistoricalCurves->ShapeFrequencies();
    const bool noHistory = HistoricalCurves->Empty();
    for (int r = 0; r < 4; ++r) {
        grid->SetCells(0, r + 1, shapes[r]);
        grid->SetCells(1, r + 1, PercentText(F[r], 1));
        // G is computed even without history, but its cells then show kNotAvailable.
        grid->SetCells(2, r + 1, noHistory ? kNotAvailable : PercentText(G[r], 1));
    }
}

void TIntScenarioStatsForm::ShowLowForLong()
{
    const int n = ScenarioSet->numScenarios;
    const int last = ScenarioSet->numPeriods;
    // Ten years of low rates, and the geometric averages, need months 120 and 360; a shorter set has no
    // value for them (its run of ten years could never be complete).
    const bool has10 = last >= 120;
    const bool has30 = last >= 360;
    // A set shorter than 120 months gets NaN here, with no run count at all.
    const double f = has10 ? ScenarioSet->FractionWithRunAtOrBelow(kTwentyYear, 0.02, 120) : std::nan("");
    int below1450 = 0, below1950 = 0, below1750 = 0, below2250 = 0;
    for (const auto& scenario : ScenarioSet->scenarios) {
        if (has10) {
            const double g10 = scenario->RunningGeometricAverageAt(kTwentyYear, 120);
            // A true comparison adds 1. The tests are strict, so an average of exactly 0.0145 is
            // not counted below 1.45%.
            below1450 += g10 < 0.0145;
            below1750 += g10 < 0.0175;
        }
        if (has30) {
            const double g30 = scenario->RunningGeometricAverageAt(kTwentyYear, 360);
            below1950 += g30 < 0.0195;
            below2250 += g30 < 0.0225;
        }
    }
    // count and n become a double division. With n of 0 this gives NaN rather than a fault.
    const auto share = [n](int count, bool available) {
        return available ? static_cast<double>(count) / n : std::nan("");
    };
    // Same order as kLowRateLabels. Example: with 10,000 scenarios of 1,200 months and 1,234
    // ten-year averages under 1.45%, entry 1 is 0.1234.
    const double shares[5] = {f, share(below1450, has10), share(below1950, has30), share(below1750, has10),
                              share(below2250, has30)};

    TStringGrid* grid = LLStringGrid;
    // Column 0 is as wide as the longest label plus 25 pixels.
    grid->SetColWidth(0, grid->fontMetrics().horizontalAdvance(kLowRateLabels[0]) + 25);
    grid->SetCells(0, 0, "Scenario characteristic");
    grid->SetCells(1, 0, "Portion");
    for (int r = 0; r < 5; ++r) {
        grid->SetCells(0, r + 1, kLowRateLabels[r]);
        grid->SetCells(1, r + 1, PercentText(shares[r], 1));
    }
}
