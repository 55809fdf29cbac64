#pragma once
// The system's main request in one call: a set of DMR scenarios with its ten funds, generated from a
// yield-curve database and a starting curve, converted to bond rates and written as a scenario-set folder
// of the working folder. Everything that can be checked is checked before the long work starts, so a
// folder or name that cannot be used is told at once and no memory is taken for the set.
#include "data/UiSeams.h"

#include <array>
#include <string>

class CIR3_ShortRate_IntGenerator;
class DMR_ShortRate_IntGenerator;

struct ScenarioSetRequest {
    std::string databasePath;             // the ".curves" file whose parameters and curves are used
    std::array<double, 10> startingRates{};   // bond rates, 3 months .. 30 years (clamped to their bounds)
    int numScenarios = 1000;
    int numYears = 100;
    std::string workingFolder;            // must exist; the set's folder is made in it when missing
    std::string setName;                  // the folder's name and the prefix of every file
    int threads = 0;                      // worker threads (<= 0: one per hardware thread); the bytes never depend on it
    int blockSize = 0;                    // scenarios generated and written together (<= 0: the default); nor on it
};

struct ScenarioSetOutcome {
    bool written = false;
    std::string folder;    // the set's folder
    // A written set: "N scenarios written to folder X". Otherwise the message box that tells why not.
    std::string message;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
    int blocksInFlightAtMost = 0;   // blocks of scenarios held at once while the set was written
};

// Checks the request (name, database chosen, name usable and short enough for the files and their
// temporaries, folder makeable and writable, database complete), then generates, converts and writes in
// one pass, block by block, so that only a few blocks of scenarios are ever in memory (ScenarioSetStreamClass),
// telling each stage through status (shown, with its text) and moving progress as the blocks are done. Nothing is shown in a message box: the caller turns the outcome into one. A failed
// write leaves any earlier set of that name whole; a set folder made by this call is removed again when
// nothing could be written into it.
ScenarioSetOutcome GenerateScenarioSet(const ScenarioSetRequest& request, ProgressBarInterface* progress,
                                       StatusLabelInterface* status);

// The starting rates as the generator's ten starting-rate variables, each clamped to its bounds.
void ApplyStartingRates(DMR_ShortRate_IntGenerator& generator, const std::array<double, 10>& rates);

// A set of CIR3 interest-rate scenarios: the ten rate files, written into the working folder itself (not a
// folder of the set), named after the set.
struct CIR3ScenarioSetRequest {
    std::array<double, 10> startingRates{};   // bond rates, 3 months .. 30 years (clamped to their bounds)
    int numScenarios = 1000;
    int numYears = 100;
    std::string workingFolder;   // must exist and take files
    std::string setName;         // the prefix of every file
    int threads = 0;             // as in ScenarioSetRequest: the bytes never depend on it
    int blockSize = 0;           // nor on it
};

// The CIR3 request on the road of GenerateScenarioSet: the name (given, usable, short enough for the files
// and their temporaries), the working folder (there, a folder, writable), no folder in the way of a file and
// parameters that define the model are checked before any work; then the set is generated with generator
// (its parameter list as it stands, the starting rates clamped), converted and written block by block, and
// replaces an earlier set of that name as a whole. The files are those the in-memory road gives
// (GenerateScenarios, ConvertSpotToParYields, WriteScenarios into the working folder), byte for byte.
ScenarioSetOutcome GenerateCIR3ScenarioSet(CIR3_ShortRate_IntGenerator& generator, const CIR3ScenarioSetRequest& request,
                                           ProgressBarInterface* progress, StatusLabelInterface* status);

// What the status says once a set is written.
std::string ScenarioSetWrittenText(int numScenarios, const std::string& folder);
