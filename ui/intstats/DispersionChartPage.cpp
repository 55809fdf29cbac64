#include "ui/intstats/DispersionChartPage.h"

#include "data/ParallelFor.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/StatisticsPages.h"
#include "ui/widgets/WaitCursor.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QVBoxLayout>

#include <algorithm>

TDispersionChartPage::TDispersionChartPage()
{
    setObjectName("DispersionChartTabSheet");
    DispersionChart = NewChart(this, "DispersionChart", QString());
    QChart* chart = DispersionChart->chart();
    UseBoldTitle(chart);
    SetXAxis(chart, 0.0, 1.0, "Future year");
    // From -0.02 to 0.24 in steps of 0.02.
    SetYAxis(chart, -0.02, 0.24, "Bond rate", 14);
    Lines = AddPercentileLines(chart, 12);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
    auto* page = new QVBoxLayout(this);
    page->addWidget(DispersionChart);
}

void TDispersionChartPage::Show(const IntStatsInput& in)
{
    WaitCursor wait;
    QChart* chart = DispersionChart->chart();
    const int lastYear = in.set.numPeriods / 12;
    chart->setTitle(QString("Dispersion of %1 rate at selected future year-ends").arg(in.MaturityLabel()));
    // The years' axis says why it holds year 0 alone; the title has no room left for it.
    const QString years = lastYear == 0 ? QString("Future year (the set is shorter than a year: year 0 only)")
                                        : QString("Future year");
    SetWholeNumberTicks(SetXAxis(chart, 0.0, std::max(lastYear, 1), years), std::max(lastYear, 1));
    // Each year's table on its own (the years on the program's threads), so any thread count shows the same.
    std::vector<std::vector<double>> tables(static_cast<std::size_t>(lastYear) + 1);
    ParallelFor(0, lastYear + 1, in.buildThreads, [&](int y) {
        std::vector<double> values = in.ParYieldsAt(12 * y);
        tables[static_cast<std::size_t>(y)] = in.set.PercentileTable(values.data());
    });
    FillPercentileLines(Lines, tables);
}
