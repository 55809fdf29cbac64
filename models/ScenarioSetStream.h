#pragma once
// A scenario set generated straight into its files, block by block, without ever holding the whole set:
// the pool's workers generate the scenarios, convert their rates to bond rates and format their rows, while
// the run's own thread puts each finished block into the set's files. Only a few blocks are in memory at once, whatever the
// number of scenarios, and that memory is reused from block to block. The files are those of
// ScenarioSetClass::WriteScenarios for the same set, byte for byte, saved as one group: a previous set of
// that name is replaced only once every file is complete.
#include "data/AtomicSave.h"

#include <functional>
#include <string>
#include <vector>

class ScenarioDestinationInterface;
class StreamedGeneratorInterface;

struct StreamedSetOutcome {
    bool written = false;
    SaveFailure failure;          // when not written: the file and the reason
    int blocksInFlightAtMost = 0; // blocks generated or being generated but not yet in the files
};

class ScenarioSetStreamClass {
public:
    // mode: whether the set is written into its own folder or into a folder of other things.
    explicit ScenarioSetStreamClass(SetSaveMode mode) : group(mode) {}

    // The set's files, in the order they are written: the ten rate files by maturity, then one file per
    // fund by fund name, each folder + "/" + name + "_" + label + ".csv".
    static std::vector<std::string> FileNames(const std::string& folder, const std::string& name,
                                              const std::vector<std::string>& fundNames);

    // Opens the temporaries of the set's files in folder (which must exist): what keeps the folder from
    // taking the files (no permission, a read-only disk, a name too long) shows here, before anything is
    // generated. False with Failure() set; nothing is left behind then.
    bool Open(const std::string& folder, const std::string& name, const std::vector<std::string>& fundNames);
    const SaveFailure& Failure() const { return failure; }

    // Generates numScenarios scenarios of numPeriods months with generator (ready to run: a DMR model with
    // its database, parameters and starting rates, a CIR3 model with its parameters and starting rates) in
    // blocks of blockSize (<= 0: the default for its threads), converted to bond rates, writes them and
    // commits the files; the set must have been opened with the model's funds (none for CIR3). Throws what
    // the generation throws (a state that stops being a number), with the files discarded; a failed write
    // stops the generation and is told in the outcome. generated, when given, is called once the last block
    // is generated, before the last blocks are written and the files committed.
    StreamedSetOutcome Write(StreamedGeneratorInterface& generator, int numScenarios, int numPeriods, int blockSize,
                             const std::function<void()>& generated = {});

private:
    // The file of each of the model's funds, in model order, by the file of its name; false (the set
    // abandoned, refused set) when the set's funds are not the model's.
    bool FundFiles(const std::vector<std::string>& modelFunds, std::vector<int>& fundFile, SaveFailure& refused);

    AtomicFileGroupClass group;
    std::vector<AtomicFileClass*> files;
    std::vector<std::string> funds;
    SaveFailure failure;
};
