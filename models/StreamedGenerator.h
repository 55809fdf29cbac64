#pragma once
// A model whose scenarios go straight into a destination block by block, so that a caller holds only the
// blocks under way: the DMR and the CIR3 models. The set stream (ScenarioSetStreamClass) writes any of them.
#include <string>
#include <vector>

class ScenarioDestinationInterface;

class StreamedGeneratorInterface {
public:
    virtual ~StreamedGeneratorInterface() = default;
    // The scenarios of the model's GenerateScenarios into the caller's destination, in blocks of blockSize
    // (<= 0: DefaultScenarioBlockSize for the generation's threads; the scenarios never depend on it nor on
    // the threads), the bar moving as they complete. With convertToPar the rates are left as bond (par)
    // yields, the bits ScenarioSetClass::ConvertSpotToParYields gives; otherwise as spot rates. Throws what
    // GenerateScenarios throws; what the destination throws ends the run.
    virtual void GenerateInto(int numScenarios, int numPeriods, ScenarioDestinationInterface& destination,
                              bool convertToPar, int blockSize = 0) = 0;
    // The names of the funds the model makes, in the order of the destination's fund index (none for a
    // model of rates only).
    virtual std::vector<std::string> FundsInModelOrder() const = 0;
    // The worker threads a generation runs on: the model's generationThreads, or one per hardware thread.
    virtual int GenerationThreadCount() const = 0;
};
