#include "models/ScenarioSetRequest.h"

#include "data/ScenarioSet.h"
#include "data/ScenarioSetFolder.h"
#include "data/ScenarioSetName.h"
#include "data/PlatformHelpers.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetStream.h"
#include "models/StateVariableFitter.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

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

// Why the working folder cannot take a CIR3 set's files (empty when it can).
std::string WorkingFolderProblem(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(folder), error);
    if (fs::is_directory(status)) {
        if (::access(PathFromUtf8(folder).c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
        return std::string();
    }
    // A path through a file ("Not a directory") says so; one that is simply missing in plain words.
    if (error && error != std::errc::no_such_file_or_directory) return error.message();
    return status.type() == fs::file_type::not_found ? "it does not exist" : "it is not a folder";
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

ScenarioSetOutcome GenerateScenarioSet(const ScenarioSetRequest& request, ProgressBarInterface* progress,
                                       StatusLabelInterface* status)
{
    if (request.setName.empty()) return Information("Need to provide a name for the scenario set");
    if (request.databasePath.empty()) return Information("Need to select a yield curves database");
    // The name becomes a folder of the working folder and the prefix of every file in it.
    if (const std::string name = SetNameProblem(request.workingFolder, request.setName); !name.empty())
        return Information(name);
    const std::string folder = request.workingFolder + "/" + request.setName;
    const std::string problem = SetFolderProblem(request.workingFolder, folder);
    if (!problem.empty()) return Error(problem);

    auto generator = std::make_unique<DMR_ShortRate_IntGenerator>();
    auto grid = std::make_unique<StateVariableFitterClass>();
    generator->curveDatabase = grid.get();
    ApplyStartingRates(*generator, request.startingRates);
    generator->generationThreads = request.threads;
    generator->scenarioProgress = progress;

    Tell(status, "Generating scenarios...");
    std::unique_ptr<ParameterListClass> parameters = grid->ReadFile(request.databasePath);
    // A missing or partial database would give curves that do not exist: nothing is generated from it.
    if (!grid->IsComplete())
        return Refusal(grid->IncompleteMessage(request.databasePath), "File read error", MessageIcon::Error);
    generator->SetParameters(std::move(parameters));

    const int months = request.numYears * 12;
    std::vector<std::string> fundNames;
    for (const auto& entry : generator->funds) fundNames.push_back(entry.first);
    bool made = false;
    const std::string unmade = MakeSetFolder(folder, made);
    if (!unmade.empty()) return Error(unmade);
    // The files' temporaries are opened before the generation: what keeps the folder from taking them
    // (no permission, a read-only disk) is told now, not after the long work.
    ScenarioSetStreamClass stream(SetSaveMode::OwnFolder);
    if (!stream.Open(folder, request.setName, fundNames)) {
        RemoveSetFolderIfMade(folder, made);
        return Error("The scenario set folder " + folder + " cannot be written to: " + stream.Failure().reason + ".");
    }
    StreamedSetOutcome streamed;
    try {
        streamed = stream.Write(*generator, request.numScenarios, months, request.blockSize,
                                [&] { Tell(status, "Writing scenario files to folder " + folder); });
    } catch (const std::exception& e) {
        // A model state that stopped being a number.
        RemoveSetFolderIfMade(folder, made);
        return Error(e.what());
    }
    if (!streamed.written) {
        RemoveSetFolderIfMade(folder, made);
        return Error(SetSaveFailureText(streamed.failure));
    }
    ScenarioSetOutcome outcome;
    outcome.written = true;
    outcome.folder = folder;
    outcome.blocksInFlightAtMost = streamed.blocksInFlightAtMost;
    outcome.message = ScenarioSetWrittenText(request.numScenarios, folder);
    Tell(status, outcome.message);
    return outcome;
}

ScenarioSetOutcome GenerateCIR3ScenarioSet(CIR3_ShortRate_IntGenerator& generator, const CIR3ScenarioSetRequest& request,
                                           ProgressBarInterface* progress, StatusLabelInterface* status)
{
    const std::string& folder = request.workingFolder;
    if (request.setName.empty()) return Information("Need to provide a name for the scenario set");
    // The name is the prefix of files written into the working folder: one that reaches elsewhere, or whose
    // files could not be named there, is refused.
    if (const std::string name = SetNameProblem(folder, request.setName); !name.empty()) return Information(name);
    const std::string problem = WorkingFolderProblem(folder);
    if (!problem.empty())
        return Error("The scenario files cannot be written to the working folder " + folder + ": " + problem + ".");
    const std::vector<std::string> files = ScenarioSetStreamClass::FileNames(folder, request.setName, {});
    const std::string blocked = EntryInTheWay(files);
    if (!blocked.empty()) return Error("The scenario file " + blocked + " cannot be written: a folder of that name is in the way.");
    for (int i = 0; i < 10; ++i)
        generator.stateVariables->SetValue(CIR3_ShortRate_IntGenerator::kStartingRateNames[static_cast<std::size_t>(i)],
                                           request.startingRates[static_cast<std::size_t>(i)]);
    // Parameters that leave the model undefined are told before a file is opened.
    generator.LoadParameters();
    const std::string undefined = generator.ParameterProblem();
    if (!undefined.empty()) return Error(undefined);

    // The files go into the working folder itself, whatever the set is named: a set named like that
    // folder still replaces only its own files there.
    ScenarioSetStreamClass stream(SetSaveMode::InsideFolder);
    if (!stream.Open(folder, request.setName, {}))
        return Error("The scenario files cannot be written to the working folder " + folder + ": " +
                     stream.Failure().reason + ".");
    generator.generationThreads = request.threads;
    generator.scenarioProgress = progress;
    Tell(status, "Generating scenarios...");
    StreamedSetOutcome streamed;
    try {
        streamed = stream.Write(generator, request.numScenarios, request.numYears * 12, request.blockSize,
                                [&] { Tell(status, "Writing scenario files to the working folder..."); });
    } catch (const std::exception& e) {
        return Error(e.what());
    }
    if (!streamed.written) return Error(SetSaveFailureText(streamed.failure));
    ScenarioSetOutcome outcome;
    outcome.written = true;
    outcome.folder = folder;
    outcome.blocksInFlightAtMost = streamed.blocksInFlightAtMost;
    outcome.message = ScenarioSetWrittenText(request.numScenarios, folder);
    return outcome;
}
