#pragma once
// A working folder and a request of a few short scenarios into it, for each of the two generation requests:
// the DMR set (with the small database in the folder) and the CIR3 set (with the window's generator).
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "support/TestSupport.h"

#include <array>
#include <filesystem>
#include <string>

inline const std::array<double, 10> kRequestStart = {0.0540, 0.0526, 0.0479, 0.0423, 0.0401,
                                                     0.0384, 0.0388, 0.0388, 0.0420, 0.0403};

// A folder beside the working folder, outside it.
inline std::string FolderOutside(const TempFolder& root)
{
    std::filesystem::create_directories(root.File("elsewhere"));
    return root.File("elsewhere");
}

struct RequestFixture {
    TempFolder root;
    std::string working = root.File("work");
    ScenarioSetRequest request;
    RecordingProgressBar bar;
    RecordingStatusLabel status;
    RequestFixture()
    {
        std::filesystem::create_directory(working);
        std::filesystem::copy_file(FixturePath("small_dmr.curves"), working + "/small.curves");
        request.databasePath = working + "/small.curves";
        request.startingRates = kRequestStart;
        request.numScenarios = 120;
        request.numYears = 3;
        request.workingFolder = working;
        request.setName = "Run1";
        request.threads = 3;
    }
    ScenarioSetOutcome Run() { return GenerateScenarioSet(request, &bar, &status); }
    std::string Outside() const { return FolderOutside(root); }
    // The generation sets the bar's maximum to the scenario count.
    bool GenerationStarted() const { return bar.max == request.numScenarios; }
};

struct CIR3RequestFixture {
    TempFolder root;
    std::string working = root.File("work");
    CIR3_ShortRate_IntGenerator generator;
    CIR3ScenarioSetRequest request;
    RecordingProgressBar bar;
    RecordingStatusLabel status;
    CIR3RequestFixture()
    {
        std::filesystem::create_directory(working);
        request.startingRates = kRequestStart;
        request.numScenarios = 60;
        request.numYears = 2;
        request.workingFolder = working;
        request.setName = "Run1";
        request.threads = 3;
    }
    ScenarioSetOutcome Run() { return GenerateCIR3ScenarioSet(generator, request, &bar, &status); }
    std::string Outside() const { return FolderOutside(root); }
    bool GenerationStarted() const { return bar.max == request.numScenarios; }
};
