#pragma once
// The six bond funds: each month the fund earns the par yield at its maturity plus a mean-reverting
// credit spread, less a frictional cost, and takes the price change of the yield's move over its duration.
#include "data/YieldCurve.h"
#include "models/funds/FundReturnGenerator.h"

class VM20FixedFundGeneratorClass : public FundReturnGeneratorClass {
public:
    // Reads the eight parameters by name into the cached fields and sets the spread state to 1.
    void LoadParameters();
    // One month from curveNow to curveNext with the spread shock z; advances the spread state.
    double NextReturn(const YieldCurveClass& curveNow, const YieldCurveClass& curveNext, double z);
    // A month's yield (par yield at the fund's maturity plus spread) and the duration at it. A month
    // starts where the previous one ended, so a run of months computes each only once.
    struct YieldAndDuration {
        double yield;
        double duration;
    };
    // The start of a month on curve at the current spread state.
    YieldAndDuration MonthStart(const YieldCurveClass& curve) const;
    // NextReturn from a month start already known (only the par yields of the curves are read); start
    // becomes the month's end, the next month's start.
    double NextReturnFrom(YieldAndDuration& start, const YieldCurveClass& curveNext, double z);
    // The spread state a month after state s with the shock z (the step NextReturn takes).
    double NextSpreadState(double s, double z) const { return s + (1.0 - s) * spreadReversion + spreadVol * z; }
    // Macaulay duration in years of a par bond with half-yearly coupons (the closed form, for any maturity).
    static double Duration(double maturity, double yield);

    double maturity = 0.0;
    double spreadMean = 0.0;
    double spreadReversion = 0.0;
    double spreadVol = 0.0;
    double kappa = 0.0;
    double costMin = 0.0;
    double spreadMultBelowKappa = 0.0;
    double spreadMultAboveKappa = 0.0;
    double spreadState = 1.0;
    const double timeStep = 1.0 / 12.0;

protected:
    struct Defaults {
        double maturity, spreadMean, spreadReversion, spreadVol, costMin, kappa, multBelow, multAbove;
    };
    VM20FixedFundGeneratorClass(const std::string& fundName, const Defaults& d);
};

class MoneyMarketGeneratorClass : public VM20FixedFundGeneratorClass {
public:
    MoneyMarketGeneratorClass();
};
class IntermediateGovtGeneratorClass : public VM20FixedFundGeneratorClass {
public:
    IntermediateGovtGeneratorClass();
};
class LongCorpBondGeneratorClass : public VM20FixedFundGeneratorClass {
public:
    LongCorpBondGeneratorClass();
};
class HighYieldBondGeneratorClass : public VM20FixedFundGeneratorClass {
public:
    HighYieldBondGeneratorClass();
};
// "Corp bond 5-10"
class MidCorpBondGeneratorClass : public VM20FixedFundGeneratorClass {
public:
    MidCorpBondGeneratorClass();
};
// "Corp bond 1-5"
class ShortCorpBondGeneratorClass : public VM20FixedFundGeneratorClass {
public:
    ShortCorpBondGeneratorClass();
};
