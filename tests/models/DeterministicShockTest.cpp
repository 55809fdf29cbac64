/*
 * Pins DeterministicShock(kind, month, series) to worked values, including 0 for an unknown kind,
 * month 0 and series outside 1 to 3. It also checks that shapes sum to their roots: series 2
 * mirrors series 1 exactly for every kind but 10, and kind 3's series 2 is 1.282(√t − √(t−1)).
 */
#include "models/DeterministicShock.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DeterministicShock, WorkedValues)
{
    struct Case {
        int kind, month, series;
        double value;
    };
    const Case cases[] = {
        {1, 1, 1, 1.282},       {1, 4, 1, 0.3435109},    {13, 120, 1, 0.0},       {13, 121, 1, 1.812748},
        {12, 240, 3, -0.0645497}, {12, 241, 3, 0.0},     {5, 60, 1, 0.1655055},   {5, 61, 1, -0.1655055},
        {11, 24, 3, -0.2886751}, {11, 25, 3, 0.2886751}, {10, 37, 2, 0.4082483},  {10, 36, 2, -0.4082483},
        {17, 1, 1, 0.0},        {0, 1, 1, 0.0},          {1, 0, 1, 0.0},          {1, 1, 4, 0.0},
        {1, 1, 0, 0.0},         {7, 1, 1, -0.1655055},   {12, 1, 1, -0.0645497},  {12, 1, 2, 0.0645497},
        {9, 5, 1, 0.0},         {9, 5, 2, -0.0},         {11, 5, 1, 0.0},         {14, 130, 3, -1.282 * 1.414 * (std::sqrt(10.0) - 3.0)},
        {15, 121, 1, -1.812748}, {15, 121, 3, 1.812748}, {16, 300, 3, -1.282 * (std::sqrt(300.0) - std::sqrt(299.0))},
        {16, 300, 1, -1.282 * (std::sqrt(300.0) - std::sqrt(299.0))}, {16, 300, 2, 1.282 * (std::sqrt(300.0) - std::sqrt(299.0))},
    };
    // A 5e-8 tolerance fits the seven decimals the table gives.
    for (const Case& c : cases)
        EXPECT_NEAR(DeterministicShock(c.kind, c.month, c.series), c.value, 5e-8)
            << c.kind << "," << c.month << "," << c.series;
}

TEST(DeterministicShock, ShapesAddUpToTheirRoots)
{
    double sum = 0.0;
    // The sum over twelve months must equal 1.282·√12; 1.282 at month 1 and 1.282(2−√3) ≈ 0.3435
    // at month 4 fit increments that telescope.
    for (int t = 1; t <= 12; ++t) sum += DeterministicShock(1, t, 1);
    EXPECT_NEAR(sum, 4.440978, 5e-7);
    EXPECT_NEAR(sum, 1.282 * std::sqrt(12.0), 1e-12);

    double late = 0.0;
    for (int t = 1; t <= 240; ++t) late += DeterministicShock(13, t, 3);
    // Months 1 to 120 of kind 13 are 0, so only months 121 to 240 add up, to 1.282·1.414·√120;
    // month 121 alone is 1.282·1.414 = 1.812748.
    EXPECT_NEAR(late, 1.282 * 1.414 * std::sqrt(120.0), 1e-12);

    for (int kind = 1; kind <= 16; ++kind) {
        if (kind == 10) continue;
        // EXPECT_EQ, so the mirror must be an exact negation, not just close.
        for (int t = 1; t <= 400; t += 7) EXPECT_EQ(DeterministicShock(kind, t, 2), -DeterministicShock(kind, t, 1));
    }
    for (int t = 1; t <= 400; ++t) EXPECT_DOUBLE_EQ(DeterministicShock(3, t, 2), 1.282 * (std::sqrt(t) - std::sqrt(t - 1.0)));
}
