#pragma once
// The generation requests in one call each: the system's main request, a set of DMR scenarios with its ten
// funds generated from a yield-curve database and a starting curve, written as a scenario-set folder of the
// working folder; and the CIR3 window's, its ten rate files written into the working folder itself. Both
// take one road (GenerateStreamedSet): everything that can be checked is checked before the long work
// starts, so a folder or name that cannot be used is told at once and no memory is taken for the set; then
// the model generates into the set's files block by block, converted to bond rates.
#include "data/SetSaveMode.h"
#include "data/UiSeams.h"

#include <array>
#include <functional>
#include <string>

class CIR3_ShortRate_IntGenerator;
class DMR_ShortRate_IntGenerator;
class StreamedGeneratorInterface;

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

// What the requests of both generators share: where the set goes and how it replaces an earlier one, and
// its size.
struct StreamedSetRequest {
    std::string workingFolder;   // must exist
    std::string setName;         // the prefix of every file
    // OwnFolder: the set's folder workingFolder/setName, made when missing; InsideFolder: the working
    // folder itself.
    SetSaveMode mode = SetSaveMode::OwnFolder;
    std::string missingInput;    // what else the request lacks, told right after a missing name; empty: nothing
    int numScenarios = 0;
    int numYears = 0;
    int blockSize = 0;           // <= 0: the default; the bytes never depend on it
};

// Readies the model once the set's name and place are checked, before a file is opened: the generator to
// run (its inputs, threads and bar set), or nullptr with the refusal in refused.
using ReadyGenerator = std::function<StreamedGeneratorInterface*(ScenarioSetOutcome& refused)>;

// The one road of both requests. Checks the name (given, usable, short enough for the files and their
// temporaries), the missing input, the place (the set's folder makeable and writable; inside the working
// folder: the folder there, a folder, writable, no folder in the way of a rate file) and the model (ready),
// opens the files' temporaries, then generates, converts and writes in one pass, block by block, so that
// only a few blocks of scenarios are ever in memory (ScenarioSetStreamClass), telling the writing stage
// through status. Nothing is shown in a message box: the caller turns the outcome into one. A failed write
// leaves any earlier set of that name whole; a set folder made by this call is removed again when nothing
// could be written into it. Memory that runs out on the way, wherever, stops the set the same way and is
// told as "There is not enough memory to generate the scenario set S."
ScenarioSetOutcome GenerateStreamedSet(const StreamedSetRequest& request, const ReadyGenerator& ready,
                                       StatusLabelInterface* status);

// The DMR request on that road, into the set's own folder: the database chosen and complete are checked
// too; each stage is told through status (shown, with its text), the written set's text last, and progress
// moves as the blocks are done.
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

// The CIR3 request on that road, inside the working folder, whatever the set's name: parameters that define
// the model are checked too; then the set is generated with generator (its parameter list as it stands, the
// starting rates clamped) and replaces an earlier set of that name as a whole. The files are those the
// in-memory road gives (GenerateScenarios, ConvertSpotToParYields, WriteScenarios into the working folder),
// byte for byte.
ScenarioSetOutcome GenerateCIR3ScenarioSet(CIR3_ShortRate_IntGenerator& generator, const CIR3ScenarioSetRequest& request,
                                           ProgressBarInterface* progress, StatusLabelInterface* status);

// What the status says once a set is written.
std::string ScenarioSetWrittenText(int numScenarios, const std::string& folder);
