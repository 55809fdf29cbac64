#include "models/cir3/CIR3_ShortRate_IntGenerator.h"

#include "data/YieldCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

YieldCurveClass SpotCurve(const double spot[10])
{
    YieldCurveClass c;
    c.SetSpotRates(spot);
    return c;
}

// Spot rates rising from shortRate at 3 months to longRate at 30 years, linear in log maturity.
YieldCurveClass SlopedCurve(double shortRate, double longRate)
{
    double spot[10];
    for (int i = 0; i < 10; ++i)
        spot[i] = shortRate + (longRate - shortRate) * std::log(MaturityYears[i] / 0.25) / std::log(120.0);
    return SpotCurve(spot);
}

YieldCurveClass FlatCurve(double rate)
{
    double spot[10];
    for (double& s : spot) s = rate;
    return SpotCurve(spot);
}

// The best of the nine retries on working curves whose 7- and 30-year values are the curve's spot rates
// moved by (step7 * k, step30 * k) for k = first .. first + 8, set as par yields. Returns false when no
// try gives a solution.
bool BestRetry(YieldCurveClass& curve, double step7, double step30, int first, double state[3])
{
    CIR3_ShortRate_IntGenerator solver;
    double best = std::numeric_limits<double>::infinity();
    for (int k = first; k < first + 9; ++k) {
        double trial[10];
        for (int i = 0; i < 10; ++i) trial[i] = curve.GetSpotRate(i);
        trial[6] += step7 * k;
        trial[9] += step30 * k;
        YieldCurveClass working;
        working.SetParYields(trial);
        if (!solver.SolveStateForCurve(working, 0, 6, 9)) continue;
        const double e = CIR3_ShortRate_IntGenerator::CurveFitError(working, solver.candidateRates);
        if (e < best) {
            best = e;
            for (int j = 0; j < 3; ++j) state[j] = solver.candidateState[j];
        }
    }
    return best < std::numeric_limits<double>::infinity();
}

bool NoPairSolves(YieldCurveClass& curve)
{
    CIR3_ShortRate_IntGenerator solver;
    for (int i = 1; i <= 8; ++i)
        for (int j = i + 1; j <= 9; ++j)
            if (solver.SolveStateForCurve(curve, 0, i, j)) return false;
    return true;
}

}  // namespace

// The system is solved with the target as a continuously compounded rate, so at the three solved
// maturities the model's annual-effective rate is exp(r) - 1 of the target r.
TEST(CIR3CurveFit, TheSolvedMaturitiesCarryExpOfTheTargetMinusOne)
{
    CIR3_ShortRate_IntGenerator g;
    YieldCurveClass curves[] = {SlopedCurve(0.03, 0.06), SlopedCurve(0.05, 0.045)};
    const int pairs[][2] = {{1, 2}, {2, 5}, {3, 9}, {6, 9}, {4, 7}};
    int solved = 0;
    for (YieldCurveClass& curve : curves)
        for (const auto& p : pairs) {
            if (!g.SolveStateForCurve(curve, 0, p[0], p[1])) continue;
            ++solved;
            for (int j = 0; j < 3; ++j) EXPECT_GT(g.candidateState[j], 0.0);
            for (int i : {0, p[0], p[1]})
                EXPECT_NEAR(g.candidateRates[i], std::exp(curve.GetSpotRate(i)) - 1.0, 1e-12)
                    << "pair " << p[0] << "," << p[1] << " maturity " << i;
        }
    EXPECT_GE(solved, 5);
}

TEST(CIR3CurveFit, AModelCurveIsFittedCloselyButNotExactly)
{
    CIR3_ShortRate_IntGenerator g;
    const double state[3] = {0.02, 0.03, 0.01};
    YieldCurveClass curve = SpotCurve(g.CurveFromState(state).data());
    EXPECT_EQ(g.FitStateToCurve(curve), CIR3FitRoute::Pair);
    EXPECT_EQ(g.fitRoute, CIR3FitRoute::Pair);
    const double error = CIR3_ShortRate_IntGenerator::CurveFitError(curve, g.fittedRates);
    EXPECT_GT(error, 0.0);
    EXPECT_LT(error, 1e-5);
    for (int j = 0; j < 3; ++j) {
        EXPECT_NE(g.fittedState[j], state[j]);
        EXPECT_NEAR(g.fittedState[j], state[j], 0.02);
    }
    // The kept rates are the model curve at the kept state.
    const std::vector<double> rates = g.CurveFromState(g.fittedState);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.fittedRates[i], rates[i]);
}

// A flat zero curve has no exact solution with positive factors at any pair; the first retry, which lifts
// the long end step by step, gives the state of its best try.
TEST(CIR3CurveFit, WhenNoPairSolvesTheRaisedLongEndDecides)
{
    YieldCurveClass curve = FlatCurve(0.0);
    ASSERT_TRUE(NoPairSolves(curve));
    double expected[3];
    ASSERT_TRUE(BestRetry(curve, 0.001, 0.002, 1, expected));
    CIR3_ShortRate_IntGenerator g;
    EXPECT_EQ(g.FitStateToCurve(curve), CIR3FitRoute::RaisedLongEnd);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(g.fittedState[j], expected[j], 1e-9);
}

// A steep curve from below zero: neither the pairs nor the lifted long end solve, the lowered long end
// (-0.002 .. -0.010 at 7 years, -0.004 .. -0.020 at 30 years) does.
TEST(CIR3CurveFit, WhenTheRaisedLongEndFailsTheLoweredOneDecides)
{
    YieldCurveClass curve = SlopedCurve(-0.02, 0.055);
    ASSERT_TRUE(NoPairSolves(curve));
    double unused[3];
    ASSERT_FALSE(BestRetry(curve, 0.001, 0.002, 1, unused));
    double expected[3];
    ASSERT_TRUE(BestRetry(curve, -0.001, -0.002, 2, expected));
    CIR3_ShortRate_IntGenerator g;
    EXPECT_EQ(g.FitStateToCurve(curve), CIR3FitRoute::LoweredLongEnd);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(g.fittedState[j], expected[j], 1e-9);
}

// Nothing works for a curve far below zero, nor for one that is not a number (whose solutions are not
// numbers either): the fixed state stands in and replaces the earlier fit.
TEST(CIR3CurveFit, WhenNothingSolvesTheFixedStateReplacesTheEarlierFit)
{
    YieldCurveClass curves[] = {FlatCurve(-0.05), FlatCurve(std::nan(""))};
    for (YieldCurveClass& curve : curves) {
        CIR3_ShortRate_IntGenerator g;
        YieldCurveClass good = SlopedCurve(0.03, 0.06);
        ASSERT_EQ(g.FitStateToCurve(good), CIR3FitRoute::Pair);
        EXPECT_EQ(g.FitStateToCurve(curve), CIR3FitRoute::Fallback);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(g.fittedState[j], 0.01);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(g.fittedRates[i], 0.03);
    }
}

TEST(CIR3CurveFit, TheFittedStatePointsAtTheStateThenTheRatesAndIsOverwrittenInPlace)
{
    CIR3_ShortRate_IntGenerator g;
    for (int j = 0; j < 3; ++j) g.curveState[j] = 0.5 + j;
    YieldCurveClass first = SlopedCurve(0.03, 0.06);
    g.FitStateToCurve(first);
    const double* p = g.GetFittedState();
    const double firstFactor = p[0];
    for (int j = 0; j < 3; ++j) EXPECT_EQ(p[j], g.fittedState[j]);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(p[3 + i], g.fittedRates[i]);
    YieldCurveClass second = SlopedCurve(0.05, 0.045);
    g.FitStateToCurve(second);
    EXPECT_EQ(g.GetFittedState(), p);
    EXPECT_NE(p[0], firstFactor);
    // The fit borrows curveState only for the length of a call.
    for (int j = 0; j < 3; ++j) EXPECT_EQ(g.curveState[j], 0.5 + j);
}

TEST(CIR3CurveFit, CurveFitErrorIsTheSumOfSquaredSpotDifferences)
{
    YieldCurveClass curve = FlatCurve(0.04);
    double rates[10];
    for (int i = 0; i < 10; ++i) rates[i] = 0.04 + (i == 3 ? 0.01 : 0.0) + (i == 8 ? -0.02 : 0.0);
    EXPECT_NEAR(CIR3_ShortRate_IntGenerator::CurveFitError(curve, rates), 0.0005, 1e-15);
}
