#include "data/ScenarioSet.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/ScenarioSetStream.h"
#include "models/StateVariableFitter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A generator on the small database, starting from a curve of its own.
struct Model {
    StateVariableFitterClass grid;
    DMR_ShortRate_IntGenerator generator;
    Model()
    {
        generator.curveDatabase = &grid;
        generator.SetParameters(grid.ReadFile(FixturePath("small_dmr.curves")));
        const double start[10] = {0.051, 0.05, 0.047, 0.043, 0.041, 0.039, 0.0395, 0.04, 0.043, 0.042};
        for (int i = 0; i < 10; ++i)
            generator.stateVariables->SetValue(DMR_ShortRate_IntGenerator::kStartingRateNames[i], start[i]);
    }
    std::vector<std::string> FundNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : generator.funds) names.push_back(entry.first);
        return names;
    }
};

} // namespace

TEST(ScenarioSetStream, WritesTheFilesOfTheSetInMemoryByteForByte)
{
    const struct {
        int scenarios, months, threads, blockSize;
    } cases[] = {
        {1, 1, 1, 1},       // the smallest set
        {7, 13, 2, 3},      // odd months, a short last block
        {101, 25, 4, 7},    // many blocks, more than the text ring holds
        {97, 11, 8, 1},     // blocks of one: more scenarios under way than the text ring has blocks
        {120, 37, 3, 50},
        {60, 121, 8, 200},  // one block larger than the set
        {0, 12, 2, 5},      // no scenarios: twenty empty files
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scenarios << " x " << c.months << " on " << c.threads
                                        << " threads in blocks of " << c.blockSize);
        TempFolder dir;
        const std::string inMemory = dir.File("memory"), streamed = dir.File("streamed");
        fs::create_directory(inMemory);
        fs::create_directory(streamed);
        {
            Model m;
            ASSERT_TRUE(m.grid.IsComplete());
            m.generator.generationThreads = 1;
            auto set = m.generator.GenerateScenarios(c.scenarios, c.months);
            set->ConvertSpotToParYields(nullptr, 1);
            set->name = "S";
            ASSERT_TRUE(set->WriteScenarios(inMemory, SetSaveMode::InsideFolder));
        }
        Model m;
        m.generator.generationThreads = c.threads;
        ScenarioSetStreamClass stream(SetSaveMode::InsideFolder);
        ASSERT_TRUE(stream.Open(streamed, "S", m.FundNames())) << stream.Failure().Describe();
        const StreamedSetOutcome outcome = stream.Write(m.generator, c.scenarios, c.months, c.blockSize);
        ASSERT_TRUE(outcome.written) << outcome.failure.Describe();

        const std::vector<std::string> files = FileNamesIn(inMemory);
        ASSERT_EQ(files.size(), 20u);
        EXPECT_EQ(FileNamesIn(streamed), files);
        for (const std::string& file : files) {
            const std::string expected = ReadFileBytes(inMemory + "/" + file);
            EXPECT_EQ(expected.empty(), c.scenarios == 0) << file;
            EXPECT_TRUE(ReadFileBytes(streamed + "/" + file) == expected) << file;
        }
    }
}

TEST(ScenarioSetStream, AStateOffTheNumbersEndsTheRunAndLeavesNoFile)
{
    Model m;
    // A correlation above 1, as a ".curves" file may carry it unclamped: the state stops being a number.
    m.generator.parameters->Find("Correlation of shocks")->value = 1.5;
    TempFolder dir;
    WriteFileBytes(dir.File("S_3mo.csv"), "earlier");
    ScenarioSetStreamClass stream(SetSaveMode::InsideFolder);
    ASSERT_TRUE(stream.Open(dir.Path(), "S", m.FundNames()));
    EXPECT_THROW(stream.Write(m.generator, 50, 24, 10), std::runtime_error);
    EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"S_3mo.csv"});
    EXPECT_EQ(ReadFileBytes(dir.File("S_3mo.csv")), "earlier");
}

// The files are opened for the funds the caller names; a model fund without a file of its name is refused
// before anything is generated, never written into the memory of another scenario's series.
TEST(ScenarioSetStream, AModelFundWithoutAFileIsRefusedAndTheEarlierSetKept)
{
    Model m;
    std::vector<std::string> names = m.FundNames();
    ASSERT_EQ(names.size(), 10u);
    const std::string missing = names.back();
    names.back() = "Zero coupon";   // ten files, one of a fund the model does not have
    TempFolder dir;
    WriteFileBytes(dir.File("S_3mo.csv"), "earlier");
    ScenarioSetStreamClass stream(SetSaveMode::InsideFolder);
    ASSERT_TRUE(stream.Open(dir.Path(), "S", names));
    const StreamedSetOutcome outcome = stream.Write(m.generator, 50, 24, 10);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.failure.reason, "the set has no file for the model's fund " + missing);
    EXPECT_EQ(outcome.failure.onDisk, "The previous files of the set in " + dir.Path() + " are unchanged.");
    EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"S_3mo.csv"});
    EXPECT_EQ(ReadFileBytes(dir.File("S_3mo.csv")), "earlier");
}
