/*
 * Builds and fills the parameter editor's charts. The three Make calls create the widgets on their
 * pages; SetUp must follow all of them, because it reaches every chart view to add axes and
 * series, and only then can the Show commands run. Each rate command steps the generator month by
 * month with draws from the shared random stream, collects points and replaces a series in one
 * call. A distribution sorts 10,000 values for the percentile grid and bins them into a 120-point
 * line. Two scope classes mark the long commands as running and turn off their starting buttons,
 * undoing both however the command returns.
 */
#include "ui/panels/ParameterChartsPanel.h"

#include "data/NumberText.h"
#include "data/Percentile.h"
#include "data/RandomStream.h"
#include "data/UiSeams.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/NewWidgets.h"
#include "ui/widgets/StringGrid.h"

#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// 600 months is the 50 years named in the chart titles; each sample path has 601 points, counting
// month 0.
constexpr int kPathMonths = 600;
// ShowPercentiles depends on exactly this count, since its largest index is 9,900.
constexpr int kDistributionValues = 10000;
// Matches each table entry: (0.25 - (-0.05)) / 0.0025 = 120 and 3.0 / 0.025 = 120.
constexpr int kDistributionBins = 120;
// 360 months are the 30 years that ShowEquityCharts annualises over with the 1/30 power.
constexpr int kEquityRuns = 10000;
constexpr int kEquityMonths = 360;
// The runs whose months fill the equity histograms, redrawn after each.
constexpr int kEquityCountedRuns = 30;
// 101 bins: returns from -0.25 to 0.255 in steps of 0.005, and volatilities from 0 to 1.01 in
// steps of 0.01.
constexpr int kEquityBins = 101;

// The path fields set the sample-path axes; low, high and width set the distribution's x axis and
// its histogram bins.
struct RateChart {
    const char* pathTitle;
    double pathMin;
    double pathMax;
    const char* pathAxisTitle;
    const char* distributionTitle;
    const char* distributionAxisTitle;
    double low;
    double high;
    double width;
    // The ticks and labels of the axis along the variable.
    double tickInterval;
    const char* labelFormat;
};

// Indexed by RateVariable.
const RateChart kRateCharts[3] = {
    {"Sample scenario - Current Short-term Rate (unfloored)", -0.05, 0.25, "Short-term rate",
     "Distribution of short rate (unfloored) after 50 years", "Short-term rate", -0.05, 0.25, 0.0025, 0.05, "%.2f"},
    {"Sample scenario - Current Mean Reversion Point", -0.05, 0.25, "Mean reversion point",
     "Distribution of current mean after 50 years", "Current mean reversion point", -0.05, 0.25, 0.0025, 0.05, "%.2f"},
    {"Sample scenario - Volatility Multiplier", 0.0, 3.0, "Volatility multiple",
     "Distribution of volatility multiple after 50 years", "Volatility multiple", 0.0, 3.0, 0.025, 0.5, "%.1f"},
};

// Rows of the percentile grid, top to bottom: the index of each order statistic among the sorted values.
const int kPercentileIndexes[9] = {9900, 9500, 8500, 7000, 5000, 3000, 1500, 500, 100};

QChart* ChartOf(QChartView* view) { return view->chart(); }

void SetMonthAxis(QChart* chart) { SetXAxis(chart, 0.0, kPathMonths, "Month", 7)->setLabelFormat("%.0f"); }

// bin := trunc(value / width) held within 0 .. kEquityBins - 1 while still a double, so that a huge,
// infinite or NaN value never reaches the conversion to an integer.
int ClampedBin(double position)
{
    // Every comparison with NaN is false, so NaN lands here as well. For example, a return of -0.3
    // gives -10 and goes to bin 0.
    if (!(position >= 0.0)) return 0;   // below the first bin, or NaN
    // Positive infinity and anything past the last bin go to bin 100.
    if (position >= kEquityBins - 1) return kEquityBins - 1;
    // Truncation: a position of 1.37 gives bin 1.
    return static_cast<int>(position);
}

std::vector<double> AsDoubles(const std::vector<int>& counts) { return {counts.begin(), counts.end()}; }

} // namespace

// The short-rate distribution under way: "Calculating..." painted and a wait cursor, while the messages it
// lets through cannot start a rate chart that would draw into the series this one fills. Left however
// the command ends; the label is hidden and messages let through once more after the chart is drawn.
class TParameterChartsPanel::ShortRateDistributionState {
public:
    // The flag is set and the buttons turned off before messages are let through, so a click
    // handled then cannot start another rate chart. The repaint shows the label before the long
    // loop begins.
    explicit ShortRateDistributionState(TParameterChartsPanel& panel) : panel(panel)
    {
        panel.shortRateDistributionRunning = true;
        panel.SetRateChartButtonsEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        panel.CalculatingLabel->show();
        panel.CalculatingLabel->repaint();
        ProcessPendingMessages();
    }
    ~ShortRateDistributionState()
    {
        panel.CalculatingLabel->hide();
        QApplication::restoreOverrideCursor();
        // The flag is still set here, so messages handled now still see the distribution as under
        // way.
        ProcessPendingMessages();
        panel.shortRateDistributionRunning = false;
        // A build let through meanwhile has ended by now and left them off.
        panel.SetRateChartButtonsEnabled(!panel.buildRunning);
    }
    ShortRateDistributionState(const ShortRateDistributionState&) = delete;
    ShortRateDistributionState& operator=(const ShortRateDistributionState&) = delete;

private:
    TParameterChartsPanel& panel;
};

// The equity charts under way: their own button is off, every other command stays available.
class TParameterChartsPanel::EquityChartsState {
public:
    // Only the equity button is touched; the rate buttons and the flag for the short-rate run stay
    // as they are.
    explicit EquityChartsState(TParameterChartsPanel& panel) : panel(panel)
    {
        panel.equityChartsRunning = true;
        panel.equityChartsButton->setEnabled(false);
    }
    ~EquityChartsState()
    {
        panel.equityChartsRunning = false;
        panel.equityChartsButton->setEnabled(true);
    }
    EquityChartsState(const EquityChartsState&) = delete;
    EquityChartsState& operator=(const EquityChartsState&) = delete;

private:
    TParameterChartsPanel& panel;
};

// Both are held by reference, so the editor's stream and its flag must outlive the panel.
TParameterChartsPanel::TParameterChartsPanel(RandomStreamClass& random, const bool& buildRunning)
    : random(random), buildRunning(buildRunning)
{
}

TParameterChartsPanel::~TParameterChartsPanel() = default;

void TParameterChartsPanel::MakeRatePieces(QWidget* page)
{
    CalculatingLabel = NewLabel(page, "CalculatingLabel", "Calculating...");
    CalculatingLabel->setStyleSheet("color: #8b0000; font-weight: bold; font-style: italic;");
    CalculatingLabel->hide();
    // Two columns and ten rows: row 0 above the nine percentile rows that ShowPercentiles fills in
    // column 1.
    PercentilesGrid = new TStringGrid(2, 10, page, "PercentilesGrid");
    PercentilesGrid->SetColWidth(1, 89);
    PercentilesGrid->SetEditable(false);
    PercentilesGrid->setFocusPolicy(Qt::NoFocus);
    Chart1 = NewChart(page, "Chart1", QString());
}

void TParameterChartsPanel::MakeBondPieces(QWidget* page) { BondSpreadChart = NewChart(page, "BondSpreadChart", QString()); }

void TParameterChartsPanel::MakeEquityPieces(QWidget* page)
{
    EquityFundNameLabel = NewLabel(page, "EquityFundNameLabel", "");
    TotalReturnLabel = NewLabel(page, "TotalReturnLabel", "Median annual total return:");
    EquityMeanChart = NewChart(page, "EquityMeanChart", "Mean return as function of volatility");
    EquityVolChart = NewChart(page, "EquityVolChart", "Distribution of annulaized volatility");
    EquityReturnChart = NewChart(page, "EquityReturnChart", "Distribution of one-month total return");
}

// Must run after all three Make calls, because every chart view is dereferenced here.
void TParameterChartsPanel::SetUp(std::vector<QPushButton*> rateButtons, QPushButton* equityButton)
{
    rateChartButtons = std::move(rateButtons);
    equityChartsButton = equityButton;
    for (QChartView* view : {Chart1, BondSpreadChart, EquityMeanChart, EquityVolChart, EquityReturnChart})
        UseWholeView(ChartOf(view));

    QChart* rates = ChartOf(Chart1);
    UseBoldTitle(rates, 16);
    SetMonthAxis(rates);
    SetYAxis(rates, -0.05, 0.25, QString(), 7)->setLabelFormat("%.2f");
    SetTicksEvery(YAxisOf(rates), 0.0, 0.05);
    Series1 = AddLineSeries(rates, "Series1");
    SetLineWidth(Series1, 2);
    LeaveOutOfLegend(rates, Series1);

    QChart* bond = ChartOf(BondSpreadChart);
    SetMonthAxis(bond);
    SetYAxis(bond, 0.0, 0.12, "Rate", 7)->setLabelFormat("%.2f");
    Series2 = AddLineSeries(bond, "Spread");
    Series3 = AddLineSeries(bond, "Frictional cost");
    ShowLegendBelow(bond);

    QChart* mean = ChartOf(EquityMeanChart);
    SetXAxis(mean, 0.0, 1.0, "Annual volatility", 5)->setLabelFormat("%.2f");
    SetYAxis(mean, 0.0, 0.3, "Mean return", 7)->setLabelFormat("%.2f");
    Series4 = AddLineSeries(mean, "Series4");
    // The start, step and bin count of the two bar sets match EquityVolBin and EquityReturnBin, so
    // counts land under the right bars.
    Series6 = ShowBinnedBars(ChartOf(EquityVolChart), "Series6", 0.0, 0.01, kEquityBins, "Annual volatility", 0.0,
                             1000.0, "Frequency");
    Series5 = ShowBinnedBars(ChartOf(EquityReturnChart), "Series5", -0.25, 0.005, kEquityBins,
                             "One-month total return", 0.0, 1000.0, "Frequency");
    for (QChartView* view : {EquityVolChart, EquityReturnChart}) {
        XAxisOf(ChartOf(view))->setLabelFormat("%.2f");
        YAxisOf(ChartOf(view))->setLabelFormat("%.0f");
    }
    SetTicksEvery(XAxisOf(ChartOf(EquityReturnChart)), 0.0, 0.1);
    XAxisOf(ChartOf(EquityReturnChart))->setLabelFormat("%.1f");
}

void TParameterChartsPanel::ShowPercentiles(double* values)
{
    SortAscending(values, kDistributionValues);
    // Row 1 gets the value at index 9,900 and row 9 the value at index 100.
    for (int row = 0; row < 9; ++row) PercentilesGrid->SetCells(1, row + 1, CellText4(values[kPercentileIndexes[row]]));
}

// For example, a return of 0.0123 gives 0.2623 / 0.005 = 52.46, which is bin 52.
int TParameterChartsPanel::EquityReturnBin(double monthReturn) { return ClampedBin((monthReturn + 0.25) / 0.005); }

// For example, a volatility of 0.157 gives 15.7, which is bin 15.
int TParameterChartsPanel::EquityVolBin(double volatility) { return ClampedBin(volatility / 0.01); }

void TParameterChartsPanel::SetRateChartButtonsEnabled(bool enabled)
{
    for (QPushButton* button : rateChartButtons) button->setEnabled(enabled);
}

// The short rate takes three normal draws and the other variables one each, so the position in the
// random stream depends on which charts have already run.
void TParameterChartsPanel::StepMonth(DMR_ShortRate_IntGenerator& generator, RateVariable variable, double rho)
{
    switch (variable) {
    case RateVariable::ShortRate: {
        double z[3];
        for (double& draw : z) draw = random.Normal();
        // Mixes the second draw with the first so that the two correlate by rho; the third stays
        // independent. The square root is real only for rho within -1 to 1.
        z[1] = rho * z[0] + std::sqrt(1.0 - rho * rho) * z[1];
        generator.Step(z);
        break;
    }
    case RateVariable::MeanReversionPoint:
        generator.StepMeanReversionPoint(random.Normal());
        break;
    case RateVariable::VolMultiple:
        generator.StepVolMultiple(random.Normal());
        break;
    }
}

double TParameterChartsPanel::ValueOf(const DMR_ShortRate_IntGenerator& generator, RateVariable variable)
{
    switch (variable) {
    case RateVariable::ShortRate: return generator.r;
    case RateVariable::MeanReversionPoint: return generator.m;
    // Shown as exp(v - 1), so a state of v = 1 plots as a multiple of 1.0.
    case RateVariable::VolMultiple: return std::exp(generator.v - 1.0);
    }
    // Reached only when the value lies outside the three enumerators.
    return 0.0;
}

void TParameterChartsPanel::ShowSamplePath(RateVariable variable, DMR_ShortRate_IntGenerator& generator,
                                           const std::function<bool()>& resetSimulation)
{
    const RateChart& c = kRateCharts[static_cast<int>(variable)];
    PercentilesGrid->hide();
    Chart1->show();
    QChart* chart = ChartOf(Chart1);
    chart->setTitle(c.pathTitle);
    SetTicksEvery(SetYAxis(chart, c.pathMin, c.pathMax, c.pathAxisTitle), 0.0, c.tickInterval);
    YAxisOf(chart)->setLabelFormat(c.labelFormat);
    SetMonthAxis(chart);

    // A failed reset returns after the axes are set but before Series1 is touched.
    if (!resetSimulation()) return;
    Series1->clear();
    const double rho = generator.correlationOfShocks;
    std::vector<QPointF> points;
    points.reserve(kPathMonths + 1);
    // Month 0 is the reset state itself, followed by 600 steps.
    points.push_back(QPointF(0.0, ValueOf(generator, variable)));
    for (int month = 1; month <= kPathMonths; ++month) {
        StepMonth(generator, variable, rho);
        points.push_back(QPointF(month, ValueOf(generator, variable)));
    }
    ReplacePointsInXOrder(Series1, std::move(points));
}

void TParameterChartsPanel::ShowDistribution(RateVariable variable, DMR_ShortRate_IntGenerator& generator,
                                             const std::function<bool()>& resetSimulation)
{
    const bool shortRate = variable == RateVariable::ShortRate;
    const RateChart& c = kRateCharts[static_cast<int>(variable)];
    PercentilesGrid->show();
    Chart1->show();
    QChart* chart = ChartOf(Chart1);
    chart->setTitle(c.distributionTitle);
    SetTicksEvery(SetYAxis(chart, 0.0, 1000.0, "Frequency"), 0.0, 200.0);
    YAxisOf(chart)->setLabelFormat("%.0f");
    SetTicksEvery(SetXAxis(chart, c.low, c.high, c.distributionAxisTitle), 0.0, c.tickInterval);
    XAxisOf(chart)->setLabelFormat(c.labelFormat);

    Series1->clear();
    if (!resetSimulation()) return;
    Series1->clear();
    const double rho = generator.correlationOfShocks;

    std::vector<double> values(kDistributionValues);
    if (shortRate) {
        // Ten thousand runs from the reset state, each after the grids are read again: the long one.
        ShortRateDistributionState busy(*this);
        for (double& value : values) {
            // Each value is a separate 50-year path from the reset state. A failed reset returns
            // without drawing anything, and the scope still undoes itself.
            if (!resetSimulation()) return;
            for (int month = 0; month < kPathMonths; ++month) StepMonth(generator, variable, rho);
            value = generator.r;
        }
        DrawDistribution(values, variable);
    } else {
        // One chain from the single reset, sampled every 50 years.
        for (double& value : values) {
            for (int month = 0; month < kPathMonths; ++month) StepMonth(generator, variable, rho);
            value = ValueOf(generator, variable);
        }
        DrawDistribution(values, variable);
    }
}

void TParameterChartsPanel::ShowBondScenario(const std::string& name, DMR_ShortRate_IntGenerator& generator)
{
    ChartOf(BondSpreadChart)->setTitle(QString::fromStdString(name));

    auto* fund = static_cast<VM20FixedFundGeneratorClass*>(generator.funds.at(name));
    fund->LoadParameters();
    const double sm = fund->parameters->GetValue("spread mean");
    // Cost is piecewise linear in the spread, with a kink at kappa. For example, with kappa 0.02
    // and a spread of 0.03 it is costMin + below × 0.02 + above × 0.01.
    const auto cost = [fund](double spread) {
        return fund->costMin + fund->spreadMultBelowKappa * std::min(spread, fund->kappa) +
               fund->spreadMultAboveKappa * std::max(spread - fund->kappa, 0.0);
    };
    Series2->clear();
    Series3->clear();
    std::vector<QPointF> spreads{QPointF(0.0, sm)};
    std::vector<QPointF> costs{QPointF(0.0, cost(sm))};
    spreads.reserve(kPathMonths + 1);
    costs.reserve(kPathMonths + 1);
    // The state starts at 1, so the first step starts from sm × exp(0) = sm, which is the month-0
    // point.
    double s = 1.0;
    for (int month = 1; month <= kPathMonths; ++month) {
        s = fund->NextSpreadState(s, random.Normal());
        const double spread = sm * std::exp(s - 1.0);
        spreads.push_back(QPointF(month, spread));
        costs.push_back(QPointF(month, cost(spread)));
    }
    // The fund keeps the last state of the drawn path.
    fund->spreadState = s;
    ReplacePointsInXOrder(Series2, std::move(spreads));
    ReplacePointsInXOrder(Series3, std::move(costs));
}

void TParameterChartsPanel::ShowEquityCharts(const std::string& name, DMR_ShortRate_IntGenerator& generator)
{
    // Its runs let messages through; a second one inside would share the fund's volatility chain.
    EquityChartsState running(*this);
    EquityFundNameLabel->setText(QString::fromStdString(name));

    auto* fund = static_cast<VM20EquityGeneratorClass*>(generator.funds.at(name));
    fund->LoadParameters();
    const ParameterListClass& p = *fund->parameters;
    const double a = p.GetValue("a"), b = p.GetValue("b"), C = p.GetValue("C");
    std::vector<QPointF> mean;
    // The mean curve a + b·v + C·v² at v = 0.01 to 1.00, 100 points in all.
    for (int i = 1; i <= 100; ++i) {
        const double v = i / 100.0;
        mean.push_back(QPointF(v, a + b * v + C * v * v));
    }
    ReplacePointsInXOrder(Series4, std::move(mean));

    std::vector<int> returnCounts(kEquityBins, 0);
    std::vector<int> volCounts(kEquityBins, 0);
    std::vector<double> averages(kEquityRuns);
    for (int run = 0; run < kEquityRuns; ++run) {
        double wealth = 1.0;
        for (int month = 0; month < kEquityMonths; ++month) {
            const double rho = fund->correlation;
            const double z1 = random.Normal();
            const double z2 = random.Normal();
            // The first shock is correlated with z2 by rho, and z2 is passed on as the second
            // shock.
            const double R = fund->NextReturn(rho * z2 + std::sqrt(1.0 - rho * rho) * z1, z2);
            // Only the first 30 runs feed the histograms: 30 × 360 = 10,800 months.
            if (run < kEquityCountedRuns) {
                ++returnCounts[EquityReturnBin(R)];
                ++volCounts[EquityVolBin(fund->currentVol)];
            }
            wealth *= 1.0 + R;
        }
        // Annualised over 30 years: a final wealth of 2 gives 2^(1/30) - 1 ≈ 0.0234.
        averages[run] = std::pow(wealth, 1.0 / 30.0) - 1.0;
        if (run < kEquityCountedRuns) {
            FillBarSet(Series5, AsDoubles(returnCounts));
            FillBarSet(Series6, AsDoubles(volCounts));
            // Messages are let through only after each of the first 30 runs, so the bars redraw as
            // they fill.
            ProcessPendingMessages();
        }
    }
    SortAscending(averages.data(), kEquityRuns);
    TotalReturnLabel->setText(
        QString::fromStdString("Median annual total return: " + FormatFixed(100.0 * averages[4999], 2) + "%"));
}

// The percentiles of the values, and their histogram drawn as one line of 120 points.
void TParameterChartsPanel::DrawDistribution(std::vector<double>& values, RateVariable variable)
{
    const RateChart& c = kRateCharts[static_cast<int>(variable)];
    // Sorts the values in place first; the order does not matter to the histogram that follows.
    ShowPercentiles(values.data());
    std::vector<double> counts(kDistributionBins, 0.0);
    Histogram(values.data(), c.low, c.high, c.width, counts.data(), kDistributionValues);
    std::vector<QPointF> points;
    points.reserve(kDistributionBins);
    // Each point sits at its bin's lower edge: for the short rate, bin 20 is at -0.05 + 20 ×
    // 0.0025 = 0.0.
    for (int i = 0; i < kDistributionBins; ++i) points.push_back(QPointF(c.low + i * c.width, counts[i]));
    ReplacePointsInXOrder(Series1, std::move(points));
}
