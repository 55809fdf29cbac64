#pragma once
// The one-factor Black-Karasinski short-rate model: the Cox-Ingersoll-Ross frame in logarithms, so rates
// stay positive without a floor. Writes the "1yr rate" and "20yr rate" series; the others stay 0.
#include "models/ScenarioGenerator.h"

class BKIntGenerator : public ScenarioGeneratorClass {
public:
    BKIntGenerator();

    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
    std::vector<double> TermPremiums() override;

    // The mean of the next 240 months of the expected (log-reverting) path from r, compounded geometrically.
    double LongRate(double r) const;
};
