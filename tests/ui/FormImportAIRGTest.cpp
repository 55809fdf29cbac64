// The AIRG import as a user drives it: a folder of another generator's files becomes a set of the working
// folder, copied byte for byte, and nothing is created or replaced that the user did not ask for.
#include "UiTestSupport.h"
#include "support/CommitStepFileSystem.h"
#include "support/FaultInjectingFileSystem.h"
#include "data/AtomicSave.h"
#include "data/SaveFileSystem.h"
#include "data/TaskPool.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetFolder.h"
#include "data/ScenarioSetName.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormImportAIRG.h"
#include "ui/FormMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kSuffix = "_first10x10";

// The source folder of an AIRG run: the two real excerpt files as they are, made-up 10 x 10 files for the
// other fifteen keys (rates as decimals, funds as wealth from 1), all named key + suffix + ".csv".
struct AirgFolder {
    TempFolder folder;
    // With values other than 10, every file is made up with that many values a row.
    explicit AirgFolder(const std::string& suffix = kSuffix, int values = 10)
    {
        int k = 0;
        for (const auto& row : TImportAIRGForm::kImportRows) {
            const std::string key = row.key;
            const std::string path = folder.File(key + suffix + ".csv");
            if (key == "UST_10y" && values == 10)
                fs::copy_file(FixturePath("airg_2005_excerpt/UST_10y_first10x10.csv"), path);
            else if (key == "US" && values == 10) fs::copy_file(FixturePath("airg_2005_excerpt/US_first10x10.csv"), path);
            else WriteFileBytes(path, MadeUp(key.rfind("UST_", 0) == 0, ++k, values));
        }
    }
    static std::string MadeUp(bool rate, int k, int values = 10)
    {
        std::string text;
        for (int s = 0; s < 10; ++s) {
            for (int t = 0; t < values; ++t) {
                char value[32];
                if (rate) std::snprintf(value, sizeof value, "%.6f", 0.02 + 0.001 * k + 0.0001 * (s + t));
                else std::snprintf(value, sizeof value, t == 0 ? "1" : "%.6f", 1.0 + 0.001 * k * t + 0.0005 * s);
                text += (t ? "," : "") + std::string(value);
            }
            text += "\n";
        }
        return text;
    }
    std::string File(const char* key, const std::string& suffix = kSuffix) const
    {
        return folder.File(std::string(key) + suffix + ".csv");
    }
};

// The final message of an import that copied every file: the completion, and any doubts after it.
bool Completed(const std::string& text) { return text.rfind("File import completed.", 0) == 0; }

struct ImportWindow {
    explicit ImportWindow(const std::string& workingFolder = std::string()) : panel(workingFolder) {}
    ControlPanelInFolder panel;
    ScriptedDialogs dialogs;
    ScriptedMessageBoxes boxes;
    RecordedWaitWindows waits;
    TImportAIRGForm* form = new TImportAIRGForm(&panel.Panel());

    void Choose(const std::string& folder)
    {
        dialogs.QueueFolder(QString::fromStdString(folder));
        form->SelectFolderButton->click();
    }
    void Import(const std::string& suffix, const std::string& name)
    {
        form->SuffixEdit->setText(QString::fromStdString(suffix));
        form->ScenarioSetNameEdit->setText(QString::fromStdString(name));
        form->ImportButton->click();
    }
    std::string Target(const std::string& set, const char* systemName) const
    {
        return panel.File(set + "/" + set + "_" + systemName + ".csv");
    }
};

} // namespace

TEST(ImportAIRG, WindowAsTheUserSeesIt)
{
    ImportWindow w;
    EXPECT_EQ(w.form->windowTitle(), "Import AIRG scenarios");
    EXPECT_EQ(w.form->size(), QSize(720, 234));
    EXPECT_EQ(w.form->FolderNameLabel->text(), "No folder selected");
    EXPECT_EQ(w.form->Label2->text(), "Filename suffix included in all AIRG file names:");
    EXPECT_EQ(w.form->Label1->text(), "Name for this set of scenarios");
    EXPECT_EQ(w.form->Label3->text(), "Note: Scenarios must be at least 50 years long to work with this program");
    EXPECT_EQ(w.form->ImportButton->text(), "Import AIRG scenarios");
    EXPECT_TRUE(w.form->ImportButton->font().bold());
    EXPECT_EQ(w.form->SelectFolderButton->text(), "Select folder containing scenario files");

    // A cancelled dialog keeps the label; a chosen folder is shown whole, however long.
    w.dialogs.QueueFolder(std::nullopt);
    w.form->SelectFolderButton->click();
    EXPECT_EQ(w.form->FolderNameLabel->text(), "No folder selected");
    const std::string deep = "/tmp/" + std::string(300, 'a') + "/b";
    w.Choose(deep);
    ASSERT_EQ(w.dialogs.folderRequests.size(), 2u);
    EXPECT_EQ(w.dialogs.folderRequests[0].caption, "Select the folder containing AIRG scenarios to import");
    EXPECT_EQ(w.form->FolderNameLabel->text().toStdString(), deep);
    EXPECT_EQ(w.form->SourceFolder, deep);
}

TEST(ImportAIRG, SeventeenFilesAreCopiedByteForByteAndReadBackAsASet)
{
    AirgFolder source;
    ImportWindow w;
    const std::vector<std::string> before = FileNamesIn(w.panel.Folder());
    w.Choose(source.folder.Path());
    w.Import(kSuffix, "S");

    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_TRUE(Completed(w.boxes.shown[0].text)) << w.boxes.shown[0].text;
    std::vector<std::string> after = before;
    after.push_back("S");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FileNamesIn(w.panel.Folder()), after);
    EXPECT_EQ(FileNamesIn(w.panel.File("S")).size(), 17u);
    for (const auto& row : TImportAIRGForm::kImportRows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(ReadFileBytes(w.Target("S", row.systemName)), ReadFileBytes(source.File(row.key)));
    }

    // The statistics windows' readers take the copies as a set: the real 10-year file's first value, and
    // seven funds with the three that AIRG lacks reported missing.
    ScenarioSetClass rates;
    ASSERT_TRUE(rates.ReadInterestScenarios(w.panel.File("S")));
    EXPECT_EQ(rates.numScenarios, 10);
    EXPECT_DOUBLE_EQ(rates.scenarios[0]->rate[7][0], 0.0423);
    w.boxes.shown.clear();
    ScenarioSetClass funds;
    ASSERT_TRUE(funds.ReadFundScenarios(w.panel.File("S")));
    EXPECT_EQ(funds.fundNames, (std::vector<std::string>{"Money market", "Intermediate govt", "Long corp bond",
                                                          "Diversified equity", "International",
                                                          "Intermediate risk equity", "Aggressive equity"}));
    ASSERT_EQ(w.boxes.shown.size(), 1u) << "one box naming the three funds AIRG lacks";
    EXPECT_EQ(w.boxes.shown[0].caption, "Missing file");
}

TEST(ImportAIRG, AnEarlierImportOfTheNameIsOverwrittenWithoutAQuestion)
{
    AirgFolder source;
    ImportWindow w;
    w.Choose(source.folder.Path());
    w.Import(kSuffix, "S");
    const std::string other = AirgFolder::MadeUp(false, 20);
    WriteFileBytes(source.File("MONEY"), other);
    w.Import(kSuffix, "S");
    ASSERT_EQ(w.boxes.shown.size(), 2u);
    EXPECT_TRUE(Completed(w.boxes.shown[1].text)) << w.boxes.shown[1].text;
    EXPECT_EQ(ReadFileBytes(w.Target("S", "Money market")), other);
}

TEST(ImportAIRG, OverAnotherSetOfTheNameTheUserIsAskedFirst)
{
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        AirgFolder source;
        ImportWindow w;
        // A generated set has the funds that AIRG lacks.
        fs::create_directory(w.panel.File("S"));
        WriteFileBytes(w.Target("S", "3mo"), "generated\r\n");
        WriteFileBytes(w.Target("S", "Corp bond 1-5"), "1,1.01\r\n");
        w.boxes.QueueAnswer(answer);
        w.Choose(source.folder.Path());
        w.Import(kSuffix, "S");
        ASSERT_GE(w.boxes.shown.size(), 1u);
        EXPECT_EQ(w.boxes.shown[0].caption, "File exists");
        EXPECT_EQ(w.boxes.shown[0].text, "The folder S already holds other scenario files.  Do you wish to import into it?");
        EXPECT_EQ(w.boxes.shown[0].buttons, MessageButtons::YesNo);
        if (answer == MessageAnswer::No) {
            EXPECT_EQ(w.boxes.shown.size(), 1u);
            EXPECT_EQ(FileNamesIn(w.panel.File("S")), (std::vector<std::string>{"S_3mo.csv", "S_Corp bond 1-5.csv"}));
            EXPECT_EQ(ReadFileBytes(w.Target("S", "3mo")), "generated\r\n");
        } else {
            ASSERT_EQ(w.boxes.shown.size(), 2u);
            EXPECT_TRUE(Completed(w.boxes.shown[1].text)) << w.boxes.shown[1].text;
            EXPECT_EQ(ReadFileBytes(w.Target("S", "3mo")), ReadFileBytes(source.File("UST_3m")));
            EXPECT_EQ(FileNamesIn(w.panel.File("S")).size(), 18u);
        }
    }
}

TEST(ImportAIRG, TheSuffixNamesTheFilesOrTheMissingOnesAreListed)
{
    {
        SCOPED_TRACE("empty suffix: the key alone");
        AirgFolder source("");
        ImportWindow w;
        w.Choose(source.folder.Path());
        w.Import("", "S");
        ASSERT_EQ(w.boxes.shown.size(), 1u);
        EXPECT_TRUE(Completed(w.boxes.shown[0].text)) << w.boxes.shown[0].text;
        EXPECT_EQ(ReadFileBytes(w.Target("S", "International")), ReadFileBytes(source.File("INT", "")));
    }
    {
        SCOPED_TRACE("a wrong suffix: all seventeen listed, nothing made");
        AirgFolder source;
        ImportWindow w;
        w.Choose(source.folder.Path());
        w.Import("_other", "S");
        ASSERT_EQ(w.boxes.shown.size(), 1u);
        const std::string& text = w.boxes.shown[0].text;
        EXPECT_FALSE(Completed(text));
        // The folder once, then the file names.
        EXPECT_EQ(text.rfind("These files of " + source.folder.Path() + " were not copied:\n", 0), 0u) << text;
        for (const auto& row : TImportAIRGForm::kImportRows)
            EXPECT_NE(text.find("\n" + std::string(row.key) + "_other.csv: not found\n"), std::string::npos) << row.key;
        EXPECT_EQ(text.find(source.File("UST_3m", "_other")), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(w.panel.File("S")));
    }
    {
        // Over an earlier import of the name: the file it could not copy is not the earlier one either (the
        // set used to end up with sixteen new files and one old).
        SCOPED_TRACE("one file missing: the rest copied, the one listed and absent from the set");
        AirgFolder source;
        ImportWindow w;
        w.Choose(source.folder.Path());
        w.Import(kSuffix, "S");
        ASSERT_EQ(FileNamesIn(w.panel.File("S")).size(), 17u);
        const std::vector<std::string> working = FileNamesIn(w.panel.Folder());
        fs::remove(source.File("SMALL"));
        WriteFileBytes(source.File("MONEY"), AirgFolder::MadeUp(false, 20));
        w.boxes.shown.clear();
        w.Import(kSuffix, "S");
        ASSERT_EQ(w.boxes.shown.size(), 1u);
        EXPECT_EQ(w.boxes.shown[0].caption, "Import incomplete");
        EXPECT_EQ(w.boxes.shown[0].text, "These files of " + source.folder.Path() + " were not copied:\nSMALL" + kSuffix +
                                             ".csv: not found\nThe set S was imported without them: it holds no "
                                             "file of their kind.");
        EXPECT_EQ(FileNamesIn(w.panel.File("S")).size(), 16u);
        EXPECT_FALSE(fs::exists(w.Target("S", "Intermediate risk equity")));
        for (const auto& row : TImportAIRGForm::kImportRows)
            if (std::string(row.key) != "SMALL") {
                EXPECT_EQ(ReadFileBytes(w.Target("S", row.systemName)), ReadFileBytes(source.File(row.key))) << row.key;
            }
        // Nothing of the save is left beside the set.
        EXPECT_EQ(FileNamesIn(w.panel.Folder()), working);
    }
}

TEST(ImportAIRG, RefusedRequestsCreateNothingAndSayWhy)
{
    const struct {
        const char* what;
        bool chooseFolder;
        std::string suffix;
        std::string name;
        std::string message;
    } cases[] = {
        {"no folder", false, kSuffix, "S", "Please select the folder from which to import."},
        {"empty name", true, kSuffix, "", "Please specify a name for this scenario set."},
        {"a name leading elsewhere", true, kSuffix, "../x", UnusableScenarioSetNameMessage()},
        {"a name the save reserves", true, kSuffix, ".S.saving-99999-0", ScenarioSetNameProblem(".S.saving-99999-0")},
        {"a name too long", true, kSuffix, std::string(240, 'n'), ""},   // its length and the folder's limit
        {"a suffix leading elsewhere", true, "/../x", "S",
         "The suffix /../x names no AIRG file: a file name's suffix cannot hold \"/\", \"\\\" or a control character."},
        {"a suffix with a control character", true, "a\tb", "S",
         "The suffix a\tb names no AIRG file: a file name's suffix cannot hold \"/\", \"\\\" or a control character."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AirgFolder source;
        TempFolder outer;
        fs::create_directory(outer.File("work"));
        ImportWindow w(outer.File("work"));
        const std::vector<std::string> before = FileNamesIn(w.panel.Folder());
        if (c.chooseFolder) w.Choose(source.folder.Path());
        w.Import(c.suffix, c.name);
        ASSERT_EQ(w.boxes.shown.size(), 1u);
        EXPECT_EQ(w.boxes.shown[0].text, c.message.empty() ? SetNameProblem(w.panel.Folder(), c.name) : c.message);
        EXPECT_EQ(w.boxes.shown[0].icon, MessageIcon::Information);
        EXPECT_EQ(FileNamesIn(w.panel.Folder()), before);
        EXPECT_EQ(FileNamesIn(outer.Path()), std::vector<std::string>{"work"});
    }
}

TEST(ImportAIRG, AFolderThatCannotBeMadeIsAnError)
{
    AirgFolder source;
    TempFolder outer;
    WriteFileBytes(outer.File("plain"), "x");
    // Not a folder at all, whoever runs the test: creating anything under it fails with ENOTDIR.
    ImportWindow w(outer.File("plain/work"));
    w.Choose(source.folder.Path());
    w.Import(kSuffix, "S");
    ASSERT_EQ(w.boxes.shown.size(), 1u);
    EXPECT_EQ(w.boxes.shown[0].caption, "Error");
    EXPECT_EQ(w.boxes.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(w.boxes.shown[0].text, "The working folder " + outer.File("plain/work") + " does not exist.");
    EXPECT_EQ(ReadFileBytes(outer.File("plain")), "x");
}

TEST(ImportAIRG, HelpOpensTheExternalFilesPageWhichDescribesTheImport)
{
    ImportWindow w;
    w.form->HelpButton->click();
    ASSERT_NE(HelpForm, nullptr);
    EXPECT_EQ(HelpForm->parentWidget(), w.form);
    EXPECT_TRUE(HelpForm->isVisible());
    EXPECT_EQ(HelpForm->CurrentPage(), DefaultHelpFolder() + "/Dealing with external files.htm");
    const std::string page = ReadFileBytes(std::string(GEN_HELP_SOURCE_DIR) + "/Dealing with external files.htm");
    EXPECT_NE(page.find("<h2><a name=\"airg\"></a>AIRG scenario folders</h2>"), std::string::npos);
}

TEST(ImportAIRG, TheMenuItemOpensANewWindowEachTime)
{
    ControlPanelInFolder panel;
    panel.Panel().FromAIRG1->trigger();
    TImportAIRGForm* first = ImportAIRGForm;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    panel.Panel().FromAIRG1->trigger();
    EXPECT_NE(ImportAIRGForm, first);
    EXPECT_EQ(ImportAIRGForm->parentWidget(), &panel.Panel());
}

namespace {

// Every file of folder with its bytes.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const std::string& name : FileNamesIn(folder)) files[name] = ReadFileBytes(folder + "/" + name);
    return files;
}

// A working folder holding an earlier import of S, and a second AIRG folder of other values (12 a row)
// without SMALL, whose import replaces it: the whole sets before and after, as their folders hold them.
struct ReplacedImport {
    AirgFolder first;
    AirgFolder second{kSuffix, 12};
    ImportWindow w;
    std::map<std::string, std::string> before, after;
    std::vector<std::string> working;

    ReplacedImport()
    {
        w.Choose(first.folder.Path());
        w.Import(kSuffix, "S");
        before = Contents(w.panel.File("S"));
        working = FileNamesIn(w.panel.Folder());
        fs::remove(second.File("SMALL"));
        for (const auto& row : TImportAIRGForm::kImportRows)
            if (std::string(row.key) != "SMALL")
                after["S_" + std::string(row.systemName) + ".csv"] = ReadFileBytes(second.File(row.key));
        w.Choose(second.folder.Path());
        w.boxes.shown.clear();
    }
};

} // namespace

namespace {

// Every thread of the program's pool kept busy with a task of its own while it lives. A child forked while
// a pool thread waits for work inherits the queue's condition with a waiter that does not exist in the
// child, and its first task (the check of the copies reads them on the pool) would block for ever; with
// every thread busy at the fork, the child's readers do their work on their own thread.
class PoolBusyForFork {
public:
    PoolBusyForFork()
    {
        TaskPoolClass& pool = TaskPoolClass::Program();
        for (int k = 0; k < pool.Threads(); ++k)
            pool.Submit([this] {
                std::unique_lock<std::mutex> guard(lock);
                ++busy;
                changed.notify_all();
                changed.wait(guard, [this] { return released; });
                --busy;
                changed.notify_all();
            });
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return busy == pool.Threads(); });
    }
    ~PoolBusyForFork()
    {
        std::unique_lock<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
        changed.wait(guard, [this] { return busy == 0; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int busy = 0;
    bool released = false;
};

} // namespace

// A kill at each kind of step of the import's commit (the first of a run of like steps, and the last step),
// with and without the folder exchange, leaves the whole previous import or the whole new one, never a mixture (it used to leave twelve old files and five new); where the
// previous set had to be set aside whole, it lies beside the folder under a name of the save's own. The
// next import finishes what the killed one left.
TEST(ImportAIRG, AKillMidwayLeavesTheWholePreviousSetOrTheWholeNewOne)
{
    for (const bool refuse : {false, true}) {
        std::vector<int> killPoints;
        int steps = 0;
        {
            ReplacedImport dry;
            CommitStepFileSystem hook(refuse);
            dry.w.Import(kSuffix, "S");
            steps = static_cast<int>(hook.Seen().size());
            ASSERT_EQ(Contents(dry.w.panel.File("S")), dry.after);
            const std::vector<SaveStep>& seen = hook.Seen();
            for (std::size_t k = 0; k < seen.size(); ++k)
                if (k == 0 || seen[k] != seen[k - 1] || k + 1 == seen.size())
                    killPoints.push_back(static_cast<int>(k) + 1);
        }
        // The exchange (or setting aside and putting in place), and the removal of the previous files.
        ASSERT_GE(killPoints.size(), refuse ? 4u : 3u);
        for (const int killAt : killPoints) {
            SCOPED_TRACE(std::string(refuse ? "without" : "with") + " the exchange, killed at step " +
                         std::to_string(killAt) + " of " + std::to_string(steps));
            ReplacedImport fixture;
            PoolBusyForFork busyPool;
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                CommitStepFileSystem hook(refuse);
                hook.killAtStep = killAt;
                fixture.w.Import(kSuffix, "S");
                _exit(3);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

            const std::string folder = fixture.w.panel.File("S");
            if (fs::exists(folder)) {
                const auto held = Contents(folder);
                EXPECT_TRUE(held == fixture.before || held == fixture.after);
            } else {
                // Set aside whole, beside the folder, under a name the pickers leave out.
                ASSERT_TRUE(refuse);
                int wholePrevious = 0;
                for (const std::string& name : FileNamesIn(fixture.w.panel.Folder()))
                    if (IsSaveWorkingName(name) && fs::is_directory(fixture.w.panel.File(name)) &&
                        Contents(fixture.w.panel.File(name)) == fixture.before)
                        ++wholePrevious;
                EXPECT_EQ(wholePrevious, 1);
            }
            fixture.w.Import(kSuffix, "S");
            EXPECT_EQ(Contents(folder), fixture.after);
            EXPECT_EQ(FileNamesIn(fixture.w.panel.Folder()), fixture.working);
        }
    }
}

// A disk that fills midway (the fifth file of the set, after the folder's first check) keeps the earlier
// import whole and says so.
TEST(ImportAIRG, AFailedSaveKeepsTheEarlierSetAndSaysWhatTheFolderHolds)
{
    ReplacedImport fixture;
    SaveFaultInjection full;
    full.failAt = SaveFaultInjection::Step::Write;
    full.failFileIndex = 5;   // the folder's check opens one file first
    InstallSaveFaultInjection(full);
    fixture.w.Import(kSuffix, "S");
    ClearSaveFaultInjection();
    ASSERT_EQ(fixture.w.boxes.shown.size(), 1u);
    EXPECT_EQ(fixture.w.boxes.shown[0].caption, "Error");
    const std::string& text = fixture.w.boxes.shown[0].text;
    EXPECT_NE(text.find("S/S_3yr.csv: No space left on device"), std::string::npos) << text;
    EXPECT_NE(text.find("is as it was"), std::string::npos) << text;
    EXPECT_EQ(Contents(fixture.w.panel.File("S")), fixture.before);
    EXPECT_EQ(FileNamesIn(fixture.w.panel.Folder()), fixture.working);
}

// Sets of any length, shorter than 50 years too, end with the plain completion.
TEST(ImportAIRG, SetsOfAnyLengthAreImported)
{
    for (const int values : {601, 361, 10}) {
        SCOPED_TRACE(std::to_string(values) + " values a row, funds from 1");
        AirgFolder source(kSuffix, values);
        ImportWindow w;
        w.Choose(source.folder.Path());
        w.Import(kSuffix, "S");
        ASSERT_EQ(w.boxes.shown.size(), 1u);
        EXPECT_EQ(w.boxes.shown[0].text, "File import completed.");
        EXPECT_EQ(w.boxes.shown[0].icon, MessageIcon::Information);
    }
}

namespace {

// A source folder that goes away while the import copies: removed whole when the import opens its
// fifth file, as a memory stick pulled out or a share gone would.
class SourceRemovedMidway : public SaveFileSystem {
public:
    explicit SourceRemovedMidway(std::string folder) : folder(std::move(folder)) { UseSaveFileSystem(this); }
    ~SourceRemovedMidway() override { UseSaveFileSystem(nullptr); }
    int OpenToRead(const std::string& path, int& fd) override
    {
        if (++opened == 5) fs::remove_all(folder);
        return SaveFileSystem::OpenToRead(path, fd);
    }

private:
    std::string folder;
    int opened = 0;
};

} // namespace

// A file that fails while it is copied (a read error, gone after the import started, shorter than when it
// started) abandons the import: an earlier set stays byte for byte, a new one is not made, and the message
// names the file. A file missing when the import starts is only left out (above).
TEST(ImportAIRG, AFileThatFailsWhileItIsCopiedAbandonsTheImportAndKeepsTheEarlierSet)
{
    using Step = SaveFaultInjection::Step;
    const struct {
        const char* what;
        Step step;
        int error;
        long long afterBytes;
        const char* told;   // after the file's path; empty: the file's size is told
    } cases[] = {
        {"a read error", Step::Read, EIO, 5, " could not be read (Input/output error)"},
        {"gone after the start", Step::OpenToRead, ENOENT, -1, " could not be opened any more (No such file or directory)"},
        {"shorter than at the start", Step::Read, 0, 5, ""},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier set" : ", a new set"));
            ReplacedImport fixture;
            if (!earlier) fs::remove_all(fixture.w.panel.File("S"));
            SaveFaultInjection fault;
            fault.failAt = c.step;
            fault.failFileIndex = 11;   // the twelfth file: INTGOV
            fault.error = c.error;
            fault.failAfterBytes = c.afterBytes;
            InstallSaveFaultInjection(fault);
            fixture.w.Import(kSuffix, "S");
            ClearSaveFaultInjection();

            ASSERT_EQ(fixture.w.boxes.shown.size(), 1u);
            EXPECT_EQ(fixture.w.boxes.shown[0].caption, "Error");
            const std::string& text = fixture.w.boxes.shown[0].text;
            const std::string told = *c.told ? std::string(c.told)
                                             : " ended after 5 bytes, where it held " +
                                                   std::to_string(fs::file_size(fixture.second.File("INTGOV"))) +
                                                   " when the import started\n";
            EXPECT_EQ(text.rfind("The import was abandoned: " + fixture.second.File("INTGOV") + told, 0), 0u) << text;
            if (earlier) {
                EXPECT_EQ(text.substr(text.find('\n')), "\nNothing was imported: the earlier set S is unchanged.");
                EXPECT_EQ(Contents(fixture.w.panel.File("S")), fixture.before);
                EXPECT_EQ(FileNamesIn(fixture.w.panel.Folder()), fixture.working);
            } else {
                EXPECT_EQ(text.substr(text.find('\n')), "\nNothing was imported.");
                EXPECT_FALSE(fs::exists(fixture.w.panel.File("S")));
            }
        }
    }
    {
        SCOPED_TRACE("the source folder removed midway");
        ReplacedImport fixture;
        {
            SourceRemovedMidway removal(fixture.second.folder.Path());
            fixture.w.Import(kSuffix, "S");
        }
        ASSERT_EQ(fixture.w.boxes.shown.size(), 1u);
        const std::string& text = fixture.w.boxes.shown[0].text;
        EXPECT_EQ(text.rfind("The import was abandoned: " + fixture.second.File("UST_3y") + " could not be opened", 0), 0u)
            << text;
        EXPECT_NE(text.find("the earlier set S is unchanged."), std::string::npos) << text;
        EXPECT_EQ(Contents(fixture.w.panel.File("S")), fixture.before);
        EXPECT_EQ(FileNamesIn(fixture.w.panel.Folder()), fixture.working);
    }
}

// A source file damaged before the import started, one that the set's reader would refuse when the set is
// opened, abandons the import before anything is put in place: an earlier set stays byte for byte (it used
// to be replaced, and only opening it told of the damage), a new one is not made, and the message names the
// source file, the line and the reader's reason. The check reads every copy, rate and fund files alike.
TEST(ImportAIRG, ASourceFileThatDoesNotReadAsTheSetsAbandonsTheImportAndKeepsTheEarlierSet)
{
    // Made-up files of 12 values a row, like the others of the source, and the first n rows of one.
    const std::string rows = AirgFolder::MadeUp(false, 2, 12);
    const std::string rateRows = AirgFolder::MadeUp(true, 7, 12);
    auto firstRows = [](const std::string& text, int n) {
        std::size_t end = 0;
        for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
    const struct {
        const char* what;
        const char* key;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"a fund file cut mid-row", "INTGOV", firstRows(rows, 5) + rows.substr(firstRows(rows, 5).size(), 19),
         "line 6: it has 3 values where 12 belong"},
        {"an empty line after row 5", "INTGOV", firstRows(rows, 5) + "\n" + rows.substr(firstRows(rows, 5).size()),
         "line 6: the line is empty and more lines follow it (only the end of a file may hold empty lines)"},
        {"a value that is not a number", "UST_7y",
         firstRows(rateRows, 2) + "0.03,0.03,n/a,0.03,0.03,0.03,0.03,0.03,0.03,0.03,0.03,0.03\n" + firstRows(rateRows, 7),
         "line 3: value 3 (\"n/a\") is not a number"},
        {"fewer scenarios than the other files", "AGGR", firstRows(rows, 9),
         "line 10: the file has 9 scenarios where the set's other files have 10"},
        {"fewer months than the other files", "UST_5y", AirgFolder::MadeUp(true, 6, 11),
         "line 1: it has 11 values where the set's other files have 12"},
        {"growth factors in a fund file", "MONEY", "0" + rows.substr(1),
         "line 1: it does not start with 1, as a fund file does"},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier set" : ", a new set"));
            ReplacedImport fixture;
            if (!earlier) fs::remove_all(fixture.w.panel.File("S"));
            const std::vector<std::string> working = FileNamesIn(fixture.w.panel.Folder());
            WriteFileBytes(fixture.second.File(c.key), c.bytes);
            fixture.w.Import(kSuffix, "S");

            ASSERT_EQ(fixture.w.boxes.shown.size(), 1u);
            EXPECT_EQ(fixture.w.boxes.shown[0].caption, "Error");
            EXPECT_EQ(fixture.w.boxes.shown[0].text,
                      "The import was abandoned: " + fixture.second.File(c.key) +
                          " does not read as a scenario set's file (" + c.reason + ")\nNothing was imported" +
                          (earlier ? ": the earlier set S is unchanged." : "."));
            if (earlier) EXPECT_EQ(Contents(fixture.w.panel.File("S")), fixture.before);
            else EXPECT_FALSE(fs::exists(fixture.w.panel.File("S")));
            EXPECT_EQ(FileNamesIn(fixture.w.panel.Folder()), working);
            // The wait window named each file as it was checked, up to the bad one.
            const std::string last = "text:Checking " + fixture.second.File(c.key);
            EXPECT_NE(std::find(fixture.w.waits.calls.begin(), fixture.w.waits.calls.end(), last),
                      fixture.w.waits.calls.end());
        }
    }
}
