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
    if (from.empty()) return std::nan("");
    double sum = 0.0;
    for (const RatePoint& p : from) {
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
    Series2 = AddScatterSeries(chart, "Historical", 2.0);
    Series2->setObjectName("Series2");
    Series5 = AddLineSeries(chart, "Equal rates");
    Series5->setObjectName("Series5");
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
    const int c = std::min(set.numScenarios, kModelPoints);
    const int m = std::min(set.numPeriods, 600);
    QChart* chart = SlopeChart->chart();

    const double lo = XAxisOf(chart)->min();
    const double hi = XAxisOf(chart)->max();
    ReplacePointsInXOrder(Series5, {QPointF(lo, lo), QPointF(hi, hi)});

    std::vector<QPointF> scenarios;
    scenarios.reserve(static_cast<std::size_t>(c));
    for (int s = 0; s < c; ++s) {
        const IntScenarioClass& scenario = *set.scenarios[s];
        scenarios.emplace_back(scenario.GetValue(kOneYear, m), scenario.GetValue(kTwentyYear, m));
    }
    ReplacePointsInXOrder(Series1, std::move(scenarios));

    std::vector<QPointF> history;
    if (in.showHistorical)
        for (const YieldCurveClass* curve : in.HistoricalMonthCurves())
            history.emplace_back(curve->GetParYield(2), curve->GetParYield(8));
    ReplacePointsInXOrder(Series2, std::move(history));

    const double d1 = SlopeDistributionDistance(in, true);
    const double d2 = SlopeDistributionDistance(in, false);
    SlopeErrorLabel->setText("Slope distribution distance measures:\n\r Historical to model " + FixedText(d1, 4) +
                             "\n\r Model to historical " + FixedText(d2, 4));
}

double TSlopeChartPage::SlopeDistributionDistance(const IntStatsInput& in, bool historicalToModel)
{
    // Month 600 whatever the set's length: a shorter set puts every model point at (0, 0).
    std::vector<RatePoint> model;
    const int c = std::min(in.set.numScenarios, kModelPoints);
    for (int s = 0; s < c; ++s) {
        const IntScenarioClass& scenario = *in.set.scenarios[s];
        model.push_back({scenario.GetValue(kOneYear, 600), scenario.GetValue(kTwentyYear, 600)});
    }
    std::vector<RatePoint> history;
    for (const YieldCurveClass* curve : in.HistoricalMonthCurves())
        history.push_back({curve->GetParYield(2), curve->GetParYield(8)});
    return historicalToModel ? MeanNearestDistance(history, model) : MeanNearestDistance(model, history);
}
