#pragma once
// The four equity funds: a stochastic volatility pulled towards a target in logarithmic terms, capped,
// shocked and bounded each month, and a lognormal return whose mean log return is quadratic in it.
#include "models/funds/FundReturnGenerator.h"

class VM20EquityGeneratorClass : public FundReturnGeneratorClass {
public:
    // Reads the twelve parameters by name, and the current volatility from "initialVol".
    void LoadParameters();
    // The current volatility back to "initialVol"; nothing else changes.
    void ResetVolatility();
    // One month with the return shock zReturn and the log-volatility shock zVol; advances the volatility.
    double NextReturn(double zReturn, double zVol);
    // A monthly return with the median and volatility of the simple ("SET") model; reads no state.
    double SimpleReturn(double z) const;

    double targetVol = 0.0;
    double meanRevStrength = 0.0;
    double volStdDev = 0.0;
    double a = 0.0;
    double b = 0.0;
    double C = 0.0;
    double minVol = 0.0;
    double maxVolBefore = 0.0;
    double maxVolAfter = 0.0;
    double SETmedianReturn = 0.0;
    double SETvolatility = 0.0;
    double correlation = 0.0;
    double currentVol = 0.0;

protected:
    struct Defaults {
        double targetVol, meanRevStrength, volStdDev, a, b, C, minVol, maxVolBefore, maxVolAfter, SETmedianReturn,
            SETvolatility, correlation, initialVol;
    };
    VM20EquityGeneratorClass(const std::string& fundName, const Defaults& d);
};

// "Diversified equity"
class DiversifiedGeneratorClass : public VM20EquityGeneratorClass {
public:
    DiversifiedGeneratorClass();
};
// "International"
class InternationalGeneratorClass : public VM20EquityGeneratorClass {
public:
    InternationalGeneratorClass();
};
// "Intermediate risk equity"
class IntermediateRiskGeneratorClass : public VM20EquityGeneratorClass {
public:
    IntermediateRiskGeneratorClass();
};
// "Aggressive equity"
class AggressiveGeneratorClass : public VM20EquityGeneratorClass {
public:
    AggressiveGeneratorClass();
};
