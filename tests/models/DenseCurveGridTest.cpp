/*
 * Checks that DenseCurveGridClass, built from a grid of curves, reads the same spot rates bit for
 * bit as the grid's own CurveAt, and changes the state array the same way. A grid filled from
 * CurvedSpot, with three nodes given par yields instead, is read at 20000 random states. A second
 * test checks that a NaN coordinate is refused when reading and that a grid missing a node cannot
 * be built into a dense one.
 */
#include "data/RandomStream.h"
#include "models/DenseCurveGrid.h"
#include "models/StateVariableFitter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Steps that are not binary fractions, so the cell fractions carry rounding.
const double kMin[3] = {-0.05, -0.01, 0.0};
const double kMax[3] = {0.25, 0.21, 2.0};
const double kStep[3] = {0.03, 0.055, 0.5};

// Spot rate for each of the ten maturities k: a 0.01 level, an x[0] term that decays with k, an
// x[1] term rising toward 0.3 times x[1], and a small x[2] sine wobble.
void CurvedSpot(const double x[3], double spot[10])
{
    for (int k = 0; k < 10; ++k)
        spot[k] = 0.01 + 0.7 * x[0] * std::exp(-k / 4.0) + 0.3 * x[1] * (1 - std::exp(-k / 3.0)) + 0.002 * x[2] * std::sin(k);
}

} // namespace

TEST(DenseCurveGrid, SameDigitsAndClampingAsCurveAt)
{
    auto grid = GridOfCurves(kMin, kMax, kStep, CurvedSpot);
    // Nodes that hold only par yields are read through their bootstrapped spot rates, as CurveAt reads them.
    for (int key : {0, 101, 20304}) {
        auto& c = grid->curves.at(key);
        const double par[10] = {0.01, 0.011, 0.013, 0.016, 0.018, 0.021, 0.023, 0.025, 0.027, 0.028};
        c->SetParYields(par);
    }
    const DenseCurveGridClass dense(*grid);
    RandomStreamClass random(7);
    for (int n = 0; n < 20000; ++n) {
        // States inside and outside the grid, nodes themselves and the top edges.
        double state[3];
        for (int d = 0; d < 3; ++d) {
            const double u = random.Uniform();
            // Maps u in [0, 1) onto a band 20% wider than the grid at each end; for d = 2 that is
            // -0.4 to 2.4.
            state[d] = kMin[d] - 0.2 * (kMax[d] - kMin[d]) + 1.4 * (kMax[d] - kMin[d]) * u;
            if (n % 7 == 0) state[d] = grid->NodeValue(d, static_cast<int>(u * grid->count[d]));
            // Assigned last, so when n is a multiple of 77 the top edge wins over the node value.
            if (n % 11 == 0) state[d] = kMax[d];
        }
        // Two copies, because both reads may clamp the state in place; the memcmp below checks
        // that they clamp it identically.
        double a[3] = {state[0], state[1], state[2]};
        double b[3] = {state[0], state[1], state[2]};
        const auto curve = grid->CurveAt(a);
        double spot[10];
        dense.SpotRatesAt(b, spot);
        ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << n;
        // memcmp rather than a tolerance demands the very same digits.
        ASSERT_EQ(std::memcmp(curve->spotRate, spot, sizeof spot), 0) << n;
    }
}

TEST(DenseCurveGrid, RefusesWhatCurveAtRefuses)
{
    auto grid = GridOfCurves(kMin, kMax, kStep, CurvedSpot);
    const DenseCurveGridClass dense(*grid);
    double spot[10];
    double state[3] = {0.01, std::numeric_limits<double>::quiet_NaN(), 1.0};
    EXPECT_THROW(dense.SpotRatesAt(state, spot), std::domain_error);

    grid->curves.erase(grid->KeyOf(0.04, 0.1, 1.0));
    EXPECT_THROW(DenseCurveGridClass{*grid}, std::runtime_error);
}
