/*
 * Shared machinery for all the fuzz targets: a process-wide check handler behind
 * ReportFuzzCheckFailure, scratch folders that hold each call's input files, the splitter for
 * several-file inputs, the silencing of engine seams, and the table that maps each target's name
 * to its function. The libFuzzer entry and the replay test both look targets up in that table. The
 * replay test swaps the handler, while the fuzzer keeps the aborting default.
 */
#include "FuzzTargets.h"

#include "data/UiSeams.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

FuzzCheckHandler& Handler()
{
    // A function-local static is built on first use, so it is ready whatever order other files'
    // statics initialise in.
    static FuzzCheckHandler handler;
    return handler;
}

} // namespace

void SetFuzzCheckHandler(FuzzCheckHandler handler)
{
    Handler() = std::move(handler);
}

void ReportFuzzCheckFailure(const char* target, const std::string& what)
{
    if (Handler()) {
        Handler()(target, what);
        return;
    }
    // No handler set: print and abort, so the fuzzer keeps the input as a crash.
    std::fprintf(stderr, "fuzz check failed in %s: %s\n", target, what.c_str());
    std::abort();
}

FuzzScratchFolder::FuzzScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "gen-fuzz-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX in place, hence the writable buffer from data().
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder for the fuzz target");
    path = pattern;
}

FuzzScratchFolder::~FuzzScratchFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string FuzzScratchFolder::Write(const std::string& name, const std::uint8_t* data, std::size_t size) const
{
    return Write(name, std::string(reinterpret_cast<const char*>(data), size));
}

std::string FuzzScratchFolder::Write(const std::string& name, const std::string& bytes) const
{
    const std::string full = path + "/" + name;
    // Test input for the reader under test, never a user's file.
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write the fuzz input " + full);
    return full;
}

std::vector<std::string> SplitFuzzInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string separator = "\n@@\n";
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // E.g. "a\n@@\nb" gives "a\n" and "b"; input without a separator, empty input included, gives
    // one piece.
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) break;
        pieces.push_back(text.substr(start, at - start + 1));   // the piece keeps its line end
        start = at + separator.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

void SilenceEngineSeams()
{
    SetMessageBoxHandler([](const std::string&, const std::string&, MessageIcon, MessageButtons) {
        return MessageAnswer::No;
    });
    SetWaitWindowFactory({});
    SetProcessPendingMessagesHook({});
    // The history's default constructor must not pick up a real working folder.
    SetWorkingFolderProvider([] { return std::string("/nonexistent-fuzz-working-folder"); });
}

const std::vector<FuzzTarget>& FuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"csv", FuzzCSV},
        {"number_rows", FuzzNumberRows},
        {"number_text", FuzzNumberText},
        {"parameter_list", FuzzParameterList},
        {"dmr_parameters", FuzzDMRParameters},
        {"array2d", FuzzArray2D},
        {"curves_file", FuzzCurvesFile},
        {"historical_curves", FuzzHistoricalCurves},
        {"scenario_file", FuzzScenarioFile},
        {"scenario_folder", FuzzScenarioFolder},
        {"conning", FuzzConningImport},
#ifdef GEN_FUZZ_WITH_QT
        {"observation_answer", FuzzObservationAnswer},
#endif
    };
    return targets;
}
