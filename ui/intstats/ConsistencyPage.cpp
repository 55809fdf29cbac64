#include "ui/intstats/ConsistencyPage.h"

#include "data/ExpectedFutureValues.h"
#include "data/ScenarioSet.h"
#include "ui/intstats/IntStatsInput.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/WaitCursor.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Sets the vertical axis to the range of the drawn points, widened to round numbers.
void FitYAxisTo(QChart* chart, const std::vector<QPointF>& a, const std::vector<QPointF>& b, const QString& title)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* points : {&a, &b})
        for (const QPointF& p : *points)
            if (std::isfinite(p.y())) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
    if (!(lo <= hi)) lo = hi = 1.0;
    if (hi - lo < 1e-9) {
        lo -= 0.5;
        hi += 0.5;
    }
    QValueAxis* axis = SetYAxis(chart, lo, hi, title);
    axis->applyNiceNumbers();
}

} // namespace

TConsistencyPage::TConsistencyPage()
{
    setObjectName("ConsistencyTabSheet");
    ConsistencyChart = NewChart(this, "ConsistencyChart", QString());
    QChart* chart = ConsistencyChart->chart();
    UseBoldTitle(chart);
    SetXAxis(chart, 0.0, 1.0, "Future month");
    SetYAxis(chart, 0.0, 1.0, "Future value ( initial investment of 1 )");
    Series8 = AddLineSeries(chart, "Zero coupon bond");
    Series8->setObjectName("Series8");
    Series9 = AddLineSeries(chart, "Money market fund");
    Series9->setObjectName("Series9");
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
    Panel5 = new QWidget(this);
    Panel5->setObjectName("Panel5");
    ConsistencyLabel = NewLabel(Panel5, "ConsistencyLabel",
                                "If the expected future value of a money market fund exceeds the expected future value "
                                "of a zero-coupon bond at any time before maturity, then the scenarios are internally "
                                "inconsistent.");
    ConsistencyLabel->setWordWrap(true);
    auto* panel = new QHBoxLayout(Panel5);
    panel->addWidget(ConsistencyLabel);
    auto* page = new QVBoxLayout(this);
    page->addWidget(ConsistencyChart, 1);
    page->addWidget(Panel5);
}

void TConsistencyPage::Show(const IntStatsInput& in)
{
    WaitCursor wait;
    const ScenarioSetClass& set = in.set;
    QChart* chart = ConsistencyChart->chart();
    const int M = ScenarioSetClass::maturityMonths[in.maturity];
    const int n = set.numScenarios;
    SetWholeNumberTicks(SetXAxis(chart, 0.0, M, "Future month"), M);
    if (M > set.numPeriods || n < 1) {
        chart->setTitle(QString("Expected future value by month: the set is too short for the %1 maturity")
                            .arg(in.MaturityLabel()));
        Series8->clear();
        Series9->clear();
        return;
    }
    chart->setTitle("Expected future value by month");

    const ExpectedFutureValueLines lines = ExpectedFutureValues(set, M, in.buildThreads);
    std::vector<QPointF> zero, money;
    for (int t = 0; t <= M; ++t) {
        money.emplace_back(t, lines.moneyMarket[static_cast<std::size_t>(t)]);
        zero.emplace_back(t, lines.zeroCoupon[static_cast<std::size_t>(t)]);
    }
    FitYAxisTo(chart, zero, money, "Future value ( initial investment of 1 )");
    ReplacePointsInXOrder(Series9, std::move(money));
    ReplacePointsInXOrder(Series8, std::move(zero));
}
