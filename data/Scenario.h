#pragma once
// One simulated monthly path. Points t = 0 .. numPoints - 1: point 0 is the starting month, point t the
// end of month t (numPoints = numPeriods + 1). Every series is one contiguous array of numPoints doubles,
// and a scenario's own series lie one after another: look a series up once (GetSeries, or rate[i] /
// periodReturn / cumulative directly) and then index it.
//
// A scenario made on its own owns its arrays (zero at first). A set holds its scenarios' values in a few
// large blocks instead (data/SeriesBlocks.h): a scenario made on a share of a block keeps the block alive
// as long as it lives, wherever it is moved. A scenario costs its values and a few pointers: its own
// series are found by name through its kind's fixed table of names.
//
// Scenarios cannot be copied or moved: the series pointers refer to the scenario's storage.
#include "data/ScenarioMemoryError.h"
#include "data/SeriesMemory.h"
#include "data/YieldCurve.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class ScenarioClass {
public:
    ScenarioClass(const ScenarioClass&) = delete;
    ScenarioClass& operator=(const ScenarioClass&) = delete;

    // The array of the series name; nullptr for a name the scenario's kind does not have.
    double* GetSeries(const std::string& name);
    const double* GetSeries(const std::string& name) const;
    // 0.0 for t outside 0 .. numPoints - 1 (the windows read past the end of shorter sets).
    // Throws std::out_of_range for a series name that is not registered.
    double GetValue(const std::string& series, int t) const;

    // Statistics of one series (std::out_of_range when the series is not registered).
    // Whether the series stays at or below (above) level for at least minRun consecutive points among
    // t = 1 .. numPoints - 1 (point 0 never counts; a NaN ends a run); minRun <= 0 is always true.
    bool HasRunAtOrBelow(const std::string& series, double level, int minRun) const;
    bool HasRunAtOrAbove(const std::string& series, double level, int minRun) const;
    // numPoints values: entry t >= 1 is (prod_{k=1..t} (1 + v[k]))^(1/t) - 1; entry 0 is 0.0.
    std::vector<double> RunningGeometricAverage(const std::string& series) const;
    // Entry t of RunningGeometricAverage (the same digits) without computing the others; 0.0 for t
    // outside 1 .. numPoints - 1. Windows that read a few points of every scenario use it.
    double RunningGeometricAverageAt(const std::string& series, int t) const;
    // 0.0 when t < 12; otherwise the square root of (the sum of the squared monthly changes
    // v[k] - v[k-1], k = t-10 .. t, divided by 12). Points past the end read as 0.0, as in GetValue.
    double RealisedVolatility(const std::string& series, int t) const;

    int numPoints = 0;

protected:
    // The scenario's own series are ownCount arrays of numPoints doubles one after another from values,
    // named ownNames[0 .. ownCount) (a table that outlives every scenario).
    ScenarioClass(int numPeriods, const std::string* ownNames, int ownCount);
    ~ScenarioClass() = default;

    // values: where the own series start, held for as long as the scenario lives.
    void HoldOwnSeries(std::shared_ptr<double[]> values);

    // The registered series, or std::out_of_range naming it.
    const double* SeriesOrThrow(const std::string& name) const;

private:
    const std::string* ownNames;
    int ownCount;
    std::shared_ptr<double[]> ownValues;
};

// One path of the Treasury curve: ten rate series, maturity i = MaturityYears[i] (0.25 .. 30 years),
// registered as "3mo rate", "6mo rate", "1yr rate", "2yr rate", "3yr rate", "5yr rate", "7yr rate",
// "10yr rate", "20yr rate", "30yr rate". Rates are decimal fractions per year: spot rates when
// spotRates is true, bond (par) yields otherwise.
class IntScenarioClass : public ScenarioClass {
public:
    static constexpr int numRates = 10;

    // numPeriods + 1 points per series, all 0.0; spotRates false. numPeriods must be >= 0
    // (std::invalid_argument otherwise); ScenarioMemoryError when the series do not fit in memory.
    explicit IntScenarioClass(int numPeriods);
    // The same on values: numRates * (numPeriods + 1) doubles, a share of a block that the scenario
    // keeps alive (data/SeriesBlocks.h). Nothing is allocated for the series.
    IntScenarioClass(int numPeriods, std::shared_ptr<double[]> values);

    // The name of rate series i ("3mo rate" .. "30yr rate"), and back (-1 for any other name).
    static const std::string& RateSeriesName(int i);
    static int RateSeriesIndex(const std::string& name);

    // The curve of the ten rates at point t: set as spot rates when spotRates is true, else as par
    // yields. Throws std::out_of_range for t outside 0 .. numPoints - 1.
    YieldCurveClass CurveAt(int t) const;
    // CurveAt(t).ParYieldAt(MaturityYears[i]) to the last bit, read from the stored rates at maturity
    // node i instead of building the curve (for bond rates: two of them). std::out_of_range for t as
    // CurveAt, and for i outside 0 .. 9.
    double ParYieldAtNode(int t, int i) const;
    // CurveAt(t).SpotRateAt(years) to the last bit, without building the whole curve.
    double SpotRateAt(int t, double years) const;
    // SpotRateAt(t + j, years[j]) into rates[j] for j = 0 .. 3, the same bits, the four curves side by side.
    void FourSpotRatesAt(int t, const double years[4], double rates[4]) const;
    // Replaces spot rates by the par yields of the same curves (the 0.25- and 0.5-year points stay as
    // they are); nothing happens when the scenario already holds bond rates.
    void ConvertSpotToParYields();

    double* rate[numRates] = {};
    bool spotRates = false;
};

// One path of one fund: "Period return" (point 0 carries no return) and "Cumulative return" (the wealth
// index, 1.0 at t = 0 once filled).
class FundScenarioClass : public ScenarioClass {
public:
    static constexpr int numSeries = 2;

    // numPeriods + 1 points per series, all 0.0. Errors as IntScenarioClass.
    explicit FundScenarioClass(int numPeriods);
    // The same on values: numSeries * (numPeriods + 1) doubles, as IntScenarioClass.
    FundScenarioClass(int numPeriods, std::shared_ptr<double[]> values);

    double* periodReturn = nullptr;
    double* cumulative = nullptr;
};
