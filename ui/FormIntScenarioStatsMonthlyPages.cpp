// Pages 7 to 9 of the interest-rate statistics window, which follow the scenarios month by month: the
// realised volatility of the last year, the money-market against zero-coupon consistency chart, and one
// scenario's path.
#include "ui/FormIntScenarioStats.h"

#include "data/ParallelFor.h"
#include "data/ScenarioSet.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/ClampingSpinBox.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"
#include "ui/widgets/WaitCursor.h"

#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The labels in band order 0 to 4, matching what VolatilityBand returns.
const char* const kVolatilityBands[5] = {"< 1%", "1% - 3%", "3% - 6%", "6% - 10%", "> 10%"};

// The band of the 3-month rate at the start of the last year; a rate on a bound falls in the lower band,
// a rate that is not a number in band 0.
int VolatilityBand(double r)
{
    // Example: 0.03 is not above 0.03, so it falls to band 1 ("1% - 3%"); 0.0301 goes to band 2.
    if (r > 0.10) return 4;
    if (r > 0.06) return 3;
    if (r > 0.03) return 2;
    if (r > 0.01) return 1;
    return 0;
}

// Scenarios whose monthly values are computed together before they are added up in scenario order.
constexpr int kConsistencyBlock = 256;

// Sets the vertical axis to the range of the drawn points, widened to round numbers.
void FitYAxisTo(QChart* chart, const std::vector<QPointF>& a, const std::vector<QPointF>& b, const QString& title)
{
    // The range starts out inverted, so the first finite point sets both ends.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto* points : {&a, &b})
        for (const QPointF& p : *points)
            if (std::isfinite(p.y())) {
                lo = std::min(lo, p.y());
                hi = std::max(hi, p.y());
            }
    // No finite point leaves lo above hi; the range is then centred on 1 and widened just below to
    // 0.5 to 1.5.
    if (!(lo <= hi)) lo = hi = 1.0;
    // A flat line, say every value 1.0, is widened to 0.5 to 1.5 so the axis never has zero
    // height.
    if (hi - lo < 1e-9) {
        lo -= 0.5;
        hi += 0.5;
    }
    QValueAxis* axis = SetYAxis(chart, lo, hi, title);
    // Qt's applyNiceNumbers moves the ends outward to round values.
    axis->applyNiceNumbers();
}

} // namespace

// The volatility grid puts the band headings in row 0 of columns 1 to 5 and the averages in row 1
// below them; the memo takes the rest of the page (stretch 1).
void TIntScenarioStatsForm::BuildVolatilityPage()
{
    VolatilityPanel = NewLabel(VolatilityTabSheet, "VolatilityPanel", QString());
    VolatilityPanel->setAlignment(Qt::AlignCenter);
    VolatilityStringGrid = new TStringGrid(6, 3, VolatilityTabSheet, "VolatilityStringGrid");
    VolatilityStringGrid->SetEditable(false);
    VolatilityMemo = NewMemo(VolatilityTabSheet, "VolatilityMemo",
                                     {"Volatility generally increases for higher interest rate levels.",
                                      "",
                                      "Volatility is generally greater for short maturities, except ",
                                      "near zero where short-term rates can be pinned whiile ",
                                      "long-term rates continue to fluctuate.",
                                      "",
                                      "The realized volatility shown here is for the last year of each ",
                                      "scenario.  The level of the three-month rate at the start of ",
                                      "that year determines which column its volatility is averaged ",
                                      "into."});
    auto* page = new QVBoxLayout(VolatilityTabSheet);
    page->addWidget(VolatilityPanel);
    page->addWidget(VolatilityStringGrid, 0, Qt::AlignLeft);
    page->addWidget(VolatilityMemo, 1);
}

// The axes are placeholders; ShowConsistency sets the month axis to the maturity and fits the
// value axis to the drawn points.
void TIntScenarioStatsForm::BuildConsistencyPage()
{
    ConsistencyChart = NewChart(ConsistencyTabSheet, "ConsistencyChart", QString());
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
    Panel5 = new QWidget(ConsistencyTabSheet);
    Panel5->setObjectName("Panel5");
    ConsistencyLabel = NewLabel(Panel5, "ConsistencyLabel",
                                "If the expected future value of a money market fund exceeds the expected future value "
                                "of a zero-coupon bond at any time before maturity, then the scenarios are internally "
                                "inconsistent.");
    ConsistencyLabel->setWordWrap(true);
    auto* panel = new QHBoxLayout(Panel5);
    panel->addWidget(ConsistencyLabel);
    auto* page = new QVBoxLayout(ConsistencyTabSheet);
    page->addWidget(ConsistencyChart, 1);
    page->addWidget(Panel5);
}

// The spin box starts at range 0 to 0; ShowScenarioPath raises the limit to the last scenario
// index. Each change of value goes through OnChangeScenarioNum.
void TIntScenarioStatsForm::BuildPathPage()
{
    Panel7 = new QWidget(PathTabSheet);
    Panel7->setObjectName("Panel7");
    Label2 = NewLabel(Panel7, "Label2", "Scenario number:");
    // A number typed beyond the limits becomes the nearest limit rather than being refused.
    ScenarioNumSpinEdit = new TClampingSpinBox(Panel7);
    ScenarioNumSpinEdit->setObjectName("ScenarioNumSpinEdit");
    ScenarioNumSpinEdit->setRange(0, 0);
    ScenarioNumSpinEdit->setValue(0);
    connect(ScenarioNumSpinEdit, &QSpinBox::valueChanged, this, &TIntScenarioStatsForm::OnChangeScenarioNum);
    auto* panel = new QHBoxLayout(Panel7);
    panel->addWidget(Label2);
    panel->addWidget(ScenarioNumSpinEdit);
    panel->addStretch();

    PathChart = NewChart(PathTabSheet, "PathChart", "Interest rates by future month");
    QChart* chart = PathChart->chart();
    UseBoldTitle(chart);
    SetXAxis(chart, 0.0, 1.0, "Future month");
    // From -0.02 to 0.24 in steps of 0.02.
    SetYAxis(chart, -0.02, 0.24, "Interest rate", 14);
    // The two lines are filled from the scenario's "1yr rate" and "20yr rate" series.
    Series10 = AddLineSeries(chart, "1-yr rate");
    Series10->setObjectName("Series10");
    Series11 = AddLineSeries(chart, "20-yr rate");
    Series11->setObjectName("Series11");
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
    auto* page = new QVBoxLayout(PathTabSheet);
    page->addWidget(Panel7);
    page->addWidget(PathChart, 1);
}

// Averages each scenario's realised volatility of the chosen series over its last year, P − 12 to
// P, into one of five bands chosen by the 3-month rate at month P − 12. Example: with P = 360 the
// band comes from month 348.
void TIntScenarioStatsForm::ShowVolatility()
{
    const std::string seriesName = MaturitySeries();
    VolatilityPanel->setText(
        QString("12-month realized volatility of %1 rate by starting rate level, last year of each scenario")
            .arg(MaturityLabel()));
    TStringGrid* grid = VolatilityStringGrid;
    grid->SetColWidth(0, 120);
    grid->SetCells(0, 0, "3mo rate beg of yr");
    for (int b = 0; b < 5; ++b) grid->SetCells(b + 1, 0, kVolatilityBands[b]);
    grid->SetCells(0, 1, "Avg realized vol");

    // The last year needs twelve months before the last one.
    const int P = ScenarioSet->numPeriods;
    // With fewer than 12 periods there is no full last year, so every band shows kNotAvailable.
    if (P < 12) {
        for (int b = 0; b < 5; ++b) grid->SetCells(b + 1, 1, kNotAvailable);
        return;
    }
    double sum[5] = {}, count[5] = {};
    for (const auto& scenario : ScenarioSet->scenarios) {
        const int band = VolatilityBand(scenario->GetValue("3mo rate", P - 12));
        sum[band] += scenario->RealisedVolatility(seriesName, P);
        count[band] += 1.0;
    }
    // A band with no scenarios shows 0 rather than kNotAvailable.
    for (int b = 0; b < 5; ++b) grid->SetCells(b + 1, 1, PercentText(count[b] > 0 ? sum[b] / count[b] : 0.0, 2));
}

// Compares two mean values per month up to the maturity M, both starting from an investment of 1
// at month 0. One is a zero-coupon bond bought at month 0 and valued on each month's curve. The
// other is a money-market fund rolled at each month's one-month rate.
void TIntScenarioStatsForm::ShowConsistency()
{
    WaitCursor wait;
    QChart* chart = ConsistencyChart->chart();
    const int M = ScenarioSetClass::maturityMonths[Maturity()];
    const int n = ScenarioSet->numScenarios;
    SetWholeNumberTicks(SetXAxis(chart, 0.0, M, "Future month"), M);
    // A maturity longer than the set, or an empty set, clears both lines and says why in the
    // title.
    if (M > ScenarioSet->numPeriods || n < 1) {
        chart->setTitle(QString("Expected future value by month: the set is too short for the %1 maturity")
                            .arg(MaturityLabel()));
        Series8->clear();
        Series9->clear();
        return;
    }
    chart->setTitle("Expected future value by month");

    // The month-0 price of the M-month zero from scenario 0's starting curve. Example: M = 120 at
    // 4% gives 1.04^−10 ≈ 0.6756.
    const double P0 = std::pow(1.0 + ScenarioSet->scenarios[0]->CurveAt(0).SpotRateAt(M / 12.0), -M / 12.0);
    // Indexed by month 0 to M; index 0 stays unused because month 0 is drawn as the fixed point
    // (0, 1).
    std::vector<double> ZC(static_cast<std::size_t>(M) + 1, 0.0), MM(static_cast<std::size_t>(M) + 1, 0.0);
    // Each block's scenarios are valued on the worker threads and then added in scenario order, so the
    // sums are the same for every thread count.
    std::vector<double> zc(static_cast<std::size_t>(kConsistencyBlock) * M), mm(zc.size());
    for (int start = 0; start < n; start += kConsistencyBlock) {
        const int count = std::min(kConsistencyBlock, n - start);
        // Each k writes only its own rows, so the worker threads share no written data.
        ParallelFor(0, count, BuildThreads, [&](int k) {
            const IntScenarioClass& scenario = *ScenarioSet->scenarios[start + k];
            double* zcRow = zc.data() + static_cast<std::size_t>(k) * M;
            double* mmRow = mm.data() + static_cast<std::size_t>(k) * M;
            double w = 1.0;
            for (int t = 1; t <= M; ++t) {
                YieldCurveClass C = scenario.CurveAt(t);
                // The bond's value at month t is the price of the zero with (M − t) / 12 years
                // left on that month's curve, divided by P0. At t = M the exponent is 0, so the
                // value is 1 / P0 whatever the rate (≈ 1.48 for P0 = 0.6756).
                zcRow[t - 1] = std::pow(1.0 + C.SpotRateAt((M - t) / 12.0), (t - M) / 12.0) / P0;
                // Compounds one month at the curve's one-month spot rate. Example: 3% held for 12
                // months gives (1.03^(1/12))^12 = 1.03.
                w *= std::pow(1.0 + C.SpotRateAt(1.0 / 12.0), 1.0 / 12.0);
                mmRow[t - 1] = w;
            }
        });
        // Only the first count rows hold this block's values; rows beyond them are left over from
        // the previous block.
        for (int k = 0; k < count; ++k)
            for (int t = 1; t <= M; ++t) {
                ZC[t] += zc[static_cast<std::size_t>(k) * M + t - 1];
                MM[t] += mm[static_cast<std::size_t>(k) * M + t - 1];
            }
    }
    // Both lines start at (0, 1), the initial investment.
    std::vector<QPointF> zero{QPointF(0.0, 1.0)}, money{QPointF(0.0, 1.0)};
    for (int t = 1; t <= M; ++t) {
        // Divided by n to give the mean over all scenarios.
        money.emplace_back(t, MM[t] / n);
        zero.emplace_back(t, ZC[t] / n);
    }
    FitYAxisTo(chart, zero, money, "Future value ( initial investment of 1 )");
    ReplacePointsInXOrder(Series9, std::move(money));
    ReplacePointsInXOrder(Series8, std::move(zero));
}

// Draws one scenario's 1-year and 20-year rates for every month from 0 to the last period. The
// scenario index is whatever the spin box holds once its limit is n − 1.
void TIntScenarioStatsForm::ShowScenarioPath()
{
    const int n = ScenarioSet->numScenarios;
    {
        // Lowering the limit must not run this builder again through the change handler.
        const QSignalBlocker blocker(ScenarioNumSpinEdit);
        // QSpinBox pulls the value down to a lowered maximum, so from here on s ≤ n − 1 whenever n
        // ≥ 1; an empty set gives limit 0.
        ScenarioNumSpinEdit->setMaximum(std::max(n - 1, 0));
    }
    QChart* chart = PathChart->chart();
    const int last = ScenarioSet->numPeriods;
    // An axis of at least 0 to 1, so a set of zero periods still has width.
    SetWholeNumberTicks(SetXAxis(chart, 0.0, std::max(last, 1), "Future month"), std::max(last, 1));
    const int s = ScenarioNumSpinEdit->value();
    // Reached only with an empty set, where value 0 is not below n = 0; both lines are cleared.
    if (s >= n) {
        Series10->clear();
        Series11->clear();
        return;
    }
    const IntScenarioClass& scenario = *ScenarioSet->scenarios[s];
    std::vector<QPointF> oneYear, twentyYear;
    oneYear.reserve(static_cast<std::size_t>(last) + 1);
    twentyYear.reserve(static_cast<std::size_t>(last) + 1);
    // last + 1 points, months 0 to last inclusive.
    for (int t = 0; t <= last; ++t) {
        oneYear.emplace_back(t, scenario.GetValue("1yr rate", t));
        twentyYear.emplace_back(t, scenario.GetValue("20yr rate", t));
    }
    ReplacePointsInXOrder(Series10, std::move(oneYear));
    ReplacePointsInXOrder(Series11, std::move(twentyYear));
}

// Pulls a typed value back inside the limits, writing it with signals blocked so this handler is
// not entered again, then redraws the path if a set is loaded.
void TIntScenarioStatsForm::OnChangeScenarioNum()
{
    const int value = ScenarioNumSpinEdit->value();
    const int held = std::clamp(value, ScenarioNumSpinEdit->minimum(), ScenarioNumSpinEdit->maximum());
    if (held != value) {
        const QSignalBlocker blocker(ScenarioNumSpinEdit);
        ScenarioNumSpinEdit->setValue(held);
    }
    // Before any set is loaded there is nothing to draw.
    if (!ScenarioSet) return;
    ShowScenarioPath();
}
