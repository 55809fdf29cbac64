#include "models/ScenarioSetRequest.h"

#include "data/MemoryFailure.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFolder.h"
#include "data/ScenarioSetName.h"
#include "data/PlatformHelpers.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetStream.h"
#include "models/StateVariableFitter.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

ScenarioSetOutcome Refusal(const std::string& message, const std::string& caption, MessageIcon icon)
{
    ScenarioSetOutcome outcome;
    outcome.message = message;
    outcome.caption = caption;
    outcome.icon = icon;
    return outcome;
}

ScenarioSetOutcome Information(const std::string& message)
{
    return Refusal(message, "Information", MessageIcon::Information);
}

ScenarioSetOutcome Error(const std::string& message) { return Refusal(message, "Error", MessageIcon::Error); }

// Shows the stage's text and lets the windows repaint.
void Tell(StatusLabelInterface* status, const std::string& text)
{
    if (status) {
        status->SetText(text);
        status->SetVisible(true);
    }
    ProcessPendingMessages();
}

// How a message that the set's files cannot go where they should begins.
std::string CannotWriteText(const std::string& folder, SetSaveMode mode)
{
    return mode == SetSaveMode::OwnFolder ? "The scenario set folder " + folder + " cannot be written to"
                                          : "The scenario files cannot be written to the working folder " + folder;
}

// The first of files that something other than a file (a folder) stands in the way of; empty when none.
std::string EntryInTheWay(const std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    for (const std::string& file : files) {
        std::error_code error;
        const fs::file_status status = fs::status(PathFromUtf8(file), error);
        if (fs::exists(status) && !fs::is_regular_file(status)) return file;
    }
    return std::string();
}

// Why the set cannot go into folder as request.mode puts it, as the message box's whole text; empty when it
// can. The set's own folder may yet be made; the working folder must take files, and a folder where a rate
// file should go is in the way.
std::string PlaceProblem(const StreamedSetRequest& request, const std::string& folder)
{
    if (request.mode == SetSaveMode::OwnFolder) return SetFolderProblem(request.workingFolder, folder);
    if (const std::string problem = FolderWriteProblem(folder); !problem.empty())
        return CannotWriteText(folder, request.mode) + ": " + problem + ".";
    const std::string blocked = EntryInTheWay(ScenarioSetStreamClass::FileNames(folder, request.setName, {}));
    if (!blocked.empty()) return "The scenario file " + blocked + " cannot be written: a folder of that name is in the way.";
    return std::string();
}

} // namespace

void ApplyStartingRates(DMR_ShortRate_IntGenerator& generator, const std::array<double, 10>& rates)
{
    for (int i = 0; i < 10; ++i)
        generator.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], rates[i]);
}

std::string ScenarioSetWrittenText(int numScenarios, const std::string& folder)
{
    return std::to_string(numScenarios) + " scenarios written to folder " + folder;
}

namespace {

// The set's folder, and whether this call made it: what stops the set removes it again.
struct SetFolderMade {
    std::string folder;
    bool made = false;
};

// GenerateStreamedSet but for running out of memory, which is left to it (the folder made noted in place).
ScenarioSetOutcome StreamSet(const StreamedSetRequest& request, const ReadyGenerator& ready,
                             StatusLabelInterface* status, SetFolderMade& place)
{
    if (request.setName.empty()) return Information("Need to provide a name for the scenario set");
    if (!request.missingInput.empty()) return Information(request.missingInput);
    // The name is the prefix of every file, and the name of the set's own folder: one that reaches
    // elsewhere, or whose files could not be named there, is refused.
    if (const std::string name = SetNameProblem(request.workingFolder, request.setName); !name.empty())
        return Information(name);
    const bool ownFolder = request.mode == SetSaveMode::OwnFolder;
    const std::string folder = ownFolder ? request.workingFolder + "/" + request.setName : request.workingFolder;
    if (const std::string problem = PlaceProblem(request, folder); !problem.empty()) return Error(problem);
    ScenarioSetOutcome refused;
    StreamedGeneratorInterface* generator = ready(refused);
    if (!generator) return refused;

    place.folder = folder;
    if (ownFolder) {
        if (const std::string unmade = MakeSetFolder(folder, place.made); !unmade.empty()) return Error(unmade);
    }
    // What stops the set from here leaves the working folder as it was.
    auto fail = [&](const std::string& message) {
        RemoveSetFolderIfMade(folder, place.made);
        return Error(message);
    };
    // The files' temporaries are opened before the generation: what keeps the folder from taking them
    // (no permission, a read-only disk) is told now, not after the long work.
    ScenarioSetStreamClass stream(request.mode);
    if (!stream.Open(folder, request.setName, generator->FundsInModelOrder()))
        return fail(CannotWriteText(folder, request.mode) + ": " + stream.Failure().reason + ".");
    const std::string writing = ownFolder ? "Writing scenario files to folder " + folder
                                          : std::string("Writing scenario files to the working folder...");
    StreamedSetOutcome streamed;
    try {
        streamed = stream.Write(*generator, request.numScenarios, request.numYears * 12, request.blockSize,
                                [&] { Tell(status, writing); });
    } catch (const std::exception& e) {
        if (IsMemoryFailure(e)) throw;
        // A model state that stopped being a number.
        return fail(e.what());
    }
    if (!streamed.written) return fail(SetSaveFailureText(streamed.failure));
    ScenarioSetOutcome outcome;
    outcome.written = true;
    outcome.folder = folder;
    outcome.blocksInFlightAtMost = streamed.blocksInFlightAtMost;
    outcome.message = ScenarioSetWrittenText(request.numScenarios, folder);
    return outcome;
}

} // namespace

ScenarioSetOutcome GenerateStreamedSet(const StreamedSetRequest& request, const ReadyGenerator& ready,
                                       StatusLabelInterface* status)
{
    SetFolderMade place;
    try {
        return StreamSet(request, ready, status, place);
    } catch (const std::exception& e) {
        // Wherever memory ran out (the database, the model, a worker of the pool, the files' text), the
        // set's temporaries are gone by now; the folder made for it goes too.
        if (!IsMemoryFailure(e)) throw;
        RemoveSetFolderIfMade(place.folder, place.made);
        return Error("There is not enough memory to generate the scenario set " + request.setName + ".");
    }
}

ScenarioSetOutcome GenerateScenarioSet(const ScenarioSetRequest& request, ProgressBarInterface* progress,
                                       StatusLabelInterface* status)
{
    StreamedSetRequest set;
    set.workingFolder = request.workingFolder;
    set.setName = request.setName;
    set.mode = SetSaveMode::OwnFolder;
    if (request.databasePath.empty()) set.missingInput = "Need to select a yield curves database";
    set.numScenarios = request.numScenarios;
    set.numYears = request.numYears;
    set.blockSize = request.blockSize;
    std::unique_ptr<DMR_ShortRate_IntGenerator> generator;
    std::unique_ptr<StateVariableFitterClass> grid;
    const ScenarioSetOutcome outcome = GenerateStreamedSet(
        set,
        [&](ScenarioSetOutcome& refused) -> StreamedGeneratorInterface* {
            generator = std::make_unique<DMR_ShortRate_IntGenerator>();
            grid = std::make_unique<StateVariableFitterClass>();
            generator->curveDatabase = grid.get();
            ApplyStartingRates(*generator, request.startingRates);
            generator->generationThreads = request.threads;
            generator->scenarioProgress = progress;
            Tell(status, "Generating scenarios...");
            std::unique_ptr<ParameterListClass> parameters = grid->ReadFile(request.databasePath);
            // A missing or partial database would give curves that do not exist: nothing is generated from it.
            if (!grid->IsComplete()) {
                refused = Refusal(grid->IncompleteMessage(request.databasePath), "File read error", MessageIcon::Error);
                return nullptr;
            }
            generator->SetParameters(std::move(parameters));
            return generator.get();
        },
        status);
    // The generation window's status line keeps what was written.
    if (outcome.written) Tell(status, outcome.message);
    return outcome;
}

ScenarioSetOutcome GenerateCIR3ScenarioSet(CIR3_ShortRate_IntGenerator& generator, const CIR3ScenarioSetRequest& request,
                                           ProgressBarInterface* progress, StatusLabelInterface* status)
{
    StreamedSetRequest set;
    set.workingFolder = request.workingFolder;
    set.setName = request.setName;
    // The files go into the working folder itself, whatever the set is named: a set named like that folder
    // still replaces only its own files there.
    set.mode = SetSaveMode::InsideFolder;
    set.numScenarios = request.numScenarios;
    set.numYears = request.numYears;
    set.blockSize = request.blockSize;
    return GenerateStreamedSet(
        set,
        [&](ScenarioSetOutcome& refused) -> StreamedGeneratorInterface* {
            for (std::size_t i = 0; i < 10; ++i)
                generator.stateVariables->SetValue(CIR3_ShortRate_IntGenerator::kStartingRateNames[i],
                                                   request.startingRates[i]);
            // Parameters that leave the model undefined are told before a file is opened.
            generator.LoadParameters();
            if (const std::string undefined = generator.ParameterProblem(); !undefined.empty()) {
                refused = Error(undefined);
                return nullptr;
            }
            generator.generationThreads = request.threads;
            generator.scenarioProgress = progress;
            Tell(status, "Generating scenarios...");
            return &generator;
        },
        status);
}
