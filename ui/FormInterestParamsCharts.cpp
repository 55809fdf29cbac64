// The parameter editor's chart commands: sample paths and 50-year distributions of the three state
// variables, a bond fund's spread and cost path, and an equity fund's return charts.
#include "ui/FormInterestParams.h"

#include "data/NumberText.h"
#include "data/Percentile.h"
#include "data/UiSeams.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/funds/VM20EquityGenerator.h"
#include "models/funds/VM20FixedFundGenerator.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/Charts.h"
#include "ui/services/LongCommand.h"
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

constexpr int kPathMonths = 600;
constexpr int kDistributionValues = 10000;
constexpr int kDistributionBins = 120;
constexpr int kEquityRuns = 10000;
constexpr int kEquityMonths = 360;
// The runs whose months fill the equity histograms, redrawn after each.
constexpr int kEquityCountedRuns = 30;
constexpr int kEquityBins = 101;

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

// Indexed by the form's RateVariable.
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
    if (!(position >= 0.0)) return 0;   // below the first bin, or NaN
    if (position >= kEquityBins - 1) return kEquityBins - 1;
    return static_cast<int>(position);
}

// The percentiles of the values, and their histogram drawn as one line of 120 points.
void DrawDistribution(TParametersForm& form, std::vector<double>& values, const RateChart& c)
{
    form.ShowPercentiles(values.data());
    std::vector<double> counts(kDistributionBins, 0.0);
    Histogram(values.data(), c.low, c.high, c.width, counts.data(), kDistributionValues);
    std::vector<QPointF> points;
    points.reserve(kDistributionBins);
    for (int i = 0; i < kDistributionBins; ++i) points.push_back(QPointF(c.low + i * c.width, counts[i]));
    ReplacePointsInXOrder(form.Series1, std::move(points));
}

std::vector<double> AsDoubles(const std::vector<int>& counts) { return {counts.begin(), counts.end()}; }

} // namespace

// A chart command under way: the window and the control panel refuse to close until it returns.
class TParametersForm::ChartCommandScope {
public:
    explicit ChartCommandScope(TParametersForm& form) : form(form) { ++form.chartCommandsRunning; }
    ~ChartCommandScope() { --form.chartCommandsRunning; }
    ChartCommandScope(const ChartCommandScope&) = delete;
    ChartCommandScope& operator=(const ChartCommandScope&) = delete;

private:
    TParametersForm& form;
    LongCommandGuard guard;
};

// The short-rate distribution under way: "Calculating..." painted and a wait cursor, while the messages it
// lets through cannot start a rate chart that would draw into the series this one fills. Left however
// the command ends; the label is hidden and messages let through once more after the chart is drawn.
class TParametersForm::ShortRateDistributionState {
public:
    explicit ShortRateDistributionState(TParametersForm& form) : form(form)
    {
        form.shortRateDistributionRunning = true;
        form.SetRateChartButtonsEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        form.CalculatingLabel->show();
        form.CalculatingLabel->repaint();
        ProcessPendingMessages();
    }
    ~ShortRateDistributionState()
    {
        form.CalculatingLabel->hide();
        QApplication::restoreOverrideCursor();
        ProcessPendingMessages();
        form.shortRateDistributionRunning = false;
        // A build let through meanwhile has ended by now and left them off.
        form.SetRateChartButtonsEnabled(!form.commandRunning);
    }
    ShortRateDistributionState(const ShortRateDistributionState&) = delete;
    ShortRateDistributionState& operator=(const ShortRateDistributionState&) = delete;

private:
    TParametersForm& form;
};

// The equity charts under way: their own button is off, every other command stays available.
class TParametersForm::EquityChartsState {
public:
    explicit EquityChartsState(TParametersForm& form) : form(form)
    {
        form.equityChartsRunning = true;
        form.UpdateEquityChartsButton->setEnabled(false);
    }
    ~EquityChartsState()
    {
        form.equityChartsRunning = false;
        form.UpdateEquityChartsButton->setEnabled(true);
    }
    EquityChartsState(const EquityChartsState&) = delete;
    EquityChartsState& operator=(const EquityChartsState&) = delete;

private:
    TParametersForm& form;
};

void TParametersForm::SetUpCharts()
{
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

void TParametersForm::SetRateChartButtonsEnabled(bool enabled)
{
    for (QPushButton* button : {ShortRateDistButton, CurrentMeanDistButton, VolMultDistButton, ShortRateScenButton,
                                CurrentMeanScenButton, VolMultScenButton})
        button->setEnabled(enabled);
}

bool TParametersForm::ResetSimulation()
{
    if (!ReadAllGrids()) return false;
    Generator->LoadParameters();
    const double mean = RateParameters->GetValue("Ult. mean rev. point");
    const double volMultiple = RateParameters->GetValue("Mean of vol multiple");
    Generator->startState[0] = mean;
    Generator->startState[1] = mean;
    Generator->startState[2] = volMultiple;
    Generator->r = mean;
    Generator->m = mean;
    Generator->v = volMultiple;
    return true;
}

void TParametersForm::ShowPercentiles(double* values)
{
    SortAscending(values, kDistributionValues);
    for (int row = 0; row < 9; ++row) PercentilesGrid->SetCells(1, row + 1, CellText4(values[kPercentileIndexes[row]]));
}

int TParametersForm::EquityReturnBin(double monthReturn) { return ClampedBin((monthReturn + 0.25) / 0.005); }

int TParametersForm::EquityVolBin(double volatility) { return ClampedBin(volatility / 0.01); }

void TParametersForm::StepMonth(RateVariable variable, double rho)
{
    switch (variable) {
    case RateVariable::ShortRate: {
        double z[3];
        for (double& draw : z) draw = RandomEngine.Normal();
        z[1] = rho * z[0] + std::sqrt(1.0 - rho * rho) * z[1];
        Generator->Step(z);
        break;
    }
    case RateVariable::MeanReversionPoint:
        Generator->StepMeanReversionPoint(RandomEngine.Normal());
        break;
    case RateVariable::VolMultiple:
        Generator->StepVolMultiple(RandomEngine.Normal());
        break;
    }
}

double TParametersForm::ValueOf(RateVariable variable) const
{
    switch (variable) {
    case RateVariable::ShortRate: return Generator->r;
    case RateVariable::MeanReversionPoint: return Generator->m;
    case RateVariable::VolMultiple: return std::exp(Generator->v - 1.0);
    }
    return 0.0;
}

void TParametersForm::ShowSamplePath(RateVariable variable)
{
    if (!Generator || shortRateDistributionRunning) return;
    ChartCommandScope scope(*this);
    // The cells are checked before the chart is touched: a refused command leaves it exactly as it was.
    if (!ReadAllGrids()) return;
    const RateChart& c = kRateCharts[static_cast<int>(variable)];
    PercentilesGrid->hide();
    Chart1->show();
    QChart* chart = ChartOf(Chart1);
    chart->setTitle(c.pathTitle);
    SetTicksEvery(SetYAxis(chart, c.pathMin, c.pathMax, c.pathAxisTitle), 0.0, c.tickInterval);
    YAxisOf(chart)->setLabelFormat(c.labelFormat);
    SetMonthAxis(chart);

    if (!ResetSimulation()) return;
    Series1->clear();
    const double rho = Generator->correlationOfShocks;
    std::vector<QPointF> points;
    points.reserve(kPathMonths + 1);
    points.push_back(QPointF(0.0, ValueOf(variable)));
    for (int month = 1; month <= kPathMonths; ++month) {
        StepMonth(variable, rho);
        points.push_back(QPointF(month, ValueOf(variable)));
    }
    ReplacePointsInXOrder(Series1, std::move(points));
}

void TParametersForm::ShowDistribution(RateVariable variable)
{
    if (!Generator || shortRateDistributionRunning) return;
    ChartCommandScope scope(*this);
    // The cells are checked before the chart is touched: a refused command leaves it exactly as it was.
    if (!ReadAllGrids()) return;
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
    if (!ResetSimulation()) return;
    Series1->clear();
    const double rho = Generator->correlationOfShocks;

    std::vector<double> values(kDistributionValues);
    if (shortRate) {
        // Ten thousand runs from the reset state, each after the grids are read again: the long one.
        ShortRateDistributionState busy(*this);
        for (double& value : values) {
            if (!ResetSimulation()) return;
            for (int month = 0; month < kPathMonths; ++month) StepMonth(variable, rho);
            value = Generator->r;
        }
        DrawDistribution(*this, values, c);
    } else {
        // One chain from the single reset, sampled every 50 years.
        for (double& value : values) {
            for (int month = 0; month < kPathMonths; ++month) StepMonth(variable, rho);
            value = ValueOf(variable);
        }
        DrawDistribution(*this, values, c);
    }
}

void TParametersForm::ShortRateScenButtonClick() { ShowSamplePath(RateVariable::ShortRate); }
void TParametersForm::CurrentMeanScenButtonClick() { ShowSamplePath(RateVariable::MeanReversionPoint); }
void TParametersForm::VolMultScenButtonClick() { ShowSamplePath(RateVariable::VolMultiple); }
void TParametersForm::ShortRateDistButtonClick() { ShowDistribution(RateVariable::ShortRate); }
void TParametersForm::CurrentMeanDistButtonClick() { ShowDistribution(RateVariable::MeanReversionPoint); }
void TParametersForm::VolMultDistButtonClick() { ShowDistribution(RateVariable::VolMultiple); }

void TParametersForm::BondScenarioButtonClick()
{
    if (!Generator) return;
    ChartCommandScope scope(*this);
    // The cells are checked before the chart is touched: a refused command leaves it exactly as it was.
    if (!ReadAllGrids()) return;
    const std::string name = BondFundOfColumn(BondParmsGrid->currentColumn());
    ChartOf(BondSpreadChart)->setTitle(QString::fromStdString(name));
    for (int col = 1; col <= 6; ++col) ShowBondFund(BondFundOfColumn(col));

    auto* fund = static_cast<VM20FixedFundGeneratorClass*>(Generator->funds.at(name));
    fund->LoadParameters();
    const double sm = fund->parameters->GetValue("spread mean");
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
    double s = 1.0;
    for (int month = 1; month <= kPathMonths; ++month) {
        s = fund->NextSpreadState(s, RandomEngine.Normal());
        const double spread = sm * std::exp(s - 1.0);
        spreads.push_back(QPointF(month, spread));
        costs.push_back(QPointF(month, cost(spread)));
    }
    fund->spreadState = s;
    ReplacePointsInXOrder(Series2, std::move(spreads));
    ReplacePointsInXOrder(Series3, std::move(costs));
}

void TParametersForm::UpdateEquityChartsButtonClick()
{
    if (!Generator || equityChartsRunning) return;
    ChartCommandScope scope(*this);
    // Its runs let messages through; a second one inside would share the fund's volatility chain.
    EquityChartsState running(*this);
    // The cells are checked before the charts and the fund's name are touched: a refused command leaves them.
    if (!ReadAllGrids()) return;

    const std::string name = EquityFundOfColumn(EquityParmsGrid->currentColumn());
    EquityFundNameLabel->setText(QString::fromStdString(name));
    for (int col = 1; col <= 4; ++col) ShowEquityFund(EquityFundOfColumn(col));

    auto* fund = static_cast<VM20EquityGeneratorClass*>(Generator->funds.at(name));
    fund->LoadParameters();
    const ParameterListClass& p = *fund->parameters;
    const double a = p.GetValue("a"), b = p.GetValue("b"), C = p.GetValue("C");
    std::vector<QPointF> mean;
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
            const double z1 = RandomEngine.Normal();
            const double z2 = RandomEngine.Normal();
            const double R = fund->NextReturn(rho * z2 + std::sqrt(1.0 - rho * rho) * z1, z2);
            if (run < kEquityCountedRuns) {
                ++returnCounts[EquityReturnBin(R)];
                ++volCounts[EquityVolBin(fund->currentVol)];
            }
            wealth *= 1.0 + R;
        }
        averages[run] = std::pow(wealth, 1.0 / 30.0) - 1.0;
        if (run < kEquityCountedRuns) {
            FillBarSet(Series5, AsDoubles(returnCounts));
            FillBarSet(Series6, AsDoubles(volCounts));
            ProcessPendingMessages();
        }
    }
    SortAscending(averages.data(), kEquityRuns);
    TotalReturnLabel->setText(
        QString::fromStdString("Median annual total return: " + FormatFixed(100.0 * averages[4999], 2) + "%"));
}
