#include "data/AtomicSave.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetName.h"
#include "models/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "models/StateVariableFitter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::array<double, 10> kStart = {0.0540, 0.0526, 0.0479, 0.0423, 0.0401,
                                       0.0384, 0.0388, 0.0388, 0.0420, 0.0403};

// A working folder holding the small database, and a request of a few short scenarios into it.
struct RequestFixture {
    TempFolder root;
    std::string working = root.File("work");
    ScenarioSetRequest request;
    RecordingProgressBar bar;
    RecordingStatusLabel status;
    RequestFixture()
    {
        fs::create_directory(working);
        fs::copy_file(FixturePath("small_dmr.curves"), working + "/small.curves");
        request.databasePath = working + "/small.curves";
        request.startingRates = kStart;
        request.numScenarios = 120;
        request.numYears = 3;
        request.workingFolder = working;
        request.setName = "Run1";
        request.threads = 3;
    }
    ScenarioSetOutcome Run() { return GenerateScenarioSet(request, &bar, &status); }
    bool GenerationStarted() const
    {
        return std::find(status.texts.begin(), status.texts.end(), "Converting from spot rates to bond rates...") !=
               status.texts.end();
    }
};

// The files of a set in the order they are written: the rates by maturity, then the funds by name.
std::vector<std::string> SetFileNames(const std::string& name)
{
    std::vector<std::string> files;
    for (const std::string& label : ScenarioSetClass::maturityLabels) files.push_back(name + "_" + label + ".csv");
    std::vector<std::string> funds(std::begin(ScenarioSetClass::fundTypeNames), std::end(ScenarioSetClass::fundTypeNames));
    std::sort(funds.begin(), funds.end());
    for (const std::string& fund : funds) files.push_back(name + "_" + fund + ".csv");
    return files;
}

// The set written step by step as the window used to: read the database, generate, convert, write.
void WriteStepByStep(const ScenarioSetRequest& request, const std::string& folder)
{
    DMR_ShortRate_IntGenerator generator;
    StateVariableFitterClass grid;
    generator.curveDatabase = &grid;
    for (int i = 0; i < 10; ++i)
        generator.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], request.startingRates[i]);
    generator.SetParameters(grid.ReadFile(request.databasePath));
    generator.generationThreads = 1;
    auto set = generator.GenerateScenarios(request.numScenarios, request.numYears * 12);
    set->ConvertSpotToParYields(nullptr, 1);
    set->name = request.setName;
    set->fileThreads = 1;
    fs::create_directory(folder);
    ASSERT_TRUE(set->WriteScenarios(folder)) << set->lastWriteFailure.Describe();
}

} // namespace

TEST(ScenarioSetRequest, WritesTheSameBytesAsTheStepsOneByOneAndSaysSo)
{
    RequestFixture f;
    const ScenarioSetOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.written) << outcome.message;
    const std::string folder = f.working + "/Run1";
    EXPECT_EQ(outcome.folder, folder);
    EXPECT_EQ(outcome.message, "120 scenarios written to folder " + folder);
    EXPECT_EQ(f.status.text, outcome.message);
    EXPECT_TRUE(f.status.visible);
    const std::vector<std::string> stages = {"Generating scenarios...", "Converting from spot rates to bond rates...",
                                             "Writing scenario files to folder " + folder, outcome.message};
    EXPECT_EQ(f.status.texts, stages);

    const std::string reference = f.root.File("reference");
    WriteStepByStep(f.request, reference);
    std::vector<std::string> expected = SetFileNames("Run1");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(FileNamesIn(folder), expected);
    for (const std::string& file : expected) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadFileBytes(folder + "/" + file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == ReadFileBytes(reference + "/" + file));
    }
}

TEST(ScenarioSetRequest, TheBarMovesWhileTheFilesAreWritten)
{
    RequestFixture f;
    f.request.numScenarios = 3000;   // rate files of several text blocks each
    f.request.numYears = 1;
    ASSERT_TRUE(f.Run().written);
    // The writing stage counts the rows of all twenty files.
    EXPECT_EQ(f.bar.max, 20 * 3000);
    std::vector<int> writing;
    for (int p : f.bar.positions)
        if (p > 3000 || !writing.empty()) writing.push_back(p);
    ASSERT_GE(writing.size(), 20u);
    EXPECT_TRUE(std::is_sorted(writing.begin(), writing.end() - 1));
    EXPECT_EQ(writing[writing.size() - 2], 20 * 3000);
    EXPECT_EQ(f.bar.position, 0);
}

TEST(ScenarioSetRequest, EveryProblemOfTheRequestIsToldBeforeAnyGeneration)
{
    const std::string tooLong(240, 'a');
    // The longest file name with the temporary's suffix passes 255 bytes, though the folder's own name fits.
    const std::string longForTemporaries(255 - 29 - TemporaryNameExtraBytes() + 1, 'b');
    const struct {
        const char* what;
        std::function<void(RequestFixture&)> arrange;
        const char* caption;
        std::function<std::string(const RequestFixture&)> text;
    } cases[] = {
        {"no name", [](RequestFixture& f) { f.request.setName.clear(); }, "Information",
         [](const RequestFixture&) { return std::string("Need to provide a name for the scenario set"); }},
        {"no database", [](RequestFixture& f) { f.request.databasePath.clear(); }, "Information",
         [](const RequestFixture&) { return std::string("Need to select a yield curves database"); }},
        {"a name leaving the folder", [](RequestFixture& f) { f.request.setName = "../x"; }, "Information",
         [](const RequestFixture&) { return UnusableScenarioSetNameMessage(); }},
        {"a name too long for the file system", [&](RequestFixture& f) { f.request.setName = tooLong; }, "Information",
         [](const RequestFixture&) { return UnusableScenarioSetNameMessage(); }},
        {"a name too long for the temporaries", [&](RequestFixture& f) { f.request.setName = longForTemporaries; },
         "Information", [](const RequestFixture&) { return UnusableScenarioSetNameMessage(); }},
        {"a file in the way", [](RequestFixture& f) { WriteFileBytes(f.working + "/Run1", "a file"); }, "Error",
         [](const RequestFixture& f) {
             return "The scenario set folder " + f.working + "/Run1 cannot be created: a file of that name is in the way.";
         }},
        {"no working folder", [](RequestFixture& f) { f.request.workingFolder = f.root.File("gone"); }, "Error",
         [](const RequestFixture& f) { return "The working folder " + f.root.File("gone") + " does not exist."; }},
        {"no database file", [](RequestFixture& f) { f.request.databasePath = f.working + "/missing.curves"; },
         "File read error", [](const RequestFixture& f) {
             StateVariableFitterClass grid;
             grid.ReadFile(f.working + "/missing.curves");
             return grid.IncompleteMessage(f.working + "/missing.curves");
         }},
        {"a set larger than memory", [](RequestFixture& f) { f.request.numScenarios = 2000000000; }, "Error",
         [](const RequestFixture&) { return std::string("There is not enough memory"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RequestFixture f;
        c.arrange(f);
        const auto before = FileNamesIn(f.working);
        const ScenarioSetOutcome outcome = f.Run();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, c.caption);
        // The memory check words its own reason after this text.
        EXPECT_EQ(outcome.message.substr(0, c.text(f).size()), c.text(f));
        EXPECT_FALSE(f.GenerationStarted());
        EXPECT_EQ(f.bar.max, 100) << "the generation set up its bar";
        if (fs::exists(f.working)) {
            EXPECT_EQ(FileNamesIn(f.working), before);
        }
    }
}

TEST(ScenarioSetRequest, AFolderThatRefusesFilesIsToldBeforeGeneratingAndLeftAsItWas)
{
    for (bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "an existing set folder" : "a new set folder");
        RequestFixture f;
        if (existing) fs::create_directory(f.working + "/Run1");
        SaveFaultInjection refused;
        refused.failAt = SaveFaultInjection::Step::Open;
        refused.error = EACCES;
        InstallSaveFaultInjection(refused);
        const ScenarioSetOutcome outcome = f.Run();
        ClearSaveFaultInjection();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, "Error");
        EXPECT_EQ(outcome.message, "The scenario set folder " + f.working + "/Run1 cannot be written to: Permission denied.");
        EXPECT_FALSE(f.GenerationStarted());
        EXPECT_EQ(fs::exists(f.working + "/Run1"), existing);
        if (existing) {
            EXPECT_TRUE(FileNamesIn(f.working + "/Run1").empty());
        }
    }
}

TEST(ScenarioSetRequest, AFailedWriteLeavesTheEarlierSetWholeAndNamesTheFile)
{
    RequestFixture f;
    ASSERT_TRUE(f.Run().written);
    const std::string folder = f.working + "/Run1";
    std::vector<std::string> earlier;
    for (const std::string& file : SetFileNames("Run1")) earlier.push_back(ReadFileBytes(folder + "/" + file));

    f.request.startingRates[7] = 0.06;   // another set, so a replaced file would show
    const struct {
        int file;   // counted from 0 in the order written
        SaveFaultInjection::Step step;
    } failures[] = {{0, SaveFaultInjection::Step::Write}, {9, SaveFaultInjection::Step::Write},
                    {19, SaveFaultInjection::Step::Fsync}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.file);
        SaveFaultInjection fault;
        fault.failAt = failure.step;
        fault.failAfterBytes = failure.step == SaveFaultInjection::Step::Write ? 500 : -1;
        fault.failFileIndex = failure.file + 1;   // the request's probe of the folder opens the first file
        InstallSaveFaultInjection(fault);
        const ScenarioSetOutcome outcome = f.Run();
        ClearSaveFaultInjection();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, "Error");
        EXPECT_NE(outcome.message.find(SetFileNames("Run1")[static_cast<std::size_t>(failure.file)]), std::string::npos)
            << outcome.message;
        EXPECT_NE(outcome.message.find("No space left on device"), std::string::npos) << outcome.message;
        std::vector<std::string> now;
        for (const std::string& file : SetFileNames("Run1")) now.push_back(ReadFileBytes(folder + "/" + file));
        EXPECT_TRUE(now == earlier);
        EXPECT_EQ(FileNamesIn(folder).size(), 20u);
    }
}
