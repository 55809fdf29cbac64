/*
 * Holds the setup and scenario loop shared by the equity index generators. RunEquityIndexFrame
 * reads the starting index once, so every scenario starts from the same value. It gives
 * RunGenerationFrame a body that fills scenario s of the set's single fund month by month.
 */
#include "models/equity/EquityIndexFrame.h"

#include "models/ScenarioGenerator.h"

void SetUpEquityIndexModel(ScenarioGeneratorClass& generator)
{
    generator.parameters->name = generator.name;
    generator.seed = 123;
}

std::unique_ptr<ScenarioSetClass> RunEquityIndexFrame(ScenarioGeneratorClass& generator, int numScenarios,
                                                      int numPeriods, const StartScenarioFunction& startScenario,
                                                      const MonthReturnFunction& monthReturn)
{
    const double indexValue = generator.stateVariables->GetValue("Index value");
    // A set needs a fund to hold index scenarios; the generator's name is the one that describes them.
    return RunGenerationFrame(generator, numScenarios, numPeriods, {generator.name},
                              [&](ScenarioSetClass& set, int s, RandomStreamClass& stream) {
                                  FundScenarioClass& fund = *set.currentFund[s];
                                  double* P = fund.periodReturn;
                                  double* W = fund.cumulative;
                                  P[0] = 0.0;
                                  W[0] = indexValue;
                                  // This runs once per scenario, before its first draw, so a
                                  // generator can reset its own state here.
                                  startScenario();
                                  for (int t = 1; t <= numPeriods; ++t) {
                                      const double r = monthReturn(stream);
                                      P[t] = r;
                                      // Compounds the index month by month. With W[0] = 1, returns
                                      // of 0.01 and then -0.02 give W[1] = 1.01 and W[2] = 0.9898.
                                      W[t] = (1.0 + r) * W[t - 1];
                                  }
                              });
}
