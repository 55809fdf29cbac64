#pragma once
// The statistics the windows compute from scenarios. One series of one scenario: runs at or beyond a
// level, running geometric averages, differences and realised volatilities (ScenarioClass offers them by
// series name). A whole set: percentiles, tail means, curve shapes, shares of scenarios and the tables
// at the ten horizons (ScenarioSetClass offers them as members, which are documented in ScenarioSet.h).
// Every operation looks a series up once per scenario and then walks the array.
#include "data/Array2D.h"

#include <string>
#include <vector>

class ScenarioClass;
class ScenarioSetClass;

// One series v of numPoints values (see the ScenarioClass members of the same names).
bool SeriesHasRunAtOrBelow(const double* v, int numPoints, double level, int minRun);
bool SeriesHasRunAtOrAbove(const double* v, int numPoints, double level, int minRun);
std::vector<double> RunningGeometricAverageOf(const double* v, int numPoints);
double RunningGeometricAverageOfAt(const double* v, int numPoints, int t);
// b - a at every t >= 1; entry 0 is 0.0.
std::vector<double> SeriesDifferenceOf(const double* a, const double* b, int numPoints);
double RealisedVolatilityOf(const double* v, int numPoints, int t);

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
