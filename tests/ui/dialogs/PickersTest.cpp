#include "UiTestSupport.h"
#include "data/ScenarioSet.h"
#include "ui/FormMain.h"
#include "ui/dialogs/Pickers.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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
// written, the previous set aside): they are no sets to analyse, and the next save of the set clears them.
TEST(Pickers, TheSetPickerLeavesOutTheFoldersOfASave)
{
    FolderWithoutPanel f;
    for (const char* name : {"Run1", ".Run1.saving-4242-0", ".Run1.previous-4242-1", ".set-saving-4242-2",
                             ".set-previous-4242-2", ".set-commit-4242-3", ".hidden", "Run2.saving-1-2"})
        std::filesystem::create_directory(f.temp.File(name));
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
