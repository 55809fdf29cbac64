#include "data/UniformRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

TEST(UniformRandom, SameSeedSameSequenceWithinTheUnitInterval)
{
    for (std::uint32_t seed : {0u, 1u, 12345u, UniformRandomClass::maxSeed}) {
        UniformRandomClass a, b;
        a.Init(seed);
        b.Init(seed);
        EXPECT_TRUE(a.Initialised());
        EXPECT_EQ(a.Seed(), seed);
        const int n = 100000;
        double sum = 0, sum2 = 0;
        for (int i = 0; i < n; ++i) {
            const double x = a.Next();
            ASSERT_EQ(x, b.Next());
            ASSERT_TRUE(x >= 0.0 && x <= 1.0) << x;
            // After the first 97 draws every value handed out was put into the table by Next.
            if (i > 2000) {
                ASSERT_GT(x, 0.0);
            }
            sum += x;
            sum2 += x * x;
        }
        EXPECT_NEAR(sum / n, 0.5, 0.01) << seed;
        EXPECT_NEAR(sum2 / n - 0.25, 1.0 / 12.0, 0.005) << seed;
    }
}

TEST(UniformRandom, RejectsSeedsThatWouldMakeAStateNegativeAndRunsBeforeInit)
{
    UniformRandomClass u;
    EXPECT_THROW(u.Init(UniformRandomClass::maxSeed + 1), std::invalid_argument);
    EXPECT_THROW(u.Init(4000000000u), std::invalid_argument);
    EXPECT_FALSE(u.Initialised());
    // Before Init the states are zero and the table empty: the first draws are 0.0, nothing fails.
    EXPECT_EQ(u.Next(), 0.0);
    for (int i = 0; i < 1000; ++i) {
        const double x = u.Next();
        ASSERT_TRUE(x >= 0.0 && x <= 1.0);
    }
}
