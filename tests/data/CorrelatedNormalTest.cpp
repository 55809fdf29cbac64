/*
 * Checks CorrelatedNormalClass. Setup factors a correlation matrix into a lower-triangular factor,
 * and Correlate turns the independent draws set per variable and time step into correlated ones,
 * each being that factor's row times the draws. The second test checks that the factor times its
 * transpose gives back the matrix to 1e-15, and how a bad matrix or bad arguments are met.
 */
#include "data/CorrelatedNormal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

TEST(CorrelatedNormal, FactorsTheCorrelationAndCorrelatesDraws)
{
    Array2DClass c(2, 2);
    c(0, 0) = c(1, 1) = 1.0;
    c(0, 1) = c(1, 0) = 0.5;
    CorrelatedNormalClass corr;
    corr.Setup(2, 3, &c);
    EXPECT_EQ(corr.Factor()(0, 0), 1.0);
    EXPECT_EQ(corr.Factor()(0, 1), 0.0);
    EXPECT_EQ(corr.Factor()(1, 0), 0.5);
    // 0.75 is 1 - 0.5^2: what is left of the unit diagonal after the 0.5 off-diagonal part.
    EXPECT_DOUBLE_EQ(corr.Factor()(1, 1), std::sqrt(0.75));
    for (std::uint32_t t = 0; t < 3; ++t) {
        corr.SetIndependent(0, t, 1.0 + t);
        corr.SetIndependent(1, t, -2.0 * t);
    }
    corr.Correlate();
    for (std::uint32_t t = 0; t < 3; ++t) {
        EXPECT_EQ(corr.GetCorrelated(0, t), 1.0 + t);
        // At t = 1 the draws are 2 and -2, so the second correlated value is 0.5 * 2 + sqrt(0.75)
        // * -2.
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

    c(0, 1) = c(1, 0) = 2.0;   // not positive definite
    corr.Setup(3, 1, &c);
    // With 2 off the diagonal, 1 - 2^2 is negative, and the factor holds NaN rather than throwing.
    EXPECT_TRUE(std::isnan(corr.Factor()(1, 1)));
    // A size larger than the matrix, or no matrix at all, throws.
    EXPECT_THROW(corr.Setup(4, 1, &c), std::invalid_argument);
    EXPECT_THROW(corr.Setup(1, 1, nullptr), std::invalid_argument);
}
