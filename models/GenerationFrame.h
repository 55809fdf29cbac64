#pragma once
// The frame of scenario generation that the one-factor rate models and the equity index models share:
// a private random stream (MT19937-64 seeded with 5489, polar normal draws), a new scenario set, the
// scenario progress bar, and one reseeding per scenario from the generator's seed counter.
#include "data/RandomStream.h"
#include "data/ScenarioSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ScenarioGeneratorClass;

using FillScenarioFunction = std::function<void(ScenarioSetClass& set, int s, RandomStreamClass& stream)>;

// A new set of numScenarios scenarios of numPeriods months (and, per fund name, numScenarios fund
// scenarios). For each scenario s in turn: generator.seed := seed + 1, the stream's engine is reseeded with
// it (a kept second normal value survives, so a scenario may start with the previous one's), then
// fill(set, s, stream). With a scenario bar: Position 0 and Max numScenarios first, Position s + 1 (and
// pending messages let through) after every 50th scenario, Position 0 at the end.
std::unique_ptr<ScenarioSetClass> RunGenerationFrame(ScenarioGeneratorClass& generator, int numScenarios,
                                                     int numPeriods, const std::vector<std::string>& fundNames,
                                                     const FillScenarioFunction& fill);
