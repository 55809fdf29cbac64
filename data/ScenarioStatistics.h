#pragma once
// The statistics the windows compute from a whole scenario set: percentiles, tail means, curve shapes,
// shares of scenarios and the tables at the ten horizons (ScenarioSetClass offers them as members, which
// are documented in ScenarioSet.h). Those of one series are in SeriesStatistics.h. Every operation looks a
// series up once per scenario and then walks the array.
#include "data/Array2D.h"

#include <string>
#include <vector>

class ScenarioClass;
class ScenarioSetClass;

// A whole set (see the ScenarioSetClass members of the same names).
class ScenarioStatisticsClass {
public:
    static double Percentile(const ScenarioSetClass& set, const double* sorted, double p);
    static std::vector<double> PercentileTable(const ScenarioSetClass& set, double* values);
    static std::vector<double> CurveShapeFrequencies(const ScenarioSetClass& set);
    static double FractionWithRunAtOrBelow(const ScenarioSetClass& set, const std::string& series, double level, int minRun);
    static double FractionWithRunAtOrAbove(const ScenarioSetClass& set, const std::string& series, double level, int minRun);
    static double FractionBelowZeroAt(const ScenarioSetClass& set, const std::string& series, int t);
    static std::vector<double> ValuesAt(const ScenarioSetClass& set, const std::string& series, int t);
    static double TailMean(const ScenarioSetClass& set, const double* sorted, double p);
    static Array2DClass HorizonValues(const ScenarioSetClass& set, const std::string& series);
    static Array2DClass HorizonGeometricAverages(const ScenarioSetClass& set, const std::string& series);
    static Array2DClass HorizonDifferences(const ScenarioSetClass& set, const std::string& first, const std::string& second);
    static Array2DClass HorizonVolatilities(const ScenarioSetClass& set, const std::string& series);

private:
    // The scenarios a series belongs to: the interest-rate scenarios or those of currentFund.
    static std::vector<const ScenarioClass*> ScenariosOf(const ScenarioSetClass& set, const std::string& series);
    // numScenarios x 10, column k = valueAt(scenario, 12 * horizon k) for the first horizons columns.
    template <class ValueAt>
    static Array2DClass HorizonTable(const ScenarioSetClass& set, int horizons, ValueAt valueAt, const std::string& series);
};
