/*
 * Implements the six bond funds. The protected constructor adds the eight parameters from a
 * Defaults row and calls LoadParameters to cache them and set the spread state to 1. A month's
 * return needs the start yield and duration on the current curve and the end yield and duration on
 * the next curve. MonthStart gives the start, and NextReturnFrom advances the spread state, prices
 * the end and writes the end back into start. Chaining NextReturnFrom therefore computes each
 * month boundary once. NextReturn is the one-off form that always recomputes the start from the
 * current spread state.
 */
#include "models/funds/VM20FixedFundGenerator.h"

#include <algorithm>
#include <cmath>

VM20FixedFundGeneratorClass::VM20FixedFundGeneratorClass(const std::string& fundName, const Defaults& d)
    : FundReturnGeneratorClass(fundName)
{
    ParameterListClass& p = *parameters;
    p.Add("maturity", d.maturity, 0.0, 50.0);
    p.Add("spread mean", d.spreadMean, 0.0, 0.1);
    p.Add("spread reversion", d.spreadReversion, 0.0, 0.99);
    p.Add("spread vol", d.spreadVol, 0.0, 0.99);
    p.Add("cost min", d.costMin, 0.0, 0.99);
    p.Add("kappa", d.kappa, 0.0001, 0.1);
    p.Add("spread mult < kappa", d.multBelow, 0.0, 0.99);
    p.Add("spread mult > kappa", d.multAbove, 0.0, 10.99);
    LoadParameters();
}

void VM20FixedFundGeneratorClass::LoadParameters()
{
    const ParameterListClass& p = *parameters;
    maturity = p.GetValue("maturity");
    spreadMean = p.GetValue("spread mean");
    spreadReversion = p.GetValue("spread reversion");
    spreadVol = p.GetValue("spread vol");
    kappa = p.GetValue("kappa");
    costMin = p.GetValue("cost min");
    spreadMultBelowKappa = p.GetValue("spread mult < kappa");
    spreadMultAboveKappa = p.GetValue("spread mult > kappa");
    // The spread state is reset as well as the parameters, so reloading mid-run restarts the
    // spread at spreadMean.
    spreadState = 1.0;
}

double VM20FixedFundGeneratorClass::Duration(double maturity, double yield)
{
    // This is the number of half-yearly coupon periods. It need not be whole, for example 0.5 for
    // the money market's 0.25 years.
    const double n = 2.0 * maturity;
    // The floor keeps d below 1, so oneMinusD is never 0 in the denominator. Zero or negative
    // yields are priced at 0.0001 per half-year.
    const double h = std::max(yield / 2.0, 0.0001);
    const double d = 1.0 / (1.0 + h);
    const double oneMinusD = 1.0 - d;
    // S is the closed form of the sum of k d^k for k = 1 .. n, the coupon-weighted part of the
    // duration.
    const double S = (d - (n + 1.0) * std::pow(d, n + 1.0) + n * std::pow(d, n + 2.0)) / (oneMinusD * oneMinusD);
    // The duration is (coupon times S plus n d^n) in half-years, halved to give years. For
    // example, n = 2 and h = 0.02 give (0.02 × 2.9027 + 1.9223)/2 ≈ 0.990 years.
    return (h * S + n * std::pow(d, n)) / 2.0;
}

VM20FixedFundGeneratorClass::YieldAndDuration VM20FixedFundGeneratorClass::MonthStart(const YieldCurveClass& curve) const
{
    // A state of 1 gives exactly spreadMean. Because of the exponential, the spread stays positive
    // whenever spreadMean is positive.
    const double spread = spreadMean * std::exp(spreadState - 1.0);
    const double y = curve.ParYieldAt(maturity) + spread;
    return {y, Duration(maturity, y)};
}

double VM20FixedFundGeneratorClass::NextReturnFrom(YieldAndDuration& start, const YieldCurveClass& curveNext, double z)
{
    // The state advances before the end spread is computed. The cost therefore uses the month-end
    // spread, while the income uses the start yield y0.
    const double s1 = NextSpreadState(spreadState, z);
    spreadState = s1;
    const double spread1 = spreadMean * std::exp(s1 - 1.0);
    const double y0 = start.yield;
    const double D0 = start.duration;
    const double y1 = curveNext.ParYieldAt(maturity) + spread1;
    const double D1 = Duration(maturity, y1);

    // The cost is piecewise linear in the spread, with a kink at kappa. For example, for "Long
    // corp bond" with a spread of 0.02: 0.0012 + 0.0538 × 0.01556 + 2.2447 × 0.00444 ≈ 0.0120.
    const double cost = costMin + spreadMultBelowKappa * std::min(spread1, kappa) +
                        spreadMultAboveKappa * std::max(spread1 - kappa, 0.0);
    // start must be updated before the return so the caller's next call begins at this month's
    // end.
    start = {y1, D1};
    // The return is a month of yield net of cost, plus the yield fall times the average of the
    // start and end durations.
    return (y0 - cost) * timeStep + (y0 - y1) * (D0 + D1) / 2.0;
}

double VM20FixedFundGeneratorClass::NextReturn(const YieldCurveClass& curveNow, const YieldCurveClass& curveNext,
                                               double z)
{
    YieldAndDuration start = MonthStart(curveNow);
    return NextReturnFrom(start, curveNext, z);
}

//                                       maturity spreadMean rev  vol      costMin kappa    mult<   mult>
MoneyMarketGeneratorClass::MoneyMarketGeneratorClass()
    : VM20FixedFundGeneratorClass("Money market", {0.25, 0.0, 0.03, 0.0, 0.0, 0.01, 0.0, 1.8}) {}
IntermediateGovtGeneratorClass::IntermediateGovtGeneratorClass()
    : VM20FixedFundGeneratorClass("Intermediate govt", {7, 0.0, 0.03, 0.0, 0.0, 0.01, 0.0, 1.8}) {}
LongCorpBondGeneratorClass::LongCorpBondGeneratorClass()
    : VM20FixedFundGeneratorClass("Long corp bond", {23, 0.01493, 0.03, 0.10181, 0.0012, 0.01556, 0.0538, 2.2447}) {}
HighYieldBondGeneratorClass::HighYieldBondGeneratorClass()
    : VM20FixedFundGeneratorClass("High yield bond", {7, 0.04134, 0.03, 0.09565, 0.0012, 0.0365, 0.012, 1.14533}) {}
MidCorpBondGeneratorClass::MidCorpBondGeneratorClass()
    : VM20FixedFundGeneratorClass("Corp bond 5-10", {7, 0.01298, 0.03, 0.09756, 0.0012, 0.01362, 0.0, 1.6528}) {}
ShortCorpBondGeneratorClass::ShortCorpBondGeneratorClass()
    : VM20FixedFundGeneratorClass("Corp bond 1-5", {3, 0.0092, 0.03, 0.13557, 0.0012, 0.01239, 0.0, 0.7518}) {}
