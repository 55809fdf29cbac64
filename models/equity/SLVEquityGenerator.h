#pragma once
// An equity index with a stochastic volatility: the log-volatility reverts to ln("Volatility mean") and
// stays between ln("Volatility min") and ln("Volatility max"); a month's return uses the volatility with
// which the month began.
#include "models/ScenarioGenerator.h"

class SLVEquityGenerator : public ScenarioGeneratorClass {
public:
    SLVEquityGenerator();
    // numScenarios index scenarios in the set's one fund, named after the generator.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
};
