// Every writer of the system, made to fail as a full disk would at each step of its save: the previous
// file keeps its bytes, no temporary is left, the failure names the file, and a retry writes it whole.
#include "data/AtomicSave.h"
#include "data/HistoricalCurves.h"
#include "data/ParameterList.h"
#include "data/PlatformHelpers.h"
#include "models/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

using Step = SaveFaultInjection::Step;

struct Writer {
    const char* name;
    // Writes the file; variant changes the contents so that old and new differ.
    std::function<bool(const std::string& target, int variant)> write;
};

std::vector<Writer> AllWriters()
{
    return {
        {"parameter list",
         [](const std::string& target, int variant) {
             ParameterListClass list;
             list.name = "Int rates";
             for (int i = 0; i < 40; ++i) list.Add("p" + std::to_string(i), 0.01 * (i + variant), -1.0, 1.0);
             return list.WriteFile(target);
         }},
        {"DMR parameter set",
         [](const std::string& target, int variant) {
             DMR_ShortRate_IntGenerator generator;
             generator.parameters->At(0)->SetValue(generator.parameters->At(0)->min + 0.001 * variant);
             return generator.SaveParameters(target);
         }},
        {"yield-curve database",
         [](const std::string& target, int variant) {
             const double min[3] = {0.0, 0.0, 0.0}, max[3] = {0.01, 0.01, 1.0}, step[3] = {0.01, 0.01, 1.0};
             StateVariableFitterClass grid(3, min, max, step);
             for (int a = 0; a < 2; ++a)
                 for (int b = 0; b < 2; ++b)
                     for (int c = 0; c < 2; ++c) {
                         double spot[10];
                         for (int i = 0; i < 10; ++i) spot[i] = 0.01 * (a + b + c + variant) + 0.001 * i;
                         auto curve = std::make_unique<YieldCurveClass>();
                         curve->SetSpotRates(spot);
                         grid.AddCurve(grid.KeyOf(grid.NodeValue(0, a), grid.NodeValue(1, b), grid.NodeValue(2, c)),
                                       std::move(curve));
                     }
             ParameterListClass parameters;
             parameters.Add("Shift", 0.001 * variant, -1, 1);
             return grid.WriteFile("test", target, parameters);
         }},
        {"history",
         [](const std::string& target, int variant) {
             HistoricalCurvesClass history;
             if (!history.Load(FixturePath("historical curves.csv")) || history.curves.empty())
                 throw std::runtime_error("the history fixture did not load");
             if (variant) history.curves.erase(history.curves.begin());
             return history.Save(target);
         }},
        {"file copy",
         [](const std::string& target, int variant) {
             return CopyFileTo(FixturePath(variant ? "historical curves.csv"
                                                      : "historical_curves_observed_months_only.csv"),
                               target);
         }},
    };
}

std::size_t EntriesIn(const std::string& folder)
{
    std::size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

TEST(SaveFailure, EveryWriterKeepsThePreviousFileAtEveryFailurePoint)
{
    for (const Writer& writer : AllWriters()) {
        TempFolder scratch;
        ASSERT_TRUE(writer.write(scratch.File("target"), 1)) << writer.name;
        const std::string next = ReadFileBytes(scratch.File("target"));
        const long long size = static_cast<long long>(next.size());
        const long long rowEnd = static_cast<long long>(next.find("\r\n")) + 2;
        struct Point {
            const char* name;
            Step step;
            long long afterBytes;
        };
        const Point points[] = {{"open", Step::Open, -1},         {"first write", Step::Write, 0},
                                {"after 1 byte", Step::Write, 1}, {"row boundary", Step::Write, rowEnd},
                                {"mid-file", Step::Write, size / 2}, {"size - 1", Step::Write, size - 1},
                                {"flush", Step::Flush, -1},       {"fsync", Step::Fsync, -1},
                                {"close", Step::Close, -1},       {"rename", Step::Rename, -1}};
        for (const Point& p : points) {
            TempFolder dir;
            const std::string target = dir.File("target");
            ASSERT_TRUE(writer.write(target, 0)) << writer.name;
            const std::string previous = ReadFileBytes(target);
            ASSERT_TRUE(previous != next) << writer.name;
            SaveFaultInjection fault;
            fault.failAt = p.step;
            fault.failAfterBytes = p.afterBytes;
            InstallSaveFaultInjection(fault);
            const bool saved = writer.write(target, 1);
            ClearSaveFaultInjection();
            EXPECT_FALSE(saved) << writer.name << " at " << p.name;
            EXPECT_EQ(LastSaveFailure().file, target) << writer.name << " at " << p.name;
            EXPECT_EQ(LastSaveFailure().reason, "No space left on device") << writer.name << " at " << p.name;
            EXPECT_TRUE(ReadFileBytes(target) == previous) << writer.name << " at " << p.name;
            EXPECT_EQ(EntriesIn(dir.Path()), 1u) << writer.name << " at " << p.name << ": a temporary was left";
            ASSERT_TRUE(writer.write(target, 1)) << writer.name << " retry after " << p.name;
            EXPECT_TRUE(ReadFileBytes(target) == next) << writer.name << " retry after " << p.name;
        }
    }
}

TEST(SaveFailure, APathUnderAPlainFileIsReportedByEveryWriter)
{
    TempFolder dir;
    WriteFileBytes(dir.File("plain"), "x");
    for (const Writer& writer : AllWriters()) {
        EXPECT_FALSE(writer.write(dir.File("plain/target"), 0)) << writer.name;
        EXPECT_EQ(LastSaveFailure().reason, "Not a directory") << writer.name;
    }
}
