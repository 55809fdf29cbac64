/*
 * Exercises the parameter editor's chart commands by clicking its buttons and reading back series
 * points, bar values, axes, titles, the percentile grid and labels. Small helpers flatten what a
 * window shows into vectors and comparable structs (Drawn, ChartsShown), so two windows, or one
 * window before and after a click, can be compared with ==. Several tests recompute the expected
 * numbers with models of their own, drawing from a RandomStreamClass seeded like the window's, so
 * the order of clicks and of draws in those tests must match the window's. Other tests pin edge
 * cases: refused non-number cells, NaN and infinity in percentiles and bins, flat lines without
 * shocks, fund choice by grid column, clamped values, and commands started while another is still
 * running.
 */
#include "UiTestSupport.h"
#include "data/Percentile.h"
#include "data/RandomStream.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/funds/VM20EquityGenerator.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/FormInterestParams.h"
#include "ui/FormMain.h"
#include "ui/services/LongCommand.h"
#include "ui/widgets/StringGrid.h"

#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPushButton>
#include <QTimer>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace {

using Click = void (TParametersForm::*)();

// Copies the series into a std::vector so gtest can compare it with == and index it like the
// expected values.
std::vector<QPointF> Points(const QLineSeries* series)
{
    const QList<QPointF> points = series->points();
    return {points.begin(), points.end()};
}

// Reads every bar value in index order, so bin k of the chart is element k of the result.
std::vector<double> Bars(const QBarSet* set)
{
    std::vector<double> values;
    for (int k = 0; k < set->count(); ++k) values.push_back(set->at(k));
    return values;
}

// The 0.0 seed keeps the sum in double; with an int seed std::accumulate would truncate each
// partial sum.
double Sum(const std::vector<double>& values) { return std::accumulate(values.begin(), values.end(), 0.0); }

// Reads column 1 of rows 1 to 9 only, top to bottom, in the same order OrderStatistics builds its
// list, so the two vectors compare element by element.
std::vector<QString> PercentileCells(const TParametersForm& f)
{
    std::vector<QString> cells;
    for (int row = 1; row <= 9; ++row) cells.push_back(f.PercentilesGrid->Cells(1, row));
    return cells;
}

// Everything the eight commands draw or write.
struct Drawn {
    // Points of the four line series, in chart order.
    std::vector<QPointF> series1, series2, series3, series4;
    // Bar values of the two equity histograms.
    std::vector<double> series5, series6;
    std::vector<QString> percentiles;
    QString totalReturn;
    // The defaulted == compares every member in order, so any changed point, bar, cell or label
    // makes two snapshots unequal.
    bool operator==(const Drawn&) const = default;
};

// Takes one snapshot of everything in Drawn, read from the window as it stands.
Drawn DrawnBy(const TParametersForm& f)
{
    return {Points(f.Series1), Points(f.Series2), Points(f.Series3), Points(f.Series4), Bars(f.Series5),
            Bars(f.Series6), PercentileCells(f), f.TotalReturnLabel->text()};
}

// The value axes (a bar chart's bottom one reads beside its category axis).
QValueAxis* XAxis(QChartView* view) { return XAxisOf(view->chart()); }
// Callers treat a null axis as a chart without one: the tests assert both are present, and
// ChartsShownBy skips a null one.
QValueAxis* YAxis(QChartView* view) { return YAxisOf(view->chart()); }

// The 22 rate parameters as the editor's list holds them, in a model of the test's own.
void CopyRates(const TParametersForm& f, DMR_ShortRate_IntGenerator& model)
{
    // Copies every name in kParameterNames from the editor's list; LoadParameters runs once, after
    // all values are set, so the model's fields come from the copied values.
    for (const char* name : DMR_ShortRate_IntGenerator::kParameterNames)
        model.parameters->SetValue(name, f.RateParameters->GetValue(name));
    model.LoadParameters();
}

void PutAtReset(DMR_ShortRate_IntGenerator& model)
{
    // Both the short rate r and the mean reversion point m start at the ultimate mean reversion
    // point; the multiple v starts at its mean.
    model.r = model.m = model.parameters->GetValue("Ult. mean rev. point");
    model.v = model.parameters->GetValue("Mean of vol multiple");
}

// One short-rate month: three draws, the second correlated with the first.
void ShortRateMonth(DMR_ShortRate_IntGenerator& model, RandomStreamClass& stream)
{
    // The three normals are drawn in a fixed order before any correlation is applied, so one month
    // always takes exactly three draws from the stream.
    double z[3] = {stream.Normal(), stream.Normal(), stream.Normal()};
    const double rho = model.correlationOfShocks;
    // Replaces the second draw with rho z0 + sqrt(1 - rho^2) z1, which keeps unit variance and has
    // correlation rho with z0; for rho = 0.5 that is 0.5 z0 + 0.866 z1. The third draw is used as
    // drawn.
    z[1] = rho * z[0] + std::sqrt(1.0 - rho * rho) * z[1];
    model.Step(z);
}

// The order statistics the percentile grid shows, from values the test computed itself.
std::vector<QString> OrderStatistics(std::vector<double> values)
{
    // values is taken by value, so sorting never touches the caller's vector; indices 9900 down to
    // 100 assume 10,000 values, giving the 99% row first and the 1% row last.
    SortAscending(values.data(), static_cast<int>(values.size()));
    std::vector<QString> cells;
    // CellText4 writes four decimals, as the percentile grid shows them: 9900 becomes "9900.0000".
    for (int index : {9900, 9500, 8500, 7000, 5000, 3000, 1500, 500, 100}) cells.push_back(CellText4(values[index]));
    return cells;
}

// Every rate parameter that scales a shock; setting all seven to zero leaves the three rate
// variables without randomness.
const char* const kSevenVolatilities[7] = {"Vol at 2%",     "Vol at 6%",     "Vol at 14%",         "MRP vol at 2%",
                                           "MRP vol at 6%", "MRP vol at 14%", "Vol of vol multiple"};

// Types value into the cell that shows a rate parameter.
void TypeRate(TParametersForm& f, const char* name, const QString& value)
{
    // Looks for the name in column 0 of each of the three parameter grids and writes the value
    // beside it in column 1; the first match wins.
    for (TStringGrid* grid : {f.ShortRateParmsGrid, f.CurrentMeanParmsGrid, f.VolatilityMultParmsGrid})
        for (int row = 1; row < grid->rowCount(); ++row)
            if (grid->Cells(0, row) == name) return grid->SetCells(1, row, value);
    // The tabulated grid is addressed by this table instead of by a label column: name [col][row]
    // maps to cell (col + 1, row + 1), so "MRP vol at 6%" goes to cell (2, 3).
    const char* const tabulated[2][4] = {{"Zero vol point", "Vol at 2%", "Vol at 6%", "Vol at 14%"},
                                         {"MRP floor", "MRP vol at 2%", "MRP vol at 6%", "MRP vol at 14%"}};
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 4; ++row)
            if (std::string(tabulated[col][row]) == name) return f.TabulatedVolatilityGrid->SetCells(col + 1, row + 1, value);
    // FAIL() is fatal but only returns from this helper; the calling test carries on with the cell
    // untyped.
    FAIL() << "no cell for " << name;
}

// Reads the percentage out of the equity label and checks its shape on the way.
double MedianReturnShown(const TParametersForm& f)
{
    QString text = f.TotalReturnLabel->text();
    const QString prefix = "Median annual total return: ";
    EXPECT_TRUE(text.startsWith(prefix) && text.endsWith("%")) << text.toStdString();
    return text.mid(prefix.size(), text.size() - prefix.size() - 1).toDouble();
}

} // namespace

// Checks each of the six rate buttons in turn on one window: title, both axes with ranges and
// titles, the number of points and their x values, and, for distributions, the counts and the
// falling percentiles.
TEST(ParameterEditorCharts, EachRateButtonDrawsItsChartWithItsTitleAndAxes)
{
    const struct {
        QPushButton* TParametersForm::*button;
        const char* title;
        double xMin, xMax;
        const char* xTitle;
        double yMin, yMax;
        const char* yTitle;
        bool distribution;
        // Expected x of point i is firstX + i * stepX: month numbers for paths, left bin edges for
        // distributions.
        double firstX, stepX;
    } cases[] = {
        {&TParametersForm::ShortRateScenButton, "Sample scenario - Current Short-term Rate (unfloored)", 0, 600, "Month",
         -0.05, 0.25, "Short-term rate", false, 0, 1},
        {&TParametersForm::CurrentMeanScenButton, "Sample scenario - Current Mean Reversion Point", 0, 600, "Month",
         -0.05, 0.25, "Mean reversion point", false, 0, 1},
        {&TParametersForm::VolMultScenButton, "Sample scenario - Volatility Multiplier", 0, 600, "Month", 0, 3,
         "Volatility multiple", false, 0, 1},
        {&TParametersForm::ShortRateDistButton, "Distribution of short rate (unfloored) after 50 years", -0.05, 0.25,
         "Short-term rate", 0, 1000, "Frequency", true, -0.05, 0.0025},
        {&TParametersForm::CurrentMeanDistButton, "Distribution of current mean after 50 years", -0.05, 0.25,
         "Current mean reversion point", 0, 1000, "Frequency", true, -0.05, 0.0025},
        {&TParametersForm::VolMultDistButton, "Distribution of volatility multiple after 50 years", 0, 3,
         "Volatility multiple", 0, 1000, "Frequency", true, 0, 0.025},
    };
    // One window serves all six cases, so each click must fully redraw what the previous one left.
    Editor e("set.param");
    TParametersForm& f = *e.form;
    // Style of the shared chart, checked before any click.
    EXPECT_EQ(f.Series1->pen().width(), 2);
    EXPECT_FALSE(f.Chart1->chart()->legend()->isVisible());
    EXPECT_EQ(f.Chart1->chart()->titleFont().pixelSize(), 16);
    EXPECT_TRUE(f.Chart1->chart()->titleFont().bold());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        (f.*c.button)->click();
        EXPECT_FALSE(f.Chart1->isHidden());
        // The percentile grid shows only for the three distribution commands.
        EXPECT_EQ(f.PercentilesGrid->isHidden(), !c.distribution);
        EXPECT_TRUE(f.CalculatingLabel->isHidden());
        EXPECT_EQ(f.Chart1->chart()->title(), c.title);
        QValueAxis* x = XAxis(f.Chart1);
        QValueAxis* y = YAxis(f.Chart1);
        ASSERT_TRUE(x && y);
        // Exactly two axes after every click means switching between path and distribution charts
        // replaces the old axes instead of adding to them.
        EXPECT_EQ(f.Chart1->chart()->axes().size(), 2);
        EXPECT_DOUBLE_EQ(x->min(), c.xMin);
        EXPECT_DOUBLE_EQ(x->max(), c.xMax);
        EXPECT_EQ(x->titleText(), c.xTitle);
        EXPECT_DOUBLE_EQ(y->min(), c.yMin);
        EXPECT_DOUBLE_EQ(y->max(), c.yMax);
        EXPECT_EQ(y->titleText(), c.yTitle);

        const std::vector<QPointF> points = Points(f.Series1);
        // 601 points are months 0 to 600; 120 bins are (0.25 - (-0.05)) / 0.0025 for the rates and
        // 3 / 0.025 for the multiple.
        ASSERT_EQ(points.size(), c.distribution ? 120u : 601u);
        for (std::size_t i = 0; i < points.size(); ++i)
            ASSERT_NEAR(points[i].x(), c.firstX + static_cast<double>(i) * c.stepX, 1e-12) << i;
        if (!c.distribution) continue;
        // Counts of 10,000 values, some of which may lie beyond the bins; the rows fall from 99% to 1%.
        double counted = 0.0;
        for (const QPointF& p : points) counted += p.y();
        // The lower bound allows up to a thousand of the values to fall outside the bins.
        EXPECT_GT(counted, 9000.0);
        EXPECT_LE(counted, 10000.0);
        const std::vector<QString> cells = PercentileCells(f);
        // Each row must be at least the row below it, since the rows run from the 99% statistic
        // down to the 1% one.
        for (std::size_t row = 1; row < cells.size(); ++row)
            EXPECT_GE(cells[row - 1].toDouble(), cells[row].toDouble()) << row;
    }
    // A sample path after a distribution hides the percentiles again; the chart keeps its place meanwhile.
    f.ShortRateScenButton->click();
    EXPECT_TRUE(f.PercentilesGrid->isHidden());
    // With retainSizeWhenHidden the layout keeps the space of a hidden grid or chart, so the
    // others do not move when it hides or shows.
    EXPECT_TRUE(f.PercentilesGrid->sizePolicy().retainSizeWhenHidden());
    EXPECT_TRUE(f.Chart1->sizePolicy().retainSizeWhenHidden());
}

// One chart command for the parameterized suites: a printable name and the button that starts it.
struct ChartCommand {
    const char* name;
    QPushButton* TParametersForm::*button;
};

// gtest prints the parameter through this, so failures name the command instead of dumping its
// bytes.
void PrintTo(const ChartCommand& c, std::ostream* os) { *os << c.name; }

class EveryChartCommand : public ::testing::TestWithParam<ChartCommand> {};

// Two windows opened on the same set must draw the same thing on their first click, so each
// window's stream starts from the same state; a second click in one window must draw something
// else, so the stream carries on instead of restarting.
TEST_P(EveryChartCommand, TwoFreshWindowsDrawAlikeAndASecondClickDrawsAnew)
{
    Editor a("set.param"), b("set.param");
    // A fund with a spread that moves.
    a.form->BondParmsGrid->setCurrentCell(1, 5);
    // Both windows select the same fund so the bond command draws alike in each.
    b.form->BondParmsGrid->setCurrentCell(1, 5);
    // The snapshot before any click shows the command changed what is drawn.
    const Drawn before = DrawnBy(*a.form);
    (a.form.get()->*GetParam().button)->click();
    (b.form.get()->*GetParam().button)->click();
    const Drawn first = DrawnBy(*a.form);
    EXPECT_NE(first, before);
    EXPECT_EQ(DrawnBy(*b.form), first);
    (a.form.get()->*GetParam().button)->click();
    EXPECT_NE(DrawnBy(*a.form), first);
}

// Titles, axes and what each chart shows, the fund name and whether the percentiles show.
struct ChartsShown {
    // One title per chart view, in the fixed order ChartsShownBy visits them.
    std::vector<QString> titles;
    // Minimum then maximum of every axis present, chart by chart.
    std::vector<double> ranges;
    std::vector<QString> axisTitles;
    Drawn drawn;
    QString equityFund;
    bool percentilesHidden;
    // Defaulted ==, so a change to any title, range, point, label or the grid's visibility makes
    // two records differ.
    bool operator==(const ChartsShown&) const = default;
};

// Visits the five chart views in a fixed order, so records of one window taken at two moments line
// up member for member.
ChartsShown ChartsShownBy(const TParametersForm& f)
{
    ChartsShown shown;
    // Chart1 is shared by the six rate commands; the other four views belong to the bond and
    // equity commands.
    for (QChartView* view : {f.Chart1, f.BondSpreadChart, f.EquityMeanChart, f.EquityVolChart, f.EquityReturnChart}) {
        shown.titles.push_back(view->chart()->title());
        for (QValueAxis* axis : {XAxis(view), YAxis(view)}) {
            // A chart with only one value axis still records that one.
            if (!axis) continue;
            shown.ranges.push_back(axis->min());
            shown.ranges.push_back(axis->max());
            shown.axisTitles.push_back(axis->titleText());
        }
    }
    shown.drawn = DrawnBy(f);
    shown.equityFund = f.EquityFundNameLabel->text();
    shown.percentilesHidden = f.PercentilesGrid->isHidden();
    return shown;
}

// A command stopped by a cell that is not a number says so and leaves every chart exactly as it was: the
// old line never stands under a new title.
TEST_P(EveryChartCommand, ARefusedCommandLeavesEveryChartAsItWas)
{
    Editor e("set.param");
    TParametersForm& f = *e.form;
    // A drawn chart first, so a refused command has a title, axes and a line that it must leave
    // alone.
    f.CurrentMeanScenButton->click();
    // Columns other than the ones shown, so that a command touching its chart would rename it.
    f.BondParmsGrid->setCurrentCell(1, 5);
    f.EquityParmsGrid->setCurrentCell(1, 3);
    // Everything visible is recorded after the setup and before the bad cell is typed.
    const ChartsShown before = ChartsShownBy(f);
    // Cell (1, 6) of the short-rate grid is the one the message below names Short rate floor;
    // every one of the eight commands, including bond and equity, must refuse on it.
    f.ShortRateParmsGrid->SetCells(1, 6, "abc");
    // Records each message box instead of showing it, so the test can read how many appeared and
    // their text.
    ScriptedMessageBoxes boxes;
    (f.*GetParam().button)->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks the message begins with the
    // name and the quoted bad text.
    EXPECT_EQ(boxes.shown[0].text.rfind("The value typed for Short rate floor (\"abc\")", 0), 0u) << boxes.shown[0].text;
    // Every chart, axis, label and the grid's visibility must match the record taken before the
    // click.
    EXPECT_TRUE(ChartsShownBy(f) == before);
}

// Runs each parameterized test once per command, eight in all; the lambda names each test after
// ChartCommand::name, so the names must be distinct and fit gtest's rules.
INSTANTIATE_TEST_SUITE_P(
    ParameterEditorCharts, EveryChartCommand,
    ::testing::Values(ChartCommand{"ShortRatePath", &TParametersForm::ShortRateScenButton},
                      ChartCommand{"MeanPath", &TParametersForm::CurrentMeanScenButton},
                      ChartCommand{"MultiplePath", &TParametersForm::VolMultScenButton},
                      ChartCommand{"ShortRateDistribution", &TParametersForm::ShortRateDistButton},
                      ChartCommand{"MeanDistribution", &TParametersForm::CurrentMeanDistButton},
                      ChartCommand{"MultipleDistribution", &TParametersForm::VolMultDistButton},
                      ChartCommand{"BondFund", &TParametersForm::BondScenarioButton},
                      ChartCommand{"EquityFund", &TParametersForm::UpdateEquityChartsButton}),
    [](const ::testing::TestParamInfo<ChartCommand>& info) { return std::string(info.param.name); });

// Recomputes each command's output with the test's own models and stream and compares it with what
// the window draws; the stream continues from one command to the next, so these commands must run
// in this order.
TEST(ParameterEditorCharts, EachCommandDrawsFromTheWindowsStreamAsTheModelSteps)
{
    Editor e("set.param");
    TParametersForm& f = *e.form;
    // The window's results are matched only if its stream starts from this same seed and makes the
    // same draws in the same order.
    RandomStreamClass stream(5489);
    DMR_ShortRate_IntGenerator model;

    // Short-rate path: three draws a month from the reset state.
    f.ShortRateScenButton->click();
    // Parameters are copied after the click, from the editor's list as the command used it.
    CopyRates(f, model);
    PutAtReset(model);
    // Point 0 is the reset state, before any draw.
    std::vector<double> expected{model.r};
    for (int month = 0; month < 600; ++month) {
        ShortRateMonth(model, stream);
        expected.push_back(model.r);
    }
    std::vector<QPointF> points = Points(f.Series1);
    ASSERT_EQ(points.size(), 601u);
    // Exact equality holds only because the test repeats the window's arithmetic in the same
    // order.
    for (int i = 0; i <= 600; ++i) ASSERT_EQ(points[i].y(), expected[i]) << i;

    // Mean-reversion-point distribution: one chain from one reset, sampled every 600 months; the stream
    // carries on from the path.
    f.CurrentMeanDistButton->click();
    // One reset for all 10,000 values: each value continues the chain from the previous one.
    PutAtReset(model);
    std::vector<double> values;
    for (int block = 0; block < 10000; ++block) {
        // Only the mean reversion point is stepped here, one normal a month, so this command takes
        // 6,000,000 draws.
        for (int month = 0; month < 600; ++month) model.StepMeanReversionPoint(stream.Normal());
        values.push_back(model.m);
    }
    EXPECT_EQ(PercentileCells(f), OrderStatistics(values));

    // Short-rate distribution: 10,000 runs, each from the reset state.
    f.ShortRateDistButton->click();
    values.clear();
    for (int run = 0; run < 10000; ++run) {
        // Unlike the mean distribution, every run starts again from the reset state.
        PutAtReset(model);
        // Three draws a month through ShortRateMonth, 18,000,000 in all for this command.
        for (int month = 0; month < 600; ++month) ShortRateMonth(model, stream);
        values.push_back(model.r);
    }
    EXPECT_EQ(PercentileCells(f), OrderStatistics(values));
    std::vector<double> counts(120, 0.0);
    // Counts the values into 120 bins of width 0.0025 starting at -0.05, the same bins the chart
    // shows.
    Histogram(values.data(), -0.05, 0.25, 0.0025, counts.data(), 10000);
    points = Points(f.Series1);
    ASSERT_EQ(points.size(), 120u);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(points[i].y(), counts[i]) << i;

    // Bond fund of the selected column: s := s + (1 - s) rev + vol z, spread = sm exp(s - 1).
    f.BondParmsGrid->setCurrentCell(1, 5);   // "Long corp bond"
    f.BondScenarioButton->click();
    EXPECT_EQ(f.BondSpreadChart->chart()->title(), "Long corp bond");
    const double sm = e.Fund("Long corp bond", "spread mean");
    const double rev = e.Fund("Long corp bond", "spread reversion");
    const double vol = e.Fund("Long corp bond", "spread vol");
    // The state starts at 1, so month 0 shows sm * exp(0) = sm exactly, as checked next.
    double s = 1.0;
    points = Points(f.Series2);
    ASSERT_EQ(points.size(), 601u);
    EXPECT_EQ(points[0].y(), sm);
    for (int month = 1; month <= 600; ++month) {
        // One draw a month; the state is pulled toward 1 by rev before the shock: with s = 1.2 and
        // rev = 0.5 it becomes 1.1 plus vol z.
        s = s + (1.0 - s) * rev + vol * stream.Normal();
        ASSERT_EQ(points[month].y(), sm * std::exp(s - 1.0)) << month;
    }

    // Equity fund: z1 then z2 a month, the volatility carried from run to run, runs 0 to 29 counted.
    f.UpdateEquityChartsButton->click();
    // No equity column is selected here, so the window uses "Diversified equity", as the
    // NoSelection case of FundSelections also shows.
    DiversifiedGeneratorClass fund;
    for (const char* name : {"targetVol", "meanRevStrength", "volStdDev", "a", "b", "C", "minVol", "maxVolBefore",
                             "maxVolAfter", "correlation", "SETmedianReturn", "SETvolatility"})
        fund.parameters->SetValue(name, e.Fund("Diversified equity", name));
    fund.LoadParameters();
    // 101 return bins and 101 volatility bins, matching the two bar sets.
    std::vector<double> returns(101, 0.0), vols(101, 0.0), averages;
    // The fund is built once, outside this loop, so its current volatility carries from one run
    // into the next.
    for (int run = 0; run < 10000; ++run) {
        double wealth = 1.0;
        for (int month = 0; month < 360; ++month) {
            const double z1 = stream.Normal(), z2 = stream.Normal();
            const double rho = fund.correlation;
            // The first argument combines both draws with the fund's correlation; the second is z2
            // as drawn.
            const double R = fund.NextReturn(rho * z2 + std::sqrt(1.0 - rho * rho) * z1, z2);
            // Only the first 30 runs are binned: 30 * 360 = 10,800 months per histogram.
            if (run < 30) {
                // Return bins are 0.005 wide from -0.25 and volatility bins 0.01 wide from 0, both
                // clamped to 0..100; R = 0.1075 gives floor(0.3575 / 0.005) = 71, and a volatility
                // of 0.1075 gives 10.
                returns[std::clamp(static_cast<int>(std::floor((R + 0.25) / 0.005)), 0, 100)] += 1.0;
                vols[std::clamp(static_cast<int>(std::floor(fund.currentVol / 0.01)), 0, 100)] += 1.0;
            }
            wealth *= 1.0 + R;
        }
        // 360 months are 30 years, so the thirtieth root of the wealth less one is the average
        // annual return.
        averages.push_back(std::pow(wealth, 1.0 / 30.0) - 1.0);
    }
    EXPECT_EQ(Bars(f.Series5), returns);
    EXPECT_EQ(Bars(f.Series6), vols);
    std::sort(averages.begin(), averages.end());
    // After sorting, index 4999 is the 5000th smallest of 10,000; the label shows it as a
    // percentage with two decimals.
    EXPECT_EQ(f.TotalReturnLabel->text().toStdString(),
              "Median annual total return: " + QString::number(100.0 * averages[4999], 'f', 2).toStdString() + "%");
}

TEST(ParameterEditorCharts, AVariableWithoutShocksStaysAtItsResetValue)
{
    // Without volatility the three variables keep their reset values: a flat path, every percentile the
    // same value, and one bin holding all 10,000 values.
    const struct {
        // Names the case in failure output.
        const char* name;
        // Extra cells typed after all seven volatilities are zeroed.
        std::vector<std::pair<const char*, const char*>> typed;
        QPushButton* TParametersForm::*path;
        QPushButton* TParametersForm::*distribution;
        // The value the path and every percentile must show.
        double value;
        // Start and width of the distribution's bins, used to find the one bin that must hold
        // every value.
        double low, width;
    } cases[] = {
        {"multiple", {{"Vol of vol multiple", "0"}, {"Mean of vol multiple", "1.2"}}, &TParametersForm::VolMultScenButton,
         &TParametersForm::VolMultDistButton, std::exp(0.2), 0.0, 0.025},
        {"short rate", {}, &TParametersForm::ShortRateScenButton, &TParametersForm::ShortRateDistButton, 0.0475, -0.05,
         0.0025},
        {"mean", {}, &TParametersForm::CurrentMeanScenButton, &TParametersForm::CurrentMeanDistButton, 0.0475, -0.05,
         0.0025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so cells typed in one case do not carry into the next.
        Editor e("set.param");
        TParametersForm& f = *e.form;
        for (const char* vol : kSevenVolatilities) TypeRate(f, vol, "0");
        for (const auto& [name, text] : c.typed) TypeRate(f, name, text);
        (f.*c.path)->click();
        const std::vector<QPointF> path = Points(f.Series1);
        ASSERT_EQ(path.size(), 601u);
        // Every month of the path equals the reset value to within 1e-15.
        for (const QPointF& p : path) ASSERT_NEAR(p.y(), c.value, 1e-15) << p.x();

        (f.*c.distribution)->click();
        for (const QString& cell : PercentileCells(f)) EXPECT_EQ(cell, CellText4(c.value));
        // The bin the value falls in: for the multiple, (exp(0.2) - 0) / 0.025 is about 48.9, so
        // bin 48.
        const int bin = static_cast<int>(std::floor((c.value - c.low) / c.width));
        const std::vector<QPointF> counts = Points(f.Series1);
        ASSERT_EQ(counts.size(), 120u);
        for (int i = 0; i < 120; ++i) EXPECT_EQ(counts[i].y(), i == bin ? 10000.0 : 0.0) << i;
    }
}

TEST(ParameterEditorCharts, PercentilesAreOrderStatisticsAndNotANumberSortsLast)
{
    // No parameter set is needed, since ShowPercentiles is called directly with the test's values.
    Editor e;
    std::vector<double> values(10000);
    std::iota(values.begin(), values.end(), 0.0);
    // A fixed seed keeps the shuffle, and so the test, the same on every run.
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    e.form->ShowPercentiles(values.data());
    // For the values 0 to 9999, each order statistic equals its index.
    const std::vector<QString> plain = {"9900.0000", "9500.0000", "8500.0000", "7000.0000", "5000.0000",
                                        "3000.0000", "1500.0000", "500.0000",  "100.0000"};
    EXPECT_EQ(PercentileCells(*e.form), plain);
    // ShowPercentiles sorts the caller's array in place.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

    // Values the bounds admit can drive a state to infinity or NaN: they sort without fault, NaN last.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::shuffle(values.begin(), values.end(), std::mt19937(8));
    for (double& v : values) {
        // 0 becomes minus infinity, 1 and 5000 become NaN, 9999 becomes infinity.
        if (v == 0.0) v = -inf;
        else if (v == 1.0 || v == 5000.0) v = nan;
        else if (v == 9999.0) v = inf;
    }
    e.form->ShowPercentiles(values.data());
    EXPECT_EQ(values[0], -inf);
    EXPECT_EQ(values[9997], inf);
    EXPECT_TRUE(std::isnan(values[9998]) && std::isnan(values[9999]));
    // The check stops before the two NaNs, since every comparison with NaN is false.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.begin() + 9998));
    // Index i holds i + 1 below 5000's place and i + 2 above it.
    const std::vector<QString> shifted = {"9902.0000", "9502.0000", "8502.0000", "7002.0000", "5002.0000",
                                          "3001.0000", "1501.0000", "501.0000",  "101.0000"};
    EXPECT_EQ(PercentileCells(*e.form), shifted);
}

// Checks the equity bins on values at and beyond their edges: NaN and everything below go to bin
// 0, everything above to bin 100, and values inside fall by floor.
TEST(ParameterEditorCharts, EquityBinsHoldEveryValueWithinTheEndBins)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int returnBin;
        int volBin;
    } cases[] = {
        {nan, 0, 0},      {-inf, 0, 0},    {inf, 100, 100},   {1e300, 100, 100}, {-1e300, 0, 0},
        {-0.3, 0, 0},     {-0.25, 0, 0},   {0.0, 50, 0},      {0.0025, 50, 0},   {0.2549, 100, 25},
        {0.265, 100, 26}, {0.1075, 71, 10}, {0.999, 100, 99}, {1.5, 100, 100},
    };
    // EquityReturnBin and EquityVolBin are static, so no window is needed.
    for (const auto& c : cases) {
        EXPECT_EQ(TParametersForm::EquityReturnBin(c.value), c.returnBin) << c.value;
        EXPECT_EQ(TParametersForm::EquityVolBin(c.value), c.volBin) << c.value;
    }
}

// Bond paths that have no randomness must be flat: the spread at its mean and the frictional cost
// at a fixed value, with the chart titled after the selected fund.
TEST(ParameterEditorCharts, ABondFundWithoutSpreadOrWithoutShocksDrawsFlatLines)
{
    const struct {
        const char* name;
        int col;
        const char* fund;
        std::vector<std::pair<int, const char*>> typed;   // row, text
        double spread;
        double cost;
    } cases[] = {
        // spread mean 0: no spread, the cost stays at "cost min".
        {"no spread", 5, "Long corp bond", {{2, "0"}, {5, "0.0031"}}, 0.0, 0.0031},
        // spread vol 0: the spread stays at its mean; cost = 0.002 + 0.1 * 0.03 + 0.5 * (0.04 - 0.03).
        {"no shocks", 6, "High yield bond", {{2, "0.04"}, {4, "0"}, {5, "0.002"}, {6, "0.03"}, {7, "0.1"}, {8, "0.5"}},
         0.04, 0.01},
        // below kappa: cost = 0.001 + 0.2 * 0.02.
        {"below kappa", 3, "Corp bond 1-5", {{2, "0.02"}, {4, "0"}, {5, "0.001"}, {6, "0.05"}, {7, "0.2"}, {8, "3"}},
         0.02, 0.005},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e("set.param");
        TParametersForm& f = *e.form;
        // Cells are typed into the case's own column before the command reads them.
        for (const auto& [row, text] : c.typed) f.BondParmsGrid->SetCells(c.col, row, text);
        // Only the column chooses the fund; the row of the current cell does not matter.
        f.BondParmsGrid->setCurrentCell(3, c.col);
        f.BondScenarioButton->click();
        // The chart title names the fund of the selected column.
        EXPECT_EQ(f.BondSpreadChart->chart()->title().toStdString(), c.fund);
        const std::vector<QPointF> spreads = Points(f.Series2), costs = Points(f.Series3);
        ASSERT_EQ(spreads.size(), 601u);
        ASSERT_EQ(costs.size(), 601u);
        for (int month = 0; month <= 600; ++month) {
            // x values are the month numbers 0 to 600.
            ASSERT_EQ(spreads[month].x(), month);
            ASSERT_NEAR(spreads[month].y(), c.spread, 1e-15) << month;
            ASSERT_NEAR(costs[month].y(), c.cost, 1e-15) << month;
        }
    }
    // A window without a parameter set is enough for the bond chart's fixed styling.
    Editor e;
    QChart* chart = e.form->BondSpreadChart->chart();
    EXPECT_TRUE(chart->legend()->isVisible());
    EXPECT_EQ(chart->legend()->alignment(), Qt::AlignBottom);
    EXPECT_EQ(e.form->Series2->name(), "Spread");
    EXPECT_EQ(e.form->Series3->name(), "Frictional cost");
    EXPECT_EQ(XAxis(e.form->BondSpreadChart)->titleText(), "Month");
    EXPECT_EQ(YAxis(e.form->BondSpreadChart)->titleText(), "Rate");
    EXPECT_DOUBLE_EQ(YAxis(e.form->BondSpreadChart)->max(), 0.12);
}

// Checks the equity charts when the volatility does not vary: bin totals, the median return
// against a closed form, the mean-return curve and each chart's titles and axes.
TEST(ParameterEditorCharts, TheEquityChartsCountThirtyRunsAndShowTheMedianReturn)
{
    Editor e("set.param");
    TParametersForm& f = *e.form;
    // Before any run the label shows the prefix with no number.
    EXPECT_EQ(f.TotalReturnLabel->text(), "Median annual total return:");
    f.EquityParmsGrid->SetCells(1, 3, "0");   // "Vol std dev": the volatility settles at the target
    f.UpdateEquityChartsButton->click();
    EXPECT_EQ(f.EquityFundNameLabel->text(), "Diversified equity");
    const std::vector<double> returns = Bars(f.Series5), vols = Bars(f.Series6);
    ASSERT_EQ(returns.size(), 101u);
    ASSERT_EQ(vols.size(), 101u);
    // Every value lands in some bin because the bins clamp, so each histogram sums to 30 runs
    // times 360 months.
    EXPECT_EQ(Sum(returns), 10800.0);
    EXPECT_EQ(Sum(vols), 10800.0);

    // The 30-year average of lognormal months with the mean log return a + b v + C v^2 a year.
    const double tv = e.Fund("Diversified equity", "targetVol");
    const double a = e.Fund("Diversified equity", "a"), b = e.Fund("Diversified equity", "b"),
                 C = e.Fund("Diversified equity", "C");
    // The shown median, in percent, must be within 0.1 of 100 (exp(a + b tv + C tv^2) - 1).
    EXPECT_NEAR(MedianReturnShown(f), 100.0 * (std::exp(a + b * tv + C * tv * tv) - 1.0), 0.1);
    // The volatility sits at the target from the first months on: (almost) every month in its bin.
    EXPECT_GE(vols[static_cast<int>(tv / 0.01)], 10700.0);

    // The mean-return curve has 100 points at volatilities 0.01 to 1.00.
    const std::vector<QPointF> mean = Points(f.Series4);
    ASSERT_EQ(mean.size(), 100u);
    for (int i = 1; i <= 100; ++i) {
        const double v = i / 100.0;
        ASSERT_DOUBLE_EQ(mean[i - 1].x(), v);
        // Each point is a + b v + C v^2 to within 1e-15.
        ASSERT_NEAR(mean[i - 1].y(), a + b * v + C * v * v, 1e-15);
    }

    const struct {
        QChartView* view;
        const char* title;
        const char* xTitle;
        double yMin, yMax;
        const char* yTitle;
    } charts[] = {
        {f.EquityMeanChart, "Mean return as function of volatility", "Annual volatility", 0, 0.3, "Mean return"},
        {f.EquityVolChart, "Distribution of annulaized volatility", "Annual volatility", 0, 1000, "Frequency"},
        {f.EquityReturnChart, "Distribution of one-month total return", "One-month total return", 0, 1000, "Frequency"},
    };
    for (const auto& c : charts) {
        ASSERT_TRUE(XAxis(c.view) && YAxis(c.view)) << c.title;
        EXPECT_EQ(c.view->chart()->title(), c.title);
        EXPECT_FALSE(c.view->chart()->legend()->isVisible()) << c.title;
        EXPECT_EQ(XAxis(c.view)->titleText(), c.xTitle);
        EXPECT_DOUBLE_EQ(YAxis(c.view)->min(), c.yMin);
        EXPECT_DOUBLE_EQ(YAxis(c.view)->max(), c.yMax);
        EXPECT_EQ(YAxis(c.view)->titleText(), c.yTitle);
    }
}

// One case of fund selection: the cells to select in each grid and the fund names the two commands
// must show.
struct FundSelection {
    const char* name;
    int bondCol, equityCol;   // -1: no cell selected
    const char* bondFund;
    const char* equityFund;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const FundSelection& c, std::ostream* os) { *os << c.name; }

class FundSelections : public ::testing::TestWithParam<FundSelection> {};

// Checks that the bond and equity commands take their fund from the current column of their grids.
TEST_P(FundSelections, TheFundIsTheSelectedColumns)
{
    const FundSelection& c = GetParam();
    Editor e("set.param");
    TParametersForm& f = *e.form;
    // A negative column means no cell is selected at all, so currentColumn stays -1, as the
    // assertion below checks.
    if (c.bondCol >= 0) f.BondParmsGrid->setCurrentCell(2, c.bondCol);
    if (c.equityCol >= 0) f.EquityParmsGrid->setCurrentCell(2, c.equityCol);
    ASSERT_EQ(f.BondParmsGrid->currentColumn(), c.bondCol);
    f.BondScenarioButton->click();
    // Column 0, or no selection, falls back to the first fund, as the LabelColumn and NoSelection
    // cases show.
    EXPECT_EQ(f.BondSpreadChart->chart()->title().toStdString(), c.bondFund);
    f.UpdateEquityChartsButton->click();
    EXPECT_EQ(f.EquityFundNameLabel->text().toStdString(), c.equityFund);
}

INSTANTIATE_TEST_SUITE_P(
    ParameterEditorCharts, FundSelections,
    ::testing::Values(FundSelection{"NoSelection", -1, -1, "Money market", "Diversified equity"},
                      FundSelection{"LabelColumn", 0, 0, "Money market", "Diversified equity"},
                      FundSelection{"ThirdColumn", 3, 3, "Corp bond 1-5", "Intermediate risk equity"},
                      FundSelection{"LastColumn", 6, 4, "High yield bond", "Aggressive equity"}),
    [](const ::testing::TestParamInfo<FundSelection>& info) { return std::string(info.param.name); });

TEST(ParameterEditorCharts, TheFundGridsShowTheValuesTheCommandsUse)
{
    // Values typed outside their bounds are shown as the commands use them, in every column.
    Editor e("set.param");
    TParametersForm& f = *e.form;
    f.EquityParmsGrid->SetCells(1, 1, "1.5");   // "Target vol" of "Diversified equity", at most 1
    f.EquityParmsGrid->SetCells(3, 10, "-3");   // "correlation" of "Intermediate risk equity", at least -1
    f.BondParmsGrid->SetCells(4, 6, "0");       // "kappa" of "Corp bond 5-10", at least 0.0001
    // The equity command alone puts the clamped values back in both grids, the bond grid included.
    f.UpdateEquityChartsButton->click();
    EXPECT_EQ(f.EquityParmsGrid->Cells(1, 1), "1.0000");
    EXPECT_EQ(f.EquityParmsGrid->Cells(3, 10), "-1.0000");
    EXPECT_EQ(f.BondParmsGrid->Cells(4, 6), "0.0001");   // reading the grids back shows the value used
    f.BondScenarioButton->click();
    // The bond command shows the same clamped value.
    EXPECT_EQ(f.BondParmsGrid->Cells(4, 6), "0.0001");
}

// While the short-rate distribution runs, the six rate buttons are disabled, further rate commands
// are ignored, the window and panel refuse to close, and the result matches a run made alone.
TEST(ParameterEditorCharts, WhileTheShortRateDistributionRunsNoRateChartStartsAndTheWindowStays)
{
    Editor fresh("set.param");
    fresh.form->ShortRateDistButton->click();
    // Percentiles of an undisturbed run in a separate window, to compare with the one that gets
    // interrupted.
    const std::vector<QString> alone = PercentileCells(*fresh.form);

    Editor e("set.param");
    TParametersForm& f = *e.form;
    f.show();
    bool looked = false;
    // The zero-delay timer fires while the click below is still running, so the command processes
    // events meanwhile.
    QTimer::singleShot(0, &f, [&] {
        looked = true;
        EXPECT_FALSE(f.CalculatingLabel->isHidden());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        for (QPushButton* b : {f.ShortRateDistButton, f.CurrentMeanDistButton, f.VolMultDistButton,
                               f.ShortRateScenButton, f.CurrentMeanScenButton, f.VolMultScenButton})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        // A click that gets through anyway, and one that reaches the handler directly.
        f.ShortRateDistButton->click();
        f.ShortRateScenButtonClick();
        f.CurrentMeanDistButtonClick();
        // Both the window's and the application's running flags are still set inside the command.
        EXPECT_TRUE(f.ChartCommandRunning());
        EXPECT_TRUE(LongCommandRunning());
        // Neither the editor nor the panel may close while the command runs.
        EXPECT_FALSE(f.close());
        EXPECT_FALSE(e.panel.Panel().close());
    });
    f.ShortRateDistButton->click();
    EXPECT_TRUE(looked);
    EXPECT_EQ(Points(f.Series1).size(), 120u);
    // The same percentiles as the lone run: the clicks made inside were ignored and took no draws
    // from the stream.
    EXPECT_EQ(PercentileCells(f), alone);
    EXPECT_EQ(f.Chart1->chart()->title(), "Distribution of short rate (unfloored) after 50 years");
    EXPECT_TRUE(f.CalculatingLabel->isHidden());
    // The wait cursor is gone once the command ends.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.ShortRateScenButton->isEnabled());
    EXPECT_FALSE(f.ChartCommandRunning());
    EXPECT_FALSE(LongCommandRunning());
    EXPECT_TRUE(f.close());
    // Closing the window after the command leaves no Generator behind.
    EXPECT_EQ(f.Generator, nullptr);
}

// A build started while the short-rate distribution runs may finish inside it; the rate buttons
// stay disabled until the distribution ends.
TEST(ParameterEditorCharts, ABuildLetThroughDuringTheShortRateDistributionLeavesTheRateChartsToItsEnd)
{
    Editor e("set.param");
    TParametersForm& f = *e.form;
    f.show();
    bool built = false;
    QTimer::singleShot(0, &f, [&] {
        ScriptedMessageBoxes boxes;
        // Answers for the two questions the build asks, used in the order queued: No, then Yes.
        boxes.QueueAnswer(MessageAnswer::No);
        boxes.QueueAnswer(MessageAnswer::Yes);
        f.GenerateDBButtonClick();
        built = true;
        // The build is over but the distribution is not.
        EXPECT_TRUE(f.GenerateDBButton->isEnabled());
        // The build has ended, but the distribution that was running around it has not.
        EXPECT_FALSE(f.ShortRateScenButton->isEnabled());
    });
    f.ShortRateDistButton->click();
    EXPECT_TRUE(built);
    // The build wrote its curves file.
    EXPECT_TRUE(std::filesystem::exists(e.panel.File("set.curves")));
    // The distribution still ran to its end with all 120 bins.
    EXPECT_EQ(Points(f.Series1).size(), 120u);
    EXPECT_TRUE(f.ShortRateScenButton->isEnabled());
}

// While the equity charts run, only their own button is disabled; the other commands stay
// available, and the window and panel refuse to close.
TEST(ParameterEditorCharts, WhileTheEquityChartsRunTheyCannotStartAgainButTheOtherCommandsCan)
{
    Editor fresh("set.param");
    // Output of an undisturbed equity run, to compare with the interrupted one.
    fresh.form->UpdateEquityChartsButton->click();

    Editor e("set.param");
    TParametersForm& f = *e.form;
    f.show();
    int looked = 0;
    QTimer::singleShot(0, &f, [&] {
        ++looked;
        EXPECT_FALSE(f.UpdateEquityChartsButton->isEnabled());
        for (QPushButton* b : {f.SaveAsButton, f.GenerateDBButton, f.BondScenarioButton, f.ShortRateScenButton})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        f.UpdateEquityChartsButtonClick();   // ignored: the runs are one chain of the fund's volatility
        EXPECT_FALSE(f.close());
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(e.panel.Panel().close());
    });
    f.UpdateEquityChartsButton->click();
    EXPECT_EQ(looked, 1);
    // The ignored second start left the output identical to a lone run.
    EXPECT_EQ(DrawnBy(f), DrawnBy(*fresh.form));
    EXPECT_TRUE(f.UpdateEquityChartsButton->isEnabled());
    EXPECT_TRUE(f.close());
}

// Runs the equity charts inside a build: the rate buttons stay disabled throughout the build, the
// equity command still runs, and neither the window nor the panel closes while it does.
TEST(ParameterEditorCharts, DuringABuildTheRateChartsWaitWhileTheEquityChartsRunAndKeepTheWindow)
{
    Editor e("set.param");
    TParametersForm& f = *e.form;
    f.show();
    bool inEquity = false, equityDone = false;
    QTimer::singleShot(0, &f, [&] {
        // The timer fires while the build below is still running.
        EXPECT_TRUE(f.CommandRunning());
        for (QPushButton* b : {f.ShortRateDistButton, f.CurrentMeanDistButton, f.VolMultDistButton,
                               f.ShortRateScenButton, f.CurrentMeanScenButton, f.VolMultScenButton})
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        EXPECT_TRUE(f.UpdateEquityChartsButton->isEnabled());
        // A second timer fires inside the equity run, nested in the build.
        QTimer::singleShot(0, &f, [&] {
            inEquity = true;
            EXPECT_FALSE(f.close());
            EXPECT_FALSE(e.panel.Panel().close());
        });
        f.UpdateEquityChartsButton->click();
        equityDone = true;
        // The equity run finished with its 10,800 months counted.
        EXPECT_EQ(Sum(Bars(f.Series5)), 10800.0);
        // Still inside the build, so the rate buttons remain disabled after the equity run.
        EXPECT_FALSE(f.ShortRateScenButton->isEnabled());
    });
    ScriptedMessageBoxes boxes;
    // Answers for the build's two questions, No then Yes.
    boxes.QueueAnswer(MessageAnswer::No);
    boxes.QueueAnswer(MessageAnswer::Yes);
    // Calls the handler directly, so the timers above run inside it.
    f.GenerateDBButtonClick();
    EXPECT_TRUE(inEquity);
    EXPECT_TRUE(equityDone);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.ShortRateScenButton->isEnabled());
    EXPECT_TRUE(std::filesystem::exists(e.panel.File("set.curves")));
}
