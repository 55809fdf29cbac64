#pragma once
// The parameter editor's charts and the commands that draw them: sample paths and 50-year distributions
// of the three state variables (with their percentiles) on the interest-rate page, a bond fund's spread
// and cost path on the bond page, an equity fund's return charts on the equity page. The editor owns the
// panel and lays its pieces out on its pages; the panel reads the typed values through the editor.
#include <memory>
#include <string>
#include <vector>

class DMR_ShortRate_IntGenerator;
class QBarSet;
class QChartView;
class QLabel;
class QLineSeries;
class QWidget;
class RandomStreamClass;
class TStringGrid;

// What the charts need of the editor that owns them.
class ParameterChartsHost {
public:
    // The editor's generator (null once the window has closed) and its own random stream.
    virtual DMR_ShortRate_IntGenerator* ChartGenerator() = 0;
    virtual RandomStreamClass& ChartRandom() = 0;
    // The grids read back (false, after the message, when a cell is not a number).
    virtual bool ReadAllGrids() = 0;
    // The grids read back and the model put at its reset state.
    virtual bool ResetSimulation() = 0;
    // Every bond / equity fund's column shown again from its parameters.
    virtual void ShowBondFunds() = 0;
    virtual void ShowEquityFunds() = 0;
    virtual void SetRateChartButtonsEnabled(bool enabled) = 0;
    virtual void SetEquityChartsButtonEnabled(bool enabled) = 0;
    // Whether the database build is under way.
    virtual bool BuildRunning() const = 0;

protected:
    ~ParameterChartsHost() = default;
};

class TParameterChartsPanel {
public:
    enum class RateVariable { ShortRate, MeanReversionPoint, VolMultiple };

    explicit TParameterChartsPanel(ParameterChartsHost& host);
    ~TParameterChartsPanel();
    TParameterChartsPanel(const TParameterChartsPanel&) = delete;
    TParameterChartsPanel& operator=(const TParameterChartsPanel&) = delete;

    // The pieces on each page, made where the editor builds that page (so they keep their place in the
    // page's focus order); SetUp gives the charts their axes and series once all three are made.
    void MakeRatePieces(QWidget* page);
    void MakeBondPieces(QWidget* page);
    void MakeEquityPieces(QWidget* page);
    void SetUp();

    // The commands. Each reads the grids back first and draws from the editor's random stream, so the
    // same clicks in two fresh windows give the same charts.
    void ShowSamplePath(RateVariable variable);
    void ShowDistribution(RateVariable variable);
    void ShowBondScenario(const std::string& fund);
    void ShowEquityCharts(const std::string& fund);

    // Sorts exactly 10,000 values ascending in place (NaN last) and shows the order statistics at indexes
    // 9,900, 9,500, 8,500, 7,000, 5,000, 3,000, 1,500, 500 and 100 in the percentile grid.
    void ShowPercentiles(double* values);
    // The bins (0 .. 100) of the equity charts' histograms: a one-month return in steps of 0.005 from -0.25,
    // a volatility in steps of 0.01 from 0; anything beyond an end, infinities included, counts in the end
    // bin, and a value that is not a number in bin 0.
    static int EquityReturnBin(double monthReturn);
    static int EquityVolBin(double volatility);

    // Whether a command is under way; some of them let messages through while they use the generator.
    bool CommandRunning() const { return commandsRunning > 0; }
    // The short-rate distribution lets messages through: meanwhile no rate chart may start and draw into
    // the series it is filling.
    bool ShortRateDistributionRunning() const { return shortRateDistributionRunning; }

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
    void StepMonth(RateVariable variable, double rho);
    double ValueOf(RateVariable variable) const;
    void DrawDistribution(std::vector<double>& values, RateVariable variable);

    ParameterChartsHost& host;
    int commandsRunning = 0;
    bool shortRateDistributionRunning = false;
    // The equity charts let messages through after each of their first runs: meanwhile they cannot start
    // again; every other command can.
    bool equityChartsRunning = false;
};
