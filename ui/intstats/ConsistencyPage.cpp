/*
 * Charts, for each month up to the chosen maturity M, the mean over all scenarios of two values
 * per unit invested at month 0. One is a zero-coupon bond maturing at M, priced on each scenario's
 * month-t curve and divided by its month-0 price from the first scenario's curve; the other is a
 * money-market fund rolled each month at the one-month spot rate. Scenarios are valued in blocks
 * on worker threads into scratch rows, then summed in scenario order. The vertical axis is fitted
 * to both lines before they are replaced.
 */
#include "ui/intstats/ConsistencyPage.h"

#include "data/ParallelFor.h"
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

// Scenarios whose monthly values are computed together before they are added up in scenario order.
constexpr int kConsistencyBlock = 256;

// Sets the vertical axis to the range of the drawn points, widened to round numbers.
void FitYAxisTo(QChart* chart, const std::vector<QPointF>& a, const std::vector<QPointF>& b, const QString& title)
{
    // lo starts at plus infinity and hi at minus infinity, so with no finite point lo <= hi fails
    // and the range becomes 1 to 1.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* points : {&a, &b})
        for (const QPointF& p : *points)
            if (std::isfinite(p.y())) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
    if (!(lo <= hi)) lo = hi = 1.0;
    // A flat range is widened by half a unit each way: 1 to 1 becomes 0.5 to 1.5, so the axis
    // keeps a height.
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
    // The loop below asks each scenario for the curves of months 1 to M, so M may not pass
    // numPeriods and at least one scenario is needed for the mean.
    if (M > set.numPeriods || n < 1) {
        chart->setTitle(QString("Expected future value by month: the set is too short for the %1 maturity")
                            .arg(in.MaturityLabel()));
        Series8->clear();
        Series9->clear();
        return;
    }
    chart->setTitle("Expected future value by month");

    // Annual compounding on the month-0 curve: with M = 120 and a 5% ten-year spot rate, P0 =
    // 1.05^-10 ≈ 0.614.
    const double P0 = std::pow(1.0 + set.scenarios[0]->CurveAt(0).SpotRateAt(M / 12.0), -M / 12.0);
    // Slot 0 of ZC and MM is never filled; the month-0 points are set to 1 directly.
    std::vector<double> ZC(static_cast<std::size_t>(M) + 1, 0.0), MM(static_cast<std::size_t>(M) + 1, 0.0);
    // Each block's scenarios are valued on the worker threads and then added in scenario order, so the
    // sums are the same for every thread count.
    std::vector<double> zc(static_cast<std::size_t>(kConsistencyBlock) * M), mm(zc.size());
    // The scratch rows are reused for every block; the last block fills only count rows, so n =
    // 600 runs blocks of 256, 256 and 88.
    for (int start = 0; start < n; start += kConsistencyBlock) {
        const int count = std::min(kConsistencyBlock, n - start);
        ParallelFor(0, count, in.buildThreads, [&](int k) {
            const IntScenarioClass& scenario = *set.scenarios[start + k];
            double* zcRow = zc.data() + static_cast<std::size_t>(k) * M;
            double* mmRow = mm.data() + static_cast<std::size_t>(k) * M;
            double w = 1.0;
            for (int t = 1; t <= M; ++t) {
                YieldCurveClass C = scenario.CurveAt(t);
                // The bond's value at month t is the price of its remaining M − t months on month
                // t's curve over P0; at t = M the exponent is 0, giving 1 / P0.
                zcRow[t - 1] = std::pow(1.0 + C.SpotRateAt((M - t) / 12.0), (t - M) / 12.0) / P0;
                // Each step compounds one month at the one-month spot rate, (1 + r)^(1/12).
                w *= std::pow(1.0 + C.SpotRateAt(1.0 / 12.0), 1.0 / 12.0);
                mmRow[t - 1] = w;
            }
        });
        for (int k = 0; k < count; ++k)
            for (int t = 1; t <= M; ++t) {
                ZC[t] += zc[static_cast<std::size_t>(k) * M + t - 1];
                MM[t] += mm[static_cast<std::size_t>(k) * M + t - 1];
            }
    }
    std::vector<QPointF> zero{QPointF(0.0, 1.0)}, money{QPointF(0.0, 1.0)};
    for (int t = 1; t <= M; ++t) {
        // Dividing the sums by n gives the means; n is at least 1 here.
        money.emplace_back(t, MM[t] / n);
        zero.emplace_back(t, ZC[t] / n);
    }
    FitYAxisTo(chart, zero, money, "Future value ( initial investment of 1 )");
    ReplacePointsInXOrder(Series9, std::move(money));
    ReplacePointsInXOrder(Series8, std::move(zero));
}
