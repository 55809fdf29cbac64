// The statistics that the windows compute from a scenario set. Every operation looks a series up once
// per scenario and then walks the array.
#include "data/Percentile.h"
#include "data/ScenarioSet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class AtLevel>
bool HasRun(const double* v, int numPoints, int minRun, AtLevel atLevel)
{
    if (minRun < 1) return true;
    int run = 0;
    for (int t = 1; t < numPoints; ++t) {
        run = atLevel(v[t]) ? run + 1 : 0;
        if (run >= minRun) return true;
    }
    return false;
}

double ValueOrZero(const double* v, int numPoints, int t)
{
    return t >= 0 && t < numPoints ? v[t] : 0.0;
}

} // namespace

bool ScenarioClass::HasRunAtOrBelow(const std::string& name, double level, int minRun) const
{
    return HasRun(SeriesOrThrow(name), numPoints, minRun, [level](double x) { return x <= level; });
}

bool ScenarioClass::HasRunAtOrAbove(const std::string& name, double level, int minRun) const
{
    return HasRun(SeriesOrThrow(name), numPoints, minRun, [level](double x) { return x >= level; });
}

std::vector<double> ScenarioClass::RunningGeometricAverage(const std::string& name) const
{
    const double* v = SeriesOrThrow(name);
    std::vector<double> result(static_cast<std::size_t>(numPoints), 0.0);
    double product = 1.0;
    for (int t = 1; t < numPoints; ++t) {
        product *= v[t] + 1.0;
        result[t] = std::pow(product, 1.0 / t) - 1.0;
    }
    return result;
}

double ScenarioClass::RunningGeometricAverageAt(const std::string& name, int t) const
{
    const double* v = SeriesOrThrow(name);
    if (t < 1 || t >= numPoints) return 0.0;
    double product = 1.0;
    for (int k = 1; k <= t; ++k) product *= v[k] + 1.0;
    return std::pow(product, 1.0 / t) - 1.0;
}

std::vector<double> ScenarioClass::SeriesDifference(const std::string& first, const std::string& second) const
{
    const double* a = SeriesOrThrow(first);
    const double* b = SeriesOrThrow(second);
    std::vector<double> result(static_cast<std::size_t>(numPoints), 0.0);
    for (int t = 1; t < numPoints; ++t) result[t] = b[t] - a[t];
    return result;
}

double ScenarioClass::RealisedVolatility(const std::string& name, int t) const
{
    const double* v = SeriesOrThrow(name);
    if (t < 12) return 0.0;
    double sum = 0.0;
    for (int k = t - 10; k <= t; ++k) {
        const double change = ValueOrZero(v, numPoints, k) - ValueOrZero(v, numPoints, k - 1);
        sum += change * change;
    }
    return std::sqrt(sum / 12.0);
}

double ScenarioSetClass::Percentile(const double* sorted, double p) const
{
    return PercentileOfSorted(sorted, numScenarios, p);
}

std::vector<double> ScenarioSetClass::PercentileTable(double* values) const
{
    SortAscending(values, numScenarios);
    std::vector<double> table(11);
    for (int k = 0; k < 11; ++k) table[k] = PercentileOfSorted(values, numScenarios, percentileLevels[k]);
    return table;
}

std::vector<double> ScenarioSetClass::CurveShapeFrequencies() const
{
    double counts[5] = {};
    if (numPeriods >= 241) {
        for (const auto& scenario : scenarios) {
            const double* y1 = scenario->rate[2];
            const double* y7 = scenario->rate[6];
            const double* y20 = scenario->rate[8];
            const int end = std::min(numPeriods, scenario->numPoints);
            for (int t = 240; t < end; t += 12) counts[CurveShapeOf(y1[t], y7[t], y20[t])] += 1.0;
        }
    }
    const double total = counts[0] + counts[1] + counts[2] + counts[3];
    return {counts[0] / total, counts[1] / total, counts[2] / total, counts[3] / total};
}

double ScenarioSetClass::FractionWithRunAtOrBelow(const std::string& series, double level, int minRun) const
{
    int count = 0;
    for (const auto& scenario : scenarios) count += scenario->HasRunAtOrBelow(series, level, minRun);
    return static_cast<double>(count) / numScenarios;
}

double ScenarioSetClass::FractionWithRunAtOrAbove(const std::string& series, double level, int minRun) const
{
    int count = 0;
    for (const auto& scenario : scenarios) count += scenario->HasRunAtOrAbove(series, level, minRun);
    return static_cast<double>(count) / numScenarios;
}

double ScenarioSetClass::FractionBelowZeroAt(const std::string& series, int t) const
{
    int count = 0;
    for (const auto& scenario : scenarios) count += scenario->GetValue(series, t) < 0.0;
    return static_cast<double>(count) / numScenarios;
}

bool ScenarioSetClass::IsRateSeries(const std::string& series)
{
    return series != "Period return" && series != "Cumulative return";
}

std::vector<const ScenarioClass*> ScenarioSetClass::ScenariosOf(const std::string& series) const
{
    std::vector<const ScenarioClass*> list;
    if (IsRateSeries(series))
        for (const auto& scenario : scenarios) list.push_back(scenario.get());
    else
        for (const FundScenarioClass* scenario : currentFund) list.push_back(scenario);
    return list;
}

std::vector<double> ScenarioSetClass::ValuesAt(const std::string& series, int t) const
{
    std::vector<double> values(static_cast<std::size_t>(std::max(numScenarios, 0)), 0.0);
    const bool rate = IsRateSeries(series);
    const auto list = ScenariosOf(series);
    for (std::size_t s = 0; s < values.size() && s < list.size(); ++s) {
        const double v = list[s]->GetValue(series, t);
        values[s] = rate ? v : std::log(v);
    }
    return values;
}

double ScenarioSetClass::TailMean(const double* sorted, double p) const
{
    if (numScenarios < 1 || std::isnan(p)) return kNaN;
    const long k = std::clamp(std::lround(numScenarios * p), 0L, static_cast<long>(numScenarios));
    if (k == 0) return sorted[0];
    double sum = 0.0;
    for (long i = 0; i < k; ++i) sum += sorted[i];
    return sum / k;
}

template <class ValueAt>
Array2DClass ScenarioSetClass::HorizonTable(int horizons, ValueAt valueAt, const std::string& series) const
{
    const auto list = ScenariosOf(series);
    Array2DClass table(static_cast<std::uint32_t>(std::max(numScenarios, 0)), 10);
    for (std::uint32_t s = 0; s < table.Rows() && s < list.size(); ++s)
        for (int k = 0; k < horizons; ++k) table(s, k) = valueAt(*list[s], 12 * horizonYears[k]);
    return table;
}

Array2DClass ScenarioSetClass::HorizonValues(const std::string& series) const
{
    return HorizonTable(numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.GetValue(series, t); }, series);
}

Array2DClass ScenarioSetClass::HorizonGeometricAverages(const std::string& series) const
{
    return HorizonTable(numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.RunningGeometricAverageAt(series, t); }, series);
}

Array2DClass ScenarioSetClass::HorizonDifferences(const std::string& first, const std::string& second) const
{
    return HorizonTable(numPeriods >= 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) {
                            return t >= 1 ? s.GetValue(second, t) - s.GetValue(first, t) : 0.0;
                        },
                        first);
}

Array2DClass ScenarioSetClass::HorizonVolatilities(const std::string& series) const
{
    return HorizonTable(numPeriods > 600 ? 10 : 8,
                        [&](const ScenarioClass& s, int t) { return s.RealisedVolatility(series, t); }, series);
}
