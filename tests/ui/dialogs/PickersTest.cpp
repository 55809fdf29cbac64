#include "UiTestSupport.h"
#include "data/SaveFileSystem.h"
#include "data/ScenarioSet.h"
#include "ui/FormMain.h"
#include "ui/dialogs/Pickers.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A working folder given straight to the engine's seam, with no control panel behind it; the panel's
// provider is back afterwards for the tests that follow in the same program.
struct FolderWithoutPanel {
    TempFolder temp;
    std::string folder;
    std::unique_ptr<ScopedWorkingFolder> scope;
    explicit FolderWithoutPanel(const std::string& name = std::string())
        : folder(name.empty() ? temp.Path() : temp.File(name)), scope(std::make_unique<ScopedWorkingFolder>(folder))
    {
    }
    ~FolderWithoutPanel()
    {
        scope.reset();
        InstallControlPanelWorkingFolder();
    }
};

} // namespace

TEST(Pickers, AnyWindowChoosesFromTheWorkingFolderWithoutTheControlPanel)
{
    ASSERT_EQ(Form1, nullptr);
    FolderWithoutPanel f;
    WriteFileBytes(f.temp.File("a.curves"), "");
    WriteFileBytes(f.temp.File("b.param"), "");
    ScriptedDialogs dialogs;
    PickerView curves, params;
    dialogs.QueueModal(PickEntry("a.curves", &curves));
    dialogs.QueueModal(PickEntry("b.param", &params));
    EXPECT_EQ(SelectCurveDatabase("to generate scenarios"), f.temp.File("a.curves"));
    EXPECT_EQ(SelectParameterSet("for generating yield curves"), f.temp.File("b.param"));
    EXPECT_EQ(curves.caption, "Available yeild curve databases");
    EXPECT_EQ(curves.label2, "to generate scenarios");
    EXPECT_EQ(params.caption, "Available parameter sets");
    EXPECT_EQ(params.label2, "for generating yield curves");

    dialogs.QueueOpenFile(QString::fromStdString(f.temp.File("b.param")));
    EXPECT_EQ(ChooseCIR3ParameterFile(nullptr), std::optional<std::string>(f.temp.File("b.param")));
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].folder.toStdString(), f.folder);
}

TEST(Pickers, AMissingWorkingFolderIsSaidPlainlyInAnErrorBoxAndNothingIsChosen)
{
    FolderWithoutPanel f("gone");
    const std::function<bool()> pickers[] = {
        [] { return SelectParameterSet("to view / edit").empty(); },
        [] { return SelectCurveDatabase("to generate scenarios").empty(); },
        [] { return SelectAndReadScenarioSet(ScenarioKind::InterestRates) == nullptr; },
        [] { return SelectAndReadScenarioSet(ScenarioKind::Funds) == nullptr; },
    };
    for (const auto& pick : pickers) {
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(pick());
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "The working folder " + f.folder + " does not exist");
        EXPECT_EQ(boxes.shown[0].caption, "Error");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Error);
    }
}

TEST(Pickers, ThePickerOpensOverTheWindowInUseAndGivesItTheFocusBack)
{
    FolderWithoutPanel f;
    WriteFileBytes(f.temp.File("a.curves"), "");
    QWidget window(nullptr, Qt::Window);
    ASSERT_TRUE(BecomesActive(window));
    ScriptedDialogs dialogs;
    dialogs.QueueModal([&](QDialog& picker) {
        EXPECT_EQ(picker.parentWidget(), &window);
        PickEntry("a.curves")(picker);
    });
    EXPECT_EQ(SelectCurveDatabase("to generate scenarios"), f.temp.File("a.curves"));
    EXPECT_TRUE(BecomesActive(window, false));
}

// A save killed while it replaced a set leaves its folders under names of its own (the new files being
// written, the previous set aside, and its record of that): they are no sets to analyse, and the next save
// of the set clears them.
TEST(Pickers, TheSetPickerLeavesOutTheFoldersOfASave)
{
    FolderWithoutPanel f;
    for (const char* name : {"Run1", ".Run1.saving-4242-0", ".Run1.previous-4242-1", ".set-saving-4242-2",
                             ".set-previous-4242-2", ".set-commit-4242-3", ".hidden", "Run2.saving-1-2"})
        std::filesystem::create_directory(f.temp.File(name));
    WriteFileBytes(f.temp.File(".Run1.setaside-4242-1"), "");   // the record of setting Run1 aside
    ScriptedDialogs dialogs;
    PickerView view;
    dialogs.QueueModal(PressEscape(&view));
    EXPECT_EQ(SelectAndReadScenarioSet(ScenarioKind::InterestRates), nullptr);
    EXPECT_EQ(view.names, (std::vector<std::string>{".hidden", "Run1", "Run2.saving-1-2"}));

    // With only a save's folders there is no set to choose.
    for (const char* name : {"Run1", ".hidden", "Run2.saving-1-2"}) std::filesystem::remove(f.temp.File(name));
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(SelectAndReadScenarioSet(ScenarioKind::Funds), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("There are no scenario sets in the working folder.", 0), 0u);
}

namespace {

// A file system on which what an interrupted save left cannot be put back.
class RefusedPutBack : public SaveFileSystem {
public:
    RefusedPutBack() { UseSaveFileSystem(this); }
    ~RefusedPutBack() override { UseSaveFileSystem(nullptr); }
    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step) override
    {
        return step == SaveStep::Recover ? EACCES : SaveFileSystem::Rename(from, to, flags, step);
    }
};

} // namespace

// Choosing a set to analyse lists the sets and opens the chosen one: a set an interrupted save left aside
// that cannot go back, in a folder a window made again, is found by both and told once, naming the set and
// where its files lie.
TEST(Pickers, ASetThatCannotBePutBackIsToldOnceWhenItIsListedAndOpened)
{
    FolderWithoutPanel f;
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string id = std::to_string(gone);
    const std::string aside = f.temp.File(".S.previous-" + id + "-1");
    std::filesystem::create_directory(aside);
    WriteFileBytes(aside + "/notes.txt", "the user's own notes");
    std::filesystem::create_directory(f.temp.File(".S.saving-" + id + "-0"));
    std::filesystem::create_directory(f.temp.File("S"));
    RefusedPutBack refused;
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("S"));
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(SelectAndReadScenarioSet(ScenarioKind::InterestRates), nullptr);
    std::vector<std::string> told;
    for (const RecordedMessage& box : boxes.shown)
        if (box.caption == "Scenario set not restored") told.push_back(box.text);
    EXPECT_EQ(told, std::vector<std::string>{"The scenario set \"S\" was set aside by a save that was interrupted and could "
                                             "not be put back in " + f.temp.File("S") + " (Permission denied). Its files "
                                             "are whole in " + aside + "."});
}
