#pragma once
// The one-factor Cox-Ingersoll-Ross short-rate model: scenarios of a monthly short rate (the "1yr rate"
// series) and the 20-year rate that goes with it (the "20yr rate" series); the other rate series stay 0.
#include "models/ScenarioGenerator.h"

class CIRIntGenerator : public ScenarioGeneratorClass {
public:
    CIRIntGenerator();

    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
    std::vector<double> TermPremiums() override;
    // Annual-effective zero-coupon yields of the model's bond prices at 0 .. 30 years (index 0: the short
    // rate). Without reversion the limit of the formula as the strength goes to 0.
    std::vector<double> RiskNeutralCurve() override;

    // The mean of the next 240 months of the expected path from r, compounded geometrically.
    double LongRate(double r) const;
};
