#pragma once
// Scenario generation of the DMR model: the checks and the starting state of a run, and the set it fills.
// The run itself, in its steps, is DMRGenerationRunClass. The model (its parameters loaded) is only read;
// the funds, seed, starting state and end state a run sets and moves are its result, which the model takes
// over, and only the bar moves on the model's controls while it runs.
#include "models/dmr/DMRGenerationResult.h"

#include <memory>

class DMR_ShortRate_IntGenerator;
class ScenarioDestinationInterface;
class ScenarioSetClass;
class StateVariableFitterClass;

class DMRScenarioGenerationClass {
public:
    explicit DMRScenarioGenerationClass(const DMR_ShortRate_IntGenerator& model);

    // The database generation reads; std::runtime_error with the user's message when none or an incomplete
    // one is set. Checked before the model loads its parameters.
    const StateVariableFitterClass& UsableDatabase() const;
    // DMR_ShortRate_IntGenerator::GenerateScenarios (the set in the result) and GenerateInto.
    DMRGenerationResult GenerateScenarios(const StateVariableFitterClass& database, int numScenarios,
                                          int numPeriods) const;
    DMRGenerationResult GenerateInto(const StateVariableFitterClass& database, int numScenarios, int numPeriods,
                                     ScenarioDestinationInterface& destination, bool convertToPar,
                                     int blockSize) const;

    // A result holding the model's own values, for a run to change.
    DMRGenerationResult Unchanged() const;
    // What every generation run does first: fresh funds, the empty set, the progress bar reset, the starting
    // state fitted to the starting bond yields and the misfit that fades out over two years; the seed counter
    // restarts. Funds, starting state and seed go into result.
    std::unique_ptr<ScenarioSetClass> StartGeneration(const StateVariableFitterClass& database, int numScenarios,
                                                      int numPeriods, double misfit[10],
                                                      DMRGenerationResult& result) const;

private:
    // Ten new fund generators with their built-in parameters become the run's funds (not the fund map's).
    static void MakeFreshFunds(DMRGenerationResult& result);
    // StartGeneration without the set and the fresh funds.
    void PrepareGeneration(const StateVariableFitterClass& database, int numScenarios, double misfit[10],
                           DMRGenerationResult& result) const;
    void RunGeneration(const StateVariableFitterClass& database, const double misfit[10], int numScenarios,
                       int numPeriods, ScenarioDestinationInterface& destination, bool convertToPar, int blockSize,
                       DMRGenerationResult& result) const;

    const DMR_ShortRate_IntGenerator& model;
};
