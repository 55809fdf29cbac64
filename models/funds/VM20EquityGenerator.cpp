/*
 * Implements the four equity funds. The protected constructor adds the twelve parameters and
 * "initialVol" from a Defaults row, then calls LoadParameters to copy them into the cached fields.
 * NextReturn reads only those cached fields, so any change to the parameter lists takes effect
 * only after LoadParameters runs again. Each NextReturn call moves currentVol one month: a log
 * pull towards targetVol, a cap, a log shock, then bounds. It prices the return with the new
 * volatility. SimpleReturn is stateless and independent of that path.
 */
#include "models/funds/VM20EquityGenerator.h"

#include <algorithm>
#include <cmath>

namespace {
// sqrt(12) turns the annual volatility into a monthly one.
constexpr double kSqrt12 = 3.4641016151377544;
}

VM20EquityGeneratorClass::VM20EquityGeneratorClass(const std::string& fundName, const Defaults& d)
    : FundReturnGeneratorClass(fundName)
{
    ParameterListClass& p = *parameters;
    p.Add("targetVol", d.targetVol, 0.0, 1.0);
    p.Add("meanRevStrength", d.meanRevStrength, 0.0, 2.0);
    p.Add("volStdDev", d.volStdDev, 0.0, 1.0);
    p.Add("a", d.a, -10.0, 10.0);
    p.Add("b", d.b, -10.0, 10.0);
    p.Add("C", d.C, -10.0, 10.0);
    p.Add("minVol", d.minVol, 0.0, 1.0);
    p.Add("maxVolBefore", d.maxVolBefore, 0.0, 1.0);
    p.Add("maxVolAfter", d.maxVolAfter, 0.0, 1.5);
    p.Add("SETmedianReturn", d.SETmedianReturn, 0.0, 1.0);
    p.Add("SETvolatility", d.SETvolatility, 0.0, 1.0);
    p.Add("correlation", d.correlation, -1.0, 1.0);
    stateVariables->Add("initialVol", d.initialVol, 0.0, 1.0);
    // Without this call the cached fields stay at 0 until a caller loads them.
    LoadParameters();
}

void VM20EquityGeneratorClass::LoadParameters()
{
    const ParameterListClass& p = *parameters;
    targetVol = p.GetValue("targetVol");
    meanRevStrength = p.GetValue("meanRevStrength");
    volStdDev = p.GetValue("volStdDev");
    a = p.GetValue("a");
    b = p.GetValue("b");
    C = p.GetValue("C");
    minVol = p.GetValue("minVol");
    maxVolBefore = p.GetValue("maxVolBefore");
    maxVolAfter = p.GetValue("maxVolAfter");
    SETmedianReturn = p.GetValue("SETmedianReturn");
    SETvolatility = p.GetValue("SETvolatility");
    correlation = p.GetValue("correlation");
    ResetVolatility();
}

void VM20EquityGeneratorClass::ResetVolatility()
{
    currentVol = stateVariables->GetValue("initialVol");
}

double VM20EquityGeneratorClass::NextReturn(double zReturn, double zVol)
{
    // A weight of 0 on the logarithm of a zero volatility (or two infinite logarithms of opposite sign)
    // has no value; the pull then lands on the lowest volatility the fund allows, so later months stay
    // numbers. Every other zero volatility is computed as written (a positive weight on it gives 0).
    const double pull = meanRevStrength * std::log(targetVol) + (1.0 - meanRevStrength) * std::log(currentVol);
    // Inside this cap, a currentVol of exp(pull) equals targetVol^m × currentVol^(1-m).
    double p = std::isnan(pull) ? minVol : std::exp(pull);
    // The cap comes before the shock, so maxVolBefore limits only the starting point. The shocked
    // value is bounded separately by maxVolAfter.
    p = std::min(maxVolBefore, p);
    const double shocked = std::log(p) + volStdDev * zVol;
    const double q = std::isnan(shocked) ? minVol : std::exp(shocked);
    // minVol is applied last, so it wins if it is ever above maxVolAfter.
    currentVol = std::max(minVol, std::min(maxVolAfter, q));

    const double v = currentVol;
    // The return is lognormal with monthly log-volatility v/sqrt(12) and a mean log return of (a +
    // b v + C v²)/12. For example, with v = 0.15, a = 0.055, b = 0.56, C = -0.9 and zReturn = 0:
    // (0.055 + 0.084 - 0.02025)/12 ≈ 0.009896, so the return is about 0.00995.
    return std::exp(v / kSqrt12 * zReturn + (a + b * v + C * (v * v)) / 12.0) - 1.0;
}

double VM20EquityGeneratorClass::SimpleReturn(double z) const
{
    // The median is converted to a monthly compound rate, and the volatility is scaled by
    // 1/sqrt(12). For example, 0.0754 gives 1.0754^(1/12) - 1 ≈ 0.00608. Each unit of z then adds
    // 0.151/3.4641 ≈ 0.0436.
    return (std::pow(1.0 + SETmedianReturn, 1.0 / 12.0) - 1.0) + SETvolatility / kSqrt12 * z;
}

// Defaults per fund, in list order, then "initialVol".
DiversifiedGeneratorClass::DiversifiedGeneratorClass()
    : VM20EquityGeneratorClass("Diversified equity", {0.12515, 0.35227, 0.32645, 0.055, 0.56, -0.9, 0.0305, 0.3,
                                                      0.7988, 0.0754, 0.151, -0.249, 0.1476}) {}
InternationalGeneratorClass::InternationalGeneratorClass()
    : VM20EquityGeneratorClass("International", {0.14506, 0.41676, 0.32634, 0.055, 0.466, -0.9, 0.0354, 0.3, 0.4519,
                                                 0.0774, 0.1703, -0.157, 0.1688}) {}
IntermediateRiskGeneratorClass::IntermediateRiskGeneratorClass()
    : VM20EquityGeneratorClass("Intermediate risk equity", {0.16341, 0.3632, 0.35789, 0.055, 0.67, -0.9, 0.0403, 0.4,
                                                            0.9463, 0.0792, 0.2044, -0.276, 0.2049}) {}
AggressiveGeneratorClass::AggressiveGeneratorClass()
    : VM20EquityGeneratorClass("Aggressive equity", {0.20201, 0.35227, 0.34302, 0.055, 0.715, -1.0, 0.0492, 0.55,
                                                     1.1387, 0.0818, 0.2508, -0.284, 0.2496}) {}
