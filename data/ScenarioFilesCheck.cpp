#include "data/ScenarioFilesCheck.h"

std::optional<ScenarioFileCheckFailure> CheckScenarioFiles(const std::vector<ScenarioFileToCheck>& files,
                                                           const std::function<void(std::size_t file)>& beforeFile)
{
    ScenarioSetClass scratch;
    bool measured = false; // the set holds scenarios that later files must match
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (beforeFile) beforeFile(i);
        if (!scratch.ReadScenarioFile(files[i].path, files[i].kind))
            return ScenarioFileCheckFailure{i, scratch.lastReadReason};
        if (scratch.readFund.empty()) {
            measured = true; // a rate file: its series stay in the set's scenarios
            continue;
        }
        // A fund file: kept when nothing before it gives the measure, released otherwise.
        if (!measured) {
            scratch.StoreFund(files[i].path, std::move(scratch.readFund));
            measured = true;
        }
        scratch.readFund.clear();
        scratch.currentFund.clear();
    }
    return std::nullopt;
}
