#include "data/AtomicSave.h"
#include "data/SaveFileSystem.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFolder.h"
#include "data/ScenarioSetName.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetRequest.h"
#include "models/StateVariableFitter.h"
#include "models/GenerationFaults.h"
#include "models/RequestFixtures.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
    ASSERT_TRUE(set->WriteScenarios(folder, SetSaveMode::InsideFolder)) << set->lastWriteFailure.Describe();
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
    const std::vector<std::string> stages = {"Generating scenarios...", "Writing scenario files to folder " + folder,
                                             outcome.message};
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

TEST(ScenarioSetRequest, TheBarMovesThroughOnePassAndFewBlocksAreHeldAtOnce)
{
    RequestFixture f;
    f.request.numScenarios = 2000;
    f.request.numYears = 1;
    f.request.blockSize = 20;   // a hundred blocks
    const ScenarioSetOutcome outcome = f.Run();
    ASSERT_TRUE(outcome.written) << outcome.message;
    EXPECT_EQ(f.bar.max, 2000);
    std::vector<int> expected;
    for (int n = 50; n <= 2000; n += 50) expected.push_back(n);
    expected.push_back(0);
    // After the reset at the start: every fifty scenarios, then back to 0.
    const std::vector<int> moves(f.bar.positions.begin() + 1, f.bar.positions.end());
    EXPECT_EQ(moves, expected);
    // At least the block handed over and the next one's first phases; at most, while the disk lags, the two
    // blocks before the one handed over (being written or waiting), that one, and the two beyond it the
    // workers may go on with.
    EXPECT_GE(outcome.blocksInFlightAtMost, 2);
    EXPECT_LE(outcome.blocksInFlightAtMost, 5);
}

namespace {

// The refusals of both requests: each thing that would stop the set is told before anything is generated,
// and the working folder is left as it was. The rows every request shares come first, then each one's own.
template <class Fixture>
struct Refusal {
    const char* what;
    std::function<void(Fixture&)> arrange;
    const char* caption;
    std::function<std::string(const Fixture&)> text;
    bool toldBeforeAnyStage = true;   // nothing is said in the status line
};

std::string MissingWorkingFolderText(const RequestFixture&, const std::string& folder)
{
    return "The working folder " + folder + " does not exist.";
}

std::string MissingWorkingFolderText(const CIR3RequestFixture&, const std::string& folder)
{
    return "The scenario files cannot be written to the working folder " + folder + ": it does not exist.";
}

std::vector<Refusal<RequestFixture>> OwnRefusals(const RequestFixture&)
{
    return {
        {"no database", [](RequestFixture& f) { f.request.databasePath.clear(); }, "Information",
         [](const RequestFixture&) { return std::string("Need to select a yield curves database"); }},
        {"a file in the way of the set's folder", [](RequestFixture& f) { WriteFileBytes(f.working + "/Run1", "a file"); },
         "Error",
         [](const RequestFixture& f) {
             return "The scenario set folder " + f.working + "/Run1 cannot be created: a file of that name is in the way.";
         }},
        {"no database file", [](RequestFixture& f) { f.request.databasePath = f.working + "/missing.curves"; },
         "File read error",
         [](const RequestFixture& f) {
             StateVariableFitterClass grid;
             grid.ReadFile(f.working + "/missing.curves");
             return grid.IncompleteMessage(f.working + "/missing.curves");
         },
         false},
    };
}

std::vector<Refusal<CIR3RequestFixture>> OwnRefusals(const CIR3RequestFixture&)
{
    return {
        {"a working folder that is a file",
         [](CIR3RequestFixture& f) {
             WriteFileBytes(f.root.File("plain"), "a file");
             f.request.workingFolder = f.root.File("plain");
         },
         "Error",
         [](const CIR3RequestFixture& f) {
             return "The scenario files cannot be written to the working folder " + f.root.File("plain") +
                    ": it is not a folder.";
         }},
        {"a folder in the way of a file", [](CIR3RequestFixture& f) { fs::create_directory(f.working + "/Run1_5yr.csv"); },
         "Error",
         [](const CIR3RequestFixture& f) {
             return "The scenario file " + f.working + "/Run1_5yr.csv cannot be written: a folder of that name is in the way.";
         }},
        {"parameters that leave the model undefined",
         [](CIR3RequestFixture& f) { f.generator.parameters->SetValue("RN rev 2", 1.0); }, "Error",
         [](const CIR3RequestFixture&) {
             CIR3_ShortRate_IntGenerator undefined;
             undefined.parameters->SetValue("RN rev 2", 1.0);
             undefined.LoadParameters();
             return undefined.ParameterProblem();
         }},
    };
}

template <class Fixture>
std::vector<Refusal<Fixture>> Refusals()
{
    static const std::string tooLong(250, 'a');
    // The longest file name with the temporary's suffix passes 255 bytes, though the name's own files fit.
    static const std::string longForTemporaries(255 - 29 - TemporaryNameExtraBytes() + 1, 'b');
    std::vector<Refusal<Fixture>> rows = {
        {"no name", [](Fixture& f) { f.request.setName.clear(); }, "Information",
         [](const Fixture&) { return std::string("Need to provide a name for the scenario set"); }},
        {"a name leaving the folder", [](Fixture& f) { f.request.setName = "../x"; }, "Information",
         [](const Fixture&) { return UnusableScenarioSetNameMessage(); }},
        {"a name too long for the file system", [](Fixture& f) { f.request.setName = tooLong; }, "Information",
         [](const Fixture& f) { return SetNameProblem(f.working, tooLong); }},
        {"a name too long for the temporaries", [](Fixture& f) { f.request.setName = longForTemporaries; },
         "Information", [](const Fixture& f) { return SetNameProblem(f.working, longForTemporaries); }},
        {"a name the save reserves", [](Fixture& f) { f.request.setName = ".Run1.saving-99999-0"; }, "Information",
         [](const Fixture&) { return ScenarioSetNameProblem(".Run1.saving-99999-0"); }},
        // A link would lead the set's files elsewhere: outside the working folder, or into another set.
        {"a link to a folder outside", [](Fixture& f) { fs::create_directory_symlink(f.Outside(), f.working + "/Run1"); },
         "Information",
         [](const Fixture& f) {
             return "The scenario set name \"Run1\" is a symbolic link in the working folder " + f.working + ", to " +
                    f.Outside() + ": a set's files are never written through a link. Please choose another name.";
         }},
        {"a link to another set",
         [](Fixture& f) {
             fs::create_directory(f.working + "/Run0");
             fs::create_directory_symlink("Run0", f.working + "/Run1");
         },
         "Information",
         [](const Fixture& f) {
             return "The scenario set name \"Run1\" is a symbolic link in the working folder " + f.working +
                    ", to Run0: a set's files are never written through a link. Please choose another name.";
         }},
        {"no working folder", [](Fixture& f) { f.request.workingFolder = f.root.File("gone"); }, "Error",
         [](const Fixture& f) { return MissingWorkingFolderText(f, f.root.File("gone")); }},
    };
    for (Refusal<Fixture>& own : OwnRefusals(Fixture())) rows.push_back(std::move(own));
    return rows;
}

template <class Fixture>
class RequestRefusals : public testing::Test {};
using BothRequests = testing::Types<RequestFixture, CIR3RequestFixture>;
struct RequestName {
    template <class Fixture>
    static std::string GetName(int)
    {
        return std::is_same_v<Fixture, RequestFixture> ? "DMR" : "CIR3";
    }
};
TYPED_TEST_SUITE(RequestRefusals, BothRequests, RequestName);

} // namespace

TYPED_TEST(RequestRefusals, EveryProblemIsToldBeforeAnyGenerationAndTheFolderIsLeftAsItWas)
{
    for (const Refusal<TypeParam>& c : Refusals<TypeParam>()) {
        SCOPED_TRACE(c.what);
        TypeParam f;
        c.arrange(f);
        const auto before = FileNamesIn(f.working);
        const ScenarioSetOutcome outcome = f.Run();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, c.caption);
        EXPECT_EQ(outcome.message, c.text(f));
        EXPECT_FALSE(f.GenerationStarted());
        if (c.toldBeforeAnyStage) {
            EXPECT_TRUE(f.status.texts.empty());
        }
        EXPECT_EQ(FileNamesIn(f.working), before);
        if (fs::exists(f.working + "/Run0")) {
            EXPECT_TRUE(FileNamesIn(f.working + "/Run0").empty());
        }
        if (fs::exists(f.root.File("elsewhere"))) {
            EXPECT_TRUE(FileNamesIn(f.root.File("elsewhere")).empty());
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

TEST(ScenarioSetRequest, AWriteFailingMidStreamStopsTheGenerationAndLeavesTheEarlierSetWhole)
{
    RequestFixture f;
    // Files of about 2.5 MB: the failures below come while blocks are still being generated.
    f.request.numScenarios = 3000;
    f.request.numYears = 10;
    f.request.blockSize = 100;
    ASSERT_TRUE(f.Run().written);
    const std::string folder = f.working + "/Run1";
    std::vector<std::string> earlier;
    for (const std::string& file : SetFileNames("Run1")) earlier.push_back(ReadFileBytes(folder + "/" + file));

    f.request.startingRates[7] = 0.06;   // another set, so a replaced file would show
    for (int file : {0, 9, 19}) {
        SCOPED_TRACE(file);
        SaveFaultInjection fault;
        fault.failAt = SaveFaultInjection::Step::Write;
        fault.failAfterBytes = 600000;
        fault.failFileIndex = file;   // the files are opened in the order they are written
        InstallSaveFaultInjection(fault);
        f.bar.positions.clear();
        const ScenarioSetOutcome outcome = f.Run();
        ClearSaveFaultInjection();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, "Error");
        EXPECT_EQ(outcome.message, "The scenario set could not be written completely.\n" + folder + "/" +
                                       SetFileNames("Run1")[static_cast<std::size_t>(file)] +
                                       ": No space left on device\nThe previous files of the set in " + folder +
                                       " are unchanged.");
        // The generation stopped with the write: the bar never reached the last scenario.
        EXPECT_LT(*std::max_element(f.bar.positions.begin(), f.bar.positions.end()), 3000);
        std::vector<std::string> now;
        for (const std::string& name : SetFileNames("Run1")) now.push_back(ReadFileBytes(folder + "/" + name));
        EXPECT_TRUE(now == earlier);
        EXPECT_EQ(FileNamesIn(folder).size(), 20u) << "no temporary is left behind";
    }
}

TEST(ScenarioSetRequest, AGenerationFailureInALaterBlockOrTheSecondPhaseLeavesTheEarlierSetWhole)
{
    RequestFixture f;
    f.request.blockSize = 25;   // 120 scenarios: blocks 0 .. 4
    const std::string folder = f.working + "/Run1";
    // Without an earlier set, the set's folder made for the request goes again.
    {
        FailingScenario failing(2 * 25 + 3, GenerationPhase::Second);
        const ScenarioSetOutcome outcome = f.Run();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.message, FailingScenario::Message(53));
        EXPECT_EQ(FileNamesIn(f.working), std::vector<std::string>{"small.curves"});
    }
    ASSERT_TRUE(f.Run().written);
    std::vector<std::string> earlier;
    for (const std::string& file : SetFileNames("Run1")) earlier.push_back(ReadFileBytes(folder + "/" + file));

    f.request.startingRates[7] = 0.06;   // another set, so a replaced file would show
    const struct {
        int block;
        GenerationPhase phase;
    } cases[] = {
        {1, GenerationPhase::First}, {1, GenerationPhase::Second}, {4, GenerationPhase::First},
        {4, GenerationPhase::Second}, {0, GenerationPhase::Second},
    };
    for (const auto& c : cases) {
        const int s = c.block * 25 + 11;
        SCOPED_TRACE(testing::Message() << "scenario " << s << ", phase " << static_cast<int>(c.phase));
        FailingScenario failing(s, c.phase);
        const ScenarioSetOutcome outcome = f.Run();
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, "Error");
        EXPECT_EQ(outcome.icon, MessageIcon::Error);
        EXPECT_EQ(outcome.message, FailingScenario::Message(s));
        std::vector<std::string> now;
        for (const std::string& name : SetFileNames("Run1")) now.push_back(ReadFileBytes(folder + "/" + name));
        EXPECT_TRUE(now == earlier);
        EXPECT_EQ(FileNamesIn(folder).size(), 20u) << "no temporary is left in the set's folder";
        EXPECT_EQ(FileNamesIn(f.working), (std::vector<std::string>{"Run1", "small.curves"}))
            << "no folder of the save is left beside it";
    }
}


namespace {

// Every entry under folder by its path there: a file's bytes, a folder as "/".
std::map<std::string, std::string> TreeBytes(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        tree[name] = entry.is_directory() ? "/" : ReadFileBytes(entry.path().string());
    }
    return tree;
}

// Every write of a save throws as an allocation that fails would, while the returned object lives.
std::shared_ptr<void> WritesWithoutMemory()
{
    struct Throwing : SaveFileSystem {
        int Write(int, const char*, std::size_t, std::size_t&) override { throw std::bad_alloc(); }
    };
    auto throwing = std::make_shared<Throwing>();
    UseSaveFileSystem(throwing.get());
    return std::shared_ptr<void>(throwing.get(), [throwing](void*) { UseSaveFileSystem(nullptr); });
}

// Memory runs out where arm makes it (for as long as what arm returns lives) while the request runs; the
// request is told as one that ran out of memory, never by the bare exception, and the working folder stays
// as it was: without an earlier set nothing is left (the set's own folder neither), and an earlier set of
// the name stays byte for byte.
template <class Fixture>
void ExpectMemoryFailureTold(Fixture& f, const std::function<std::shared_ptr<void>()>& arm)
{
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier set" : "without an earlier set");
        if (earlier) {
            ASSERT_TRUE(f.Run().written);
            f.request.startingRates[7] = 0.06;   // another set, so a replaced file would show
        }
        const auto before = TreeBytes(f.working);
        ScenarioSetOutcome outcome;
        {
            const std::shared_ptr<void> failing = arm();
            outcome = f.Run();
        }
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.caption, "Error");
        EXPECT_EQ(outcome.icon, MessageIcon::Error);
        EXPECT_EQ(outcome.message, "There is not enough memory to generate the scenario set Run1.");
        EXPECT_EQ(TreeBytes(f.working), before);
    }
}

} // namespace

TEST(ScenarioSetRequest, RunningOutOfMemoryAnywhereIsToldAsSuchAndLeavesTheWorkingFolderAsItWas)
{
    // The generation's phases on the pool's workers (3 threads) and in turn on the request's thread (1);
    // the files' writes on the thread that hands the blocks over.
    const struct {
        const char* where;
        int threads;
        GenerationPhase phase;
        bool inWrites;   // else in that phase of scenario 30 (block 1 of 25)
    } cases[] = {
        {"the first phase on the workers", 3, GenerationPhase::First, false},
        {"the second phase on the workers", 3, GenerationPhase::Second, false},
        {"the first phase in turn", 1, GenerationPhase::First, false},
        {"the second phase in turn", 1, GenerationPhase::Second, false},
        {"the files' writes", 3, GenerationPhase::First, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        RequestFixture f;
        f.request.threads = c.threads;
        f.request.blockSize = 25;
        ExpectMemoryFailureTold(f, [&]() -> std::shared_ptr<void> {
            if (c.inWrites) return WritesWithoutMemory();
            return std::make_shared<FailingScenario>(30, c.phase, FailingScenario::Failure::NoMemory);
        });
    }
    // The CIR3 request, into the working folder itself.
    SCOPED_TRACE("the CIR3 set's writes");
    CIR3RequestFixture f;
    ExpectMemoryFailureTold(f, WritesWithoutMemory);
}
