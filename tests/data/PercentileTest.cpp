/*
 * Checks that Percentile sorts its values in place with NaNs last and reads level p by linear
 * interpolation at position q = n·p - 0.5 held within [0, n - 1]. PercentileOfSorted must do the
 * same on sorted input, and Histogram must count values into bins of equal width.
 */
#include "data/Percentile.h"

#include "data/RandomStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<double> OneTo(int n)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = i + 1;
    return v;
}

} // namespace

TEST(Percentile, WorkedValues)
{
    std::vector<double> v = OneTo(1000);
    std::reverse(v.begin(), v.end());
    // q = 1000·0.99 - 0.5 = 989.5 lies halfway between the sorted values 990 and 991, giving
    // 990.5.
    EXPECT_EQ(Percentile(v.data(), 1000, 0.99), 990.5);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_EQ(Percentile(v.data(), 1000, 0.5), 500.5);
    EXPECT_EQ(Percentile(v.data(), 1000, 1.0), 1000);
    EXPECT_EQ(Percentile(v.data(), 1000, 0.0), 1);

    std::vector<double> w(850);
    for (int i = 0; i < 850; ++i) w[i] = i * i * 0.01;
    // q = 850·0.99 - 0.5 = 841 is a whole position, so the value is w[841] itself.
    EXPECT_EQ(Percentile(w.data(), 850, 0.99), w[841]);

    std::vector<double> sixty(60);
    for (int i = 0; i < 60; ++i) sixty[i] = std::exp(0.1 * i);
    // q = 60·0.01 - 0.5 = 0.1 takes 0.9 of the first value and 0.1 of the second.
    EXPECT_DOUBLE_EQ(Percentile(sixty.data(), 60, 0.01), 0.9 * sixty[0] + 0.1 * sixty[1]);
}

TEST(Percentile, IsTheInterpolationAtThePlottingPositions)
{
    RandomStreamClass stream(3);
    for (int n : {1, 2, 3, 7, 60, 101}) {
        std::vector<double> v(n);
        for (double& x : v) x = stream.Normal();
        std::sort(v.begin(), v.end());
        for (double p = 0.0; p <= 1.0; p += 0.0125) {
            // The reference formula, which takes the last value where no next one exists.
            const double q = std::clamp(n * p - 0.5, 0.0, n - 1.0);
            const int i = static_cast<int>(std::floor(q));
            const double expected = i + 1 < n ? v[i] + (q - i) * (v[i + 1] - v[i]) : v[i];
            EXPECT_NEAR(PercentileOfSorted(v.data(), n, p), expected, 1e-12) << n << " " << p;
        }
    }
}

TEST(Percentile, NoValuesReadNothingAndNaNsSortLast)
{
    EXPECT_TRUE(std::isnan(Percentile(nullptr, 0, 0.5)));
    EXPECT_TRUE(std::isnan(PercentileOfSorted(nullptr, -1, 0.5)));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Sorted, this is 1, 2, 3, 5, NaN, NaN; the first four are then read as a sorted array.
    std::vector<double> v = {3, nan, 1, nan, 2, 5};
    EXPECT_EQ(Percentile(v.data(), 6, 0.0), 1);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[3], 5);
    EXPECT_TRUE(std::isnan(v[4]) && std::isnan(v[5]));
    // Out-of-range levels are held at the ends.
    EXPECT_EQ(PercentileOfSorted(v.data(), 4, -0.5), 1);
    EXPECT_EQ(PercentileOfSorted(v.data(), 4, 2.0), 5);
    EXPECT_TRUE(std::isnan(PercentileOfSorted(v.data(), 4, nan)));
}

TEST(Histogram, CountsEachValueInItsBinAndNothingOutsideTheBins)
{
    std::vector<double> values(10000, 0.1);
    values[0] = 0.2499;   // last bin
    values[1] = -0.05;    // first bin
    values[2] = -0.051;   // within one width below low: first bin
    values[3] = -0.06;    // left out
    values[4] = 0.25;     // at high: left out
    values[5] = 7.0;
    values[6] = -1e308;
    values[7] = std::numeric_limits<double>::quiet_NaN();
    values[8] = std::numeric_limits<double>::infinity();
    std::vector<double> counts(130, -1.0);
    // (0.25 + 0.05) / 0.0025 gives 120 bins. The spare 10 entries start at -1 to show nothing is
    // written past bin 119, and the 120 bins sum to exactly the counted values, so the rest are
    // reset to 0.
    Histogram(values.data(), -0.05, 0.25, 0.0025, counts.data());
    EXPECT_EQ(counts[119], 1.0);
    EXPECT_EQ(counts[0], 2.0);
    EXPECT_EQ(counts[60], 9991.0);   // 0.1 is (0.15 / 0.0025) = 60 widths above low
    double total = 0;
    for (int b = 0; b < 120; ++b) total += counts[b];
    EXPECT_EQ(total, 9994.0);
    for (int b = 120; b < 130; ++b) EXPECT_EQ(counts[b], -1.0) << b;
}
