// Every page of the interest-rate statistics window on a set shorter than its horizon (an imported
// 10-month set), with and without history: each shows "n/a" or a title naming the month it uses, never
// a chart of zeros for months the set does not hold or the 1000-per-point stand-in for "no history".
#include "IntScenarioStatsWindow.h"
#include "UiTestSupport.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/RadioGroup.h"

#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds the statistics window on a flat set of ten scenarios and ten months at 3%, once with a
// 24-month history loaded and once without, and runs a table of page checks against it. Each
// PageCase pairs a tab index with a lambda. The driving test shows that page through ShowPage and
// then calls the lambda with the history flag, so each lambda sees a page that is already built.
// The lambdas that flip the historical check box or the maturity set it back before returning,
// because the same window serves every later page. Two more tests hold the full-length titles and
// check that every chart title fits at the window's own size.
constexpr int kScenarios = 10;
// Ten months is shorter than a year. Every yearly horizon, the twelve-month volatility window and
// the 1yr maturity's consistency check therefore lie past the set's end.
constexpr int kMonths = 10;
// Every scenario is flat at this rate. Each scenario percentile then reads 0.0300 and each slope
// point sits at (kRate, kRate).
constexpr double kRate = 0.03;
// The distribution chart's bins: 0.005 wide from -0.02.
constexpr int kRateBin = 10;   // 0.03

// Adding up every bar lets a check see that nothing lies outside the one bar it expects. When
// at(bin) equals the sum, every other count is zero.
double Sum(const QBarSet* set)
{
    double total = 0.0;
    for (int k = 0; k < set->count(); ++k) total += set->at(k);
    return total;
}

// Titles and labels are checked only for the phrase a short set adds, so the checks hold whatever
// wording the window puts around it.
bool Contains(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }

// One row of the page table: page is the tab index passed to ShowPage, and what names the case in
// the failure trace.
struct PageCase {
    int page;
    const char* what;
    // Checks the page as built; history tells whether the working folder has one.
    std::function<void(StatsWindow& window, bool history)> check;
};

// Ten cases, one for each tab from 0 to 9, in tab order. The driving loop visits them in this
// order for each history setting.
const PageCase kPages[] = {
    {0, "distribution table: the set's last month, history n/a without history",
     [](StatsWindow& w, bool history) {
         EXPECT_TRUE(Contains(w->SCurveChart->chart()->title(), "at month 10, the set's last"))
             << w->SCurveChart->chart()->title().toStdString();
         // Rows 1 to 11 are the levels from Max down to Min, and the flat set gives 0.0300 at each
         // of them.
         EXPECT_EQ(Column(w->DistributionStringGrid, 1, 1, 11), std::vector<QString>(11, "0.0300"));
         // With history, the column holds the history's own percentiles, which these checks leave
         // alone. Without history, that column and the fit error in row 12 must both be n/a.
         if (!history) {
             EXPECT_EQ(Column(w->DistributionStringGrid, 2, 1, 11), std::vector<QString>(11, "n/a"));
             EXPECT_EQ(w->DistributionStringGrid->Cells(1, 12), "n/a");
         }
     }},
    {1, "distribution chart: month 10, every scenario in its rate's bar; history left out says why",
     [](StatsWindow& w, bool history) {
         const QString title = w->DistributionChart->chart()->title();
         EXPECT_TRUE(Contains(title, "3mo rate Distribution at month 10, the set's last")) << title.toStdString();
         EXPECT_FALSE(Contains(title, "after 50 years"));
         // The bin index is (0.03 - (-0.02)) / 0.005 = 10. All ten scenarios land in that one bar,
         // and the sum check shows that no other bar is filled.
         EXPECT_EQ(w->Series3->at(kRateBin), kScenarios);
         EXPECT_EQ(Sum(w->Series3), kScenarios);
         // Ticking the box rebuilds the page with the history bars. They stay empty in both
         // passes, and the label gives whichever reason applies.
         w->HistoricalCheckBox->setChecked(true);
         EXPECT_EQ(Sum(w->Series4), 0.0);
         EXPECT_TRUE(Contains(w->Series4->label(), history ? "left out, the set's 10 scenarios are fewer than the "
                                                             "history's 24 months"
                                                           : "none, the working folder has no history"))
             << w->Series4->label().toStdString();
         // Unticked again, so the later pages and the next history pass start from the same state.
         w->HistoricalCheckBox->setChecked(false);
     }},
    {2, "dispersion table: every year-end beyond the set is n/a",
     [](StatsWindow& w, bool) {
         // Columns 1 to 10 are the ten year-end horizons. The earliest is one year, already past
         // month 10.
         for (int h = 1; h <= 10; ++h) EXPECT_EQ(Column(w->DispersionStringGrid, h, 1, 11), std::vector<QString>(11, "n/a"));
     }},
    {3, "dispersion chart: year 0 only, and the years' axis says so",
     [](StatsWindow& w, bool) {
         EXPECT_EQ(w->DispersionChart->chart()->title(), "Dispersion of 3mo rate at selected future year-ends");
         EXPECT_EQ(XAxisOf(w->DispersionChart->chart())->titleText(),
                   "Future year (the set is shorter than a year: year 0 only)");
         // At most one point may be drawn: year 0, the only year-end the ten-month set reaches.
         EXPECT_LE(w->Series12->count(), 1);
     }},
    {4, "slope chart: the set's last month, no (0, 0) points, n/a without history",
     [](StatsWindow& w, bool history) {
         EXPECT_TRUE(Contains(w->SlopeChart->chart()->title(), "at month 10, the set's last"));
         // Every drawn point must be the flat rate on both axes, so a point at the origin fails
         // here.
         for (const QPointF& p : PointsOf(w->Series1)) EXPECT_EQ(p, QPointF(kRate, kRate));
         const QString distances = w->SlopeErrorLabel->text();
         EXPECT_FALSE(Contains(distances, "100000"));
         // Without history both distances read n/a; with history, neither may read n/a.
         if (!history) EXPECT_TRUE(Contains(distances, "Historical to model n/a\n\r Model to historical n/a"));
         else EXPECT_FALSE(Contains(distances, "n/a"));
     }},
    {5, "curve shapes: n/a for the scenarios, whose years are not there",
     [](StatsWindow& w, bool history) {
         // Rows 1 to 4 of the scenario column must be n/a. The history column must be n/a only
         // when no history is loaded.
         EXPECT_EQ(Column(w->ShapesStringGrid, 1, 1, 4), std::vector<QString>(4, "n/a"));
         if (!history) EXPECT_EQ(Column(w->ShapesStringGrid, 2, 1, 4), std::vector<QString>(4, "n/a"));
     }},
    {6, "low for long: no row can be told from 10 months, and the page says why",
     [](StatsWindow& w, bool) {
         EXPECT_EQ(Column(w->LLStringGrid, 1, 1, 5), std::vector<QString>(5, "n/a"));
         EXPECT_FALSE(w->LLNoteLabel->isHidden());
         EXPECT_EQ(w->LLNoteLabel->text(), "Portions n/a: the 10-year rows need month 120 and the 30-year rows month "
                                           "360, and this set ends at month 10.");
     }},
    {7, "volatility: no last year of twelve months, and the page says why",
     [](StatsWindow& w, bool) {
         for (int b = 1; b <= 5; ++b) EXPECT_EQ(w->VolatilityStringGrid->Cells(b, 1), "n/a");
         EXPECT_FALSE(w->VolatilityNoteLabel->isHidden());
         EXPECT_EQ(w->VolatilityNoteLabel->text(), "Avg realized vol n/a: the last year of each scenario starts twelve "
                                                   "months before the set's last month, and this set ends at month 10.");
     }},
    {8, "consistency: a maturity longer than the set is said in the title, nothing drawn",
     [](StatsWindow& w, bool) {
         // Index 2 is the 1yr maturity, whose twelve months are longer than the ten-month set.
         w.SelectMaturity(2);   // 1 year
         EXPECT_TRUE(Contains(w->ConsistencyChart->chart()->title(), "too short for the 1yr maturity"));
         EXPECT_EQ(w->Series8->count(), 0);
         // Back to 3mo, so the later pages and the next pass use the first maturity.
         w.SelectMaturity(0);
     }},
    {9, "paths: the months the set holds, no more",
     [](StatsWindow& w, bool) {
         // Months 0 through 10 give one point each, hence kMonths + 1.
         EXPECT_EQ(w->Series10->count(), kMonths + 1);
         for (const QPointF& p : PointsOf(w->Series10)) EXPECT_EQ(p.y(), kRate);
     }},
};

} // namespace

// Runs every page case on a fresh window for each pass, first with history and then without, so
// state left by one pass cannot reach the other.
TEST(IntScenarioStatsShortSets, EveryPageShowsNotAvailableOrNamesTheMonthItUses)
{
    for (const bool history : {true, false}) {
        StatsWindow window(FlatSet(kScenarios, kMonths, kRate));
        // Twenty-four consecutive months from 200001, each a flat 4% curve. That is more months
        // than the set has scenarios, which the distribution chart's label names as the reason.
        if (history) window.SetHistory(ConsecutiveMonths(200001, 24), [](int) { return FlatCurve(0.04); });
        for (const PageCase& c : kPages) {
            SCOPED_TRACE(std::string(history ? "with history: " : "without history: ") + c.what);
            // The page is shown before its check runs, so the check sees the page as ShowPage
            // built it.
            window.ShowPage(c.page);
            c.check(window, history);
        }
    }
}

// A full-length set keeps the window's own titles: the month is named only where it is not the 600th.
TEST(IntScenarioStatsShortSets, AFiftyYearSetKeepsTheTitlesAsTheyStand)
{
    // Three scenarios are enough because only titles are checked. Six hundred months reach the
    // month the window reads by default, so no month is named.
    StatsWindow window(FlatSet(3, 600, kRate));
    window.ShowPage(1);
    EXPECT_EQ(window->DistributionChart->chart()->title(), "3mo rate Distribution after 50 years");
    window.ShowPage(4);
    EXPECT_EQ(window->SlopeChart->chart()->title(), "1-yr rate vs. 20-year rate");
    window.ShowPage(0);
    EXPECT_EQ(window->SCurveChart->chart()->title(), "S-Curve, Historial vs. Model for 3mo rate");
}

// The words a short set adds to a title or an axis title are read whole at the window's own size, for the
// longest maturity label and month number too.
TEST(IntScenarioStatsShortSets, EveryChartTitleIsShownWholeAtTheWindowsOwnSize)
{
    // A ten-month set adds the short-set words. A 400-month set names a three-digit month on the
    // pages that fall back to the last month.
    for (const int months : {10, 400}) {
        StatsWindow window(FlatSet(kScenarios, months, kRate));
        // Shown so that layout runs and titles get their real widths. The size taken here is the
        // one every page must keep.
        window->show();
        const QSize own = window->size();
        // Maturities 0 and 9 are the first and last labels, 3mo and 30yr.
        for (const int maturity : {0, 9})
            for (int page = 0; page < 10; ++page) {
                SCOPED_TRACE(std::to_string(months) + " months, maturity " + std::to_string(maturity) + ", page " +
                             std::to_string(page));
                window.SelectMaturity(maturity);
                window.ShowPage(page);
                // Lets the layout settle after the page change, before the size and the cut titles
                // are read.
                QCoreApplication::processEvents();
                EXPECT_EQ(window->size(), own);
                EXPECT_EQ(CutChartTitles(*window), std::vector<QString>());
            }
    }
}
