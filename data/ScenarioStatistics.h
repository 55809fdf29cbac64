#pragma once
// The statistics the windows compute from a whole scenario set: percentiles, tail means, curve shapes,
// shares of scenarios and the tables at the ten horizons (ScenarioSetClass offers them as members, which
// are documented in ScenarioSet.h, and hands its scenarios over as a view). Those of one series are in
// SeriesStatistics.h. Every operation looks a series up once per scenario and then walks the array.
#include "data/Array2D.h"

#include <span>
#include <string>
#include <vector>

class IntScenarioClass;
class ScenarioClass;

// What the statistics read of a set: its size and, in the set's order, the scenarios that hold the series
// asked for (the interest-rate scenarios, or those of the current fund).
struct ScenarioSeriesView {
    int numScenarios = 0;
    int numPeriods = 0;
    std::vector<const ScenarioClass*> scenarios;
};

// n is the set's number of scenarios throughout.
class ScenarioStatisticsClass {
public:
    static double Percentile(int n, const double* sorted, double p);
    static std::vector<double> PercentileTable(int n, double* values, std::span<const double, 11> levels);
    static std::vector<double> CurveShapeFrequencies(int numPeriods, const std::vector<const IntScenarioClass*>& rates);
    static double FractionWithRunAtOrBelow(const ScenarioSeriesView& view, const std::string& series, double level,
                                           int minRun);
    static double FractionWithRunAtOrAbove(const ScenarioSeriesView& view, const std::string& series, double level,
                                           int minRun);
    static double FractionBelowZeroAt(const ScenarioSeriesView& view, const std::string& series, int t);
    // The values as they are, or their natural logarithms.
    static std::vector<double> ValuesAt(const ScenarioSeriesView& view, const std::string& series, int t,
                                        bool logarithms);
    static double TailMean(int n, const double* sorted, double p);
    // Column k at point 12 * horizonYears[k].
    static Array2DClass HorizonValues(const ScenarioSeriesView& view, const std::string& series,
                                      std::span<const int, 10> horizonYears);
    static Array2DClass HorizonGeometricAverages(const ScenarioSeriesView& view, const std::string& series,
                                                 std::span<const int, 10> horizonYears);
    // view: the scenarios that hold first.
    static Array2DClass HorizonDifferences(const ScenarioSeriesView& view, const std::string& first,
                                           const std::string& second, std::span<const int, 10> horizonYears);
    static Array2DClass HorizonVolatilities(const ScenarioSeriesView& view, const std::string& series,
                                            std::span<const int, 10> horizonYears);

private:
    // numScenarios x 10, column k = valueAt(scenario, 12 * horizon k) for the first horizons columns.
    template <class ValueAt>
    static Array2DClass HorizonTable(const ScenarioSeriesView& view, int horizons, ValueAt valueAt,
                                     std::span<const int, 10> horizonYears);
};
