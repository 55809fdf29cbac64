#pragma once
// The system's one percentile rule, and the fixed-size histogram of the distribution charts.

// Sorts n values ascending in place; NaN values go after every number.
void SortAscending(double* values, int n);

// The percentile rule on values already sorted ascending: with the plotting position (i + 0.5)/n for
// sorted[i], the linear interpolation at q = n p - 0.5 clamped to [0, n - 1]. p is held within [0, 1].
// NaN when n < 1 or p is NaN (nothing is read).
double PercentileOfSorted(const double* sorted, int n, double p);

// Sorts the n values ascending in place (the caller's array stays sorted), then the percentile rule.
double Percentile(double* values, int n, double p);

// counts[0 .. bins - 1] := 0 with bins = (high - low) / width truncated, then each of the count values
// adds 1.0 to bin (v - low) / width truncated toward zero, so values in (low - width, low) land in bin 0.
// Values of no bin (further out, at or above low + bins * width, or NaN) are left out.
// counts must have room for the bins.
void Histogram(const double* values, double low, double high, double width, double* counts, int count = 10000);
