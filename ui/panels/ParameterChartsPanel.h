#pragma once
// The parameter editor's charts and the commands that draw them: sample paths and 50-year distributions
// of the three state variables (with their percentiles) on the interest-rate page, a bond fund's spread
// and cost path on the bond page, an equity fund's return charts on the equity page. The editor owns the
// panel and lays its pieces out on its pages; it reads the typed values back into its generator and hands
// the generator to each command.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class QBarSet;
class QChartView;
class QLabel;
class QLineSeries;
class QPushButton;
class QWidget;
class RandomStreamClass;
class TStringGrid;

class TParameterChartsPanel {
public:
    enum class RateVariable { ShortRate, MeanReversionPoint, VolMultiple };

    // random: the editor's own stream, which every command draws from. buildRunning: the editor's mark of
    // its database build under way.
    TParameterChartsPanel(RandomStreamClass& random, const bool& buildRunning);
    ~TParameterChartsPanel();
    TParameterChartsPanel(const TParameterChartsPanel&) = delete;
    TParameterChartsPanel& operator=(const TParameterChartsPanel&) = delete;

    // The pieces on each page, made where the editor builds that page (so they keep their place in the
    // page's focus order); SetUp gives the charts their axes and series once all three are made, and takes
    // the editor's buttons that start the rate charts and the equity charts, which the commands turn off
    // while those cannot start.
    void MakeRatePieces(QWidget* page);
    void MakeBondPieces(QWidget* page);
    void MakeEquityPieces(QWidget* page);
    void SetUp(std::vector<QPushButton*> rateChartButtons, QPushButton* equityChartsButton);

    // The commands, given the editor's generator with the grids just read back into it; each draws from
    // the editor's random stream, so the same clicks in two fresh windows give the same charts. The rate
    // charts run resetSimulation (the editor's: the grids read again, the model at its reset state) before
    // each path. The fund charts show the fund of that name.
    void ShowSamplePath(RateVariable variable, DMR_ShortRate_IntGenerator& generator,
                        const std::function<bool()>& resetSimulation);
    void ShowDistribution(RateVariable variable, DMR_ShortRate_IntGenerator& generator,
                          const std::function<bool()>& resetSimulation);
    void ShowBondScenario(const std::string& fund, DMR_ShortRate_IntGenerator& generator);
    void ShowEquityCharts(const std::string& fund, DMR_ShortRate_IntGenerator& generator);

    // Sorts exactly 10,000 values ascending in place (NaN last) and shows the order statistics at indexes
    // 9,900, 9,500, 8,500, 7,000, 5,000, 3,000, 1,500, 500 and 100 in the percentile grid.
    void ShowPercentiles(double* values);
    // The bins (0 .. 100) of the equity charts' histograms: a one-month return in steps of 0.005 from -0.25,
    // a volatility in steps of 0.01 from 0; anything beyond an end, infinities included, counts in the end
    // bin, and a value that is not a number in bin 0.
    static int EquityReturnBin(double monthReturn);
    static int EquityVolBin(double volatility);

    // The short-rate distribution lets messages through: meanwhile no rate chart may start and draw into
    // the series it is filling.
    bool ShortRateDistributionRunning() const { return shortRateDistributionRunning; }
    // The equity charts let messages through after each of their first runs: meanwhile they cannot start
    // again; every other command can.
    bool EquityChartsRunning() const { return equityChartsRunning; }

    QLabel* CalculatingLabel = nullptr;
    TStringGrid* PercentilesGrid = nullptr;
    QChartView* Chart1 = nullptr;
    QLineSeries* Series1 = nullptr;

    QChartView* BondSpreadChart = nullptr;
    QLineSeries* Series2 = nullptr;
    QLineSeries* Series3 = nullptr;

    QLabel* EquityFundNameLabel = nullptr;
    QLabel* TotalReturnLabel = nullptr;
    QChartView* EquityMeanChart = nullptr;
    QChartView* EquityVolChart = nullptr;
    QChartView* EquityReturnChart = nullptr;
    QLineSeries* Series4 = nullptr;
    QBarSet* Series5 = nullptr;
    QBarSet* Series6 = nullptr;

private:
    class ShortRateDistributionState;
    class EquityChartsState;
    // One month of the variable's own step, with its draws from the editor's stream.
    void StepMonth(DMR_ShortRate_IntGenerator& generator, RateVariable variable, double rho);
    static double ValueOf(const DMR_ShortRate_IntGenerator& generator, RateVariable variable);
    void DrawDistribution(std::vector<double>& values, RateVariable variable);
    void SetRateChartButtonsEnabled(bool enabled);

    RandomStreamClass& random;
    const bool& buildRunning;
    std::vector<QPushButton*> rateChartButtons;
    QPushButton* equityChartsButton = nullptr;
    bool shortRateDistributionRunning = false;
    bool equityChartsRunning = false;
};
