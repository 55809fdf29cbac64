#pragma once
// What the three equity index generators share: their set-up and their scenarios. Each scenario is the
// fund scenario s of the one fund the set holds, named after the generator: "Period return" P[0] = 0 and
// the wealth index "Cumulative return" W[0] = "Index value", then P[t] = r(t), W[t] = (1 + r(t)) W[t-1].
// The interest-rate scenarios of the set are created and left at 0.
#include "models/GenerationFrame.h"

#include <functional>

// Names the parameter list after the generator and sets the seed to 123 (the caller appends its lists).
void SetUpEquityIndexModel(ScenarioGeneratorClass& generator);

using StartScenarioFunction = std::function<void()>;
using MonthReturnFunction = std::function<double(RandomStreamClass& stream)>;

// The frame of GenerationFrame.h with startScenario() before each scenario and monthReturn(stream) for
// months 1 .. numPeriods in turn.
std::unique_ptr<ScenarioSetClass> RunEquityIndexFrame(ScenarioGeneratorClass& generator, int numScenarios,
                                                      int numPeriods, const StartScenarioFunction& startScenario,
                                                      const MonthReturnFunction& monthReturn);
