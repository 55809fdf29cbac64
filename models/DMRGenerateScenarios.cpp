// Scenario generation of the DMR model.
#include "models/DMR_ShortRate_IntGenerator.h"

#include "data/ScenarioSet.h"

#include <stdexcept>

std::unique_ptr<ScenarioSetClass> DMR_ShortRate_IntGenerator::GenerateScenarios(int, int)
{
    // Generation needs the yield-curve database grid, which this build does not hold yet.
    throw std::logic_error("Scenario generation is not available yet.");
}
