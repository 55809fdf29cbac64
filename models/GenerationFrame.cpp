/*
 * Builds the scenario set and calls fill once per scenario, reseeding one shared stream from the
 * generator's seed counter before each call and pacing the progress bar.
 */
#include "models/GenerationFrame.h"

#include "data/UiSeams.h"
#include "models/ScenarioGenerator.h"

#include <cstdint>

std::unique_ptr<ScenarioSetClass> RunGenerationFrame(ScenarioGeneratorClass& generator, int numScenarios,
                                                     int numPeriods, const std::vector<std::string>& fundNames,
                                                     const FillScenarioFunction& fill)
{
    RandomStreamClass stream(5489);
    auto set = std::make_unique<ScenarioSetClass>(numScenarios, numPeriods, fundNames);
    ProgressBarInterface* bar = generator.scenarioProgress;
    if (bar) {
        bar->SetPosition(0);
        bar->SetMax(numScenarios);
    }
    for (int s = 0; s < numScenarios; ++s) {
        // The counter wraps like the 32-bit value it is rather than overflowing.
        generator.seed = static_cast<std::int32_t>(static_cast<std::uint32_t>(generator.seed) + 1u);
        // The 32-bit seed is sign-extended, so a seed of -1 reseeds the engine with 2^64 - 1.
        stream.Seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(generator.seed)));
        fill(*set, s, stream);
        if (bar && (s + 1) % 50 == 0) {
            bar->SetPosition(s + 1);
            ProcessPendingMessages();
        }
    }
    // Leaves the bar empty for whatever uses it next.
    if (bar) bar->SetPosition(0);
    return set;
}
