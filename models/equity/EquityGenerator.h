#pragma once
// An equity index with a constant normal monthly return: r(t) = "Period mean return" + "Period volatility" z.
#include "models/ScenarioGenerator.h"

class EquityGenerator : public ScenarioGeneratorClass {
public:
    EquityGenerator();
    // numScenarios index scenarios in the set's one fund, named after the generator.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
};
