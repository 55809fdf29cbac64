#pragma once
// A regime-switching equity index: two regimes of normal monthly returns. After each month's return a
// second normal draw z ends the regime when z < NormalInverse(p), so p is the regime's monthly
// probability of ending.
#include "models/ScenarioGenerator.h"

class RSEquityGenerator : public ScenarioGeneratorClass {
public:
    RSEquityGenerator();
    // numScenarios index scenarios in the set's one fund, named after the generator.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods) override;
};
