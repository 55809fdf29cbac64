/*
 * Draws a scatter of the 1-year against the 20-year rate at the horizon month for at most the
 * first 1,000 scenarios, with the historical months as a second cloud and a line of equal rates.
 * Below the chart a label gives two mean nearest-point distances between the clouds, one in each
 * direction. Show rebuilds every series and the label on each call. SlopeDistributionDistance
 * recomputes the model points itself with the same limit and month, so the distances describe the
 * plotted cloud.
 */
#include "ui/intstats/SlopeChartPage.h"

#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StatisticsText.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Caps both the plotted points and the points the distances use.
constexpr int kModelPoints = 1000;
const char* const kOneYear = "1yr rate";
const char* const kTwentyYear = "20yr rate";

struct RatePoint {
    double x;
    double y;
};

// The mean over from of the distance to the nearest point of to (1000.0 when to is empty), x 100.
double MeanNearestDistance(const std::vector<RatePoint>& from, const std::vector<RatePoint>& to)
{
    // One point (0.02, 0.03) against one point (0.05, 0.07) lies 0.05 away and gives 5.0. Every
    // pair is compared, so the cost grows with the product of the two sizes.
    if (from.empty()) return std::nan("");
    double sum = 0.0;
    for (const RatePoint& p : from) {
        // Stays at 1000.0 when to is empty, so each from point adds that value.
        double nearest = 1000.0;
        for (const RatePoint& q : to) {
            const double d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
            if (d < nearest) nearest = d;
        }
        sum += nearest;
    }
    return 100.0 * sum / static_cast<double>(from.size());
}

} // namespace

TSlopeChartPage::TSlopeChartPage()
{
    setObjectName("SlopeChartTabSheet");
    SlopeChart = NewChart(this, "SlopeChart", "1-yr rate vs. 20-year rate");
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
    Series5 = AddLineSeries(chart, "Equal rates");
    Series5->setObjectName("Series5");
    ShowLegendBelow(chart);
    Panel4 = new QWidget(this);
    Panel4->setObjectName("Panel4");
    SlopeErrorLabel = NewLabel(Panel4, "SlopeErrorLabel", QString());
    auto* panel = new QHBoxLayout(Panel4);
    panel->addWidget(SlopeErrorLabel);
    auto* page = new QVBoxLayout(this);
    page->addWidget(SlopeChart, 1);
    page->addWidget(Panel4);
}

void TSlopeChartPage::Show(const IntStatsInput& in)
{
    const ScenarioSetClass& set = in.set;
    // c is the lesser of the set's size and 1,000, so a set of 500 scenarios plots all 500.
    const int c = std::min(set.numScenarios, kModelPoints);
    const int m = in.HorizonMonth();
    QChart* chart = SlopeChart->chart();
    chart->setTitle("1-yr rate vs. 20-year rate" + in.HorizonNote());

    const double lo = XAxisOf(chart)->min();
    const double hi = XAxisOf(chart)->max();
    // The diagonal runs between the x axis's own limits, read from the chart, so it spans the plot
    // at equal rates.
    ReplacePointsInXOrder(Series5, {QPointF(lo, lo), QPointF(hi, hi)});

    std::vector<QPointF> scenarios;
    scenarios.reserve(static_cast<std::size_t>(c));
    for (int s = 0; s < c; ++s) {
        const IntScenarioClass& scenario = *set.scenarios[s];
        scenarios.emplace_back(scenario.GetValue(kOneYear, m), scenario.GetValue(kTwentyYear, m));
    }
    ReplacePointsInXOrder(Series1, std::move(scenarios));

    std::vector<QPointF> history;
    // Historical points are plotted only when history is shown, but the distances below depend
    // only on whether the history is empty.
    if (in.showHistorical)
        for (const YieldCurveClass* curve : in.HistoricalMonthCurves())
            history.emplace_back(curve->GetParYield(2), curve->GetParYield(8));
    ReplacePointsInXOrder(Series2, std::move(history));

    // Without history there is nothing to measure either way (the model side would read the 1000 that
    // stands for "no point").
    const bool noHistory = in.history.Empty();
    const QString d1 = noHistory ? kNotAvailable : FixedText(SlopeDistributionDistance(in, true), 4);
    const QString d2 = noHistory ? kNotAvailable : FixedText(SlopeDistributionDistance(in, false), 4);
    SlopeErrorLabel->setText("Slope distribution distance measures:\n\r Historical to model " + d1 +
                             "\n\r Model to historical " + d2 +
                             (noHistory ? QString("\n\r (no history in the working folder)") : QString()));
}

double TSlopeChartPage::SlopeDistributionDistance(const IntStatsInput& in, bool historicalToModel)
{
    // The month the chart shows: 600, or the last of a shorter set.
    std::vector<RatePoint> model;
    const int c = std::min(in.set.numScenarios, kModelPoints);
    const int m = in.HorizonMonth();
    for (int s = 0; s < c; ++s) {
        const IntScenarioClass& scenario = *in.set.scenarios[s];
        model.push_back({scenario.GetValue(kOneYear, m), scenario.GetValue(kTwentyYear, m)});
    }
    std::vector<RatePoint> history;
    for (const YieldCurveClass* curve : in.HistoricalMonthCurves())
        history.push_back({curve->GetParYield(2), curve->GetParYield(8)});
    // The direction decides which cloud is averaged over: history against model, or model against
    // history.
    return historicalToModel ? MeanNearestDistance(history, model) : MeanNearestDistance(model, history);
}
