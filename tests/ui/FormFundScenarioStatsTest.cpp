// The fund scenario statistics window on hand-built sets: the choice of funds, the wealth histogram, the
// dispersion table and chart, sets shorter than the horizons, bad fund data, closing, and the menu command.
#include "UiTestSupport.h"

#include "data/ScenarioSet.h"
#include "ui/FormFundScenarioStats.h"
#include "ui/FormMain.h"
#include "ui/widgets/StringGrid.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::vector<std::string> kAllFunds(std::begin(ScenarioSetClass::fundTypeNames),
                                         std::end(ScenarioSetClass::fundTypeNames));

using Wealth = std::function<double(const std::string& fund, int s, int t)>;

// n scenarios of months months for each fund named; the wealth of fund's scenario s at month t is wealth(),
// and the returns are the wealth's (the files are written from the returns).
std::unique_ptr<ScenarioSetClass> FundSet(int n, int months, const std::vector<std::string>& funds, const Wealth& wealth)
{
    auto set = std::make_unique<ScenarioSetClass>(n, months, funds);
    set->name = "Hand made";
    set->fundNames = funds;
    for (const std::string& fund : funds)
        for (int s = 0; s < n; ++s)
            for (int t = 0; t <= months; ++t) {
                FundScenarioClass& scenario = *set->fundScenarios.at(fund)[s];
                scenario.cumulative[t] = wealth(fund, s, t);
                if (t > 0) scenario.periodReturn[t] = scenario.cumulative[t] / scenario.cumulative[t - 1] - 1.0;
            }
    return set;
}

// Every fund of the set grows by the same factor each month.
std::unique_ptr<ScenarioSetClass> SteadySet(int n, int months, const std::vector<std::string>& funds = kAllFunds)
{
    return FundSet(n, months, funds, [](const std::string&, int, int t) { return std::pow(1.005, t); });
}

void Tick(TFundScenarioStatsForm& form, int item, bool ticked = true)
{
    form.CheckListBox1->item(item)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

std::vector<int> TickedItems(const TFundScenarioStatsForm& form)
{
    std::vector<int> ticked;
    for (int k = 0; k < form.CheckListBox1->count(); ++k)
        if (form.CheckListBox1->item(k)->checkState() == Qt::Checked) ticked.push_back(k);
    return ticked;
}

std::vector<double> Bars(const QBarSet* set)
{
    std::vector<double> bars;
    for (int b = 0; b < set->count(); ++b) bars.push_back(set->at(b));
    return bars;
}

// The bins holding a count, as (bin, count) pairs.
std::vector<std::pair<int, double>> FilledBins(const QBarSet* set)
{
    std::vector<std::pair<int, double>> filled;
    for (int b = 0; b < set->count(); ++b)
        if (set->at(b) != 0.0) filled.emplace_back(b, set->at(b));
    return filled;
}

QStringList BarLabels(const TFundScenarioStatsForm& form)
{
    for (QAbstractAxis* axis : form.DistributionChart->chart()->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories->categories();
    return {};
}

// The names the legend shows, in its order.
std::vector<QString> VisibleLegendNames(const QChartView* view)
{
    std::vector<QString> names;
    for (QLegendMarker* marker : view->chart()->legend()->markers())
        if (marker->isVisible()) names.push_back(marker->label());
    return names;
}

QValueAxis* ValueAxis(const QChartView* view, Qt::Orientation orientation)
{
    for (QAbstractAxis* axis : view->chart()->axes(orientation))
        if (auto* value = qobject_cast<QValueAxis*>(axis)) return value;
    return nullptr;
}

std::vector<QString> Column(const TStringGrid* grid, int col)
{
    std::vector<QString> cells;
    for (int row = 1; row <= 11; ++row) cells.push_back(grid->Cells(col, row));
    return cells;
}

std::array<QLineSeries*, 7> PercentileLines(const TFundScenarioStatsForm& form)
{
    return {form.Series3, form.Series4, form.Series5, form.Series6, form.Series7, form.Series8, form.Series9};
}

} // namespace

TEST(FundScenarioStatsFrame, ShowsTheSetTheFundListAndThePages)
{
    TFundScenarioStatsForm form(nullptr, SteadySet(2, 24));
    EXPECT_EQ(form.windowTitle(), "Fund scenario statistics - Hand made");
    EXPECT_EQ(form.Label4->text(), "Scenario set:");
    EXPECT_EQ(form.ScenarioSetNameLabel->text(), "Hand made");
    EXPECT_EQ(form.Label1->text(), "Select whch funds to show:");
    EXPECT_EQ(form.Label2->text(), "Only 1 or 2 may be selected");
    EXPECT_EQ(form.Memo1->toPlainText(), "If more than 2 are selected, \nonly the first 2 will be used for \n"
                                         "Distributions.\nOnly the first will be used for \nDispersion.");
    const char* items[10] = {"Money market",   "Intermediage govt", "Corp bond 1-5",      "Corp bond 5-10",
                             "Long corp bond", "High yield bond",   "Diversified equity", "International",
                             "Intermediate risk equity", "Aggressive equity"};
    ASSERT_EQ(form.CheckListBox1->count(), 10);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(form.CheckListBox1->item(k)->text(), items[k]);
        EXPECT_EQ(form.CheckListBox1->item(k)->checkState(), Qt::Unchecked);
        EXPECT_TRUE(form.CheckListBox1->item(k)->flags() & Qt::ItemIsEnabled);
    }
    const char* pages[3] = {"Distribution chart", "Dispersion table", "Dispersion chart"};
    ASSERT_EQ(form.PageControl1->count(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(form.PageControl1->tabText(k), pages[k]);
    EXPECT_EQ(form.Label3->text(), "End of year:");
    EXPECT_EQ(form.YearSpinEdit->value(), 1);

    EXPECT_EQ(form.DistributionChart->chart()->title(), "Distribution of cumulative returns");
    const QStringList labels = BarLabels(form);
    ASSERT_EQ(labels.size(), 120);
    EXPECT_EQ(labels.first(), "-1.00");
    EXPECT_EQ(labels.last(), "4.95");
    // The scale under the bars reads the logarithm: bar b at -1.0 + b x 0.05.
    QValueAxis* scale = ValueAxis(form.DistributionChart, Qt::Horizontal);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->titleText(), "Log of cumulative wealth (0 = 0.0% return, 1 = 171.8% cumulative return)");
    EXPECT_NEAR(scale->min(), -1.025, 1e-12);
    EXPECT_NEAR(scale->max(), 4.975, 1e-12);
    QValueAxis* frequency = ValueAxis(form.DistributionChart, Qt::Vertical);
    ASSERT_NE(frequency, nullptr);
    EXPECT_EQ(frequency->titleText(), "Frequency");
    EXPECT_EQ(frequency->max(), 750.0);
    EXPECT_EQ(ValueAxis(form.DispersionChart, Qt::Horizontal)->titleText(), "Future year");
    QValueAxis* logWealth = ValueAxis(form.DispersionChart, Qt::Vertical);
    EXPECT_EQ(logWealth->titleText(), "Log cumulative return");
    EXPECT_EQ(logWealth->min(), -1.0);
    EXPECT_EQ(logWealth->max(), 15.0);
    const char* lines[7] = {"99%", "95%", "85%", "50%", "15%", "5%", "1%"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(PercentileLines(form)[k]->name(), lines[k]);

    // Nothing is drawn before a fund is ticked, not even on a change of page.
    EXPECT_EQ(form.Series1->count(), 0);
    form.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(form.DispersionPanel->text(), "");
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 1), "");
}

// Item k stands for the set's k-th fund whatever its text; the items of funds the set lacks cannot be ticked.
TEST(FundScenarioStatsFrame, ItemsOfMissingFundsAreDisabled)
{
    const std::vector<std::string> funds = {"Intermediate govt", "Aggressive equity"};
    TFundScenarioStatsForm form(nullptr, SteadySet(2, 24, funds));
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        const bool present = k == 1 || k == 9;
        EXPECT_EQ(form.SetHasFund(ScenarioSetClass::fundTypeNames[k]), present);
        EXPECT_EQ(bool(form.CheckListBox1->item(k)->flags() & Qt::ItemIsEnabled), present);
    }
    // The item's own text is misspelt; the set's fund name counts.
    EXPECT_FALSE(form.SetHasFund("Intermediage govt"));
    Tick(form, 1);
    EXPECT_EQ(form.FundCount, 1);
    EXPECT_EQ(form.FirstFundName, "Intermediate govt");
    EXPECT_EQ(form.Series1->label(), "Intermediate govt");
}

TEST(FundScenarioStatsSelection, AThirdTickUnticksTheLastInListOrder)
{
    const struct {
        const char* what;
        std::vector<int> before;
        int tick;
        std::vector<int> after;
    } cases[] = {
        {"below both", {2, 5}, 8, {2, 5}},
        {"above both", {2, 5}, 0, {0, 2}},
        {"between", {2, 5}, 3, {2, 3}},
    };
    const char* names[10] = {"Money market",   "Intermediate govt", "Corp bond 1-5",      "Corp bond 5-10",
                             "Long corp bond", "High yield bond",   "Diversified equity", "International",
                             "Intermediate risk equity", "Aggressive equity"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TFundScenarioStatsForm form(nullptr, SteadySet(3, 24));
        for (int k : c.before) Tick(form, k);
        Tick(form, c.tick);
        EXPECT_EQ(TickedItems(form), c.after);
        EXPECT_EQ(form.FundCount, 2);
        EXPECT_EQ(form.FirstFundName, names[c.after[0]]);
        EXPECT_EQ(form.SecondFundName, names[c.after[1]]);
        EXPECT_EQ(form.FirstFundScenarios, &form.ScenarioSet->fundScenarios.at(names[c.after[0]]));
        EXPECT_EQ(form.SecondFundScenarios, &form.ScenarioSet->fundScenarios.at(names[c.after[1]]));
        EXPECT_EQ(form.Series1->label(), names[c.after[0]]);
        EXPECT_EQ(form.Series2->label(), names[c.after[1]]);
        EXPECT_EQ(form.Series1->count(), 120);
        EXPECT_EQ(form.Series2->count(), 120);
    }
}

// One fund: the second bar set stays empty, and its legend keeps the name of the fund it showed before.
TEST(FundScenarioStatsSelection, OneFundLeavesTheSecondSetEmpty)
{
    TFundScenarioStatsForm form(nullptr, SteadySet(4, 24));
    form.show();   // legend entries are visible only in a shown chart
    Tick(form, 0);
    EXPECT_EQ(form.FundCount, 1);
    EXPECT_EQ(form.SecondFundScenarios, nullptr);
    EXPECT_EQ(form.Series1->count(), 120);
    EXPECT_EQ(form.Series2->count(), 0);
    Tick(form, 6);
    EXPECT_EQ(form.Series2->count(), 120);
    EXPECT_EQ(form.Series2->label(), "Diversified equity");
    Tick(form, 6, false);
    EXPECT_EQ(form.Series2->count(), 0);
    // The legend and the titles follow the ticks: no entry for the fund no longer drawn.
    EXPECT_EQ(form.Series2->label(), "");
    EXPECT_EQ(VisibleLegendNames(form.DistributionChart), (std::vector<QString>{"Money market"}));
    Tick(form, 0, false);
    EXPECT_EQ(form.FundCount, 0);
    EXPECT_EQ(form.FirstFundScenarios, nullptr);
    EXPECT_EQ(form.Series1->count(), 0);
    EXPECT_TRUE(VisibleLegendNames(form.DistributionChart).empty());
    form.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(form.DispersionChart->chart()->title(), "");
}

// Bins of 0.05 in ln-wealth from -1.0, clamped to 0 .. 119; bar b stands at the label -1.0 + b x 0.05.
TEST(FundScenarioStatsDistribution, BinsTheLogOfTheWealth)
{
    const struct {
        double wealth;
        int bin;
        const char* label;
    } cases[] = {
        {1.0, 20, "0.00"},     // ln 0
        {2.0, 33, "0.65"},     // ln 0.693: (1.693) / 0.05 = 33.9
        {0.4, 1, "-0.95"},     // ln -0.916: 1.67
        {0.3, 0, "-1.00"},     // ln -1.20, below the first bin
        {200.0, 119, "4.95"},  // ln 5.30, above the last bin
        {0.0, 0, "-1.00"},     // ln -inf
        {-1.0, 0, "-1.00"},    // no logarithm
        {kNaN, 0, "-1.00"},
        {kInf, 119, "4.95"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wealth);
        TFundScenarioStatsForm form(nullptr, FundSet(3, 24, {"Money market"}, [&](const std::string&, int s, int t) {
                                        return t == 12 && s < 2 ? c.wealth : 5.0;   // ln 5 = 1.61: bin 52
                                    }));
        Tick(form, 0);
        std::vector<std::pair<int, double>> expected = {{c.bin, 2.0}, {52, 1.0}};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FilledBins(form.Series1), expected);
        EXPECT_EQ(BarLabels(form)[c.bin], c.label);
    }
}

TEST(FundScenarioStatsDistribution, TheYearChoosesTheMonth)
{
    // ln-wealth at month t is t / 100 + 0.01 for one fund, 3 t / 100 + 0.01 for the other: month 12 gives
    // 0.13 (bin 22) and 0.37 (bin 27), month 120 gives 1.21 (bin 44) and 3.61 (bin 92).
    TFundScenarioStatsForm form(nullptr, FundSet(5, 600, {"Money market", "International"},
                                                 [](const std::string& fund, int, int t) {
                                                     return std::exp((fund == "Money market" ? 1.0 : 3.0) * t / 100.0 + 0.01);
                                                 }));
    Tick(form, 0);
    Tick(form, 7);
    EXPECT_EQ(FilledBins(form.Series1), (std::vector<std::pair<int, double>>{{22, 5.0}}));
    EXPECT_EQ(FilledBins(form.Series2), (std::vector<std::pair<int, double>>{{27, 5.0}}));
    form.YearSpinEdit->setValue(10);
    EXPECT_EQ(FilledBins(form.Series1), (std::vector<std::pair<int, double>>{{44, 5.0}}));
    EXPECT_EQ(FilledBins(form.Series2), (std::vector<std::pair<int, double>>{{92, 5.0}}));
}

// The frequency axis reaches above the highest bar, of either fund, to a round number with round ticks
// (a fixed fifth of the scenarios cut off a money-market fund whose scenarios all share one bar).
TEST(FundScenarioStatsDistribution, FrequencyAxisFitsTheHighestBar)
{
    for (const int scenarios : {10000, 1000, 9, 4, 1}) {
        SCOPED_TRACE(scenarios);
        // The first fund spread over two bars, the second all in one: the second's bar is the highest.
        TFundScenarioStatsForm form(nullptr, FundSet(scenarios, 12, {"Money market", "International"},
                                                     [](const std::string& fund, int s, int t) {
                                                         if (t == 0) return 1.0;
                                                         return fund == "Money market" ? (s % 2 ? 1.0 : 2.0) : 1.3;
                                                     }));
        Tick(form, 0);
        Tick(form, 7);
        double highest = 0.0;
        for (QBarSet* set : {form.Series1, form.Series2})
            for (double count : Bars(set)) highest = std::max(highest, count);
        EXPECT_EQ(highest, scenarios);
        QValueAxis* axis = ValueAxis(form.DistributionChart, Qt::Vertical);
        EXPECT_GT(axis->max(), highest);
        EXPECT_LE(axis->max(), 2.0 * std::max(highest, 1.0) + 1.0);
        const double step = axis->tickInterval();
        EXPECT_GE(step, 1.0);
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
        EXPECT_TRUE(std::abs(mantissa - 1.0) < 1e-9 || std::abs(mantissa - 2.0) < 1e-9 || std::abs(mantissa - 5.0) < 1e-9)
            << step;
        EXPECT_NEAR(std::fmod(axis->max(), step), 0.0, 1e-9);
    }
}

// The axis title's own examples ("x = p% return") against the bars: a fund whose wealth is 1 + p% lies in
// the bar that the scale puts at x, and p is e^x - 1.
TEST(FundScenarioStatsDistribution, BarsStandWhereTheAxisTitleSays)
{
    TFundScenarioStatsForm form(nullptr, SteadySet(2, 12));
    const QString title = ValueAxis(form.DistributionChart, Qt::Horizontal)->titleText();
    const QRegularExpression example("(-?[0-9.]+) = ([0-9.]+)% ");
    std::vector<std::pair<double, double>> examples;
    for (auto it = example.globalMatch(title); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        examples.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    ASSERT_EQ(examples.size(), 2u) << title.toStdString();
    for (const auto& [x, percent] : examples) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(percent, 100.0 * (std::exp(x) - 1.0), 0.05);
        const double wealth = 1.0 + percent / 100.0;
        TFundScenarioStatsForm drawn(nullptr, FundSet(3, 12, {"Money market"}, [&](const std::string&, int, int t) {
                                         return t == 12 ? wealth : 1.0;
                                     }));
        Tick(drawn, 0);
        const auto filled = FilledBins(drawn.Series1);
        ASSERT_EQ(filled.size(), 1u);
        // Where the scale puts the middle of that bar: 120 bars side by side across the scale's range.
        QValueAxis* scale = ValueAxis(drawn.DistributionChart, Qt::Horizontal);
        const double width = (scale->max() - scale->min()) / 120.0;
        const double middle = scale->min() + (filled[0].first + 0.5) * width;
        EXPECT_LE(std::abs(middle - x), width) << "the bar stands at " << middle;
    }
}

// The percentile rule over the first fund's wealth at ten horizons: the second fund is never used.
TEST(FundScenarioStatsDispersion, TableShowsTheWealthPercentilesAtTheHorizons)
{
    // Wealth (s + 1) / 10 at month 24 of scenario s of 100: the rule's percentile at level p is
    // (100 p + 0.5) / 10, held within 0.1 .. 10; 1.05 at one year in every scenario.
    TFundScenarioStatsForm form(nullptr, FundSet(100, 600, {"Corp bond 1-5", "Long corp bond"},
                                                 [](const std::string& fund, int s, int t) {
                                                     if (fund == "Long corp bond") return 3.0;
                                                     return t == 12 ? 1.05 : t == 24 ? (s + 1) / 10.0 : 1.0;
                                                 }));
    form.PageControl1->setCurrentIndex(1);
    Tick(form, 4);
    Tick(form, 2);
    const TStringGrid* grid = form.DispersionStringGrid;
    EXPECT_EQ(form.DispersionPanel->text(), "Dispersion accumulated wealth factors for Corp bond 1-5");
    EXPECT_EQ(Column(grid, 0), (std::vector<QString>{"100%", "99%", "95%", "85%", "70%", "50%", "30%", "15%", "5%",
                                                     "1%", "0%"}));
    const char* horizons[10] = {"1 years", "2 years", "3 years", "4 years", "5 years",
                                "10 years", "20 years", "30 years", "40 years", "50 years"};
    for (int h = 0; h < 10; ++h) EXPECT_EQ(grid->Cells(h + 1, 0), horizons[h]);
    EXPECT_EQ(Column(grid, 1), std::vector<QString>(11, "  1.05"));
    const double levels[11] = {1.0, 0.99, 0.95, 0.85, 0.7, 0.5, 0.3, 0.15, 0.05, 0.01, 0.0};
    for (int j = 0; j <= 10; ++j) {
        const double expected = std::clamp((100.0 * levels[j] + 0.5) / 10.0, 0.1, 10.0);
        EXPECT_NEAR(grid->Cells(2, j + 1).toDouble(), expected, 0.006) << j;
        EXPECT_EQ(grid->Cells(2, j + 1).size(), 6);
    }
    EXPECT_EQ(grid->Cells(2, 1), " 10.00");
    EXPECT_EQ(Column(grid, 10), std::vector<QString>(11, "  1.00"));
}

TEST(FundScenarioStatsDispersion, ChartShowsTheLogWealthPercentilesEveryYear)
{
    // ln-wealth (s + 1) x y / 100 at year y for scenario s of 100: the percentile at level p is
    // y (100 p + 0.5) / 100 (within y / 100 .. y), and 0 at year 0.
    TFundScenarioStatsForm form(nullptr, FundSet(100, 360, {"Aggressive equity"}, [](const std::string&, int s, int t) {
                                    return std::exp((s + 1) * (t / 12) / 100.0);
                                }));
    form.PageControl1->setCurrentIndex(2);
    Tick(form, 9);
    EXPECT_EQ(form.DispersionChart->chart()->title(), "Aggressive equity");
    EXPECT_EQ(ValueAxis(form.DispersionChart, Qt::Horizontal)->max(), 30.0);
    const double levels[7] = {0.99, 0.95, 0.85, 0.5, 0.15, 0.05, 0.01};
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const QList<QPointF> points = PercentileLines(form)[k]->points();
        ASSERT_EQ(points.size(), 31);
        EXPECT_EQ(points[0], QPointF(0.0, 0.0));
        for (int y : {1, 17, 30}) {
            EXPECT_EQ(points[y].x(), y);
            EXPECT_NEAR(points[y].y(), y * (100.0 * levels[k] + 0.5) / 100.0, 1e-9);
        }
    }
}

// Wealths without a logarithm, or none at all, neither break a page nor put a point off the chart.
TEST(FundScenarioStatsDispersion, WealthsOfZeroNegativeOrNaNDoNotBreakThePages)
{
    TFundScenarioStatsForm form(nullptr, FundSet(10, 36, {"Money market"}, [](const std::string&, int s, int t) {
                                    if (t == 0) return 1.0;
                                    const double odd[3] = {0.0, -1.0, kNaN};
                                    return s < 3 ? odd[s] : 1.0 + 0.1 * s;
                                }));
    Tick(form, 0);
    EXPECT_EQ(FilledBins(form.Series1).front(), (std::pair<int, double>{0, 3.0}));
    for (int page : {1, 2}) {
        form.PageControl1->setCurrentIndex(page);
        for (const QLineSeries* line : PercentileLines(form))
            for (const QPointF& p : line->points()) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
    EXPECT_EQ(form.Series6->points().size(), 4);
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 11), " -1.00");
    // Sorted -1, 0, 1.3 .. 1.9, NaN: the median lies between 1.5 and 1.6; the largest is no number.
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 6), "  1.55");
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 1), "n/a");
}

// The year and the horizons stop at the set's last year-end (at most 50).
TEST(FundScenarioStatsShortSets, YearAndHorizonsFollowTheSetsLength)
{
    const struct {
        int months;
        int yearMax;
        bool yearEnabled;
        int filledHorizons;
        int chartPoints;
    } cases[] = {
        {1200, 50, true, 10, 101},
        {600, 50, true, 10, 51},
        {360, 30, true, 8, 31},
        {30, 2, true, 2, 3},
        {11, 1, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.months);
        TFundScenarioStatsForm form(nullptr, SteadySet(3, c.months, {"Money market"}));
        EXPECT_EQ(form.YearSpinEdit->maximum(), c.yearMax);
        EXPECT_EQ(form.YearSpinEdit->isEnabled(), c.yearEnabled);
        form.YearSpinEdit->setValue(60);
        EXPECT_EQ(form.YearSpinEdit->value(), c.yearMax);
        Tick(form, 0);
        EXPECT_EQ(form.Series1->count(), c.yearEnabled ? 120 : 0);
        form.PageControl1->setCurrentIndex(1);
        for (int h = 0; h < 10; ++h) {
            SCOPED_TRACE(h);
            const bool filled = h < c.filledHorizons;
            EXPECT_EQ(form.DispersionStringGrid->Cells(h + 1, 6) == "n/a", !filled);
            EXPECT_FALSE(form.DispersionStringGrid->Cells(h + 1, 0).isEmpty());
        }
        form.PageControl1->setCurrentIndex(2);
        EXPECT_EQ(form.Series6->points().size(), c.chartPoints);
    }
}

// What a set too short for a year-end says in a title is read whole at the window's own size, with the two
// longest fund names chosen.
TEST(FundScenarioStatsShortSets, ChartTitlesAreShownWholeAtTheWindowsOwnSize)
{
    TFundScenarioStatsForm form(nullptr, SteadySet(3, 11));
    form.show();
    Tick(form, 8);   // "Intermediate risk equity"
    Tick(form, 2);   // "Corp bond 1-5"
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        form.PageControl1->setCurrentIndex(page);
        QCoreApplication::processEvents();
        EXPECT_EQ(CutChartTitles(form), std::vector<QString>());
    }
    form.PageControl1->setCurrentIndex(0);
    EXPECT_TRUE(form.DistributionChart->chart()->title().contains("shorter than a year"));
}

// A fund holding fewer scenarios than the set ends the drawing in the error box; what was drawn stays.
TEST(FundScenarioStatsErrors, AShortFundStopsTheDrawingWithAnError)
{
    std::unique_ptr<ScenarioSetClass> set = SteadySet(3, 24, {"Money market", "International"});
    set->fundScenarios.at("International").pop_back();
    TFundScenarioStatsForm form(nullptr, std::move(set));
    ScriptedMessageBoxes boxes;
    Tick(form, 0);
    ASSERT_TRUE(boxes.shown.empty());
    const std::vector<double> before = Bars(form.Series1);
    Tick(form, 7);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The fund \"International\" holds 2 scenarios; scenario 3 of 3 is missing.");
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(form.Series2->label(), "International");
    EXPECT_EQ(form.Series2->count(), 0);

    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        form.CheckListBox1->item(0)->setCheckState(Qt::Unchecked);
        boxes.shown.clear();
        form.PageControl1->setCurrentIndex(page);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, QCoreApplication::applicationName().toStdString());
    }
    // The table's headings were written before the read failed.
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 0), "1 years");
    EXPECT_EQ(form.DispersionStringGrid->Cells(1, 1), "");
}

TEST(FundScenarioStatsClosing, AClosedWindowHasReleasedItsSetAndDrawsNothing)
{
    QPointer<TFundScenarioStatsForm> form = new TFundScenarioStatsForm(nullptr, SteadySet(3, 24));
    form->show();
    Tick(*form, 0);
    ASSERT_EQ(form->Series1->count(), 120);
    form->close();
    ASSERT_FALSE(form.isNull());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->ScenarioSet, nullptr);
    EXPECT_EQ(form->FirstFundScenarios, nullptr);
    // Nothing more is drawn, and nothing fails.
    Tick(*form, 1);
    form->YearSpinEdit->setValue(2);
    for (int page : {1, 2, 0}) form->PageControl1->setCurrentIndex(page);
    EXPECT_EQ(form->Series1->count(), 120);
    EXPECT_EQ(form->DispersionPanel->text(), "");
    delete form.data();
}

TEST(FundScenarioStatsMenu, OpensThePickedSetWithTheFundsItHolds)
{
    ControlPanelInFolder panel;
    // The seven funds an imported set holds.
    const std::vector<std::string> seven = {"Money market",          "Intermediate govt",        "Long corp bond",
                                            "Diversified equity",    "International",            "Intermediate risk equity",
                                            "Aggressive equity"};
    {
        std::unique_ptr<ScenarioSetClass> set = SteadySet(4, 24, seven);
        set->name = "Imported";
        ASSERT_TRUE(std::filesystem::create_directory(panel.File("Imported")));
        ASSERT_TRUE(set->WriteScenarios(panel.File("Imported"), SetSaveMode::OwnFolder));
    }
    ASSERT_TRUE(panel.Panel().Investmentfundscenarios1->isEnabled());
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("Imported"));
    RecordedWaitWindows waits;
    ScriptedMessageBoxes boxes;
    panel.Panel().Investmentfundscenarios1->trigger();
    QPointer<TFundScenarioStatsForm> form = FundScenarioStatsForm;
    ASSERT_FALSE(form.isNull());
    ASSERT_EQ(boxes.shown.size(), 1u);   // one box naming the three missing fund files, from the reader
    for (const char* fund : {"Corp bond 1-5", "Corp bond 5-10", "High yield bond"})
        EXPECT_NE(boxes.shown[0].text.find(std::string("Imported_") + fund + ".csv was not found."), std::string::npos);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ScenarioSetNameLabel->text(), "Imported");
    EXPECT_EQ(form->ScenarioSet->numScenarios, 4);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(bool(form->CheckListBox1->item(k)->flags() & Qt::ItemIsEnabled), k != 2 && k != 3 && k != 5);
    }
    Tick(*form, 6);
    EXPECT_EQ(FilledBins(form->Series1), (std::vector<std::pair<int, double>>{{21, 4.0}}));   // ln 1.005^12 = 0.06
    delete form.data();
}

TEST(FundScenarioStatsMenu, CancellingThePickerOpensNothing)
{
    ControlPanelInFolder panel;
    ASSERT_TRUE(std::filesystem::create_directory(panel.File("Trial")));
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PressEscape());
    TFundScenarioStatsForm* before = FundScenarioStatsForm;
    panel.Panel().Investmentfundscenarios1->trigger();
    EXPECT_EQ(FundScenarioStatsForm, before);
}
