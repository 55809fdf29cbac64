// The scenario-set files: whatever a file holds, a read leaves the set's shape whole: every scenario,
// of every kind, has numPeriods + 1 points and each kind holds numScenarios scenarios or none; a file with
// an empty line that more lines follow is never read.
#include "FuzzTargets.h"

#include "data/ScenarioSet.h"

#include <cmath>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>

namespace {

void CheckShape(const char* target, const ScenarioSetClass& set)
{
    const std::size_t n = static_cast<std::size_t>(set.numScenarios);
    const int points = set.numPeriods + 1;
    FUZZ_CHECK(target, set.numScenarios >= 0 && set.numPeriods >= 0, "a negative shape");
    FUZZ_CHECK(target, set.scenarios.empty() || set.scenarios.size() == n, "the rate scenarios differ in number from the set");
    for (const auto& s : set.scenarios)
        FUZZ_CHECK(target, s && s->numPoints == points, "a rate scenario of another length than the set");
    for (const auto& [fund, list] : set.fundScenarios) {
        FUZZ_CHECK(target, list.empty() || list.size() == n, "fund " + fund + " differs in number from the set");
        for (const auto& s : list) FUZZ_CHECK(target, s && s->numPoints == points, "a scenario of fund " + fund + " of another length");
    }
    for (const FundScenarioClass* s : set.currentFund)
        FUZZ_CHECK(target, s && s->numPoints == points, "a current fund scenario of another length");
    FUZZ_CHECK(target, set.currentFund.empty() || set.currentFund.size() == n, "the current fund differs in number from the set");
    FUZZ_CHECK(target, set.readFund.empty() || set.readFund.size() == n, "the fund just read differs in number from the set");
    for (const auto& s : set.readFund) FUZZ_CHECK(target, s && s->numPoints == points, "a fund scenario just read of another length");
    for (const std::string& fund : set.fundNames)
        FUZZ_CHECK(target, set.fundScenarios.count(fund) == 1, "listed fund " + fund + " has no scenarios");
}

// Whether file has an empty line (a line end with at most one CR before it, at the start of a line)
// followed by a line that is not empty: worked out apart from the readers' own line splitting.
bool HasEmptyLineInside(const std::uint8_t* file, std::size_t size)
{
    bool emptySeen = false;
    std::size_t start = 0;
    for (std::size_t k = 0; k <= size; ++k) {
        if (k < size && file[k] != '\n') continue;
        std::size_t end = k;
        if (end > start && file[end - 1] == '\r') --end;
        const bool empty = end == start;
        const bool last = k == size;   // the text after the last line end, a line only when not empty
        if (empty && !last) emptySeen = true;
        else if (!empty && emptySeen) return true;
        start = k + 1;
    }
    return false;
}

const char* const kFileNames[] = {"S_10yr.csv", "UST_3m.csv", "S_Money market.csv", "S_other.csv"};

} // namespace

// The first byte picks the set the file is read into (empty, or two rate scenarios of three months with
// one fund), the file's name and the kind expected; the rest is the file.
void FuzzScenarioFile(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kTarget = "scenario_file";
    SilenceEngineSeams();
    if (size == 0) return;
    const std::uint8_t choice = data[0];
    FuzzScratchFolder folder;
    const std::string path = folder.Write(kFileNames[choice & 3], data + 1, size - 1);
    const ScenarioFileKind expected = static_cast<ScenarioFileKind>((choice >> 2) % 3);
    std::unique_ptr<ScenarioSetClass> set;
    if (choice & 0x20) set = std::make_unique<ScenarioSetClass>(2, 3, std::vector<std::string>{"Money market"});
    else set = std::make_unique<ScenarioSetClass>();
    set->fileThreads = 1;
    const int scenariosBefore = set->numScenarios;
    const int periodsBefore = set->numPeriods;
    bool ok = false;
    try {
        ok = set->ReadScenarioFile(path, expected);
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("reading threw: ") + e.what());
    }
    if (!ok) FUZZ_CHECK(kTarget, set->numScenarios == scenariosBefore && set->numPeriods == periodsBefore,
                        "a failed read changed the set's shape");
    if (HasEmptyLineInside(data + 1, size - 1)) FUZZ_CHECK(kTarget, !ok, "a file with an empty line inside was read");
    CheckShape(kTarget, *set);
    // A fund file read gives a finite return at every month, whatever wealth it holds.
    for (const auto& scenario : set->readFund)
        for (int t = 0; scenario && t < scenario->numPoints; ++t)
            FUZZ_CHECK(kTarget, std::isfinite(scenario->periodReturn[t]), "a fund file gave a return that is not finite");
}

// The input is cut at each "\n@@\n" into the set's ten rate files, then its ten fund files, in order.
void FuzzScenarioFolder(const std::uint8_t* data, std::size_t size)
{
    constexpr const char* kTarget = "scenario_folder";
    SilenceEngineSeams();
    FuzzScratchFolder scratch;
    const std::string folder = scratch.Path() + "/S";
    const std::vector<std::string> pieces = SplitFuzzInput(data, size);
    if (mkdir(folder.c_str(), 0700) != 0) {
        ReportFuzzCheckFailure(kTarget, "cannot create the set folder");
        return;
    }
    for (std::size_t k = 0; k < pieces.size() && k < 20; ++k) {
        const std::string name = k < 10 ? "S/S_" + ScenarioSetClass::maturityLabels[k] + ".csv"
                                        : "S/S_" + ScenarioSetClass::fundTypeNames[k - 10] + ".csv";
        scratch.Write(name, pieces[k]);
    }
    ScenarioSetClass set;
    set.fileThreads = 1;
    try {
        // The two folder readers in turn, as the windows call them.
        const bool all = set.ReadInterestScenarios(folder) && set.ReadFundScenarios(folder) &&
                         set.fundNames.size() == std::size(ScenarioSetClass::fundTypeNames);
        if (all) FUZZ_CHECK(kTarget, set.scenarios.size() == static_cast<std::size_t>(set.numScenarios) && set.numScenarios > 0,
                            "a complete read without rate scenarios");
    } catch (const std::exception& e) {
        ReportFuzzCheckFailure(kTarget, std::string("reading threw: ") + e.what());
    }
    CheckShape(kTarget, set);
}
