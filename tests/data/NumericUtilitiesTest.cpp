/*
 * Checks four numeric helpers against fixed expectations. A uniform generator must repeat its
 * sequence for a given seed, stay within [0, 1], match the mean and variance of a uniform draw,
 * and reject seeds above maxSeed. A two-dimensional array of doubles must write two 4-byte counts
 * followed by its values, read them back, and refuse a file whose counts exceed the bytes that
 * remain while keeping its old contents. The correlated-normal helper must factor a correlation
 * matrix into a lower-triangular matrix and multiply independent draws by it, and the normal-array
 * helper must fill arrays column by column from a seeded stream.
 */
#include "data/Array2D.h"
#include "data/CorrelatedNormal.h"
#include "data/NormalRandom.h"
#include "data/UniformRandom.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>

TEST(UniformRandom, SameSeedSameSequenceWithinTheUnitInterval)
{
    // maxSeed is the largest seed Init accepts, so it is tried alongside small ones.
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
        // sum2 / n estimates E[x²]; subtracting 0.25, the square of the expected mean, leaves the
        // variance, which for a uniform draw on [0, 1] is 1/12 ≈ 0.0833.
        EXPECT_NEAR(sum2 / n - 0.25, 1.0 / 12.0, 0.005) << seed;
    }
}

TEST(UniformRandom, RejectsSeedsThatWouldMakeAStateNegativeAndRunsBeforeInit)
{
    UniformRandomClass u;
    // Both seeds lie above maxSeed; a refused Init leaves the generator uninitialised, as the next
    // check shows.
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

namespace {

struct FileCloser {
    // Lets unique_ptr close the stream when it leaves scope; unique_ptr never calls its deleter on
    // a null pointer, so a failed fopen never reaches fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

TEST(Array2D, WritesAndReadsItsBinaryForm)
{
    TempFolder folder;
    Array2DClass a(2, 3);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) a(i, j) = 10.0 * i + j + 0.125;
    {
        File f(std::fopen(folder.File("a.bin").c_str(), "wb"));
        ASSERT_TRUE(a.Write(f.get()));
    }
    const std::string bytes = ReadFileBytes(folder.File("a.bin"));
    // 56 bytes: two 4-byte counts (8) plus 2 × 3 doubles of 8 bytes each (48).
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x02\0\0\0\x03\0\0\0", 8));
    // 0.125 is 0x3FC0000000000000, stored low byte first.
    EXPECT_EQ(bytes.substr(8, 8), std::string("\0\0\0\0\0\0\xC0\x3F", 8));

    Array2DClass b;
    File f(std::fopen(folder.File("a.bin").c_str(), "rb"));
    ASSERT_TRUE(b.Read(f.get()));
    EXPECT_EQ(b.Rows(), 2u);
    EXPECT_EQ(b.Cols(), 3u);
    EXPECT_EQ(b.Data(), a.Data());
    // Copy must own its values: writing b(1, 2) afterwards leaves c(1, 2) at 10 × 1 + 2 + 0.125 =
    // 12.125.
    const Array2DClass c = b.Copy();
    b(1, 2) = -1;
    EXPECT_EQ(c(1, 2), 12.125);
}

TEST(Array2D, ReadRefusesCountsBeyondTheBytesThatRemain)
{
    TempFolder folder;
    // The first file's counts ask for far more doubles than the 8 bytes after them, the second's
    // counts are at the top of their range, and the third ends inside the 8-byte header.
    for (const std::string& bytes : {std::string("\x10\0\0\0\x10\0\0\0" "12345678", 16),
                                     std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" "12345678", 16),
                                     std::string("\x01\0\0", 3)}) {
        WriteFileBytes(folder.File("bad.bin"), bytes);
        Array2DClass a(1, 1);
        a(0, 0) = 4.0;
        File f(std::fopen(folder.File("bad.bin").c_str(), "rb"));
        EXPECT_FALSE(a.Read(f.get()));
        // A refused read leaves the array's shape and values as they were.
        EXPECT_EQ(a.Rows(), 1u);
        EXPECT_EQ(a(0, 0), 4.0);
    }
}

TEST(CorrelatedNormal, FactorsTheCorrelationAndCorrelatesDraws)
{
    Array2DClass c(2, 2);
    c(0, 0) = c(1, 1) = 1.0;
    c(0, 1) = c(1, 0) = 0.5;
    CorrelatedNormalClass corr;
    corr.Setup(2, 3, &c);
    // For C = [[1, 0.5], [0.5, 1]] the lower-triangular factor L with L·Lᵀ = C is [[1, 0], [0.5,
    // √0.75]], since 0.5² + 0.75 = 1.
    EXPECT_EQ(corr.Factor()(0, 0), 1.0);
    EXPECT_EQ(corr.Factor()(0, 1), 0.0);
    EXPECT_EQ(corr.Factor()(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(corr.Factor()(1, 1), std::sqrt(0.75));
    for (std::uint32_t t = 0; t < 3; ++t) {
        corr.SetIndependent(0, t, 1.0 + t);
        corr.SetIndependent(1, t, -2.0 * t);
    }
    // Correlate multiplies each time step's column of independent draws by the factor: at t = 1
    // the inputs (2, -2) give 2 and 0.5·2 + √0.75·(-2) ≈ -0.732.
    corr.Correlate();
    for (std::uint32_t t = 0; t < 3; ++t) {
        EXPECT_EQ(corr.GetCorrelated(0, t), 1.0 + t);
        EXPECT_DOUBLE_EQ(corr.GetCorrelated(1, t), 0.5 * (1.0 + t) + std::sqrt(0.75) * (-2.0 * t));
    }
}

TEST(CorrelatedNormal, FactorTimesItsTransposeGivesBackTheMatrix)
{
    const double values[3][3] = {{1, 0.3, -0.2}, {0.3, 1, 0.6}, {-0.2, 0.6, 1}};
    Array2DClass c(3, 3);
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) c(i, j) = values[i][j];
    CorrelatedNormalClass corr;
    corr.Setup(3, 1, &c);
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 3; ++j) {
            double sum = 0;
            for (std::uint32_t k = 0; k < 3; ++k) sum += corr.Factor()(i, k) * corr.Factor()(j, k);
            EXPECT_NEAR(sum, values[i][j], 1e-15);
        }

    // The test expects this not-positive-definite matrix to leave NaN in the factor at (1, 1), not
    // an exception.
    c(0, 1) = c(1, 0) = 2.0;   // not positive definite
    corr.Setup(3, 1, &c);
    EXPECT_TRUE(std::isnan(corr.Factor()(1, 1)));
    // A size of 4 against a 3 × 3 matrix, and a null matrix, are refused.
    EXPECT_THROW(corr.Setup(4, 1, &c), std::invalid_argument);
    EXPECT_THROW(corr.Setup(1, 1, nullptr), std::invalid_argument);
}

TEST(NormalRandom, FillsColumnByColumnFromTheStream)
{
    NormalRandomClass first, second;
    const Array2DClass a = first.NormalArray(7, 2, 3);
    EXPECT_EQ(second.NormalArray(7, 2, 3).Data(), a.Data());
    // A fresh stream with the same seed gives the expected draws; since a(0, 0), a(1, 0) and a(0,
    // 1) are its first three, rows change fastest.
    RandomStreamClass reference(7);
    const double d1 = reference.Normal(), d2 = reference.Normal(), d3 = reference.Normal();
    EXPECT_EQ(a(0, 0), d1);
    EXPECT_EQ(a(1, 0), d2);
    EXPECT_EQ(a(0, 1), d3);

    // Seed 0 keeps the stream going; NormalArrays reseeds once and continues across arrays.
    NormalRandomClass unseeded;
    // A never-seeded generator asked for seed 0 matches a stream built with seed 5489 from its
    // first draw.
    RandomStreamClass fromStart(5489);
    EXPECT_EQ(unseeded.NormalArray(0, 1, 1)(0, 0), fromStart.Normal());
    NormalRandomClass many;
    // Two arrays of 1 × 3: the first takes the stream's first three normals, the second starts at
    // the fourth, which reference yields next since it has already drawn three.
    const auto arrays = many.NormalArrays(7, 2, 1, 3);
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[0].Data(), (std::vector<double>{d1, d2, d3}));
    EXPECT_EQ(arrays[1](0, 0), reference.Normal());
}
