/*
 * Checks NormalInverse against Boost's exact normal quantile and its errno reporting, then checks
 * ClaytonNormalScores. ClaytonNormalScores seeds a 64-bit Mersenne Twister from the seed, draws
 * one frailty uniform per column, overwrites the uniforms with minus their logarithms, and gives
 * the same scores as ClaytonNormalScoresFromUniforms given those frailties. Statistical checks
 * over 2000 columns confirm standard normal margins and Clayton's Kendall's tau, using the local
 * helpers for reproducible uniforms and a reference tau.
 */
#include "data/Distributions.h"

#include "data/RandomStream.h"

#include <boost/math/distributions/normal.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>

TEST(NormalInverse, AgreesWithTheExactQuantileInEveryRegion)
{
    const boost::math::normal_distribution<double> normal;
    // Both sides of the two region boundaries, deep tails and the centre.
    for (double p : {1e-300, 1e-12, 1e-4, 0.0242, 0.02425, 0.0243, 0.3, 0.5, 0.8, 0.975, 0.97575, 0.9758,
                     1 - 1e-9}) {
        // errno is made nonzero first, so the check below shows that a successful call clears it.
        errno = 7;
        const double x = NormalInverse(p);
        EXPECT_EQ(errno, 0) << p;
        const double exact = boost::math::quantile(normal, p);
        // Acklam's approximation has a relative error below 1.15e-9.
        EXPECT_NEAR(x, exact, 1.2e-9 * std::max(1.0, std::fabs(exact))) << p;
    }
    // The centre comes out exactly zero, not merely within the tolerance.
    EXPECT_EQ(NormalInverse(0.5), 0.0);
    EXPECT_NEAR(NormalInverse(0.975), 1.959964, 1e-6);
}

TEST(NormalInverse, ReportsEndPointsAndOutOfRangeThroughErrno)
{
    struct Case {
        double p;
        double expected;
        int error;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The end points 0 and 1 give infinities with ERANGE; values outside [0, 1] give 0 with EDOM.
    for (const Case& c : {Case{0.0, -inf, ERANGE}, Case{1.0, inf, ERANGE}, Case{1.5, 0.0, EDOM}, Case{-0.1, 0.0, EDOM}}) {
        errno = 0;
        EXPECT_EQ(NormalInverse(c.p), c.expected) << c.p;
        EXPECT_EQ(errno, c.error) << c.p;
    }
    EXPECT_EQ(ERANGE, 34);
    EXPECT_EQ(EDOM, 33);
    // NaN in gives NaN out, and errno is still cleared.
    errno = 5;
    EXPECT_TRUE(std::isnan(NormalInverse(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(errno, 0);
}

namespace {

// Fills a rows by cols matrix from one stream, so equal seeds give equal matrices.
MatrixClass Uniforms(int rows, int cols, std::uint64_t seed)
{
    RandomStreamClass stream(seed);
    MatrixClass u(rows, cols);
    for (auto& row : u.rows)
        for (double& x : row) x = stream.Uniform();
    return u;
}

// Kendall's tau of two equally long rows.
double KendallTau(const std::vector<double>& x, const std::vector<double>& y)
{
    // A pair tied in either row adds to neither count. With x = {1, 2, 3} and y = {1, 3, 2} the
    // pairs give 2 concordant and 1 discordant, so tau is 1 / 3. Rows shorter than two give 0 / 0.
    long long concordant = 0, discordant = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = i + 1; j < x.size(); ++j) {
            const double s = (x[i] - x[j]) * (y[i] - y[j]);
            if (s > 0) ++concordant;
            else if (s < 0) ++discordant;
        }
    return static_cast<double>(concordant - discordant) / (concordant + discordant);
}

} // namespace

TEST(ClaytonNormalScores, DrawsOneFrailtyUniformPerColumnFromItsOwnEngine)
{
    for (int seed : {42, -3}) {
        // Two equal uniform matrices: one goes through the seeded call, the other through the call
        // given frailties drawn here by hand.
        MatrixClass u1 = Uniforms(3, 5, 9), u2 = Uniforms(3, 5, 9);
        const MatrixClass scores = ClaytonNormalScores(1.6, &u1, seed);

        // Casting through std::int64_t sign-extends, so the seed -3 becomes 2^64 - 3.
        std::mt19937_64 engine(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
        std::vector<double> frailty;
        for (int j = 0; j < 5; ++j) frailty.push_back(UniformDraw(engine));
        const MatrixClass expected = ClaytonNormalScoresFromUniforms(1.6, &u2, frailty);
        EXPECT_EQ(scores.rows, expected.rows) << seed;
        // Both calls overwrite their uniforms in the same way.
        EXPECT_EQ(u1.rows, u2.rows);

        MatrixClass again = Uniforms(3, 5, 9);
        // A fresh copy of the same uniforms with the same seed gives the same scores.
        EXPECT_EQ(ClaytonNormalScores(1.6, &again, seed).rows, scores.rows);
    }
    // The seed is sign-extended: -3 and 2^32 - 3 are different engines.
    MatrixClass a = Uniforms(1, 4, 1), b = Uniforms(1, 4, 1);
    // 4294967293 is 2^32 - 3, the value -3 would become if only its low 32 bits were kept.
    std::mt19937_64 unsignedSeed(4294967293ULL);
    std::vector<double> frailty;
    for (int j = 0; j < 4; ++j) frailty.push_back(UniformDraw(unsignedSeed));
    EXPECT_NE(ClaytonNormalScores(1.6, &a, -3).rows, ClaytonNormalScoresFromUniforms(1.6, &b, frailty).rows);
}

TEST(ClaytonNormalScores, OverwritesTheUniformsWithExponentialVariates)
{
    MatrixClass u = Uniforms(2, 3, 4);
    const MatrixClass original = u;
    ClaytonNormalScores(2.0, &u, 1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(u.rows[i][j], -std::log(original.rows[i][j]));
}

TEST(ClaytonNormalScores, UniformsAtTheEndsOfTheIntervalGiveFiniteScores)
{
    const double below1 = std::nextafter(1.0, 0.0);
    MatrixClass ends;
    ends.rows = {{1.0, 0.0, 0.5, 0.5}, {0.0, 1.0, 0.5, 0.5}};
    MatrixClass inside;
    // Uniforms and frailties of exactly 0 and 1 must give the same scores as 2^-64 and the largest
    // double below 1.
    inside.rows = {{below1, 0x1.0p-64, 0.5, 0.5}, {0x1.0p-64, below1, 0.5, 0.5}};
    const MatrixClass s1 = ClaytonNormalScoresFromUniforms(1.6, &ends, {0.3, 0.7, 1.0, 0.0});
    const MatrixClass s2 = ClaytonNormalScoresFromUniforms(1.6, &inside, {0.3, 0.7, below1, 0x1.0p-64});
    EXPECT_EQ(s1.rows, s2.rows);
    for (const auto& row : s1.rows)
        for (double x : row) EXPECT_TRUE(std::isfinite(x)) << x;
    // A frailty near 1.0 is large (weak dependence at that draw); one near 0.0 pushes scores down.
    EXPECT_LT(s1.rows[0][3], s1.rows[0][2]);
}

TEST(ClaytonNormalScores, HasStandardNormalMarginsAndClaytonKendallTau)
{
    const int n = 2000;
    // With theta 1.6 the Clayton tau expected below is 1.6 / 3.6, about 0.444.
    const double theta = 1.6;
    MatrixClass u = Uniforms(2, n, 77);
    const MatrixClass scores = ClaytonNormalScores(theta, &u, 5);
    for (const auto& row : scores.rows) {
        double sum = 0, sum2 = 0;
        for (double x : row) {
            sum += x;
            sum2 += x * x;
        }
        // With 2000 draws the standard error of the mean is about 0.022, so 0.08 allows roughly
        // 3.5 of them.
        EXPECT_NEAR(sum / n, 0.0, 0.08);
        EXPECT_NEAR(sum2 / n, 1.0, 0.1);
    }
    // Kendall's tau of a Clayton copula is theta / (theta + 2).
    EXPECT_NEAR(KendallTau(scores.rows[0], scores.rows[1]), theta / (theta + 2.0), 0.04);
}

TEST(ClaytonNormalScores, RejectsAThetaWithoutAPositiveFiniteShapeBeforeDrawing)
{
    // Zero, negative and NaN shapes are refused with a domain_error, and the uniforms are left as
    // they were, so the check comes before any overwriting.
    for (double theta : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        MatrixClass u = Uniforms(2, 2, 3);
        const MatrixClass before = u;
        try {
            ClaytonNormalScores(theta, &u, 1);
            FAIL() << theta;
        } catch (const std::domain_error& e) {
            EXPECT_NE(std::string(e.what()).find("Shape parameter is"), std::string::npos) << e.what();
        }
        EXPECT_EQ(u.rows, before.rows);
    }
    // Rows of unequal length are refused with invalid_argument.
    MatrixClass ragged;
    ragged.rows = {{0.5, 0.5}, {0.5}};
    EXPECT_THROW(ClaytonNormalScores(1.6, &ragged, 1), std::invalid_argument);
}

TEST(MaxMin, ANaNFirstArgumentGivesTheSecond)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // For both Max and Min, a NaN first argument yields the second, so NaN does not pass through
    // from that side.
    EXPECT_EQ(Max(nan, 2.0), 2.0);
    EXPECT_EQ(Min(nan, 2.0), 2.0);
    EXPECT_EQ(Max(3.0, 2.0), 3.0);
    EXPECT_EQ(Min(3.0, 2.0), 2.0);
}
