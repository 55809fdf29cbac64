// The CIR3 generation a block of scenarios at a time, for a destination that holds only the blocks under
// way: every scenario is simulated on its own, from its own seed, so the workers can take them in any order.
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"

#include "data/ParallelFor.h"
#include "data/RandomStream.h"
#include "data/UiSeams.h"
#include "data/YieldCurve.h"
#include "models/ScenarioDestination.h"

#include <algorithm>
#include <cstdint>

namespace {

// Scenario s runs on the seed the sequential run gives it: 123, plus one per scenario.
std::uint64_t SeedOf(long long s) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(124 + s)); }

} // namespace

void CIR3_ShortRate_IntGenerator::SimulateScenario(int s, int numPeriods, const double misfit[10],
                                                   double* const rate[10], double endState[3]) const
{
    RandomStreamClass stream;
    // The sequential run keeps one stream: reseeding leaves a kept second normal value, so with an odd number
    // of draws per scenario every odd scenario starts on the last value of the one before. That scenario
    // starts clean (an even one always does); its draws are taken again here to give the same value.
    const long long draws = 3LL * numPeriods;
    if (draws % 2 == 1 && s % 2 == 1) {
        stream.Seed(SeedOf(s - 1));
        for (long long k = 0; k < draws; ++k) stream.Normal();
    }
    stream.Seed(SeedOf(s));

    double x[3] = {startState[0], startState[1], startState[2]};
    double rates[10];
    ModelRates(x, rates);
    for (int i = 0; i < 10; ++i) rate[i][0] = rates[i] + misfit[i];
    for (int t = 1; t <= numPeriods; ++t) {
        double z[3];
        z[0] = stream.Normal();
        z[1] = stream.Normal();
        z[2] = stream.Normal();
        StepFactorsOf(x, z);
        ModelRates(x, rates);
        if (t <= 23)
            for (int i = 0; i < 10; ++i) rate[i][t] = rates[i] + misfit[i] * (24 - t) / 24.0;
        else
            for (int i = 0; i < 10; ++i) rate[i][t] = rates[i];
    }
    for (int j = 0; j < 3; ++j) endState[j] = x[j];
}

int CIR3_ShortRate_IntGenerator::GenerationThreadCount() const
{
    return generationThreads > 0 ? generationThreads : DefaultThreadCount();
}

void CIR3_ShortRate_IntGenerator::GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination,
                                               bool convertToPar, int blockSize)
{
    LoadParameters();
    RequireDefinedParameters();
    if (scenarioProgress) {
        scenarioProgress->SetPosition(0);
        scenarioProgress->SetMax(numScenarios);
        ProcessPendingMessages();
    }
    double misfit[10];
    FitStartingCurve(misfit);

    const int threads = GenerationThreadCount();
    if (blockSize <= 0) blockSize = DefaultScenarioBlockSize(threads);
    double lastState[3] = {startState[0], startState[1], startState[2]};
    for (int first = 0; first < numScenarios; first += blockSize) {
        const int count = std::min(blockSize, numScenarios - first);
        ParallelForInOrder(
            first, first + count, threads,
            [&](int s) {
                double* rate[10];
                for (int i = 0; i < 10; ++i) rate[i] = destination.Rates(s, i);
                double end[3];
                SimulateScenario(s, numPeriods, misfit, rate, end);
                if (convertToPar) {
                    double spot[10];
                    double par[10];
                    for (int t = 0; t <= numPeriods; ++t) {
                        for (int i = 0; i < 10; ++i) spot[i] = rate[i][t];
                        ParYieldsFromSpotRates(spot, par);
                        for (int i = 0; i < 10; ++i) rate[i][t] = par[i];
                    }
                }
                if (s == numScenarios - 1)
                    for (int j = 0; j < 3; ++j) lastState[j] = end[j];
                destination.ScenarioDone(s);
            },
            [&](int s) { ShowProgress(s + 1); });
        destination.BlockDone(first, count);
    }
    // The generator ends as after the sequential run: on the last scenario's seed and factors.
    seed = 123 + numScenarios;
    if (numScenarios > 0)
        for (int j = 0; j < 3; ++j) factors[j] = lastState[j];
    if (scenarioProgress) ShowProgress(0);
}
