#include "models/ScenarioSetRequest.h"

#include "data/AtomicSave.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetName.h"
#include "models/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetStream.h"
#include "models/StateVariableFitter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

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

// The longest file name of a set (the fund with the longest name).
std::string LongestFileName(const std::string& setName)
{
    std::string longest;
    auto consider = [&](const std::string& suffix) {
        const std::string file = setName + "_" + suffix + ".csv";
        if (file.size() > longest.size()) longest = file;
    };
    for (const std::string& label : ScenarioSetClass::maturityLabels) consider(label);
    for (const std::string& fund : ScenarioSetClass::fundTypeNames) consider(fund);
    return longest;
}

// Whether the longest file of the set, as the temporary the save writes first, fits the file system's
// limit on a name in the working folder.
bool NameFitsFileSystem(const std::string& workingFolder, const std::string& setName)
{
    long limit = ::pathconf(PathFromUtf8(workingFolder).c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    const std::size_t longest = LongestFileName(setName).size() + TemporaryNameExtraBytes();
    return longest <= static_cast<std::size_t>(limit);
}

// Why the set's folder cannot be used, without making anything (empty when it can be).
std::string FolderProblem(const std::string& workingFolder, const std::string& folder)
{
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(folder), error);
    if (fs::is_directory(status)) {
        if (::access(PathFromUtf8(folder).c_str(), W_OK | X_OK) != 0)
            return "The scenario set folder " + folder + " cannot be written to: " + std::strerror(errno) + ".";
        return std::string();
    }
    if (fs::exists(status))
        return "The scenario set folder " + folder + " cannot be created: a file of that name is in the way.";
    // Only the set's own folder is ever created: the working folder must be there.
    if (!fs::is_directory(PathFromUtf8(workingFolder), error))
        return "The working folder " + workingFolder + " does not exist.";
    if (::access(PathFromUtf8(workingFolder).c_str(), W_OK | X_OK) != 0)
        return "The scenario set folder " + folder + " cannot be created: " + std::strerror(errno) + ".";
    return std::string();
}

// Makes the set's folder when it is missing (made := true then).
std::string MakeFolder(const std::string& folder, bool& made)
{
    std::error_code error;
    made = false;
    if (fs::is_directory(PathFromUtf8(folder), error)) return std::string();
    if (!fs::create_directory(PathFromUtf8(folder), error))
        return "The scenario set folder " + folder + " cannot be created: " +
               (error ? error.message() : std::string("unknown reason")) + ".";
    made = true;
    return std::string();
}

void RemoveIfMade(const std::string& folder, bool made)
{
    std::error_code error;
    if (made) fs::remove(PathFromUtf8(folder), error);   // only while still empty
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
    if (!IsUsableScenarioSetName(request.setName) || !NameFitsFileSystem(request.workingFolder, request.setName))
        return Information(UnusableScenarioSetNameMessage());
    const std::string folder = request.workingFolder + "/" + request.setName;
    const std::string problem = FolderProblem(request.workingFolder, folder);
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
    const std::string unmade = MakeFolder(folder, made);
    if (!unmade.empty()) return Error(unmade);
    // The files' temporaries are opened before the generation: what keeps the folder from taking them
    // (no permission, a read-only disk) is told now, not after the long work.
    ScenarioSetStreamClass stream;
    if (!stream.Open(folder, request.setName, fundNames)) {
        RemoveIfMade(folder, made);
        return Error("The scenario set folder " + folder + " cannot be written to: " + stream.Failure().reason + ".");
    }
    StreamedSetOutcome streamed;
    try {
        streamed = stream.Write(*generator, request.numScenarios, months, request.blockSize,
                                [&] { Tell(status, "Writing scenario files to folder " + folder); });
    } catch (const std::exception& e) {
        // A model state that stopped being a number.
        RemoveIfMade(folder, made);
        return Error(e.what());
    }
    if (!streamed.written) {
        RemoveIfMade(folder, made);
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
