#pragma once
// One run of the DMR scenario generation, in its named steps. Scenarios are simulated on the program's thread pool;
// within a scenario every draw is taken in the one order of the sequential algorithm, and the only thing one
// scenario hands to the next (the bond funds' spread states) is chained in scenario order between the two
// phases, so the scenarios are the same for every thread count and block size. The workers take the phases
// of a sliding window of scenarios as they become ready, and never wait for one another at the end of a
// block: blocks only group the finished scenarios for the destination and the bar.
//   first phase (a scenario alone):  the short-rate model's path, the month's spot curves read from the
//                                    grid, the equity funds' returns and the spread shocks
//   spread chain (in order):         each scenario's starting spread states from the previous one's shocks
//   second phase (a scenario alone): the bond funds' returns, from the month's par yields
// The run writes each scenario's series where its destination says, so a caller can hold the whole set or
// only the blocks under way.
#include "models/ScenarioDestination.h"
#include "models/dmr/DMRGenerationParts.h"
#include "models/dmr/DMRGenerationResult.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class DenseCurveGridClass;
class DMR_ShortRate_IntGenerator;
class RandomStreamClass;

class DMRGenerationRunClass {
public:
    // The generator has loaded its parameters; result holds the run's fresh funds and its fitted starting
    // state; misfit is what the fitted curve's par yields miss of the starting bond rates. With convertToPar
    // the rates are left as bond (par) yields, each computed once for both the bond funds and the result;
    // otherwise as spot rates.
    DMRGenerationRunClass(const DMR_ShortRate_IntGenerator& generator, DMRGenerationResult& result,
                          const DenseCurveGridClass& dense, const double misfit[10], int numPeriods,
                          bool convertToPar);
    ~DMRGenerationRunClass();

    // Scenarios 0 .. numScenarios - 1 in blocks of blockSize, on threads threads (<= 0: one per hardware
    // thread). Throws std::runtime_error, with the lowest failing scenario's message, when a model state or
    // a rate stops being a number; the blocks before that scenario's block have been handed over then. The
    // result is left with the state of the last scenario handed over, as after a sequential run.
    void Run(int numScenarios, int blockSize, int threads, ScenarioDestinationInterface& destination);

private:
    // What a scenario's first phase leaves for the chain of spread states and the run's end state.
    struct Outcome {
        std::vector<double> spreadShocks;   // W[4][t]
        double endState[3] = {0.0, 0.0, 0.0};
        double endVol[dmr_generation::kEquity] = {0.0, 0.0, 0.0, 0.0};
        std::string error;
    };
    // What a block's last scenario leaves in the result.
    struct EndOfBlock {
        double state[3] = {0.0, 0.0, 0.0};
        double vol[dmr_generation::kEquity] = {0.0, 0.0, 0.0, 0.0};
    };

    void FirstPhase(int s, Outcome& out, ScenarioDestinationInterface& destination) const;
    // Rates of scenario s from month 0 to numPeriods; false (out.error set) when one is not a number.
    bool SimulateRates(int s, RandomStreamClass& random, Outcome& out, ScenarioDestinationInterface& destination) const;
    void EquityFunds(int s, RandomStreamClass& random, Outcome& out, ScenarioDestinationInterface& destination) const;
    void ChainSpreads(const Outcome& out, std::array<double, dmr_generation::kFixed>& start);
    void SecondPhase(int s, const Outcome& in, const std::array<double, dmr_generation::kFixed>& spreadStart,
                     ScenarioDestinationInterface& destination) const;
    static EndOfBlock EndOf(const Outcome& last);
    // Carries the end of the block's last scenario into the result and moves the bar.
    void FinishBlock(int first, int count, const EndOfBlock& end);
    // The run on the calling thread alone, scenario after scenario.
    void RunInTurn(int numScenarios, int blockSize, ScenarioDestinationInterface& destination);
    // The run on workers of the program's thread pool, with this thread chaining the spread states and
    // handing the blocks over (and taking phases itself while no worker has a thread): OnWorkers, in
    // DMRGenerationRunOnWorkers.cpp, holds its state and steps.
    class OnWorkers;
    void RunOnWorkers(int numScenarios, int blockSize, int threads, ScenarioDestinationInterface& destination);

    const DMR_ShortRate_IntGenerator& generator;
    DMRGenerationResult& result;
    double start[3];   // the fitted starting state
    const DenseCurveGridClass& dense;
    double misfit[10];
    int T;
    bool convertToPar;
    double independent;   // the weight of the mean-reversion point's own shock
    double untied[5];     // the weights of the fund shocks' own draws
    std::array<std::unique_ptr<VM20FixedFundGeneratorClass>, dmr_generation::kFixed> spreadChain;
    double spread[dmr_generation::kFixed];
    bool chainBroken = false;   // a failed first phase ends the chain; its failure is thrown in order
};

// Test hook: called on the worker at the start of each scenario's first and second phase; what it throws is
// that scenario's failure, as a state that stops being a number would be. nullptr: none (normal use).
enum class GenerationPhase { First, Second };
using GenerationPhaseHook = void (*)(int scenario, GenerationPhase phase);
void SetGenerationPhaseHook(GenerationPhaseHook hook);
