/*
 * Plots one scenario's 1-year and 20-year rates at every month from 0 to the set's last. The spin
 * edit picks the scenario. Show refits the spin edit's upper limit and the month axis to the set
 * before reading the chosen number. HoldScenarioNumberInRange pulls an out-of-limit number back
 * without firing a change.
 */
#include "ui/intstats/ScenarioPathPage.h"

#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/ClampingSpinBox.h"
#include "ui/widgets/NewWidgets.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TScenarioPathPage::TScenarioPathPage()
{
    setObjectName("PathTabSheet");
    Panel7 = new QWidget(this);
    Panel7->setObjectName("Panel7");
    Label2 = NewLabel(Panel7, "Label2", "Scenario number:");
    // A number typed beyond the limits becomes the nearest limit rather than being refused.
    ScenarioNumSpinEdit = new TClampingSpinBox(Panel7);
    ScenarioNumSpinEdit->setObjectName("ScenarioNumSpinEdit");
    // Until Show sees a set, only scenario 0 can be chosen.
    ScenarioNumSpinEdit->setRange(0, 0);
    ScenarioNumSpinEdit->setValue(0);
    auto* panel = new QHBoxLayout(Panel7);
    panel->addWidget(Label2);
    panel->addWidget(ScenarioNumSpinEdit);
    panel->addStretch();

    PathChart = NewChart(this, "PathChart", "Interest rates by future month");
    QChart* chart = PathChart->chart();
    UseBoldTitle(chart);
    SetXAxis(chart, 0.0, 1.0, "Future month");
    // From -0.02 to 0.24 in steps of 0.02.
    SetYAxis(chart, -0.02, 0.24, "Interest rate", 14);
    Series10 = AddLineSeries(chart, "1-yr rate");
    Series10->setObjectName("Series10");
    Series11 = AddLineSeries(chart, "20-yr rate");
    Series11->setObjectName("Series11");
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
    auto* page = new QVBoxLayout(this);
    page->addWidget(Panel7);
    page->addWidget(PathChart, 1);
}

void TScenarioPathPage::Show(const IntStatsInput& in)
{
    const int n = in.set.numScenarios;
    {
        // Lowering the limit must not run this builder again through the change handler.
        const QSignalBlocker blocker(ScenarioNumSpinEdit);
        // An empty set still gets a limit of 0, never -1.
        ScenarioNumSpinEdit->setMaximum(std::max(n - 1, 0));
    }
    QChart* chart = PathChart->chart();
    const int last = in.set.numPeriods;
    // The axis and its ticks use at least 1, so a set of zero months still has a span to draw.
    SetWholeNumberTicks(SetXAxis(chart, 0.0, std::max(last, 1), "Future month"), std::max(last, 1));
    const int s = ScenarioNumSpinEdit->value();
    // Reached on an empty set, where the number 0 names no scenario: both lines are emptied and
    // nothing is read.
    if (s >= n) {
        Series10->clear();
        Series11->clear();
        return;
    }
    const IntScenarioClass& scenario = *in.set.scenarios[s];
    std::vector<QPointF> oneYear, twentyYear;
    oneYear.reserve(static_cast<std::size_t>(last) + 1);
    twentyYear.reserve(static_cast<std::size_t>(last) + 1);
    // Runs from month 0 through the last month inclusive, so a 600-month set gives 601 points per
    // line.
    for (int t = 0; t <= last; ++t) {
        oneYear.emplace_back(t, scenario.GetValue("1yr rate", t));
        twentyYear.emplace_back(t, scenario.GetValue("20yr rate", t));
    }
    ReplacePointsInXOrder(Series10, std::move(oneYear));
    ReplacePointsInXOrder(Series11, std::move(twentyYear));
}

void TScenarioPathPage::HoldScenarioNumberInRange()
{
    const int value = ScenarioNumSpinEdit->value();
    // With limits 0 to 499, a value of 650 gives 499. The value is set under a signal blocker, so
    // no rebuild follows.
    const int held = std::clamp(value, ScenarioNumSpinEdit->minimum(), ScenarioNumSpinEdit->maximum());
    if (held != value) {
        const QSignalBlocker blocker(ScenarioNumSpinEdit);
        ScenarioNumSpinEdit->setValue(held);
    }
}
