#include "ui/intstats/DistributionChartPage.h"

#include "data/Distributions.h"
#include "data/HistoricalCurves.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/StatisticsPages.h"
#include "ui/widgets/StatisticsText.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kBins = 56;
constexpr double kBinWidth = 0.005;
constexpr double kLowestBin = -0.02;

// The distribution chart's bin of a rate: everything below the first bin in bin 0 (a NaN too), everything
// above the last in bin 55.
int DistributionBin(double v) { return ClampedBin(v, kLowestBin, kBinWidth, kBins); }

double BinStart(int b) { return b * kBinWidth + kLowestBin; }

QStringList BinLabels()
{
    QStringList labels;
    for (int b = 0; b < kBins; ++b) labels << FixedText(BinStart(b), 3);
    return labels;
}

} // namespace

TDistributionChartPage::TDistributionChartPage()
{
    setObjectName("DistChartTabSheet");
    DistributionChart = NewChart(this, "DistributionChart", QString());
    QChart* distribution = DistributionChart->chart();
    UseBoldTitle(distribution);
    const QStringList labels = BinLabels();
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
    SetYAxis(distribution, 0.0, 1.0, "Frequency")->setLabelFormat("%.0f");
    ShowLegendBelow(distribution);
    auto* page = new QVBoxLayout(this);
    page->addWidget(DistributionChart);
}

void TDistributionChartPage::Show(const IntStatsInput& in)
{
    const int i = in.maturity;
    const std::string seriesName = in.MaturitySeries();
    QChart* chart = DistributionChart->chart();
    const int m = in.HorizonMonth();
    chart->setTitle(QString::fromStdString(seriesName) +
                    (m == 600 ? QString(" Distribution after 50 years") : " Distribution" + in.HorizonNote()));

    std::vector<double> counts(kBins, 0.0);
    for (const auto& scenario : in.set.scenarios) counts[DistributionBin(scenario->GetValue(seriesName, m))] += 1.0;
    FillBarSet(Series3, counts);

    std::vector<double> history;
    ShowAsHistory(Series4);
    if (in.showHistorical) {
        const int months = in.history.Count();
        // Each month counts as many times as the set has scenarios per month of history, a whole number:
        // a set of fewer scenarios than the history has months gets no bars, and the legend says why.
        const int scale = months > 0 ? in.set.numScenarios / months : 0;
        if (months == 0)
            Series4->setLabel("Historical: none, the working folder has no history");
        else if (scale == 0)
            Series4->setLabel(QString("Historical: left out, the set's %1 scenarios are fewer than the history's %2 "
                                      "months")
                                  .arg(in.set.numScenarios)
                                  .arg(months));
        else {
            history.assign(kBins, 0.0);
            for (const YieldCurveClass* curve : in.HistoricalMonthCurves()) history[DistributionBin(curve->GetParYield(i))] += 1.0;
            for (double& c : history) c *= scale;
        }
    }
    FillBarSet(Series4, history);
    double highest = 0.0;
    for (const std::vector<double>* bars : {&counts, &history})
        for (double c : *bars) highest = std::max(highest, c);
    SetCountAxis(chart, highest, "Frequency");
}
