// The statistics that the windows compute from a scenario set. Every operation looks a series up once
// per scenario and then walks the array.
#include "data/ScenarioStatistics.h"

#include "data/Percentile.h"
#include "data/Scenario.h"
#include "data/YieldCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// sorted must be in ascending order and hold n values.
double ScenarioStatisticsClass::Percentile(int n, const double* sorted, double p)
{
    return PercentileOfSorted(sorted, n, p);
}

// Sorts the caller's array in place, then reads the eleven levels from it.
std::vector<double> ScenarioStatisticsClass::PercentileTable(int n, double* values, std::span<const double, 11> levels)
{
    SortAscending(values, n);
    std::vector<double> table(11);
    for (int k = 0; k < 11; ++k) table[k] = PercentileOfSorted(values, n, levels[k]);
    return table;
}

std::vector<double> ScenarioStatisticsClass::CurveShapeFrequencies(int numPeriods,
                                                                   const std::vector<const IntScenarioClass*>& rates)
{
    // Five counters hold the shapes, but only the first four go into the total and the result;
    // with nothing counted, each share is 0/0, which is NaN.
    double counts[5] = {};
    if (numPeriods >= 241) {
        for (const IntScenarioClass* scenario : rates) {
            const double* y1 = scenario->rate[2];
            const double* y7 = scenario->rate[6];
            const double* y20 = scenario->rate[8];
            const int end = std::min(numPeriods, scenario->numPoints);
            // Samples every 12 points from point 240 up to, but not including, min(numPeriods,
            // numPoints). Example: numPeriods 300 and 361 points give t = 240, 252, 264, 276, 288,
            // five samples per scenario.
            for (int t = 240; t < end; t += 12) counts[CurveShapeOf(y1[t], y7[t], y20[t])] += 1.0;
        }
    }
    const double total = counts[0] + counts[1] + counts[2] + counts[3];
    return {counts[0] / total, counts[1] / total, counts[2] / total, counts[3] / total};
}

double ScenarioStatisticsClass::FractionWithRunAtOrBelow(const ScenarioSeriesView& view, const std::string& series,
                                                         double level, int minRun)
{
    int count = 0;
    // Adds one per scenario that has the run, then divides by view.numScenarios rather than by the
    // list's size.
    for (const ScenarioClass* scenario : view.scenarios) count += scenario->HasRunAtOrBelow(series, level, minRun);
    return static_cast<double>(count) / view.numScenarios;
}

double ScenarioStatisticsClass::FractionWithRunAtOrAbove(const ScenarioSeriesView& view, const std::string& series,
                                                         double level, int minRun)
{
    int count = 0;
    for (const ScenarioClass* scenario : view.scenarios) count += scenario->HasRunAtOrAbove(series, level, minRun);
    return static_cast<double>(count) / view.numScenarios;
}

double ScenarioStatisticsClass::FractionBelowZeroAt(const ScenarioSeriesView& view, const std::string& series, int t)
{
    int count = 0;
    for (const ScenarioClass* scenario : view.scenarios) count += scenario->GetValue(series, t) < 0.0;
    return static_cast<double>(count) / view.numScenarios;
}

std::vector<double> ScenarioStatisticsClass::ValuesAt(const ScenarioSeriesView& view, const std::string& series,
                                                      int t, bool logarithms)
{
    // Sized from numScenarios (never negative); if the list is shorter, the remaining entries stay
    // 0.0.
    std::vector<double> values(static_cast<std::size_t>(std::max(view.numScenarios, 0)), 0.0);
    const auto& list = view.scenarios;
    for (std::size_t s = 0; s < values.size() && s < list.size(); ++s) {
        const double v = list[s]->GetValue(series, t);
        values[s] = logarithms ? std::log(v) : v;
    }
    return values;
}

double ScenarioStatisticsClass::TailMean(int n, const double* sorted, double p)
{
    if (n < 1 || std::isnan(p)) return kNaN;
    // k = round(n * p), clamped to 0 .. n; the result is the mean of the k smallest values.
    // Example: n 100 with p 0.05 averages sorted[0..4]; n 10 with p 0.04 rounds to 0 and returns
    // sorted[0]; p 1.2 is clamped to all 10.
    const long k = std::clamp(std::lround(n * p), 0L, static_cast<long>(n));
    if (k == 0) return sorted[0];
    double sum = 0.0;
    for (long i = 0; i < k; ++i) sum += sorted[i];
    return sum / k;
}

template <class ValueAt>
Array2DClass ScenarioStatisticsClass::HorizonTable(const ScenarioSeriesView& view, int horizons, ValueAt valueAt,
                                                   std::span<const int, 10> horizonYears)
{
    const auto& list = view.scenarios;
    // The table always has 10 columns, but only the first horizons are filled; rows follow
    // view.numScenarios.
    Array2DClass table(static_cast<std::uint32_t>(std::max(view.numScenarios, 0)), 10);
    for (std::uint32_t s = 0; s < table.Rows() && s < list.size(); ++s)
        for (int k = 0; k < horizons; ++k) table(s, k) = valueAt(*list[s], 12 * horizonYears[k]);
    return table;
}

Array2DClass ScenarioStatisticsClass::HorizonValues(const ScenarioSeriesView& view, const std::string& series,
                                                    std::span<const int, 10> horizonYears)
{
    // Ten horizons when there are at least 600 periods, otherwise eight. Example: a horizon of 30
    // years reads point 360.
    return HorizonTable(view, view.numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.GetValue(series, t); }, horizonYears);
}

Array2DClass ScenarioStatisticsClass::HorizonGeometricAverages(const ScenarioSeriesView& view, const std::string& series,
                                                               std::span<const int, 10> horizonYears)
{
    return HorizonTable(view, view.numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.RunningGeometricAverageAt(series, t); },
                        horizonYears);
}

Array2DClass ScenarioStatisticsClass::HorizonDifferences(const ScenarioSeriesView& view, const std::string& first,
                                                         const std::string& second, std::span<const int, 10> horizonYears)
{
    return HorizonTable(view, view.numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) {
                            // At point 0 the difference is taken as 0 without reading either
                            // series.
                            return t >= 1 ? s.GetValue(second, t) - s.GetValue(first, t) : 0.0;
                        },
                        horizonYears);
}

Array2DClass ScenarioStatisticsClass::HorizonVolatilities(const ScenarioSeriesView& view, const std::string& series,
                                                          std::span<const int, 10> horizonYears)
{
    // Here all ten horizons need strictly more than 600 periods.
    return HorizonTable(view, view.numPeriods > 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.RealisedVolatility(series, t); }, horizonYears);
}
