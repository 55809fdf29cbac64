// The statistics that the windows compute from a scenario set. Every operation looks a series up once
// per scenario and then walks the array.
#include "data/ScenarioStatistics.h"

#include "data/Percentile.h"
#include "data/ScenarioSet.h"
#include "data/YieldCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

double ScenarioStatisticsClass::Percentile(const ScenarioSetClass& set, const double* sorted, double p)
{
    return PercentileOfSorted(sorted, set.numScenarios, p);
}

std::vector<double> ScenarioStatisticsClass::PercentileTable(const ScenarioSetClass& set, double* values)
{
    SortAscending(values, set.numScenarios);
    std::vector<double> table(11);
    for (int k = 0; k < 11; ++k) table[k] = PercentileOfSorted(values, set.numScenarios, ScenarioSetClass::percentileLevels[k]);
    return table;
}

std::vector<double> ScenarioStatisticsClass::CurveShapeFrequencies(const ScenarioSetClass& set)
{
    double counts[5] = {};
    if (set.numPeriods >= 241) {
        for (const auto& scenario : set.scenarios) {
            const double* y1 = scenario->rate[2];
            const double* y7 = scenario->rate[6];
            const double* y20 = scenario->rate[8];
            const int end = std::min(set.numPeriods, scenario->numPoints);
            for (int t = 240; t < end; t += 12) counts[CurveShapeOf(y1[t], y7[t], y20[t])] += 1.0;
        }
    }
    const double total = counts[0] + counts[1] + counts[2] + counts[3];
    return {counts[0] / total, counts[1] / total, counts[2] / total, counts[3] / total};
}

double ScenarioStatisticsClass::FractionWithRunAtOrBelow(const ScenarioSetClass& set, const std::string& series, double level, int minRun)
{
    int count = 0;
    for (const auto& scenario : set.scenarios) count += scenario->HasRunAtOrBelow(series, level, minRun);
    return static_cast<double>(count) / set.numScenarios;
}

double ScenarioStatisticsClass::FractionWithRunAtOrAbove(const ScenarioSetClass& set, const std::string& series, double level, int minRun)
{
    int count = 0;
    for (const auto& scenario : set.scenarios) count += scenario->HasRunAtOrAbove(series, level, minRun);
    return static_cast<double>(count) / set.numScenarios;
}

double ScenarioStatisticsClass::FractionBelowZeroAt(const ScenarioSetClass& set, const std::string& series, int t)
{
    int count = 0;
    for (const auto& scenario : set.scenarios) count += scenario->GetValue(series, t) < 0.0;
    return static_cast<double>(count) / set.numScenarios;
}

std::vector<const ScenarioClass*> ScenarioStatisticsClass::ScenariosOf(const ScenarioSetClass& set, const std::string& series)
{
    std::vector<const ScenarioClass*> list;
    if (ScenarioSetClass::IsRateSeries(series))
        for (const auto& scenario : set.scenarios) list.push_back(scenario.get());
    else
        for (const FundScenarioClass* scenario : set.currentFund) list.push_back(scenario);
    return list;
}

std::vector<double> ScenarioStatisticsClass::ValuesAt(const ScenarioSetClass& set, const std::string& series, int t)
{
    std::vector<double> values(static_cast<std::size_t>(std::max(set.numScenarios, 0)), 0.0);
    const bool rate = ScenarioSetClass::IsRateSeries(series);
    const auto list = ScenariosOf(set, series);
    for (std::size_t s = 0; s < values.size() && s < list.size(); ++s) {
        const double v = list[s]->GetValue(series, t);
        values[s] = rate ? v : std::log(v);
    }
    return values;
}

double ScenarioStatisticsClass::TailMean(const ScenarioSetClass& set, const double* sorted, double p)
{
    if (set.numScenarios < 1 || std::isnan(p)) return kNaN;
    const long k = std::clamp(std::lround(set.numScenarios * p), 0L, static_cast<long>(set.numScenarios));
    if (k == 0) return sorted[0];
    double sum = 0.0;
    for (long i = 0; i < k; ++i) sum += sorted[i];
    return sum / k;
}

template <class ValueAt>
Array2DClass ScenarioStatisticsClass::HorizonTable(const ScenarioSetClass& set, int horizons, ValueAt valueAt,
                                                   const std::string& series)
{
    const auto list = ScenariosOf(set, series);
    Array2DClass table(static_cast<std::uint32_t>(std::max(set.numScenarios, 0)), 10);
    for (std::uint32_t s = 0; s < table.Rows() && s < list.size(); ++s)
        for (int k = 0; k < horizons; ++k) table(s, k) = valueAt(*list[s], 12 * ScenarioSetClass::horizonYears[k]);
    return table;
}

Array2DClass ScenarioStatisticsClass::HorizonValues(const ScenarioSetClass& set, const std::string& series)
{
    return HorizonTable(set, set.numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.GetValue(series, t); }, series);
}

Array2DClass ScenarioStatisticsClass::HorizonGeometricAverages(const ScenarioSetClass& set, const std::string& series)
{
    return HorizonTable(set, set.numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.RunningGeometricAverageAt(series, t); }, series);
}

Array2DClass ScenarioStatisticsClass::HorizonDifferences(const ScenarioSetClass& set, const std::string& first, const std::string& second)
{
    return HorizonTable(set, set.numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) {
                            return t >= 1 ? s.GetValue(second, t) - s.GetValue(first, t) : 0.0;
                        },
                        first);
}

Array2DClass ScenarioStatisticsClass::HorizonVolatilities(const ScenarioSetClass& set, const std::string& series)
{
    return HorizonTable(set, set.numPeriods > 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.RealisedVolatility(series, t); }, series);
}
