/*
 * NormalInverse chooses one of three rational formulas by the region p falls in. The Clayton
 * functions draw one gamma frailty per column, turn that column's uniforms into exponentials, map
 * them through the Clayton survival form and pass each result to NormalInverse.
 * ClaytonNormalScores only adds the frailty uniforms, drawn from its own seeded engine.
 */
#include "data/Distributions.h"

#include "data/RandomStream.h"

#include <boost/math/distributions/gamma.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>

double NormalInverse(double p)
{
    static constexpr double a1 = -39.69683028665376, a2 = 220.9460984245205, a3 = -275.9285104469687,
                            a4 = 138.357751867269, a5 = -30.66479806614716, a6 = 2.506628277459239;
    static constexpr double b1 = -54.47609879822406, b2 = 161.5858368580409, b3 = -155.6989798598866,
                            b4 = 66.80131188771972, b5 = -13.28068155288572;
    static constexpr double c1 = -0.007784894002430293, c2 = -0.3223964580411365, c3 = -2.400758277161838,
                            c4 = -2.549732539343734, c5 = 4.374664141464968, c6 = 2.938163982698783;
    static constexpr double d1 = 0.007784695709041462, d2 = 0.3224671290700398, d3 = 2.445134137142996,
                            d4 = 3.754408661907416;
    static constexpr double pLow = 0.02425, pHigh = 1.0 - pLow;

    // errno is cleared first because the branches below set it only on their error cases.
    errno = 0;
    if (p < 0.0 || p > 1.0) {
        errno = EDOM;
        return 0.0;
    }
    if (p == 0.0) {
        errno = ERANGE;
        return -std::numeric_limits<double>::infinity();
    }
    if (p == 1.0) {
        errno = ERANGE;
        return std::numeric_limits<double>::infinity();
    }
    // Below pLow the tail formula works in q = sqrt(-2 ln p); above pHigh the same formula runs on
    // 1 - p and is negated, so p and 1 - p give opposite results; in between, the central formula
    // works in r = (p - 0.5)^2.
    if (p < pLow) {
        const double q = std::sqrt(-2.0 * std::log(p));
        return (((((c1 * q + c2) * q + c3) * q + c4) * q + c5) * q + c6) /
               ((((d1 * q + d2) * q + d3) * q + d4) * q + 1.0);
    }
    if (p > pHigh) {
        const double q = std::sqrt(-2.0 * std::log(1.0 - p));
        return -(((((c1 * q + c2) * q + c3) * q + c4) * q + c5) * q + c6) /
               ((((d1 * q + d2) * q + d3) * q + d4) * q + 1.0);
    }
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a1 * r + a2) * r + a3) * r + a4) * r + a5) * r + a6) * q /
           (((((b1 * r + b2) * r + b3) * r + b4) * r + b5) * r + 1.0);
}

namespace {

// An end point of the unit interval has an infinite quantile; the nearest draw inside stands for it.
double InsideUnitInterval(double u)
{
    // For example u = 0 becomes 2^-64, so neither -log nor the quantile ever sees an end point.
    if (u <= 0.0) return kSmallestUniform;
    if (u >= 1.0) return kLargestUniform;
    return u;
}

// The frailty distribution; its constructor raises Boost's domain error for a shape that is not a
// finite positive number.
boost::math::gamma_distribution<double> FrailtyDistribution(double theta)
{
    // Shape is 1/theta and scale is 1, so theta = 2 gives shape 0.5.
    return boost::math::gamma_distribution<double>(1.0 / theta, 1.0);
}

std::size_t CheckedColumnCount(const MatrixClass& m)
{
    const std::size_t cols = m.ColCount();
    for (const auto& row : m.rows)
        if (row.size() < cols) throw std::invalid_argument("A row of the uniforms is shorter than the first row.");
    return cols;
}

} // namespace

MatrixClass ClaytonNormalScoresFromUniforms(double theta, MatrixClass* uniforms,
                                            const std::vector<double>& frailtyUniforms)
{
    const auto dist = FrailtyDistribution(theta);
    const double shape = dist.shape();
    MatrixClass& u = *uniforms;
    const std::size_t rowCount = u.RowCount();
    const std::size_t cols = CheckedColumnCount(u);
    // This check throws before *uniforms is changed, so a short frailty vector leaves the caller's
    // matrix as it was.
    if (frailtyUniforms.size() < cols) throw std::invalid_argument("One frailty uniform is needed per column.");

    std::vector<double> frailty(cols);
    for (std::size_t j = 0; j < cols; ++j) {
        frailty[j] = boost::math::quantile(dist, InsideUnitInterval(frailtyUniforms[j]));
        // -ln of a uniform in (0, 1) is a positive exponential draw, written back into *uniforms
        // in place.
        for (std::size_t i = 0; i < rowCount; ++i) u.rows[i][j] = -std::log(InsideUnitInterval(u.rows[i][j]));
    }
    MatrixClass scores;
    scores.rows.assign(rowCount, std::vector<double>(cols, 0.0));
    for (std::size_t j = 0; j < cols; ++j)
        for (std::size_t i = 0; i < rowCount; ++i) {
            // w = (1 + e / V)^(-1/theta); with theta = 1, V = 2 and e = ln 2 ≈ 0.693 this gives 1
            // / 1.347 ≈ 0.743.
            const double w = std::pow(1.0 + u.rows[i][j] / frailty[j], -shape);
            // w can underflow to 0 or round to 1, so it is clamped again before the quantile.
            scores.rows[i][j] = NormalInverse(InsideUnitInterval(w));
        }
    return scores;
}

MatrixClass ClaytonNormalScores(double theta, MatrixClass* uniforms, int seed)
{
    // This call is made only for its throw, so a bad theta fails before the engine is seeded or
    // any row is read.
    FrailtyDistribution(theta);
    const std::size_t cols = CheckedColumnCount(*uniforms);
    // Going through int64 sign-extends the seed, so seed -1 becomes 2^64 - 1.
    std::mt19937_64 engine(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
    std::vector<double> frailtyUniforms(cols);
    // The uniforms are drawn in column order, so column j's frailty depends only on the seed and
    // j.
    for (double& x : frailtyUniforms) x = UniformDraw(engine);
    return ClaytonNormalScoresFromUniforms(theta, uniforms, frailtyUniforms);
}
