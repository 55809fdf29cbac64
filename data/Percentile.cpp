/*
 * Sorts samples and reads a percentile from them by interpolating between the samples' rank
 * midpoints, and counts values into fixed-width bins.
 */
#include "data/Percentile.h"

#include <algorithm>
#include <cmath>
#include <limits>

void SortAscending(double* values, int n)
{
    if (n < 2) return;
    // NaN breaks the ordering a sort relies on, so it is placed apart first.
    double* end = std::partition(values, values + n, [](double v) { return !std::isnan(v); });
    std::sort(values, end);
}

double PercentileOfSorted(const double* v, int n, double p)
{
    if (n < 1 || std::isnan(p)) return std::numeric_limits<double>::quiet_NaN();
    p = std::clamp(p, 0.0, 1.0);
    // Sample k stands at rank position k + 0.5 and x is where p falls: for n = 4 and p = 0.5, x =
    // 2, k = 2 and f = 0, giving 0.5*v[2] + 0.5*v[1], the mean of the two middle values.
    const double x = n * p;
    const int k = static_cast<int>(std::floor(x));
    const double f = x - k;
    // Below the first midpoint or above the last, the end sample is returned unchanged.
    if (k == 0 && f < 0.5) return v[0];
    if (x >= n - 0.5) return v[n - 1];
    if (f < 0.5) return (f + 0.5) * v[k] + (0.5 - f) * v[k - 1];
    return (f - 0.5) * v[k + 1] + (1.5 - f) * v[k];
}

double Percentile(double* values, int n, double p)
{
    SortAscending(values, n);
    return PercentileOfSorted(values, n, p);
}

void Histogram(const double* values, double low, double high, double width, double* counts, int count)
{
    const double span = (high - low) / width;
    // Only whole bins are counted, capped at int's range: low 0, high 10 and width 3 give 3 bins.
    const int bins = span >= 1.0 ? static_cast<int>(std::min(span, static_cast<double>(std::numeric_limits<int>::max())))
                                 : 0;
    std::fill(counts, counts + bins, 0.0);
    for (int i = 0; i < count; ++i) {
        const double position = (values[i] - low) / width;
        // Written negated so that a NaN position is skipped too.
        if (!(position > -1.0 && position < bins)) continue;
        counts[static_cast<int>(position)] += 1.0;
    }
}
