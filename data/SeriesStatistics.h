#pragma once
// The statistics of one series of one scenario: runs at or beyond a level, running geometric averages,
// differences and realised volatilities (ScenarioClass offers them by series name; the set's statistics
// count and tabulate them over its scenarios).
#include <vector>

// One series v of numPoints values (see the ScenarioClass members of the same names).
bool SeriesHasRunAtOrBelow(const double* v, int numPoints, double level, int minRun);
bool SeriesHasRunAtOrAbove(const double* v, int numPoints, double level, int minRun);
std::vector<double> RunningGeometricAverageOf(const double* v, int numPoints);
double RunningGeometricAverageOfAt(const double* v, int numPoints, int t);
double RealisedVolatilityOf(const double* v, int numPoints, int t);
