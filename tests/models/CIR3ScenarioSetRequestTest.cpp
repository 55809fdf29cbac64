#include "data/AtomicSave.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFolder.h"
#include "models/cir3/CIR3_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "models/ScenarioSetStream.h"
#include "models/RequestFixtures.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/ReadOnlyParentFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> RateFileNames(const std::string& name)
{
    std::vector<std::string> files;
    for (const std::string& label : ScenarioSetClass::maturityLabels) files.push_back(name + "_" + label + ".csv");
    return files;
}

void SetStart(CIR3_ShortRate_IntGenerator& generator)
{
    for (int i = 0; i < 10; ++i)
        generator.stateVariables->SetValue(CIR3_ShortRate_IntGenerator::kStartingRateNames[static_cast<std::size_t>(i)],
                                           kRequestStart[static_cast<std::size_t>(i)]);
}

// The set as the CIR3 window wrote it before it streamed: the whole set generated in memory, converted,
// then written into folder.
void WriteInMemory(int numScenarios, int numPeriods, const std::string& name, const std::string& folder)
{
    CIR3_ShortRate_IntGenerator generator;
    SetStart(generator);
    auto set = generator.GenerateScenarios(numScenarios, numPeriods);
    set->ConvertSpotToParYields(nullptr, 1);
    set->name = name;
    set->fileThreads = 1;
    fs::create_directories(folder);
    ASSERT_TRUE(set->WriteScenarios(folder, SetSaveMode::InsideFolder)) << set->lastWriteFailure.Describe();
}

void ExpectSameFiles(const std::string& name, const std::string& folder, const std::string& reference)
{
    for (const std::string& file : RateFileNames(name)) {
        SCOPED_TRACE(file);
        const std::string bytes = ReadFileBytes(folder + "/" + file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == ReadFileBytes(reference + "/" + file));
    }
}

} // namespace

// The streamed road gives the in-memory road's files byte for byte, whatever the count of scenarios, the
// threads, the block size, and with months whose odd count of draws carries a normal value from one
// scenario into the next. The generator is left as the sequential run leaves it.
TEST(CIR3ScenarioSetRequest, TheStreamedSetIsTheInMemorySetByteForByte)
{
    const struct {
        int scenarios;
        int months;
        int threads;
        int blockSize;
    } cases[] = {{1, 7, 1, 0}, {5, 13, 3, 2}, {37, 25, 4, 5}, {120, 36, 8, 0}, {101, 1, 2, 3}, {64, 360, 5, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenarios << " scenarios of " << c.months << " months on " << c.threads
                                        << " threads in blocks of " << c.blockSize);
        TempFolder root;
        WriteInMemory(c.scenarios, c.months, "Set", root.File("memory"));
        CIR3_ShortRate_IntGenerator sequential;
        SetStart(sequential);
        sequential.GenerateScenarios(c.scenarios, c.months);

        CIR3_ShortRate_IntGenerator generator;
        SetStart(generator);
        generator.generationThreads = c.threads;
        fs::create_directory(root.File("streamed"));
        ScenarioSetStreamClass stream(SetSaveMode::InsideFolder);
        ASSERT_TRUE(stream.Open(root.File("streamed"), "Set", {}));
        const StreamedSetOutcome outcome = stream.Write(generator, c.scenarios, c.months, c.blockSize);
        ASSERT_TRUE(outcome.written) << outcome.failure.Describe();
        EXPECT_EQ(FileNamesIn(root.File("streamed")).size(), 10u);
        ExpectSameFiles("Set", root.File("streamed"), root.File("memory"));
        EXPECT_EQ(generator.seed, sequential.seed);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(generator.factors[j], sequential.factors[j]);
    }
}

// The request writes the ten rate files into the working folder itself, tells its stages, moves the bar
// through one pass and holds only a few blocks at once.
TEST(CIR3ScenarioSetRequest, WritesTheRateFilesIntoTheWorkingFolderThroughOnePass)
{
    CIR3RequestFixture f;
    WriteFileBytes(f.working + "/notes.txt", "the user's own file");
    f.request.numScenarios = 400;
    f.request.numYears = 1;
    f.request.blockSize = 20;
    const ScenarioSetOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.written) << outcome.message;
    EXPECT_EQ(outcome.folder, f.working);
    EXPECT_EQ(f.status.texts,
              (std::vector<std::string>{"Generating scenarios...", "Writing scenario files to the working folder..."}));
    std::vector<std::string> expected = RateFileNames("Run1");
    expected.push_back("notes.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(f.working), expected);
    WriteInMemory(400, 12, "Run1", f.root.File("memory"));
    ExpectSameFiles("Run1", f.working, f.root.File("memory"));

    EXPECT_EQ(f.bar.max, 400);
    std::vector<int> moves;
    for (int n = 50; n <= 400; n += 50) moves.push_back(n);
    moves.push_back(0);
    EXPECT_EQ(std::vector<int>(f.bar.positions.begin() + 1, f.bar.positions.end()), moves);
    EXPECT_GE(outcome.blocksInFlightAtMost, 1);
    EXPECT_LE(outcome.blocksInFlightAtMost, 5);
}

// A set named like the working folder is written inside it like any other: the working folder stays the
// same folder with everything else it holds, and the folder above it, which the user may not be allowed to
// write, is left alone.
TEST(CIR3ScenarioSetRequest, ASetNamedLikeTheWorkingFolderIsWrittenInsideIt)
{
    CIR3RequestFixture f;
    f.request.setName = fs::path(f.working).filename().string();
    WriteFileBytes(f.working + "/notes.txt", "the user's own file");
    fs::create_directory(f.working + "/Other");
    struct stat before {};
    ASSERT_EQ(::stat(f.working.c_str(), &before), 0);
    ReadOnlyParentFileSystem readOnlyParent(f.root.Path());
    const ScenarioSetOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.written) << outcome.message;
    EXPECT_EQ(readOnlyParent.Touched(), 0);
    struct stat after {};
    ASSERT_EQ(::stat(f.working.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    std::vector<std::string> expected = RateFileNames(f.request.setName);
    expected.push_back("notes.txt");
    expected.push_back("Other");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNamesIn(f.working), expected);
    EXPECT_EQ(ReadFileBytes(f.working + "/notes.txt"), "the user's own file");
    EXPECT_EQ(FileNamesIn(f.root.Path()), std::vector<std::string>{fs::path(f.working).filename().string()});
}

// A working folder that refuses new files (no permission) is told before generating, naming the reason.
TEST(CIR3ScenarioSetRequest, AWorkingFolderThatRefusesFilesIsToldBeforeGenerating)
{
    CIR3RequestFixture f;
    SaveFaultInjection refused;
    refused.failAt = SaveFaultInjection::Step::Open;
    refused.error = EACCES;
    InstallSaveFaultInjection(refused);
    const ScenarioSetOutcome outcome = f.Run();
    ClearSaveFaultInjection();
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.caption, "Error");
    EXPECT_EQ(outcome.message,
              "The scenario files cannot be written to the working folder " + f.working + ": Permission denied.");
    EXPECT_FALSE(f.GenerationStarted());
    EXPECT_TRUE(FileNamesIn(f.working).empty());
}
