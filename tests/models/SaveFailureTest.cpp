// Every writer of the system, made to fail as a full disk would at each step of its save: the previous
// file keeps its bytes, no temporary is left, the failure names the file, and a retry writes it whole.
// A writer of a set's files (the Conning import) fails at its first, tenth and twentieth file in turn and
// keeps the whole previous set.
#include "data/AtomicSave.h"
#include "data/ConningImport.h"
#include "data/HistoricalCurves.h"
#include "data/ParameterList.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "models/dmr/DMR_ShortRate_IntGenerator.h"
#include "models/StateVariableFitter.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using Step = SaveFaultInjection::Step;

struct Writer {
    const char* name;
    // Writes the file; variant changes the contents so that old and new differ.
    std::function<bool(const std::string& target, int variant)> write;
    // A writer of a set writes several files into the folder target; its faults go to these files, counted
    // in the order they are opened from 0, and fileAt names them. {-1}: the writer's one file, target.
    std::vector<int> faultFiles = {-1};
    std::function<std::string(const std::string& target, int file)> fileAt = [](const std::string& target, int) {
        return target;
    };
    // The text the writer's caller shows for its last failure; none where the caller shows LastSaveFailure.
    std::function<std::string()> message = nullptr;
};

// The rows of a Conning file of three scenarios of twelve months: a rate in field 0, a fund's price and
// income returns in fields 1 and 2.
std::string ConningText(int variant)
{
    std::string text = "Rate,Price,Income\r\n";
    for (int row = 0; row < 3 * 13; ++row)
        text += std::to_string(0.03 + 0.0001 * row + 0.001 * variant) + "," + std::to_string(0.004 - 0.0002 * row) +
                "," + std::to_string(0.001 * variant) + "\r\n";
    return text;
}

// The Conning import streams its file into the set's twenty files in the folder target (named after the
// set) through one group save.
Writer ConningImportWriter()
{
    auto sources = std::make_shared<TempFolder>();
    for (const int variant : {0, 1}) WriteFileBytes(sources->File(std::to_string(variant) + ".csv"), ConningText(variant));
    auto message = std::make_shared<std::string>();
    Writer writer{"Conning import", [sources, message](const std::string& target, int variant) {
                      ConningColumns columns;
                      columns.rate.fill(0);
                      columns.fund.fill(1);
                      ConningImportClass import(ConningShape{3, 12}, columns);
                      const std::filesystem::path folder(target);
                      const bool ok = import.Import(sources->File(std::to_string(variant) + ".csv"),
                                                    folder.parent_path().string(), folder.filename().string());
                      *message = import.Message();
                      return ok;
                  }};
    writer.faultFiles = {0, 9, 19};
    writer.fileAt = [](const std::string& target, int file) {
        const std::string set = std::filesystem::path(target).filename().string();
        return target + "/" + set + "_" +
               (file < 10 ? ScenarioSetClass::maturityLabels[file] : ScenarioSetClass::fundTypeNames[file - 10]) + ".csv";
    };
    writer.message = [message] { return *message; };
    return writer;
}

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
        ConningImportWriter(),
    };
}

// A file's bytes, or every file of a folder by name with its bytes.
std::string Contents(const std::string& target)
{
    if (!std::filesystem::is_directory(target)) return ReadFileBytes(target);
    std::string all;
    for (const std::string& name : FileNamesIn(target)) all += name + '\0' + ReadFileBytes(target + "/" + name) + '\0';
    return all;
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
        for (const int file : writer.faultFiles) {
            SCOPED_TRACE(file < 0 ? std::string(writer.name) : std::string(writer.name) + ", file " + std::to_string(file + 1));
            TempFolder scratch;
            ASSERT_TRUE(writer.write(scratch.File("target"), 1)) << writer.name;
            const std::string next = Contents(scratch.File("target"));
            const std::string nextFile = ReadFileBytes(writer.fileAt(scratch.File("target"), file));
            const long long size = static_cast<long long>(nextFile.size());
            const long long rowEnd = static_cast<long long>(nextFile.find("\r\n")) + 2;
            struct Point {
                const char* name;
                Step step;
                long long afterBytes;
            };
            const Point points[] = {{"open", Step::Open, -1},         {"first write", Step::Write, 0},
                                    {"after 1 byte", Step::Write, 1}, {"row boundary", Step::Write, rowEnd},
                                    {"mid-file", Step::Write, size / 2}, {"size - 1", Step::Write, size - 1},
                                    {"fsync", Step::Fsync, -1},       {"close", Step::Close, -1},
                                    {"rename", Step::Rename, -1}};
            for (const Point& p : points) {
                TempFolder dir;
                const std::string target = dir.File("target");
                ASSERT_TRUE(writer.write(target, 0)) << writer.name;
                const std::string previous = Contents(target);
                ASSERT_TRUE(previous != next) << writer.name;
                SaveFaultInjection fault;
                fault.failAt = p.step;
                fault.failAfterBytes = p.afterBytes;
                fault.failFileIndex = file;
                InstallSaveFaultInjection(fault);
                const bool saved = writer.write(target, 1);
                ClearSaveFaultInjection();
                EXPECT_FALSE(saved) << writer.name << " at " << p.name;
                // A set's files are renamed together with their folder: a failed rename is the folder's.
                const std::string failing =
                    file >= 0 && p.step == Step::Rename ? target : writer.fileAt(target, file);
                EXPECT_EQ(LastSaveFailure().file, failing) << writer.name << " at " << p.name;
                EXPECT_EQ(LastSaveFailure().reason, "No space left on device") << writer.name << " at " << p.name;
                if (writer.message) {
                    const std::string shown = writer.message();
                    EXPECT_NE(shown.find(failing), std::string::npos) << shown;
                    EXPECT_NE(shown.find("No space left on device"), std::string::npos) << shown;
                }
                EXPECT_TRUE(Contents(target) == previous) << writer.name << " at " << p.name;
                EXPECT_EQ(EntriesIn(dir.Path()), 1u) << writer.name << " at " << p.name << ": a temporary was left";
                ASSERT_TRUE(writer.write(target, 1)) << writer.name << " retry after " << p.name;
                EXPECT_TRUE(Contents(target) == next) << writer.name << " retry after " << p.name;
            }
        }
    }
}

TEST(SaveFailure, APathUnderAPlainFileIsReportedByEveryWriter)
{
    TempFolder dir;
    WriteFileBytes(dir.File("plain"), "x");
    for (const Writer& writer : AllWriters()) {
        EXPECT_FALSE(writer.write(dir.File("plain/target"), 0)) << writer.name;
        if (writer.message)
            EXPECT_NE(writer.message().find("Not a directory"), std::string::npos) << writer.name << ": " << writer.message();
        else
            EXPECT_EQ(LastSaveFailure().reason, "Not a directory") << writer.name;
    }
}
