#pragma once
// Fuzz targets of the readers of outside input. Each target is a plain function fed arbitrary bytes: the
// libFuzzer entry (tests/fuzz/entry) calls one of them, the replay test calls every one on the stored
// corpora and findings. Besides not crashing, each target checks what its reader promises about bad
// input (a failure reported as one, nothing half-replaced); a broken promise goes to the check handler.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using FuzzTargetFunction = void (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;           // the executable is fuzz_<name>; its corpus tests/fuzz/corpus/<name>
    FuzzTargetFunction run;
};

// Every target this build has (the answer parser only where Qt is built).
const std::vector<FuzzTarget>& FuzzTargets();

// Called with the target's name and what went wrong when a promise is broken. The default aborts, so
// that the fuzzer records the input; the replay test records the failure and lets the target go on.
using FuzzCheckHandler = std::function<void(const std::string& target, const std::string& what)>;
void SetFuzzCheckHandler(FuzzCheckHandler handler);
void ReportFuzzCheckFailure(const char* target, const std::string& what);

#define FUZZ_CHECK(target, condition, what)                                                          \
    do {                                                                                               \
        if (!(condition)) ReportFuzzCheckFailure(target, std::string(what) + " [" #condition "]");    \
    } while (0)

// A temporary folder of its own for one call of a target, removed with everything in it at the end.
class FuzzScratchFolder {
public:
    FuzzScratchFolder();
    ~FuzzScratchFolder();
    FuzzScratchFolder(const FuzzScratchFolder&) = delete;
    FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;
    const std::string& Path() const { return path; }
    // Writes bytes to <folder>/<name> and gives the full path.
    std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) const;
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path;
};

// Splits the input at each "\n@@\n" (the way the several-file targets get one piece per file).
std::vector<std::string> SplitFuzzInput(const std::uint8_t* data, std::size_t size);

// Engine-wide seams made silent and headless (no message boxes on standard error, no waiting).
void SilenceEngineSeams();

void FuzzCSV(const std::uint8_t* data, std::size_t size);
void FuzzNumberRows(const std::uint8_t* data, std::size_t size);
void FuzzNumberText(const std::uint8_t* data, std::size_t size);
void FuzzParameterList(const std::uint8_t* data, std::size_t size);
void FuzzDMRParameters(const std::uint8_t* data, std::size_t size);
void FuzzArray2D(const std::uint8_t* data, std::size_t size);
void FuzzCurvesFile(const std::uint8_t* data, std::size_t size);
void FuzzHistoricalCurves(const std::uint8_t* data, std::size_t size);
void FuzzScenarioFile(const std::uint8_t* data, std::size_t size);
void FuzzScenarioFolder(const std::uint8_t* data, std::size_t size);
void FuzzConningImport(const std::uint8_t* data, std::size_t size);
void FuzzObservationAnswer(const std::uint8_t* data, std::size_t size);
