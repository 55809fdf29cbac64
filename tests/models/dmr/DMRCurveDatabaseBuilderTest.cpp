/*
 * Tests for the short-rate generator's yield-curve database build. Each test loads a generator's
 * parameters, sets its database settings (mostly the shrunken grid from SmallBuild) and calls
 * BuildCurveDatabase. The first argument false computes and writes the file; true reads an
 * existing file. The tests then check the installed grid, the file's bytes and any message box
 * shown. Process-wide hooks (message pumping, per-task failure, thread start, save file system,
 * save fault injection) are installed just before a build and cleared right after it, before any
 * ASSERT can return early, so they never reach a later test.
 */
#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "data/SaveFileSystem.h"
#include "models/dmr/DMRCurveDatabaseBuilder.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

// A build of 4 x 3 x 3 = 36 nodes of few paths: the production algorithm on a grid that runs in a moment.
CurveDatabaseSettings SmallBuild(int paths, int threads)
{
    CurveDatabaseSettings s;
    // Per dimension the node count is (max - min) / step + 1: (0.04 + 0.02) / 0.02 + 1 = 4 for r,
    // 0.04 / 0.02 + 1 = 3 for m, and 2 / 1 + 1 = 3 for v.
    const double min[3] = {-0.02, 0.0, 0.0}, max[3] = {0.04, 0.04, 2.0}, step[3] = {0.02, 0.02, 1.0};
    for (int d = 0; d < 3; ++d) {
        s.min[d] = min[d];
        s.max[d] = max[d];
        s.step[d] = step[d];
    }
    s.paths = paths;
    s.threadLimit = threads;
    return s;
}

void ExpectSameGrid(const StateVariableFitterClass& a, const StateVariableFitterClass& b)
{
    // Checking the sizes first means that finding every key of a in b also proves the two key sets
    // are equal.
    ASSERT_EQ(a.curves.size(), b.curves.size());
    for (const auto& [key, curve] : a.curves) {
        const YieldCurveClass* other = b.FindCurve(key);
        ASSERT_NE(other, nullptr) << key;
        // memcmp over the whole member compares every stored byte, so two builds must agree to the
        // last bit rather than within a tolerance.
        EXPECT_EQ(std::memcmp(curve->spotRate, other->spotRate, sizeof curve->spotRate), 0) << key;
        EXPECT_EQ(std::memcmp(curve->parYield, other->parYield, sizeof curve->parYield), 0) << key;
    }
}

// Counts the CSV rows whose raw text starts with prefix. rfind(prefix, 0) == 0 is a starts-with
// test that only looks at position 0.
int CountLines(const std::string& bytes, const std::string& prefix)
{
    std::istringstream in(bytes);
    CSVRowClass row;
    int n = 0;
    while (ReadCSVRow(in, row))
        if (row.line.rfind(prefix, 0) == 0) ++n;
    return n;
}

} // namespace

TEST(DMRCurveDatabase, EstimateOfMinutesToGo)
{
    // Traced with the formula of the progress test: (13725 - 220 + 100) x 600 / 120 / 60 =
    // 1133.75, shown as 1134, so the minutes are rounded rather than cut. Below, (1000 - 240 +
    // 100) x 60 / 140 / 60 = 6.14 gives 6.
    EXPECT_EQ(DMR_ShortRate_IntGenerator::BuildEstimateText(220, 13725, 600000000), "Est. 1134 minutes to go");
    EXPECT_EQ(DMR_ShortRate_IntGenerator::BuildEstimateText(240, 1000, 60000000), "Est. 6 minutes to go");
}

TEST(DMRCurveDatabase, DefaultBuildGridHas13725Nodes)
{
    const CurveDatabaseSettings s;
    StateVariableFitterClass grid(3, s.min, s.max, s.step);
    EXPECT_EQ(grid.NodeCount(), 13725);
    // The key packs the node indices as i0 + 100 x i1 + 10000 x i2: 60 + 4400 + 40000 = 44460.
    EXPECT_EQ(grid.KeyOf(grid.NodeValue(0, 60), grid.NodeValue(1, 44), grid.NodeValue(2, 4)), 44460);
    EXPECT_EQ(s.paths, 50000);
    EXPECT_EQ(s.threadLimit, 0);
}

TEST(DMRCurveDatabase, MonteCarloCurveRepeatsItsDraws)
{
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings.paths = 40;
    // Two calls with the same state must return equal curves, so the paths come from draws that
    // are fixed across calls rather than fresh on each call.
    const auto a = g.MonteCarloCurve(0.03, 0.04, 1.0);
    const auto b = g.MonteCarloCurve(0.03, 0.04, 1.0);
    EXPECT_EQ(a, b);
    for (double rate : a) EXPECT_TRUE(std::isfinite(rate));
    // Different states see the same draws: a higher start gives a higher curve at every maturity.
    const auto c = g.MonteCarloCurve(0.05, 0.04, 1.0);
    // Ten maturities per curve. The strict comparison at each one relies on the states sharing
    // their draws, so only the starting rate differs.
    for (int k = 0; k < 10; ++k) EXPECT_GT(c[k], a[k]) << k;
}

TEST(DMRCurveDatabase, ShrunkenBuildIsBitIdenticalOnOneAndEightThreads)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator one, eight;
    for (DMR_ShortRate_IntGenerator* g : {&one, &eight}) g->LoadParameters();
    // The two generators differ only in their thread limit, so any difference in the grid or the
    // file would come from how the work was split.
    one.databaseSettings = SmallBuild(60, 1);
    eight.databaseSettings = SmallBuild(60, 8);
    ASSERT_TRUE(one.BuildCurveDatabase(false, folder.File("one.curves")));
    ASSERT_TRUE(eight.BuildCurveDatabase(false, folder.File("eight.curves")));
    ASSERT_NE(one.curveDatabase, nullptr);
    ExpectSameGrid(*one.curveDatabase, *eight.curveDatabase);
    const std::string bytes = ReadFileBytes(folder.File("one.curves"));
    // Equal files show that the written rows do not depend on the order in which threads finish
    // their nodes.
    EXPECT_EQ(bytes, ReadFileBytes(folder.File("eight.curves")));

    EXPECT_TRUE(one.curveDatabase->IsComplete());
    EXPECT_EQ(one.curveDatabase->CurveCount(), 36);
    // The file opens with a CRLF-ended "Startup" row. The rows after it hold 22 parameter rows and
    // one state-variable row per dimension.
    EXPECT_EQ(bytes.rfind("Startup\r\n", 0), 0u);
    EXPECT_EQ(CountLines(bytes, "Parameter,"), 22);
    EXPECT_EQ(CountLines(bytes, "State variable,"), 3);
    // A database read back from the file is complete and serves generation.
    StateVariableFitterClass read;
    read.ReadFile(folder.File("one.curves"));
    // The reason is streamed into the failure message only when the check fails.
    EXPECT_TRUE(read.IsComplete()) << read.IncompleteReason();
}

TEST(DMRCurveDatabase, ZeroVolatilityBuildHoldsTheUltimateLevelAtItsNode)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    // Zeroing every listed volatility removes all randomness from the paths, so the number of
    // paths does not matter.
    for (const char* vol : {"MRP vol at 2%", "MRP vol at 6%", "MRP vol at 14%", "Vol at 2%", "Vol at 6%", "Vol at 14%",
                            "Vol of vol multiple"})
        g.parameters->SetValue(vol, 0.0);
    // The values are set before LoadParameters, which takes them from the list into the generator.
    g.parameters->SetValue("Ult. mean rev. point", 0.05);
    g.LoadParameters();
    CurveDatabaseSettings s;
    // A 2 x 2 x 2 grid whose lowest r and m nodes sit exactly at the ultimate level 0.05.
    const double min[3] = {0.05, 0.05, 0.0}, max[3] = {0.1, 0.1, 1.0}, step[3] = {0.05, 0.05, 1.0};
    for (int d = 0; d < 3; ++d) {
        s.min[d] = min[d];
        s.max[d] = max[d];
        s.step[d] = step[d];
    }
    s.paths = 30;
    g.databaseSettings = s;

    // Every path stays at U, so the money-market account grows at U exactly: the raw curve is U.
    for (double rate : g.MonteCarloCurve(0.05, 0.05, 1.0)) EXPECT_NEAR(rate, 0.05, 1e-13);

    ASSERT_TRUE(g.BuildCurveDatabase(false, folder.File("flat.curves")));
    for (int i2 = 0; i2 < 2; ++i2) {
        // With v running from 0 in steps of 1, the index i2 also serves as the node value of v
        // passed to KeyOf.
        const YieldCurveClass* c = g.curveDatabase->FindCurve(g.curveDatabase->KeyOf(0.05, 0.05, i2));
        ASSERT_NE(c, nullptr);
        for (int k = 0; k < 10; ++k) EXPECT_NEAR(c->spotRate[k], 0.05, 1e-13) << k;
    }
}

TEST(DMRCurveDatabase, WithoutPriceOfRiskTheCurvesAreTheRawMonteCarloCurves)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    g.parameters->SetValue("Market price of risk", 0.0);
    g.LoadParameters();
    g.databaseSettings = SmallBuild(20, 4);
    ASSERT_TRUE(g.BuildCurveDatabase(false, folder.File("raw.curves")));
    const StateVariableFitterClass& grid = *g.curveDatabase;
    // The extreme indices of the 4 x 3 x 3 grid, so every corner node is checked.
    for (int i0 : {0, 3})
        for (int i1 : {0, 2})
            for (int i2 : {0, 2}) {
                const double x[3] = {grid.NodeValue(0, i0), grid.NodeValue(1, i1), grid.NodeValue(2, i2)};
                // Computed after the build; the curve can still be compared because
                // MonteCarloCurve repeats its draws.
                const auto raw = g.MonteCarloCurve(x[0], x[1], x[2]);
                const YieldCurveClass* c = grid.FindCurve(grid.KeyOf(x[0], x[1], x[2]));
                ASSERT_NE(c, nullptr);
                // Equal up to the rounding of the interpolation weights at a node.
                for (int k = 0; k < 10; ++k) EXPECT_NEAR(c->spotRate[k], raw[k], 1e-16);
            }
}

TEST(DMRCurveDatabase, PriceOfRiskRaisesCurvesWhereRatesRiseWithTheShortRate)
{
    // A short-rate shock raises the curve, so zero-coupon prices fall and every premium is positive.
    TempFolder folder;
    DMR_ShortRate_IntGenerator plain, priced;
    plain.parameters->SetValue("Market price of risk", 0.0);
    for (DMR_ShortRate_IntGenerator* g : {&plain, &priced}) {
        g->LoadParameters();
        g->databaseSettings = SmallBuild(20, 4);
    }
    ASSERT_TRUE(plain.BuildCurveDatabase(false, folder.File("a.curves")));
    ASSERT_TRUE(priced.BuildCurveDatabase(false, folder.File("b.curves")));
    // An interior node of SmallBuild: r index 1, m index 1, v index 1.
    const int key = priced.curveDatabase->KeyOf(0.0, 0.02, 1.0);
    const YieldCurveClass* a = plain.curveDatabase->FindCurve(key);
    const YieldCurveClass* b = priced.curveDatabase->FindCurve(key);
    // Strictly greater at each of the ten maturities, not merely different.
    for (int k = 0; k < 10; ++k) EXPECT_GT(b->spotRate[k], a->spotRate[k]) << k;
}

TEST(DMRCurveDatabase, ProgressTwoPassesCaptionsAndEstimates)
{
    // 13 x 13 x 2 = 338 nodes of one path each; the clock reads 600 s when the bar stands at 220.
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    CurveDatabaseSettings s;
    // With a step of 0.015625 (2^-6, exact in binary), 0.1875 / 0.015625 = 12, giving 13 nodes in
    // r and in m.
    const double min[3] = {0.0, 0.0, 0.0}, max[3] = {0.1875, 0.1875, 1.0}, step[3] = {0.015625, 0.015625, 1.0};
    for (int d = 0; d < 3; ++d) {
        s.min[d] = min[d];
        s.max[d] = max[d];
        s.step[d] = step[d];
    }
    s.paths = 1;
    g.databaseSettings = s;
    RecordingProgressBar bar;
    RecordingStatusLabel label;
    g.scenarioProgress = &bar;
    g.statusLabel = &label;
    // The clock is tied to the bar, not to time: 220 reads 600000000 us (600 s) and 338 reads
    // about 921.8 s, so the estimates can be predicted exactly.
    g.clockMicroseconds = [&] { return static_cast<std::int64_t>(bar.position) * 600000000 / 220; };
    int pumped = 0;
    // The hook is process-wide, so it is removed as soon as the build returns.
    SetProcessPendingMessagesHook([&] { ++pumped; });
    ASSERT_TRUE(g.BuildCurveDatabase(false, folder.File("p.curves")));
    SetProcessPendingMessagesHook(nullptr);

    EXPECT_EQ(bar.max, 338);
    // The bar starts at 0, runs 1..338, resets to 0, runs 1..338 again, and ends at 0.
    std::vector<int> expected = {0};
    for (int p = 1; p <= 338; ++p) expected.push_back(p);
    expected.push_back(0);
    for (int p = 1; p <= 338; ++p) expected.push_back(p);
    expected.push_back(0);
    EXPECT_EQ(bar.positions, expected);
    ASSERT_GE(label.texts.size(), 3u);
    EXPECT_EQ(label.texts.front(), "Calculations underway");
    // At 220 the clock says 600 s: (338 - 220 + 100) x 600 / 120 / 60 = 18.17 minutes.
    EXPECT_EQ(label.texts[1], "Est. 18 minutes to go");
    // One caption, six estimates taken 20 positions apart from 220 to 320, and a final empty text
    // that clears the label.
    EXPECT_EQ(label.texts.size(), 1u + 6u + 1u);   // the caption, estimates at 220, 240, ..., 320, then cleared
    EXPECT_EQ(label.texts.back(), "");
    // At least one pump per node in each of the two passes.
    EXPECT_GE(pumped, 2 * 338);
}

TEST(DMRCurveDatabase, WithoutABarNothingIsShownButMessagesArePumped)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings = SmallBuild(2, 2);
    RecordingStatusLabel label;
    g.statusLabel = &label;
    int pumped = 0;
    SetProcessPendingMessagesHook([&] { ++pumped; });
    ASSERT_TRUE(g.BuildCurveDatabase(false, folder.File("quiet.curves")));
    SetProcessPendingMessagesHook(nullptr);
    // With no progress bar set, the label receives neither the caption nor any estimate.
    EXPECT_TRUE(label.texts.empty());
    // At least one pump for each of the 36 nodes, even with nothing shown.
    EXPECT_GE(pumped, 36);
}

TEST(DMRCurveDatabase, ParametersAreTakenOnceAtTheStart)
{
    // A window that changes the parameter list while the build pumps its messages changes nothing.
    TempFolder folder;
    DMR_ShortRate_IntGenerator plain, disturbed;
    for (DMR_ShortRate_IntGenerator* g : {&plain, &disturbed}) {
        g->LoadParameters();
        g->databaseSettings = SmallBuild(10, 3);
    }
    // The plain build runs before the hook is installed, so it is undisturbed and serves as the
    // reference.
    ASSERT_TRUE(plain.BuildCurveDatabase(false, folder.File("plain.curves")));
    int calls = 0;
    SetProcessPendingMessagesHook([&] {
        // On the fifth pump the disturbed build is already running, so this change and reload
        // happen in the middle of it.
        if (++calls == 5) {
            disturbed.parameters->SetValue("Vol at 6%", 0.09);
            disturbed.parameters->SetValue("Market price of risk", 0.9);
            disturbed.LoadParameters();
        }
    });
    ASSERT_TRUE(disturbed.BuildCurveDatabase(false, folder.File("disturbed.curves")));
    SetProcessPendingMessagesHook(nullptr);
    ExpectSameGrid(*plain.curveDatabase, *disturbed.curveDatabase);
    // Identical bytes show the build kept the values it took at the start.
    EXPECT_EQ(ReadFileBytes(folder.File("plain.curves")), ReadFileBytes(folder.File("disturbed.curves")));
}

TEST(DMRCurveDatabase, AFileThatCannotBeWrittenIsReported)
{
    TempFolder folder;
    ScriptedMessageBoxes boxes;
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings = SmallBuild(2, 2);
    // The folder in the path was never created, so opening the file fails.
    EXPECT_FALSE(g.BuildCurveDatabase(false, folder.File("missing folder/x.curves")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(folder.File("missing folder/x.curves")), std::string::npos);
    // The box carries the system's error text along with the path.
    EXPECT_NE(boxes.shown[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    // The built grid stays in the generator all the same.
    ASSERT_NE(g.curveDatabase, nullptr);
    EXPECT_TRUE(g.curveDatabase->IsComplete());
}

TEST(DMRCurveDatabase, ParametersThatGiveNoNumbersAreRefused)
{
    // A low stretch of 0 is inside its bounds, but its inverse pulls the rate to infinity.
    TempFolder folder;
    ScriptedMessageBoxes boxes;
    DMR_ShortRate_IntGenerator g;
    g.parameters->SetValue("Rev. low stretch", 0.0);
    g.LoadParameters();
    g.databaseSettings = SmallBuild(3, 2);
    EXPECT_FALSE(g.BuildCurveDatabase(false, folder.File("nan.curves")));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("not a number"), std::string::npos) << boxes.shown[0].text;
    // Unlike a failed write, parameters that produce non-numbers install no grid and create no
    // file.
    EXPECT_EQ(g.curveDatabase, nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder.File("nan.curves")));
}

namespace {

// Every write of a save throws as an allocation that fails would.
struct WritesWithoutMemory : SaveFileSystem {
    // All arguments are ignored; the first write of a save throws.
    int Write(int, const char*, std::size_t, std::size_t&) override { throw std::bad_alloc(); }
};

} // namespace

TEST(DMRCurveDatabase, AFailedWriteLeavesTheEarlierFileIntact)
{
    TempFolder folder;
    const std::string file = folder.File("db.curves");
    DMR_ShortRate_IntGenerator first;
    first.LoadParameters();
    first.databaseSettings = SmallBuild(3, 2);
    // The first build fixes the bytes that a failed second save must leave in place.
    ASSERT_TRUE(first.BuildCurveDatabase(false, file));
    const std::string before = ReadFileBytes(file);

    const struct {
        const char* what;
        bool outOfMemory;   // else a full disk
        std::string told;   // what the box holds
    } cases[] = {
        {"a full disk", false, "No space left on device"},
        {"no memory", true,
         "Unable to save the file " + file +
             ": there is not enough memory to write it.\nThe previous contents of the file are unchanged."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DMR_ShortRate_IntGenerator second;
        // A different volatility makes the second build's contents differ, so an overwrite of the
        // file would show up in the comparison below.
        second.parameters->SetValue("Vol at 6%", 0.05);
        second.LoadParameters();
        second.databaseSettings = SmallBuild(3, 2);
        ScriptedMessageBoxes boxes;
        // Declared at loop level so it stays alive until UseSaveFileSystem(nullptr) runs after the
        // build.
        WritesWithoutMemory throwing;
        if (c.outOfMemory) {
            UseSaveFileSystem(&throwing);
        } else {
            SaveFaultInjection fault;
            fault.failAt = SaveFaultInjection::Step::Write;
            // The write fails after 500 bytes, so a partly written save has to be discarded.
            fault.failAfterBytes = 500;
            InstallSaveFaultInjection(fault);
        }
        const bool written = second.BuildCurveDatabase(false, file);
        // Both hooks are cleared whichever one was installed, and before the ASSERT below can
        // leave the loop.
        ClearSaveFaultInjection();
        UseSaveFileSystem(nullptr);
        EXPECT_FALSE(written);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_NE(boxes.shown[0].text.find(file), std::string::npos);
        EXPECT_NE(boxes.shown[0].text.find(c.told), std::string::npos) << boxes.shown[0].text;
        // A save that fails still keeps the grid that was computed.
        EXPECT_NE(second.curveDatabase, nullptr) << "the built grid is kept in memory";
        EXPECT_EQ(ReadFileBytes(file), before);
        // No temporary file is left beside it.
        int files = 0;
        // Only db.curves should remain, so no partly written temporary file was left behind.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1);
    }
}

namespace {

// The task at which the hook below makes a worker fail, and how.
enum class WorkerFailure { WithText, WithoutText, NoMemory };
// FailAtChosenTask is a free function, so the failure chosen for each case reaches it through
// these globals, which are set before every build.
int failingTask = 0;
WorkerFailure failingHow = WorkerFailure::WithText;

void FailAtChosenTask(int firstNode)
{
    // Every task except the chosen one proceeds untouched.
    if (firstNode != failingTask) return;
    // An int carries no text, so the build has to fall back on a generic message.
    if (failingHow == WorkerFailure::WithoutText) throw 42;
    if (failingHow == WorkerFailure::NoMemory) throw std::bad_alloc();
    throw std::runtime_error("the worker ran out of luck");
}

} // namespace

TEST(DMRCurveDatabase, AWorkerThatThrowsIsReportedAndNoFileIsWritten)
{
    // The small build's batches start at nodes 0, 1 and 2 (one per v, v innermost); -1 is the draws.
    const struct {
        int task;
        WorkerFailure how;
        int threads;
        bool earlierFile;
        const char* told;
    } cases[] = {
        {2, WorkerFailure::WithText, 1, false, "the worker ran out of luck (at r = -0.0200, m = 0.0000, v = 2.0000)"},
        {2, WorkerFailure::WithText, 4, true, "the worker ran out of luck (at r = -0.0200, m = 0.0000, v = 2.0000)"},
        {1, WorkerFailure::WithoutText, 3, true,
         "an unexpected error ended a worker (at r = -0.0200, m = 0.0000, v = 1.0000)"},
        {-1, WorkerFailure::WithText, 2, true, "the worker ran out of luck"},
        {-1, WorkerFailure::WithoutText, 1, false, "an unexpected error ended a worker"},
        // Memory that runs out is told as such, not as the bare exception.
        {1, WorkerFailure::NoMemory, 4, true,
         "there is not enough memory to compute the curves (at r = -0.0200, m = 0.0000, v = 1.0000)"},
        {-1, WorkerFailure::NoMemory, 2, false, "there is not enough memory to draw the model's paths"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.task << " on " << c.threads << " threads");
        TempFolder folder;
        const std::string file = folder.File("db.curves");
        // A file from before the build must survive when the build fails.
        if (c.earlierFile) WriteFileBytes(file, "the earlier database");
        DMR_ShortRate_IntGenerator g;
        g.LoadParameters();
        g.databaseSettings = SmallBuild(3, c.threads);
        ScriptedMessageBoxes boxes;
        failingTask = c.task;
        failingHow = c.how;
        SetCurveBuildTaskHook(FailAtChosenTask);
        const bool built = g.BuildCurveDatabase(false, file);
        SetCurveBuildTaskHook(nullptr);
        EXPECT_FALSE(built);
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The whole message is fixed: a lead-in, the cause, and the path that was not written.
        EXPECT_EQ(boxes.shown[0].text, std::string("The yield curve database could not be built: ") + c.told +
                                            ". No database was written to " + file + ".");
        EXPECT_EQ(boxes.shown[0].caption, "Yield curve database");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
        EXPECT_EQ(g.curveDatabase, nullptr) << "a failed build installs no grid";
        if (c.earlierFile) {
            // Only the earlier file remains, unchanged, with no temporary file beside it.
            EXPECT_EQ(FileNamesIn(folder.Path()), std::vector<std::string>{"db.curves"});
            EXPECT_EQ(ReadFileBytes(file), "the earlier database");
        } else {
            EXPECT_TRUE(FileNamesIn(folder.Path()).empty());
        }
    }
    // With the hook gone the same build succeeds.
    TempFolder folder;
    DMR_ShortRate_IntGenerator g;
    g.LoadParameters();
    g.databaseSettings = SmallBuild(3, 2);
    EXPECT_TRUE(g.BuildCurveDatabase(false, folder.File("db.curves")));
}

TEST(DMRCurveDatabase, LoadIfPresentReadsAnExistingFile)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator built;
    built.LoadParameters();
    built.databaseSettings = SmallBuild(5, 2);
    ASSERT_TRUE(built.BuildCurveDatabase(false, folder.File("db.curves")));

    DMR_ShortRate_IntGenerator loaded;
    // This generator never calls LoadParameters; it only loads the file.
    loaded.databaseSettings = SmallBuild(5, 2);
    RecordingProgressBar bar;
    loaded.scenarioProgress = &bar;
    ASSERT_TRUE(loaded.BuildCurveDatabase(true, folder.File("db.curves")));
    // No positions recorded means the load computed nothing.
    EXPECT_TRUE(bar.positions.empty());
    EXPECT_EQ(loaded.curveDatabase->CurveCount(), 36);

    // A file cut short is refused, and nothing is installed.
    const std::string bytes = ReadFileBytes(folder.File("db.curves"));
    // Half the bytes cut the file mid-grid, so it cannot be complete.
    WriteFileBytes(folder.File("cut.curves"), bytes.substr(0, bytes.size() / 2));
    ScriptedMessageBoxes boxes;
    DMR_ShortRate_IntGenerator refused;
    EXPECT_FALSE(refused.BuildCurveDatabase(true, folder.File("cut.curves")));
    EXPECT_EQ(refused.curveDatabase, nullptr);
    EXPECT_EQ(boxes.shown.size(), 1u);
}

namespace {

// The worker thread whose start the hook below refuses.
int refusedThread = 0;

// Throws the error a failed thread creation reports when resources are short, but only for the
// chosen start.
void RefuseChosenThread(int thread)
{
    if (thread == refusedThread) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

} // namespace

TEST(DMRCurveDatabase, ThreadsThatCannotStartLeaveTheWorkToTheOnesThatRun)
{
    TempFolder folder;
    DMR_ShortRate_IntGenerator whole;
    whole.LoadParameters();
    whole.databaseSettings = SmallBuild(5, 4);
    ASSERT_TRUE(whole.BuildCurveDatabase(false, folder.File("whole.curves")));
    const std::string bytes = ReadFileBytes(folder.File("whole.curves"));

    // Refused at the k-th start: the build runs on the k - 1 started before it, or fails when none started.
    for (int k : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(k);
        const std::string file = folder.File("k" + std::to_string(k) + ".curves");
        DMR_ShortRate_IntGenerator g;
        g.LoadParameters();
        g.databaseSettings = SmallBuild(5, 4);
        ScriptedMessageBoxes boxes;
        refusedThread = k;
        SetCurveBuildThreadStartHook(RefuseChosenThread);
        const bool built = g.BuildCurveDatabase(false, file);
        SetCurveBuildThreadStartHook(nullptr);
        if (k == 1) {
            EXPECT_FALSE(built);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text.rfind("The yield curve database could not be built: no worker thread could "
                                                "be started: ",
                                                0),
                      0u)
                << boxes.shown[0].text;
            EXPECT_NE(boxes.shown[0].text.find("No database was written to " + file + "."), std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(file));
            EXPECT_EQ(g.curveDatabase, nullptr);
        } else {
            EXPECT_TRUE(built);
            EXPECT_TRUE(boxes.shown.empty());
            // Any number of running threads from one to four writes the same bytes as the
            // unhindered build.
            EXPECT_EQ(ReadFileBytes(file), bytes);
        }
    }
}
