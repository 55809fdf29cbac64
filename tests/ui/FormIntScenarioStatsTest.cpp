// The interest-rate statistics window: its frame, the distribution and dispersion pages, the menu command
// that opens it, and sets or histories that leave values undefined.
#include "IntScenarioStatsWindow.h"
#include "UiTestSupport.h"

#include "ui/FormMain.h"
#include "ui/widgets/RadioGroup.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScatterSeries>
#include <QSpinBox>
#include <QTabWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// Drives the interest-rate statistics form through StatsWindow, whose * and -> reach the form and
// whose ShowPage, SelectMaturity and SetHistory move it between pages, maturities and histories.
// The frame tests hold the captions, which controls each page offers, the rebuild on a maturity or
// check-box change, and the history loading and freeing. The page tests trace the percentile rule,
// the month chosen, the fit-error weights and the bin edges, using numbers built into the
// generator lambdas. The menu tests open the form from the control panel with scripted dialogs.
// The last group walks every page on sets with no history, with NaN and infinities, or with one
// month, and checks that nothing undefined is shown.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Adding up every bar lets a check see that nothing lies outside the expected bar. Counts are
// never negative, so a sum equal to one bar means every other bar is zero.
double Sum(const QBarSet* set)
{
    double sum = 0.0;
    for (int b = 0; b < set->count(); ++b) sum += set->at(b);
    return sum;
}

} // namespace

TEST(IntScenarioStatsFrame, ShowsTheSetItsPagesAndMaturities)
{
    StatsWindow window(FlatSet(2, 12, 0.03));
    TIntScenarioStatsForm& form = *window;
    EXPECT_EQ(form.windowTitle(), "Interest rate scenario statistics - Hand made");
    EXPECT_EQ(form.Label1->text(), "Scenario set:");
    EXPECT_EQ(form.ScenarioSetNameLabel->text(), "Hand made");
    EXPECT_EQ(form.HistoricalCheckBox->text(), "Show historical");
    EXPECT_FALSE(form.HistoricalCheckBox->isChecked());
    EXPECT_EQ(form.MaturityRadioGroup->title(), "Maturity");
    // The maturities come in this order, and SelectMaturity's index follows it: 7 is 10yr and 9 is
    // 30yr.
    const char* maturities[10] = {"3mo", "6mo", "1yr", "2yr", "3yr", "5yr", "7yr", "10yr", "20yr", "30yr"};
    ASSERT_EQ(form.MaturityRadioGroup->Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(form.MaturityRadioGroup->Item(i)->text(), maturities[i]);
    EXPECT_EQ(form.MaturityRadioGroup->ItemIndex(), 0);
    // The page indices given to ShowPage follow this tab order: 0 is the distribution table and 9
    // the paths.
    const char* captions[10] = {"Distribution table", "Distribution chart", "Dispersion table", "Dispersion chart",
                                "Slope chart", "Curve shapes", "Low for long", "Voltility", "Consistency",
                                "Scenario Paths"};
    ASSERT_EQ(form.PageControl1->count(), 10);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(form.PageControl1->tabText(k), captions[k]);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    // The constructor builds the page on show.
    EXPECT_EQ(form.DistributionStringGrid->Cells(1, 1), "0.0300");
}

// Each page says whether "Show historical" is offered and the maturity can be chosen, and is built when shown.
TEST(IntScenarioStatsFrame, EachPageSetsItsControlsAndIsBuiltWhenShown)
{
    // For each page: whether the history check box is visible and whether the maturity group is
    // enabled. The group is disabled on pages 4, 5, 6 and 9.
    const struct {
        int page;
        bool historicalVisible;
        bool maturityEnabled;
    } pages[] = {{0, false, true}, {1, true, true},   {2, false, true},  {3, false, true},  {4, true, false},
                 {5, false, false}, {6, false, false}, {7, false, true}, {8, false, true}, {9, false, false}};
    // Four hundred months is past every yearly horizon up to 30 years but short of 600. The
    // distribution chart therefore names its last month.
    StatsWindow window(FlatSet(3, 400, 0.015));
    TIntScenarioStatsForm& form = *window;
    // Shown so that isVisible reports the check box's own state. A widget inside a hidden window
    // reads as not visible.
    form.show();
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        window.ShowPage(p.page);
        EXPECT_EQ(form.HistoricalCheckBox->isVisible(), p.historicalVisible);
        EXPECT_EQ(form.MaturityRadioGroup->isEnabled(), p.maturityEnabled);
    }
    // What each page shows once built.
    EXPECT_EQ(form.DistributionChart->chart()->title(),
              "3mo rate Distribution at month 400, the set's last");
    // The loop showed every page once, so each page's contents can be checked after it.
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 0), "1 years");
    // Thirty-four points: a 400-month set reaches years 0 to 33, since 400 / 12 is 33 in whole
    // years.
    EXPECT_EQ(form.Series12->count(), 34);
    EXPECT_EQ(form.Series1->count(), 3);
    EXPECT_EQ(form.ShapesStringGrid->Cells(0, 1), "Up slope");
    EXPECT_EQ(form.LLStringGrid->Cells(1, 1), "100.0%");
    EXPECT_EQ(form.VolatilityStringGrid->Cells(2, 1), "0.00%");
    EXPECT_EQ(form.Series8->count(), 4);
    // Months 0 through 400, one point each.
    EXPECT_EQ(form.Series10->count(), 401);
}

TEST(IntScenarioStatsFrame, MaturityAndCheckBoxRebuildThePageOnShow)
{
    // Maturity i holds 0.01 * (i + 1) in every scenario and month, so the table's top cell
    // identifies the maturity: 0.0100 for index 0 and 0.0800 for index 7.
    StatsWindow window(MakeSet(2, 12, [](int, int i, int) { return 0.01 * (i + 1); }));
    TIntScenarioStatsForm& form = *window;
    EXPECT_EQ(form.DistributionStringGrid->Cells(1, 1), "0.0100");
    // Changing the maturity rebuilds the current page at once, with no further ShowPage.
    window.SelectMaturity(7);
    EXPECT_EQ(form.DistributionStringGrid->Cells(1, 1), "0.0800");
    EXPECT_EQ(form.SCurveChart->chart()->title(), "S-Curve, Historial vs. Model for 10yr rate at month 12, the set's last");

    window.ShowPage(1);
    // History arrives after the page is shown. The bars stay empty until the box is ticked.
    window.SetHistory(ConsecutiveMonths(200001, 3), [](int) { return FlatCurve(0.05); });
    EXPECT_EQ(form.Series4->count(), 0);
    // Each click toggles the box and rebuilds the page, so the second click empties the history
    // bars again.
    form.HistoricalCheckBox->click();
    EXPECT_EQ(Sum(form.Series4), 2.0 * (2 / 3));   // two months counted, scale 2 / 3 = 0
    form.HistoricalCheckBox->click();
    EXPECT_EQ(form.Series4->count(), 0);
}

TEST(IntScenarioStatsFrame, LoadsTheWorkingFoldersHistory)
{
    // The form reads historical curves.csv from the working folder while it is built. The fixture
    // copy holds 526 months.
    PrivateWorkingFolder folder;
    WriteFileBytes(folder.File("historical curves.csv"), ReadFileBytes(FixturePath("historical curves.csv")));
    TIntScenarioStatsForm form(nullptr, FlatSet(1, 12, 0.03));
    EXPECT_EQ(form.HistoricalCurves->Count(), 526);
    // The 3-month history's largest value, 1981-09.
    EXPECT_EQ(form.DistributionStringGrid->Cells(2, 1), "0.1505");
}

// OnCloseForm releases the set and the history and leaves both pointers null. Changing pages after
// that must then build nothing.
TEST(IntScenarioStatsFrame, ClosingFreesTheSetAndTheHistory)
{
    PrivateWorkingFolder folder;
    // The QPointer turns null once the form is deleted, which is how the last check sees the
    // deletion happen.
    QPointer<TIntScenarioStatsForm> form = new TIntScenarioStatsForm(nullptr, FlatSet(2, 12, 0.03));
    form->OnCloseForm();
    EXPECT_EQ(form->ScenarioSet, nullptr);
    EXPECT_EQ(form->HistoricalCurves, nullptr);
    for (int k = 0; k < 10; ++k) form->PageControl1->setCurrentIndex(k);   // builds nothing, and does not fail
    form->show();
    form->close();
    // Posted deferred deletes run only when those events are delivered. Sending them here lets the
    // form go away inside the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

// Page 0: the percentiles of one maturity at min(last month, 600), against history, and the fit error.
TEST(IntScenarioStatsDistributionTable, PercentilesOfTheScenariosFollowThePercentileRule)
{
    // Values 1 .. 100: the rule's percentile at level p is 100 p + 0.5, held within 1 .. 100.
    StatsWindow window(MakeSet(100, 12, [](int s, int, int t) { return t == 12 ? 100.0 - s : 0.0; }));
    TIntScenarioStatsForm& form = *window;
    const TStringGrid* grid = form.DistributionStringGrid;
    // Max, then 0.99 down to 0.01, then Min: eleven rows.
    const double levels[11] = {1.0, 0.99, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05, 0.01, 0.0};
    for (int j = 0; j <= 10; ++j) {
        // Scenario s holds 100 - s at month 12, so the values run from 1 to 100. Level 0.95 gives
        // 95.5, level 1.0 gives 100.5 held to 100, and level 0.0 gives 0.5 held to 1.
        const double expected = std::clamp(100.0 * levels[j] + 0.5, 1.0, 100.0);
        EXPECT_EQ(grid->Cells(1, j + 1).toDouble(), expected) << j;
    }
    EXPECT_EQ(Column(grid, 0, 1, 12),
              (std::vector<QString>{"Max", "0.99", "0.95", "0.85", "0.70", "0.50", "0.30", "0.15", "0.05", "0.01",
                                    "Min", "Fit error"}));
    EXPECT_EQ(grid->Cells(1, 0), "Scenarios");
    EXPECT_EQ(grid->Cells(2, 0), "Historical");
    // An empty history: n/a in the history column and for the fit error, no historical curve.
    EXPECT_EQ(Column(grid, 2, 1, 11), std::vector<QString>(11, "n/a"));
    EXPECT_EQ(grid->Cells(1, 12), "n/a");
    EXPECT_EQ(form.Series6->count(), 0);
    // The S-curve draws levels 0.99 .. 0.01 in ascending x.
    const std::vector<QPointF> curve = PointsOf(form.Series7);
    // Nine points for the inner levels without Max and Min: 1.5 at level 0.01 and 99.5 at level
    // 0.99.
    ASSERT_EQ(curve.size(), 9u);
    EXPECT_EQ(curve.front(), QPointF(1.5, 0.01));
    EXPECT_EQ(curve.back(), QPointF(99.5, 0.99));
    EXPECT_EQ(form.Series7->name(), "Projected");
    EXPECT_EQ(form.Series6->name(), "Historical");
}

TEST(IntScenarioStatsDistributionTable, UsesMonth600OrTheLastMonthWhenEarlier)
{
    const struct {
        int months;
        double expected;
    } cases[] = {{600, 0.06}, {1200, 0.06}, {360, 0.0360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        // The generator puts 0.06 at month 600 and t / 10000 elsewhere, so the top cell shows
        // which month was read. A 360-month set reads month 360, which gives 0.0360.
        StatsWindow window(MakeSet(3, c.months, [](int, int, int t) { return t == 600 ? 0.06 : t / 10000.0; }));
        EXPECT_EQ(window->DistributionStringGrid->Cells(1, 1).toDouble(), c.expected);
    }
}

// History 0.01 .. 1.00; the scenarios the same but for the two values that fix one inner level. The
// weight doubles below level 0.2, and again where the scenarios are narrower than history.
TEST(IntScenarioStatsDistributionTable, FitErrorWeighsTheTailsAndTheNarrowSide)
{
    // first picks the first of the two sorted scenarios that shift moves, and fit is the expected
    // fit error in row 12. An outward move at the upper level gives 0.0001. A move that narrows
    // the set doubles it, and the same move at level 0.01, below 0.2, doubles it again.
    const struct {
        const char* what;
        int first;   // the two sorted values moved: 98, 99 fix level 0.99; 0, 1 fix level 0.01
        double shift;
        const char* fit;
    } cases[] = {
        {"equal", 0, 0.0, "0.0000"},
        {"99% wider", 98, 0.001, "0.0001"},
        {"99% narrower", 98, -0.001, "0.0002"},
        {"1% narrower", 0, 0.001, "0.0004"},
        {"1% wider", 0, -0.001, "0.0002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Scenario s holds 0.01 * (s + 1) and history month k holds 0.01 * (k + 1). Both sides
        // match level for level except at the two moved values.
        StatsWindow window(MakeSet(100, 12, [&](int s, int, int) {
            return 0.01 * (s + 1) + (s == c.first || s == c.first + 1 ? c.shift : 0.0);
        }));
        // One hundred months from 190001, one for each history value from 0.01 to 1.00.
        window.SetHistory(ConsecutiveMonths(190001, 100), [](int k) { return FlatCurve(0.01 * (k + 1)); });
        window.ShowPage(0);
        EXPECT_EQ(window->DistributionStringGrid->Cells(1, 12), c.fit);
        // The history's 0.01 level sits at 1.5 on the rule's 1 to 100 scale and reads 0.0150 in
        // every case, since only the scenarios move.
        EXPECT_EQ(window->DistributionStringGrid->Cells(2, 10), "0.0150");
        EXPECT_EQ(window->Series6->count(), 9);
    }
}

// Page 1: 56 bins of 0.005 from -0.02 at month 600 exactly; the last lies beyond the axis.
TEST(IntScenarioStatsDistributionChart, BinsTheRateAtMonth600)
{
    // value is placed at month 600 of maturity 3, and bin is where it must fall. Bin k starts at
    // -0.02 + 0.005 k, so 0.0425 gives (0.0425 + 0.02) / 0.005 = 12.5 and lands in bin 12. Values
    // below -0.02, NaN and -infinity fall into bin 0; values from 0.255 up, +infinity and 1e300
    // fall into bin 55.
    const struct {
        double value;
        int bin;
    } cases[] = {{-0.02, 0}, {-0.05, 0}, {kNaN, 0}, {-kInf, 0}, {0.0, 4},  {0.0425, 12},
                 {0.2549, 54}, {0.255, 55}, {0.5, 55}, {kInf, 55}, {1e300, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // Every other month and maturity holds 0.03, so only the value under test can reach this
        // maturity's chart at month 600.
        StatsWindow window(MakeSet(1, 600, [&](int, int i, int t) { return i == 3 && t == 600 ? c.value : 0.03; }));
        window.SelectMaturity(3);
        window.ShowPage(1);
        const QBarSet* bars = window->Series3;
        // Fifty-six bars whatever the value, and exactly one count in all.
        ASSERT_EQ(bars->count(), 56);
        EXPECT_EQ(bars->at(c.bin), 1.0);
        EXPECT_EQ(Sum(bars), 1.0);
    }
}

TEST(IntScenarioStatsDistributionChart, LabelsScaleAndTheShortSet)
{
    // A 30-year set is drawn at its last month, 360, and the title says so: all in the bar of 0.05, bin 14.
    StatsWindow window(FlatSet(100, 360, 0.05));
    window.ShowPage(1);
    TIntScenarioStatsForm& form = *window;
    EXPECT_EQ(form.Series3->at(14), 100.0);
    EXPECT_EQ(form.DistributionChart->chart()->title(),
              "3mo rate Distribution at month 360, the set's last");
    // The category axis has one label per bin, the bin's lower edge with three decimals. Its range
    // stops at 0.250, so the 0.255 bar falls outside it.
    auto* axis = qobject_cast<QBarCategoryAxis*>(form.DistributionChart->chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    const QStringList labels = axis->categories();
    ASSERT_EQ(labels.size(), 56);
    EXPECT_EQ(labels[0], "-0.020");
    EXPECT_EQ(labels[4], "0.000");
    EXPECT_EQ(labels[54], "0.250");
    EXPECT_EQ(labels[55], "0.255");
    EXPECT_EQ(axis->max(), "0.250");
    // Above the largest count (100), up to the next round tick (20).
    auto* counts = qobject_cast<QValueAxis*>(form.DistributionChart->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(counts, nullptr);
    EXPECT_EQ(counts->max(), 120.0);
    EXPECT_EQ(counts->tickInterval(), 20.0);
    EXPECT_EQ(counts->titleText(), "Frequency");
}

// The history loop visits each month from the first while it is below the last; the last month takes
// part only when it is a January. The bars are the month counts times scenarios / months, whole.
TEST(IntScenarioStatsDistributionChart, HistoryBarsCountTheLoopsMonthsTimesTheWholeScale)
{
    const struct {
        int scenarios;
        int firstMonth;
        int months;
        double bars;
    } cases[] = {
        {1000, 195001, 850, 849 * 1.0},    // scale 1000 / 850 = 1; the last month, 2020-10, left out
        {10000, 195001, 850, 849 * 11.0},  // scale 11
        {10, 202011, 3, 3 * 3.0},           // ends in 2021-01: all three counted, scale 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenarios);
        // A one-month set at 0.03 keeps every scenario in bin 10, away from bin 12, where the
        // history's 0.0425 falls. The whole-number scale is 1000 / 850 = 1, 10000 / 850 = 11 and
        // 10 / 3 = 3.
        StatsWindow window(FlatSet(c.scenarios, 1, 0.03));
        window.SetHistory(ConsecutiveMonths(c.firstMonth, c.months), [](int) { return FlatCurve(0.0425); });
        // Ticked before the page is shown, so the page's first build already includes the history
        // bars.
        window->HistoricalCheckBox->setChecked(true);
        window.ShowPage(1);
        EXPECT_EQ(window->Series4->at(12), c.bars);
        EXPECT_EQ(Sum(window->Series4), c.bars);
        // The axis fits the highest bar, the scenarios' or the history's.
        EXPECT_GT(qobject_cast<QValueAxis*>(window->DistributionChart->chart()->axes(Qt::Vertical).value(0))->max(),
                  std::max<double>(c.scenarios, c.bars));
        EXPECT_EQ(window->Series4->label(), "Historical");
    }
}

TEST(IntScenarioStatsDistributionChart, MissingHistoryMonthsAreSkipped)
{
    StatsWindow window(FlatSet(400, 1, 0.03));
    HistoricalCurvesClass gaps;
    ASSERT_TRUE(gaps.Load(FixturePath("historical_curves_observed_months_only.csv")));
    ASSERT_EQ(gaps.Count(), 397);
    // The loaded curves replace the form's history directly, without SetHistory, and the page is
    // then built from them.
    window->HistoricalCurves->curves = gaps.curves;
    window->HistoricalCheckBox->setChecked(true);
    window.ShowPage(1);
    // Scale 400 / 397 = 1; every month but the last (2025-06), none of the missing ones.
    EXPECT_EQ(Sum(window->Series4), 396.0);
}

// Page 2: percentiles at ten horizons, largest first; horizons past the set's end have no values.
TEST(IntScenarioStatsDispersionTable, PercentilesAtTheHorizons)
{
    // Only maturity 7 (10yr) is non-zero. Scenario s at month t holds (s + 1) / 1000 + t / 10^6,
    // so the scenarios spread from 0.1% to 10% and the year-ends differ only slightly.
    StatsWindow window(MakeSet(100, 360, [](int s, int i, int t) { return i == 7 ? (s + 1) / 1000.0 + t / 1e6 : 0.0; }));
    window.SelectMaturity(7);
    window.ShowPage(2);
    TIntScenarioStatsForm& form = *window;
    const TStringGrid* grid = form.DispersionStringGrid;
    EXPECT_EQ(form.DispersionTablePanel->text(), "Dispersion of 10yr rate at selected future year-ends");
    EXPECT_EQ(Column(grid, 0, 1, 11), (std::vector<QString>{"100%", "99%", "95%", "85%", "70%", "50%", "30%", "15%",
                                                            "5%", "1%", "0%"}));
    const char* headings[10] = {"1 years", "2 years", "3 years", "4 years", "5 years",
                                "10 years", "20 years", "30 years", "40 years", "50 years"};
    for (int h = 0; h < 10; ++h) EXPECT_EQ(grid->Cells(h + 1, 0), headings[h]);
    // Year 1: values 0.001012 .. 0.100012.
    EXPECT_EQ(grid->Cells(1, 1), "10.00%");
    // Row 6 is the 50% level. The rule gives rank 50.5, which is about 0.0505 plus 0.000012 for
    // month 12, shown as 5.05%.
    EXPECT_EQ(grid->Cells(1, 6), "5.05%");
    EXPECT_EQ(grid->Cells(1, 11), "0.10%");
    // Year 30 (month 360): 0.10036 at the top.
    EXPECT_EQ(grid->Cells(8, 1), "10.04%");
    // Columns 9 and 10 are 40 and 50 years, months 480 and 600, both past the 360-month set.
    for (int h : {9, 10})
        for (int row = 1; row <= 11; ++row) EXPECT_EQ(grid->Cells(h, row), "n/a");
}

TEST(IntScenarioStatsDispersionChart, OnePointPerYearForSevenPercentiles)
{
    // Twelve hundred months give years 0 to 100, 101 points. t / 12 is integer division, so each
    // value stays constant within a year.
    StatsWindow window(MakeSet(100, 1200, [](int s, int, int t) { return (s + 1) / 1000.0 + (t / 12) / 1e4; }));
    window.ShowPage(3);
    TIntScenarioStatsForm& form = *window;
    EXPECT_EQ(form.DispersionChart->chart()->title(), "Dispersion of 3mo rate at selected future year-ends");
    const QLineSeries* series[7] = {form.Series12, form.Series13, form.Series14, form.Series15,
                                    form.Series16, form.Series17, form.Series18};
    const char* names[7] = {"99%", "95%", "85%", "50%", "15%", "5%", "1%"};
    const double levels[7] = {0.99, 0.95, 0.85, 0.5, 0.15, 0.05, 0.01};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_EQ(series[k]->name(), names[k]);
        const std::vector<QPointF> points = PointsOf(series[k]);
        ASSERT_EQ(points.size(), 101u);
        // Values (s + 1) / 1000 + y / 10^4: the percentile at level p is (100 p + 0.5) / 1000 + y / 10^4.
        for (int y : {0, 37, 100}) {
            EXPECT_EQ(points[y].x(), y);
            EXPECT_NEAR(points[y].y(), (100.0 * levels[k] + 0.5) / 1000.0 + y / 1e4, 1e-12);
        }
    }
}

TEST(IntScenarioStatsMenu, OpensThePickedSetInANewWindow)
{
    // The panel runs in a folder of its own. The set is written there as Trial so that the picker
    // can list it.
    ControlPanelInFolder panel;
    {
        std::unique_ptr<ScenarioSetClass> set = FlatSet(3, 24, 0.04);
        ASSERT_TRUE(std::filesystem::create_directory(panel.File("Trial")));
        set->name = "Trial";
        ASSERT_TRUE(set->WriteScenarios(panel.File("Trial"), SetSaveMode::OwnFolder));
    }
    EXPECT_TRUE(panel.Panel().Intratescenarios1->isEnabled());
    ScriptedDialogs dialogs;
    // The picker is answered with the Trial entry. Wait windows and message boxes are recorded, so
    // the test can check that no box appeared.
    dialogs.QueueModal(PickEntry("Trial"));
    RecordedWaitWindows waits;
    ScriptedMessageBoxes boxes;
    panel.Panel().Intratescenarios1->trigger();
    // The global points at the window the command opened. The QPointer lets the test see whether
    // it exists and delete it at the end.
    QPointer<TIntScenarioStatsForm> form = IntScenarioStatsForm;
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->ScenarioSetNameLabel->text(), "Trial");
    EXPECT_EQ(form->ScenarioSet->numScenarios, 3);
    EXPECT_EQ(form->ScenarioSet->numPeriods, 24);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->DistributionStringGrid->Cells(1, 1), "0.0400");
    delete form.data();
}

TEST(IntScenarioStatsMenu, CancellingThePickerOpensNothing)
{
    ControlPanelInFolder panel;
    ASSERT_TRUE(std::filesystem::create_directory(panel.File("Trial")));
    ScriptedDialogs dialogs;
    // Escape dismisses the picker, so the global window pointer must stay as it was.
    dialogs.QueueModal(PressEscape());
    TIntScenarioStatsForm* before = IntScenarioStatsForm;
    panel.Panel().Intratescenarios1->trigger();
    EXPECT_EQ(IntScenarioStatsForm, before);
}

namespace {

// Every grid cell and chart point of the window: no "nan" shown, no point that cannot be drawn.
void ExpectNothingUndefinedShown(TIntScenarioStatsForm& form)
{
    // Every cell of every grid in the form is checked for "nan" in any letter case.
    for (const TStringGrid* grid : form.findChildren<TStringGrid*>())
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int col = 0; col < grid->columnCount(); ++col)
                EXPECT_FALSE(grid->Cells(col, row).contains("nan", Qt::CaseInsensitive))
                    << grid->objectName().toStdString() << " " << col << "," << row;
    for (QLabel* label : {form.SlopeErrorLabel}) EXPECT_FALSE(label->text().contains("nan", Qt::CaseInsensitive));
    for (QChartView* view : form.findChildren<QChartView*>())
        for (QAbstractSeries* series : view->chart()->series())
            if (auto* xy = qobject_cast<QXYSeries*>(series)) {
                // Only XY series are checked, and every point must have finite coordinates.
                for (const QPointF& p : xy->points()) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
            }
}

void WalkEveryPage(StatsWindow& window)
{
    // Both check-box states, every page, and the first and last maturities: forty builds on one
    // window.
    for (bool historical : {false, true}) {
        window->HistoricalCheckBox->setChecked(historical);
        for (int k = 0; k < 10; ++k)
            for (int i : {0, 9}) {
                window.SelectMaturity(i);
                window.ShowPage(k);
            }
    }
}

} // namespace

TEST(IntScenarioStatsUndefined, AnEmptyHistoryAndATwentyYearSetShowNoNaN)
{
    // The values stay finite and vary with scenario, maturity and month, but no history is loaded,
    // so every figure that needs history must read n/a.
    StatsWindow window(MakeSet(20, 240, [](int s, int i, int t) { return 0.01 + 0.001 * i + 0.0001 * ((s + t) % 7); }));
    WalkEveryPage(window);
    ExpectNothingUndefinedShown(*window);
    TIntScenarioStatsForm& form = *window;
    EXPECT_EQ(form.SlopeErrorLabel->text(), "Slope distribution distance measures:\n\r Historical to model n/a\n\r "
                                            "Model to historical n/a\n\r (no history in the working folder)");
    EXPECT_EQ(form.ShapesStringGrid->Cells(1, 1), "n/a");
    EXPECT_EQ(form.ShapesStringGrid->Cells(2, 1), "n/a");
    EXPECT_EQ(Column(form.LLStringGrid, 1, 1, 5),
              (std::vector<QString>{"100.0%", "0.0%", "n/a", "0.0%", "n/a"}));
    window.SelectMaturity(9);
    // The 30yr maturity is longer than the 240-month set, so the consistency chart stays empty and
    // its title says the set is too short.
    window.ShowPage(8);
    EXPECT_EQ(form.Series8->count(), 0);
    EXPECT_TRUE(form.ConsistencyChart->chart()->title().contains("too short"));
}

TEST(IntScenarioStatsUndefined, ASetHoldingNaNAndInfinitiesBuildsEveryPage)
{
    // When (s + t) % 4 == 3 the value is NaN, +infinity or -infinity, chosen by (s + t) % 3; every
    // other value is finite. Every page must build on such a set.
    StatsWindow window(MakeSet(5, 600, [](int s, int, int t) {
        const double odd[3] = {kNaN, kInf, -kInf};
        return (s + t) % 4 == 3 ? odd[(s + t) % 3] : 0.02 + 0.001 * s;
    }));
    window.SetHistory(ConsecutiveMonths(200001, 24), [](int k) { return FlatCurve(0.01 * (k % 5)); });
    WalkEveryPage(window);
    // Scenario 0's path leaves out the months that cannot be drawn, every fourth from month 3.
    int drawable = 0;
    // For scenario 0, s + t is just t. Months 3, 7, up to 599 are the 150 that cannot be drawn, so
    // 601 - 150 = 451 points remain.
    for (int t = 0; t <= 600; ++t) drawable += t % 4 != 3;
    EXPECT_EQ(window->Series10->count(), drawable);
}

TEST(IntScenarioStatsUndefined, AMonthLongSetShowsItsPagesWithoutValuesPastItsEnd)
{
    // A one-month set reaches no year-end and no twelve-month window, so those cells read n/a and
    // the dispersion chart has only its year-0 point.
    StatsWindow window(FlatSet(3, 1, 0.02));
    WalkEveryPage(window);
    ExpectNothingUndefinedShown(*window);
    EXPECT_EQ(window->VolatilityStringGrid->Cells(1, 1), "n/a");
    EXPECT_EQ(window->DispersionStringGrid->Cells(1, 1), "n/a");
    EXPECT_EQ(window->Series12->count(), 1);
}
