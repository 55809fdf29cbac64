#pragma once
// Scenario generation of the DMR model: the checks and the starting state of a run, and the set it fills.
// The run itself, in its steps, is DMRGenerationRunClass. The model's funds, seed, starting state and bar
// are the ones a run sets and moves; after it the model holds the run's funds and its last scenario's state.
#include <memory>

class DMR_ShortRate_IntGenerator;
class ScenarioDestinationInterface;
class ScenarioSetClass;
class StateVariableFitterClass;

class DMRScenarioGenerationClass {
public:
    explicit DMRScenarioGenerationClass(DMR_ShortRate_IntGenerator& model);

    // DMR_ShortRate_IntGenerator::GenerateScenarios and GenerateInto.
    std::unique_ptr<ScenarioSetClass> GenerateScenarios(int numScenarios, int numPeriods);
    void GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination, bool convertToPar,
                      int blockSize);

    // What every generation run does first: fresh funds, the empty set, loaded parameters, the progress bar
    // reset, the starting state fitted to the starting bond yields (into the model's startState) and the
    // misfit that fades out over two years; the seed counter restarts.
    std::unique_ptr<ScenarioSetClass> StartGeneration(const StateVariableFitterClass& database, int numScenarios,
                                                      int numPeriods, double misfit[10]);

private:
    // Ten new fund generators with their built-in parameters become the model's fundGenerators (not the
    // fund map's).
    void MakeFreshFunds();
    // StartGeneration without the set and the fresh funds.
    void PrepareGeneration(const StateVariableFitterClass& database, int numScenarios, double misfit[10]);
    // The database generation reads; std::runtime_error with the user's message when none or an incomplete one is set.
    const StateVariableFitterClass& UsableDatabase() const;
    void RunGeneration(const StateVariableFitterClass& database, const double misfit[10], int numScenarios,
                       int numPeriods, ScenarioDestinationInterface& destination, bool convertToPar, int blockSize);

    DMR_ShortRate_IntGenerator& model;
};
