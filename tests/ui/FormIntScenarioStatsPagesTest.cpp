// The interest-rate statistics window's pages that follow the first four: slope chart and distances,
// curve shapes, low for long, realised volatility, consistency and scenario paths.
#include "IntScenarioStatsWindow.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTest>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rates by maturity: the 1-year at index 2, the 7-year at 6, the 20-year at 8.
std::array<double, 10> Rates(double oneYear, double sevenYear, double twentyYear)
{
    return {0.01, 0.01, oneYear, 0.02, 0.02, 0.02, sevenYear, 0.03, twentyYear, 0.03};
}

QString DistanceText(const char* historicalToModel, const char* modelToHistorical)
{
    return QString("Slope distribution distance measures:\n\r Historical to model %1\n\r Model to historical %2")
        .arg(historicalToModel, modelToHistorical);
}

} // namespace

TEST(IntScenarioStatsSlopeChart, DrawsTheFirst1000ScenariosAndTheHistoryWhenAsked)
{
    for (int n : {500, 1500}) {
        SCOPED_TRACE(n);
        StatsWindow window(MakeSet(n, 12, [](int s, int i, int t) { return t == 12 ? (i + 1) * 0.001 * (s % 50) : 0.0; }));
        window.SetHistory(ConsecutiveMonths(200001, 6), [](int k) { return ParCurve(Rates(0.01 * k, 0.0, 0.02)); });
        window.ShowPage(4);
        TIntScenarioStatsForm& form = *window;
        EXPECT_EQ(form.SlopeChart->chart()->title(),
                  "1-yr rate vs. 20-year rate at month 12, the set's last");
        EXPECT_EQ(form.Series1->count(), std::min(n, 1000));
        const std::vector<QPointF> points = PointsOf(form.Series1);
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(), [](auto& a, auto& b) { return a.x() < b.x(); }));
        // Month min(last, 600) = 12: the 1-year rate is 3 x 0.001 x (s mod 50), the 20-year 9 x that.
        EXPECT_NEAR(points.back().x(), 0.003 * 49, 1e-15);
        EXPECT_NEAR(points.back().y(), 0.009 * 49, 1e-15);
        EXPECT_EQ(PointsOf(form.Series5), (std::vector<QPointF>{{-0.02, -0.02}, {0.26, 0.26}}));
        EXPECT_EQ(form.Series2->count(), 0);
        form.HistoricalCheckBox->setChecked(true);
        // Five months: the last, June, is not a January.
        EXPECT_EQ(form.Series2->count(), 5);
        EXPECT_EQ(PointsOf(form.Series2).back(), QPointF(0.04, 0.02));
        auto* x = qobject_cast<QValueAxis*>(form.SlopeChart->chart()->axes(Qt::Horizontal).value(0));
        EXPECT_EQ(x->titleText(), "1-yr rate");
        EXPECT_EQ(x->tickCount(), 15);
    }
}

// The distances read month 600 of the first 1,000 scenarios, or the last month of a shorter set (as the
// chart does); without history there is nothing to measure either way.
TEST(IntScenarioStatsSlopeChart, DistanceMeasures)
{
    // Model points (0.01 s, 0.02 s) at month 600 for s = 0 .. 4.
    const auto model = [](int s, int i, int t) { return t == 600 ? (i == 2 ? 0.01 : 0.02) * s : 0.05; };
    {
        SCOPED_TRACE("the same points both ways");
        StatsWindow window(MakeSet(5, 600, model));
        // Six months ending in a January: the history loop takes all six; the sixth repeats a point.
        window.SetHistory(ConsecutiveMonths(200008, 6), [](int k) { return ParCurve(Rates(0.01 * (k % 5), 0, 0.02 * (k % 5))); });
        window.ShowPage(4);
        EXPECT_EQ(window->SlopeErrorLabel->text(), DistanceText("0.0000", "0.0000"));
    }
    {
        SCOPED_TRACE("a 30-year set is measured at its month 360, the chart's");
        StatsWindow window(MakeSet(5, 360, model));
        window.SetHistory(ConsecutiveMonths(200001, 3), [](int k) { return ParCurve(Rates(0.03 * (k + 1), 0, 0.04 * (k + 1))); });
        window.ShowPage(4);
        // Every model point at (0.05, 0.05); history (0.03, 0.04) and (0.06, 0.08) lie sqrt(0.0005) and
        // sqrt(0.001) from it; the third month is the last.
        const double near = std::sqrt(0.0005), far = std::sqrt(0.001);
        EXPECT_NEAR(window->SlopeDistributionDistance(true), 100.0 * (near + far) / 2.0, 1e-12);
        EXPECT_NEAR(window->SlopeDistributionDistance(false), 100.0 * near, 1e-12);
        EXPECT_EQ(window->SlopeErrorLabel->text(), DistanceText("2.6992", "2.2361"));
        EXPECT_EQ(window->SlopeChart->chart()->title(),
                  "1-yr rate vs. 20-year rate at month 360, the set's last");
    }
    {
        SCOPED_TRACE("no history: n/a both ways, never the 1000-per-point stand-in");
        StatsWindow window(MakeSet(5, 600, model));
        window.ShowPage(4);
        EXPECT_EQ(window->SlopeErrorLabel->text(),
                  DistanceText("n/a", "n/a") + "\n\r (no history in the working folder)");
    }
}

TEST(IntScenarioStatsCurveShapes, SharesOfTheScenariosAndOfHistory)
{
    // Scenario s: rising curves for s < 3, humped otherwise, at every month.
    StatsWindow window(MakeSet(4, 360, [](int s, int i, int) {
        if (s < 3) return 0.01 + 0.001 * i;
        return i == 6 ? 0.05 : 0.02;
    }));
    window.SetHistory(ConsecutiveMonths(199001, 12), [](int k) { return ParCurve(Rates(0.01, 0.02 + k * 0.0001, 0.03)); });
    window.ShowPage(5);
    const TStringGrid* grid = window->ShapesStringGrid;
    EXPECT_EQ(Column(grid, 0, 1, 4), (std::vector<QString>{"Up slope", "Down slope", "Hump", "Valley"}));
    EXPECT_EQ(grid->Cells(1, 0), "Scenarios");
    EXPECT_EQ(grid->Cells(2, 0), "Historical");
    EXPECT_EQ(Column(grid, 1, 1, 4), (std::vector<QString>{"75.0%", "0.0%", "25.0%", "0.0%"}));
    EXPECT_EQ(Column(grid, 2, 1, 4), (std::vector<QString>{"100.0%", "0.0%", "0.0%", "0.0%"}));
    EXPECT_EQ(grid->columnWidth(0), 100);
    EXPECT_TRUE(window->ShapesNoteLabel->isHidden());

    // A set of 20 years has no curve from year 20 on to count, and the page says why it shows n/a.
    StatsWindow shortSet(FlatSet(4, 240, 0.03));
    shortSet.ShowPage(5);
    EXPECT_EQ(Column(shortSet->ShapesStringGrid, 1, 1, 4), std::vector<QString>(4, "n/a"));
    EXPECT_FALSE(shortSet->ShapesNoteLabel->isHidden());
    EXPECT_EQ(shortSet->ShapesNoteLabel->text(), "Scenarios n/a: their curves are counted at the year-ends from year 20 "
                                                 "on, before the set's last month, and this set ends at month 240.");
    // One month more holds the first year-end counted.
    StatsWindow longEnough(FlatSet(4, 241, 0.03));
    longEnough.ShowPage(5);
    EXPECT_EQ(longEnough->ShapesStringGrid->Cells(1, 1), "100.0%");
    EXPECT_TRUE(longEnough->ShapesNoteLabel->isHidden());
}

// Rows: run at or below 2% of 120 months; 10-year average < 1.45%; 30-year < 1.95%; 10-year < 1.75%;
// 30-year < 2.25%.
TEST(IntScenarioStatsLowForLong, CountsEachScenarioInTheRowsItMeets)
{
    const struct {
        const char* what;
        int months;
        double (*rate)(int t);
        std::vector<QString> rows;
        // Why rows are n/a; empty: the note is hidden.
        QString note;
    } cases[] = {
        {"flat 1.5%", 360, [](int) { return 0.015; }, {"100.0%", "0.0%", "100.0%", "100.0%", "100.0%"}, {}},
        {"exactly 120 months at 2%", 360, [](int t) { return t >= 1 && t <= 120 ? 0.02 : 0.05; },
         {"100.0%", "0.0%", "0.0%", "0.0%", "0.0%"}, {}},
        {"119 months at 2%", 360, [](int t) { return t >= 1 && t <= 119 ? 0.02 : 0.05; },
         {"0.0%", "0.0%", "0.0%", "0.0%", "0.0%"}, {}},
        // 30-year average (1.01^120 x 1.03^240)^(1/360) - 1 = 2.33%.
        {"1% for ten years, then 3%", 360, [](int t) { return t <= 120 ? 0.01 : 0.03; },
         {"100.0%", "100.0%", "0.0%", "100.0%", "0.0%"}, {}},
        {"a 20-year set", 240, [](int) { return 0.015; }, {"100.0%", "0.0%", "n/a", "100.0%", "n/a"},
         "30-year rows n/a: they need month 360, and this set ends at month 240."},
        {"a set one month short of 30 years", 359, [](int) { return 0.015; }, {"100.0%", "0.0%", "n/a", "100.0%", "n/a"},
         "30-year rows n/a: they need month 360, and this set ends at month 359."},
        // Ten years cannot be told from five: n/a, not 0.0%.
        {"a 5-year set", 60, [](int) { return 0.01; }, {"n/a", "n/a", "n/a", "n/a", "n/a"},
         "Portions n/a: the 10-year rows need month 120 and the 30-year rows month 360, and this set ends at month 60."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two scenarios on the path and two at 5%: the shares are halved.
        StatsWindow window(MakeSet(4, c.months, [&](int s, int i, int t) { return i == 8 && s < 2 ? c.rate(t) : 0.05; }));
        window.ShowPage(6);
        std::vector<QString> expected;
        for (const QString& row : c.rows) expected.push_back(row == "100.0%" ? "50.0%" : row);
        EXPECT_EQ(Column(window->LLStringGrid, 1, 1, 5), expected);
        EXPECT_EQ(window->LLNoteLabel->isHidden(), c.note.isEmpty());
        EXPECT_EQ(window->LLNoteLabel->text(), c.note);
    }
    StatsWindow window(FlatSet(1, 360, 0.05));
    window.ShowPage(6);
    const TStringGrid* grid = window->LLStringGrid;
    EXPECT_EQ(grid->Cells(0, 0), "Scenario characteristic");
    EXPECT_EQ(grid->Cells(1, 0), "Portion");
    EXPECT_EQ(Column(grid, 0, 1, 5), (std::vector<QString>{"20yr rate below 2.00% 10 consecutive years *",
                                                           "20yr rate 10yr geometric avg below 1.45% #",
                                                           "20yr rate 30yr geometric avg below 1.95% #",
                                                           "20yr rate 10yr geometric avg below 1.75%",
                                                           "20yr rate 30yr geometric avg below 2.25%"}));
    EXPECT_EQ(grid->columnWidth(0),
              grid->fontMetrics().horizontalAdvance("20yr rate below 2.00% 10 consecutive years *") + 25);
    EXPECT_EQ(window->LLMemo->toPlainText().split('\n').size(), 8);
    EXPECT_TRUE(window->LLMemo->isReadOnly());
}

// The band of the 3-month rate at the start of the last year, and the last year's volatility averaged in it.
TEST(IntScenarioStatsVolatility, AveragesTheLastYearsVolatilityByStartingBand)
{
    const struct {
        double shortRate;
        int band;
    } cases[] = {{0.005, 0}, {0.01, 0}, {std::nan(""), 0}, {0.03, 1}, {0.0300001, 2},
                 {0.06, 2},  {0.1, 3},  {0.1000001, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shortRate);
        // The 10-year rate rises by 0.001 a month: volatility sqrt(11 x 0.000001 / 12), shown as 0.10%.
        StatsWindow window(MakeSet(1, 36, [&](int, int i, int t) {
            if (i == 0) return t == 24 ? c.shortRate : 0.2;
            return i == 7 ? 0.001 * t : 0.0;
        }));
        window.SelectMaturity(7);
        window.ShowPage(7);
        // The bands no scenario starts its last year in have no average.
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(window->VolatilityStringGrid->Cells(b + 1, 1), b == c.band ? "0.10%" : "n/a") << b;
    }
    StatsWindow window(MakeSet(2, 24, [](int s, int, int t) { return s == 0 ? 0.02 + ((t % 2) ? 0.01 : 0.0) : 0.05; }));
    window.ShowPage(7);
    TIntScenarioStatsForm& form = *window;
    // Scenario 0 alternates by 0.01: sqrt(11 x 0.0001 / 12) = 0.9574%; scenario 1 is flat.
    EXPECT_EQ(form.VolatilityStringGrid->Cells(2, 1), "0.96%");
    EXPECT_EQ(form.VolatilityStringGrid->Cells(3, 1), "0.00%");
    EXPECT_EQ(Column(form.VolatilityStringGrid, 1, 1, 1), std::vector<QString>{"n/a"});
    // A band no scenario starts in is n/a on a set long enough: no note about the set's length.
    EXPECT_TRUE(form.VolatilityNoteLabel->isHidden());
    EXPECT_EQ(form.VolatilityPanel->text(),
              "12-month realized volatility of 3mo rate by starting rate level, last year of each scenario");
    EXPECT_EQ(Column(form.VolatilityStringGrid, 0, 0, 1), (std::vector<QString>{"3mo rate beg of yr", "Avg realized vol"}));
    EXPECT_EQ(form.VolatilityStringGrid->Cells(5, 0), "> 10%");
    // 120 pixels, or wider where the desktop's font needs it.
    EXPECT_GE(form.VolatilityStringGrid->columnWidth(0), 120);

    StatsWindow shortSet(FlatSet(2, 11, 0.03));
    shortSet.ShowPage(7);
    EXPECT_EQ(Column(shortSet->VolatilityStringGrid, 1, 1, 1), std::vector<QString>{"n/a"});
    EXPECT_EQ(shortSet->VolatilityNoteLabel->text(), "Avg realized vol n/a: the last year of each scenario starts twelve "
                                                     "months before the set's last month, and this set ends at month 11.");
    // Twelve months hold one last year: the averages and no note.
    StatsWindow twelveMonths(FlatSet(2, 12, 0.03));
    twelveMonths.ShowPage(7);
    EXPECT_EQ(twelveMonths->VolatilityStringGrid->Cells(2, 1), "0.00%");
    EXPECT_TRUE(twelveMonths->VolatilityNoteLabel->isHidden());
    EXPECT_EQ(twelveMonths->VolatilityNoteLabel->text(), "");
}

// Flat bond rates c in every month: the spot rate is s = (1 + c/2)^2 - 1 at every maturity, and both the
// money market and the zero-coupon bond grow as (1 + s)^(t/12).
TEST(IntScenarioStatsConsistency, AFlatCurveGivesOneGrowthPathForBoth)
{
    const double c = 0.04;
    const double s = (1 + c / 2) * (1 + c / 2) - 1;
    for (int i : {2, 9}) {
        SCOPED_TRACE(i);
        const int M = ScenarioSetClass::maturityMonths[i];
        StatsWindow window(FlatSet(3, 360, c));
        window.SelectMaturity(i);
        window.ShowPage(8);
        TIntScenarioStatsForm& form = *window;
        EXPECT_EQ(form.ConsistencyChart->chart()->title(), "Expected future value by month");
        EXPECT_EQ(form.Series8->name(), "Zero coupon bond");
        EXPECT_EQ(form.Series9->name(), "Money market fund");
        for (const QLineSeries* series : {form.Series8, form.Series9}) {
            const std::vector<QPointF> points = PointsOf(series);
            ASSERT_EQ(points.size(), static_cast<std::size_t>(M) + 1);
            for (int t = 0; t <= M; ++t) {
                EXPECT_EQ(points[t].x(), t);
                EXPECT_NEAR(points[t].y(), std::pow(1 + s, t / 12.0), 1e-12) << t;
            }
        }
    }
}

TEST(IntScenarioStatsConsistency, SameLinesOnEveryThreadCountAndNoneForAShortSet)
{
    const auto rate = [](int s, int i, int t) { return 0.02 + 0.002 * i + 0.01 * std::sin(0.1 * t + s) * (1 + s % 3); };
    std::vector<QPointF> lines[2][2];
    const int threads[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        StatsWindow window(MakeSet(600, 130, rate));
        window->BuildThreads = threads[k];
        window.SelectMaturity(7);
        window.ShowPage(8);
        lines[k][0] = PointsOf(window->Series8);
        lines[k][1] = PointsOf(window->Series9);
    }
    ASSERT_EQ(lines[0][0].size(), 121u);
    EXPECT_EQ(lines[0][0], lines[1][0]);
    EXPECT_EQ(lines[0][1], lines[1][1]);

    StatsWindow window(MakeSet(600, 130, rate));
    window.SelectMaturity(8);
    window.ShowPage(8);
    EXPECT_EQ(window->Series8->count(), 0);
    EXPECT_EQ(window->ConsistencyChart->chart()->title(),
              "Expected future value by month: the set is too short for the 20yr maturity");
}

TEST(IntScenarioStatsScenarioPath, DrawsTheChosenScenarioHeldWithinTheSet)
{
    StatsWindow window(MakeSet(5, 600, [](int s, int i, int t) { return 0.001 * s + (i == 8 ? 0.01 : 0.0) + t * 1e-5; }));
    TIntScenarioStatsForm& form = *window;
    EXPECT_EQ(form.ScenarioNumSpinEdit->maximum(), 0);
    window.ShowPage(9);
    EXPECT_EQ(form.ScenarioNumSpinEdit->minimum(), 0);
    EXPECT_EQ(form.ScenarioNumSpinEdit->maximum(), 4);
    EXPECT_EQ(form.PathChart->chart()->title(), "Interest rates by future month");
    EXPECT_EQ(form.Series10->name(), "1-yr rate");
    EXPECT_EQ(form.Series11->name(), "20-yr rate");
    ASSERT_EQ(form.Series10->count(), 601);
    EXPECT_EQ(form.Series10->at(600), QPointF(600, 600 * 1e-5));
    EXPECT_EQ(form.Series11->at(0), QPointF(0, 0.01));

    // Typed beyond the last scenario: held at n - 1 and drawn.
    form.ScenarioNumSpinEdit->selectAll();
    QTest::keyClicks(form.ScenarioNumSpinEdit, "9");
    QTest::keyClick(form.ScenarioNumSpinEdit, Qt::Key_Return);
    EXPECT_EQ(form.ScenarioNumSpinEdit->value(), 4);
    EXPECT_NEAR(form.Series10->at(0).y(), 0.004, 1e-15);
    form.ScenarioNumSpinEdit->setValue(2);
    EXPECT_NEAR(form.Series11->at(10).y(), 0.002 + 0.01 + 10e-5, 1e-15);
    form.ScenarioNumSpinEdit->setValue(50);
    EXPECT_EQ(form.ScenarioNumSpinEdit->value(), 4);
    EXPECT_NEAR(form.Series11->at(0).y(), 0.014, 1e-15);
}
