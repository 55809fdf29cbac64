/*
 * Per-series statistics over a plain array of numPoints doubles; runs and averages start at index
 * 1, leaving index 0 out.
 */
#include "data/SeriesStatistics.h"

#include <cmath>

namespace {

template <class AtLevel>
bool HasRun(const double* v, int numPoints, int minRun, AtLevel atLevel)
{
    if (minRun < 1) return true;
    int run = 0;
    for (int t = 1; t < numPoints; ++t) {
        // A run counts consecutive points at the level and restarts at 0 on a miss: at or below
        // 0.2 with minRun 2, v[1] = 0.1 and v[2] = 0.1 give runs 1 and 2, so true.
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

bool SeriesHasRunAtOrBelow(const double* v, int numPoints, double level, int minRun)
{
    return HasRun(v, numPoints, minRun, [level](double x) { return x <= level; });
}

bool SeriesHasRunAtOrAbove(const double* v, int numPoints, double level, int minRun)
{
    return HasRun(v, numPoints, minRun, [level](double x) { return x >= level; });
}

std::vector<double> RunningGeometricAverageOf(const double* v, int numPoints)
{
    std::vector<double> result(static_cast<std::size_t>(numPoints), 0.0);
    double product = 1.0;
    for (int t = 1; t < numPoints; ++t) {
        product *= v[t] + 1.0;
        // The geometric mean of 1 + v[1] .. 1 + v[t], less 1: v[1] = 0.21 and v[2] = 0 give
        // product 1.21, square root 1.1, result 0.1.
        result[t] = std::pow(product, 1.0 / t) - 1.0;
    }
    return result;
}

double RunningGeometricAverageOfAt(const double* v, int numPoints, int t)
{
    // The same value as RunningGeometricAverageOf(v, numPoints)[t], for one t.
    if (t < 1 || t >= numPoints) return 0.0;
    double product = 1.0;
    for (int k = 1; k <= t; ++k) product *= v[k] + 1.0;
    return std::pow(product, 1.0 / t) - 1.0;
}

double RealisedVolatilityOf(const double* v, int numPoints, int t)
{
    if (t < 12) return 0.0;
    double sum = 0.0;
    for (int k = t - 10; k <= t; ++k) {
        const double change = ValueOrZero(v, numPoints, k) - ValueOrZero(v, numPoints, k - 1);
        sum += change * change;
    }
    return std::sqrt(sum / 12.0);
}
