/*
 * Builds scenarios whose own series lie one after another in a single shared block of doubles, and
 * finds them by name through a fixed table for each kind. The base constructor works out the point
 * count first. A derived kind's constructor then points its named arrays (rate[i], or periodReturn
 * and cumulative) into the block and hands the block to HoldOwnSeries, which keeps it alive. The
 * throwing name lookup feeds value reads and the statistics, which pass the whole series to
 * SeriesStatistics. Rate scenarios compute curve values from the ten rates stored at one point, as
 * spot rates or par yields depending on spotRates.
 */
#include "data/Scenario.h"

#include "data/SeriesStatistics.h"

#include <limits>
#include <new>

namespace {

// The points of a scenario of numPeriods months; numPeriods + 1 is computed without overflow.
int PointsFor(int numPeriods)
{
    if (numPeriods < 0) throw std::invalid_argument("A scenario needs a number of months of 0 or more.");
    // At the largest int, numPeriods + 1 would overflow, so this count is reported as not fitting
    // in memory.
    if (numPeriods == std::numeric_limits<int>::max())
        throw ScenarioMemoryError("A scenario of " + std::to_string(numPeriods) + " months does not fit in memory.");
    return numPeriods + 1;
}

} // namespace

// PointsFor runs in the initializer list, so a bad month count throws before anything is allocated
// or pointed at; ownNames must be a table that outlives the scenario.
ScenarioClass::ScenarioClass(int numPeriods, const std::string* ownNames, int ownCount)
    : numPoints(PointsFor(numPeriods)), ownNames(ownNames), ownCount(ownCount)
{
}

void ScenarioClass::HoldOwnSeries(std::shared_ptr<double[]> values)
{
    ownValues = std::move(values);
}

double* ScenarioClass::GetSeries(const std::string& name)
{
    const auto n = static_cast<std::size_t>(numPoints);
    // Names are compared in table order and the first match wins; the scan costs ownCount string
    // comparisons per call, which is why callers look a series up once and then index it.
    for (int k = 0; k < ownCount; ++k)
        if (ownNames[k] == name) return ownValues.get() + static_cast<std::size_t>(k) * n;
    return nullptr;
}

const double* ScenarioClass::GetSeries(const std::string& name) const
{
    // The const overload reuses the non-const lookup; the cast only shares the code, and the
    // pointer it returns is const again.
    return const_cast<ScenarioClass*>(this)->GetSeries(name);
}

const double* ScenarioClass::SeriesOrThrow(const std::string& name) const
{
    const double* values = GetSeries(name);
    if (!values) throw std::out_of_range("The scenario has no series named \"" + name + "\".");
    return values;
}

double ScenarioClass::GetValue(const std::string& name, int t) const
{
    const double* values = SeriesOrThrow(name);
    // The name is looked up first, so an unknown name throws even when t is out of range; only a
    // known series reads 0.0 past its ends.
    if (t < 0 || t >= numPoints) return 0.0;
    return values[t];
}

const std::string& IntScenarioClass::RateSeriesName(int i)
{
    // RateSeriesIndex returns a position in this table, and callers use that position as i in
    // rate[i], so the order here fixes which array each file fills.
    static const std::string names[numRates] = {"3mo rate", "6mo rate", "1yr rate",  "2yr rate",  "3yr rate",
                                                "5yr rate", "7yr rate", "10yr rate", "20yr rate", "30yr rate"};
    if (i < 0 || i >= numRates) throw std::out_of_range("A rate series index runs from 0 to 9.");
    return names[i];
}

int IntScenarioClass::RateSeriesIndex(const std::string& name)
{
    for (int i = 0; i < numRates; ++i)
        if (RateSeriesName(i) == name) return i;
    return -1;
}

namespace {

const std::string kFundSeriesNames[FundScenarioClass::numSeries] = {"Period return", "Cumulative return"};

} // namespace

IntScenarioClass::IntScenarioClass(int numPeriods)
    : IntScenarioClass(numPeriods, AllocateSharedSeries(numRates * static_cast<std::size_t>(PointsFor(numPeriods))))
{
}

IntScenarioClass::IntScenarioClass(int numPeriods, std::shared_ptr<double[]> values)
    : ScenarioClass(numPeriods, &RateSeriesName(0), numRates)
{
    const auto n = static_cast<std::size_t>(numPoints);
    // The pointers are set before HoldOwnSeries takes values; moving a shared_ptr does not move
    // the array, so they stay valid.
    for (int i = 0; i < numRates; ++i) rate[i] = values.get() + i * n;
    HoldOwnSeries(std::move(values));
}

YieldCurveClass IntScenarioClass::CurveAt(int t) const
{
    if (t < 0 || t >= numPoints) throw std::out_of_range("A curve was asked for a point outside the scenario.");
    double r[numRates];
    for (int i = 0; i < numRates; ++i) r[i] = rate[i][t];
    YieldCurveClass curve;
    if (spotRates) curve.SetSpotRates(r);
    else curve.SetParYields(r);
    return curve;
}

double IntScenarioClass::ParYieldAtNode(int t, int i) const
{
    if (i < 0 || i >= numRates) throw std::out_of_range("A rate was asked for a maturity the curves do not have.");
    // From spot rates, a par yield needs the whole curve; from par yields, the stored node is read
    // directly, so t is checked here instead of by CurveAt.
    if (spotRates) return CurveAt(t).ParYieldAt(MaturityYears[i]);
    if (t < 0 || t >= numPoints) throw std::out_of_range("A curve was asked for a point outside the scenario.");
    // At a node the curve interpolates with a weight of 0 toward the next node (the last node is taken as
    // it is): the same operations here, so that -0 and a next rate that is not a number come out the same.
    if (i == numRates - 1) return rate[i][t];
    const double a = rate[i][t], b = rate[i + 1][t];
    return a + 0.0 * (b - a);
}

double IntScenarioClass::SpotRateAt(int t, double years) const
{
    if (t < 0 || t >= numPoints) throw std::out_of_range("A curve was asked for a point outside the scenario.");
    double r[numRates];
    for (int i = 0; i < numRates; ++i) r[i] = rate[i][t];
    return spotRates ? RateBetweenNodes(r, years) : SpotRateAtFromParYields(r, years);
}

void IntScenarioClass::FourSpotRatesAt(int t, const double years[4], double rates[4]) const
{
    // The check covers the last of the four points, t + 3: with 13 points, t can be at most 9.
    if (t < 0 || t + 3 >= numPoints) throw std::out_of_range("A curve was asked for a point outside the scenario.");
    double r[4][numRates];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < numRates; ++i) r[j][i] = rate[i][t + j];
    if (spotRates) {
        for (int j = 0; j < 4; ++j) rates[j] = RateBetweenNodes(r[j], years[j]);
    } else {
        FourSpotRatesAtFromParYields(r, years, rates);
    }
}

void IntScenarioClass::ConvertSpotToParYields()
{
    if (!spotRates) return;
    double spot[numRates];
    double par[numRates];
    for (int t = 0; t < numPoints; ++t) {
        for (int i = 0; i < numRates; ++i) spot[i] = rate[i][t];
        // The same arithmetic as a curve set from spot rates, without building the curve object.
        ParYieldsFromSpotRates(spot, par);
        for (int i = 0; i < numRates; ++i) rate[i][t] = par[i];
    }
    // Clearing the flag makes a second call do nothing and switches CurveAt and the rate readers
    // to par-yield arithmetic.
    spotRates = false;
}

FundScenarioClass::FundScenarioClass(int numPeriods)
    : FundScenarioClass(numPeriods, AllocateSharedSeries(numSeries * static_cast<std::size_t>(PointsFor(numPeriods))))
{
}

FundScenarioClass::FundScenarioClass(int numPeriods, std::shared_ptr<double[]> values)
    : ScenarioClass(numPeriods, kFundSeriesNames, numSeries)
{
    const auto n = static_cast<std::size_t>(numPoints);
    // Period return is series 0 and cumulative return is series 1, which matches the order of
    // kFundSeriesNames.
    periodReturn = values.get();
    cumulative = values.get() + n;
    HoldOwnSeries(std::move(values));
}

// The statistics of one series, computed in SeriesStatistics.cpp.
bool ScenarioClass::HasRunAtOrBelow(const std::string& name, double level, int minRun) const
{
    // Each statistic passes the whole series with numPoints; an unknown name throws before
    // anything is computed.
    return SeriesHasRunAtOrBelow(SeriesOrThrow(name), numPoints, level, minRun);
}

bool ScenarioClass::HasRunAtOrAbove(const std::string& name, double level, int minRun) const
{
    return SeriesHasRunAtOrAbove(SeriesOrThrow(name), numPoints, level, minRun);
}

std::vector<double> ScenarioClass::RunningGeometricAverage(const std::string& name) const
{
    return RunningGeometricAverageOf(SeriesOrThrow(name), numPoints);
}

double ScenarioClass::RunningGeometricAverageAt(const std::string& name, int t) const
{
    return RunningGeometricAverageOfAt(SeriesOrThrow(name), numPoints, t);
}

double ScenarioClass::RealisedVolatility(const std::string& name, int t) const
{
    return RealisedVolatilityOf(SeriesOrThrow(name), numPoints, t);
}
