/*
 * Tests YieldCurveClass, which keeps par yields and spot rates at ten maturity nodes and derives
 * one from the other: setting par yields bootstraps spot rates, and setting spot rates derives par
 * yields. The At methods interpolate between nodes and clamp outside them. Shape classification,
 * spot shifts and a curve built from two anchors and a parameter are checked as well.
 */
#include "data/YieldCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

YieldCurveClass ParCurve(std::initializer_list<double> values)
{
    double par[10];
    int i = 0;
    for (double v : values) par[i++] = v;
    YieldCurveClass c;
    c.SetParYields(par);
    return c;
}

YieldCurveClass Flat(double v, bool spot)
{
    double r[10];
    for (double& x : r) x = v;
    YieldCurveClass c;
    if (spot) c.SetSpotRates(r);
    else c.SetParYields(r);
    return c;
}

} // namespace

TEST(YieldCurve, FreshCurveHoldsZeros)
{
    YieldCurveClass c;
    EXPECT_FALSE(c.spotValid);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(c.parYield[i], 0.0);
}

TEST(YieldCurve, FlatParCurveBootstrapsToHalfYearlyCompounding)
{
    YieldCurveClass c = Flat(0.05, false);
    // A flat 5% par curve gives spot 1.025^2 - 1 = 0.050625 at every node.
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(c.GetSpotRate(i), 0.050625, 1e-12) << i;
    EXPECT_TRUE(c.spotValid);
}

TEST(YieldCurve, FlatSpotCurveGivesCouponEquivalentParYields)
{
    YieldCurveClass c = Flat(0.05, true);
    // 2 * (sqrt(1.05) - 1), about 0.04939, is the half-yearly rate equal to 5% a year; nodes 0 and
    // 1 keep the spot rate unchanged.
    const double expected = 2.0 * (std::sqrt(1.05) - 1.0);
    EXPECT_EQ(c.GetParYield(0), 0.05);
    EXPECT_EQ(c.GetParYield(1), 0.05);
    for (int i = 2; i < 10; ++i) EXPECT_NEAR(c.GetParYield(i), expected, 1e-12) << i;
}

TEST(YieldCurve, SpotToParToSpotIsNotAnInverse)
{
    YieldCurveClass first = Flat(0.05, true);
    YieldCurveClass back;
    // Feeding the derived par yields back does not restore 5%: nodes 0 and 1 hold 0.05 and
    // bootstrap to 0.050625, while later nodes land just under 0.05.
    back.SetParYields(first.parYield);
    EXPECT_NEAR(back.GetSpotRate(0), 0.050625, 1e-12);
    EXPECT_NEAR(back.GetSpotRate(1), 0.050625, 1e-12);
    EXPECT_NEAR(back.GetSpotRate(2), 0.0499922863, 5e-11);
    EXPECT_NEAR(back.GetSpotRate(9), 0.0499997429, 5e-11);
    for (int i = 2; i < 10; ++i) EXPECT_LT(back.GetSpotRate(i), 0.05);
}

TEST(YieldCurve, BootstrapsAnUpwardCurve)
{
    YieldCurveClass c = ParCurve({0.0010, 0.0020, 0.0040, 0.0080, 0.0110, 0.0160, 0.0200, 0.0230, 0.0280, 0.0300});
    const double expected[10] = {0.00100025, 0.002001,   0.00400601, 0.00803619, 0.01108384,
                                 0.01624644, 0.02048656, 0.02372651, 0.02958868, 0.03216283};
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(c.GetSpotRate(i), expected[i], 5e-9) << i;
}

TEST(YieldCurve, NonPositiveDiscountFactorsGiveZeroRatesWithoutError)
{
    // Par yields of 5.0 at nodes 8 and 9 drive discount factors to zero or below; the spot rates
    // there come out as 0.0 rather than failing.
    YieldCurveClass c = ParCurve({0.01, 0.01, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 5.0, 5.0});
    EXPECT_NEAR(c.GetSpotRate(7), 0.066075, 5e-7);
    EXPECT_EQ(c.GetSpotRate(8), 0.0);
    EXPECT_EQ(c.GetSpotRate(9), 0.0);
}

TEST(YieldCurve, InterpolatesBetweenStandardMaturities)
{
    YieldCurveClass c = ParCurve({0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.10});
    EXPECT_EQ(c.ParYieldAt(0.1), 0.01);
    EXPECT_EQ(c.ParYieldAt(30), 0.10);
    EXPECT_EQ(c.ParYieldAt(45), 0.10);
    // A term that is not a number gives the last node's yield, as a term beyond 30 years does.
    EXPECT_EQ(c.ParYieldAt(std::numeric_limits<double>::quiet_NaN()), 0.10);
    // 0.085 lies halfway between the 0.08 and 0.09 of nodes 7 and 8.
    EXPECT_NEAR(c.ParYieldAt(15), 0.085, 1e-15);
    EXPECT_NEAR(c.ParYieldAt(0.375), 0.015, 1e-15);
    EXPECT_NEAR(c.ParYieldAt(8.5), 0.075, 1e-15);
    EXPECT_EQ(c.SpotRateAt(0.1), c.GetSpotRate(0));
    EXPECT_NE(c.SpotRateAt(0.1), 0.01) << "spot below 0.25 years is the bootstrapped rate, not the par yield";
}

TEST(YieldCurve, ShapeTestsInOrder)
{
    struct Case {
        double y1, y7, y20;
        int shape;
    };
    // The cases set only nodes 2, 6 and 8; equal 1- and 7-year yields above the 20-year still give
    // shape 1, and a NaN at node 6 gives 4.
    const Case cases[] = {{0.02, 0.02, 0.02, 0}, {0.03, 0.02, 0.01, 1}, {0.01, 0.03, 0.02, 2},
                          {0.03, 0.01, 0.02, 3}, {0.03, 0.03, 0.01, 1}, {0.01, std::nan(""), 0.02, 4}};
    for (const Case& k : cases) {
        YieldCurveClass c = ParCurve({0, 0, k.y1, 0, 0, 0, k.y7, 0, k.y20, 0});
        EXPECT_EQ(c.Shape(), k.shape) << k.y1 << " " << k.y7 << " " << k.y20;
    }
}

TEST(YieldCurve, ShiftSpotRatesMovesSpotsAndRederivesPar)
{
    YieldCurveClass c = Flat(0.05, false);
    double delta[10];
    for (double& d : delta) d = 0.01;
    // Adding 0.01 to every spot moves 0.050625 to 0.060625, and the par yields must match a curve
    // built directly from flat spot 0.060625.
    c.ShiftSpotRates(delta);
    EXPECT_NEAR(c.spotRate[5], 0.060625, 1e-12);
    YieldCurveClass reference = Flat(0.060625, true);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(c.parYield[i], reference.parYield[i], 1e-12);
}

TEST(YieldCurve, AnchoredCurvePassesThroughItsAnchors)
{
    // Par yields at nodes 2 and 8 must equal the two anchors; spot rates are not yet derived.
    YieldCurveClass c(0.02, 0.05, 7.0);
    EXPECT_NEAR(c.GetParYield(2), 0.02, 1e-15);
    EXPECT_NEAR(c.GetParYield(8), 0.05, 1e-12);
    EXPECT_FALSE(c.spotValid);
    EXPECT_EQ(c.curveParameter, 7.0);
}
