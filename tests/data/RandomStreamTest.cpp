#include "data/RandomStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

TEST(RandomStream, UniformIsOneOutputTimesTwoToTheMinus64)
{
    RandomStreamClass stream(7);
    std::mt19937_64 reference(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(stream.Uniform(), std::ldexp(static_cast<double>(reference()), -64));
}

TEST(RandomStream, NormalReturnsV1FirstAndKeepsV2AcrossReseeding)
{
    RandomStreamClass stream(11);
    std::mt19937_64 reference(11);
    double v1, v2, s;
    do {
        v1 = 2.0 * std::ldexp(static_cast<double>(reference()), -64) - 1.0;
        v2 = 2.0 * std::ldexp(static_cast<double>(reference()), -64) - 1.0;
        s = v1 * v1 + v2 * v2;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    EXPECT_EQ(stream.Normal(), v1 * f);
    stream.Seed(99);
    EXPECT_TRUE(stream.HasKept());
    EXPECT_EQ(stream.Normal(), v2 * f);
    EXPECT_FALSE(stream.HasKept());
}

TEST(RandomStream, NormalDrawsHaveUnitVariance)
{
    RandomStreamClass stream(123);
    const int n = 200000;
    double sum = 0, sum2 = 0;
    for (int i = 0; i < n; ++i) {
        double z = stream.Normal();
        sum += z;
        sum2 += z * z;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(sum2 / n, 1.0, 0.01);
}

// Pairs picked ahead and made into normals later give the very normals of the stream read one at a time,
// and the stream goes on from the same place; a stream keeping a normal cannot hand out pairs.
TEST(RandomStream, PolarPairsMadeIntoNormalsAreTheStreamsNormals)
{
    RandomStreamClass oneByOne(123), paired(123);
    std::vector<PolarPair> pairs(5000);
    paired.NextPolarPairs(pairs.data(), pairs.size());
    for (const PolarPair& pair : pairs) {
        double first, second;
        NormalsOfPolarPair(pair, first, second);
        EXPECT_EQ(first, oneByOne.Normal());
        EXPECT_EQ(second, oneByOne.Normal());
    }
    EXPECT_FALSE(paired.HasKept());
    EXPECT_EQ(paired.Normal(), oneByOne.Normal());
    EXPECT_THROW(paired.NextPolarPairs(pairs.data(), 1), std::logic_error);
}

// The branch-free conversion rounds as the built-in one does: at the ends, at 2^53 where doubles start to
// skip integers, at halfway cases rounding to even both ways, and for a run of engine outputs.
TEST(RandomStream, NearestDoubleIsTheBuiltInConversion)
{
    const std::uint64_t top = ~0ULL;
    std::vector<std::uint64_t> values = {0, 1, (1ULL << 32) - 1, 1ULL << 32, (1ULL << 53) - 1, 1ULL << 53,
                                         (1ULL << 53) + 1, (1ULL << 53) + 3, (1ULL << 63) - 1, 1ULL << 63,
                                         (1ULL << 63) + 1024, (1ULL << 63) + 1025, (1ULL << 63) + 3072,
                                         top - 1024, top - 1023, top - 2047, top};
    std::mt19937_64 engine(17);
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t x = engine();
        values.push_back(x);
        values.push_back((x & ~0x7ffULL) | 0x400ULL);   // halfway between two doubles above 2^63
        values.push_back((x >> 1 & ~0x3ffULL) | 0x200ULL);   // halfway, between 2^62 and 2^63
    }
    for (std::uint64_t x : values) EXPECT_EQ(NearestDouble(x), static_cast<double>(x)) << x;
}
