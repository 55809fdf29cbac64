/*
 * Tests the list picker on its own, with no parent: its starting captions, its size for each
 * caller's caption, and repeated ShowModal calls answered through ScriptedDialogs. One picker is
 * reused across several uses to check that each FillList replaces the previous list and that
 * Selection reports only the latest choice, and is empty after any cancel.
 */
#include "UiTestSupport.h"
#include "ui/dialogs/FormSelectScenarios.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A null answer means OK is pressed on whatever entry FillList made current.
struct PickerUse {
    std::vector<std::string> names;
    std::function<void(QDialog&)> answer;
    std::string expectedSelection;
    int expectedResult;
};

} // namespace

TEST(SelectScenariosForm, StartsWithItsOwnCaptionsAndNoSelection)
{
    TSelectScenariosForm picker(nullptr);
    EXPECT_EQ(picker.windowTitle(), "Available scenario sets");
    EXPECT_EQ(picker.Label1->text(), "Select scenarios to analyze:");
    EXPECT_EQ(picker.OKButton->text(), "OK");
    EXPECT_EQ(picker.CancelButton->text(), "Cancel");
    EXPECT_TRUE(picker.Selection.empty());
    // The title bar has no close button.
    EXPECT_FALSE(picker.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(SelectScenariosForm, TheWindowIsWideEnoughForEachCallersWholeCaption)
{
    TSelectScenariosForm picker(nullptr);
    // CaptionWidth is what the title needs. Each caption a caller sets must fit, while the window
    // stays at least 223 wide and exactly 304 high.
    EXPECT_GE(picker.width(), picker.CaptionWidth("Available scenario sets"));
    for (const char* caption : {"Available yeild curve databases", "Available parameter sets",
                                "Available scenario folders"}) {
        SCOPED_TRACE(caption);
        picker.setWindowTitle(caption);
        EXPECT_GE(picker.width(), picker.CaptionWidth(caption));
        EXPECT_GE(picker.width(), 223);
        EXPECT_EQ(picker.height(), 304);
    }
    // A short caption after a long one gives the window its own width back.
    picker.setWindowTitle("Available yeild curve databases");
    const int wide = picker.width();
    picker.setWindowTitle("Pick");
    EXPECT_EQ(picker.width(), 223);
    EXPECT_GT(wide, 223);
}

TEST(SelectScenariosForm, EachUseShowsOnlyItsListAndReturnsOnlyItsChoice)
{
    TSelectScenariosForm picker(nullptr);
    // The last use writes Selection by hand and then closes, so the expected empty Selection shows
    // that a plain close clears it rather than keeping what was there.
    const std::vector<PickerUse> uses = {
        {{"only"}, nullptr, "only", QDialog::Accepted},                       // one name: OK returns it at once
        {{"a", "b", "c"}, PickEntry("c"), "c", QDialog::Accepted},            // second use: its own list only
        {{"x", "y"}, PressEscape(), "", QDialog::Rejected},                   // Escape is Cancel
        {{"p", "q"}, PickEntry("q"), "q", QDialog::Accepted},
        {{"r"}, [](QDialog& d) {                                              // any other close is Cancel too
             dynamic_cast<TSelectScenariosForm&>(d).Selection = "r";
             d.close();
         }, "", QDialog::Rejected},
    };
    for (const PickerUse& use : uses) {
        SCOPED_TRACE(use.names.front());
        // A fresh ScriptedDialogs per use, so each destructor checks that this use's answer was
        // consumed.
        ScriptedDialogs dialogs;
        PickerView view;
        // Without a scripted answer, OK is pressed on the entry FillList made current, which for
        // the single-name use is "only".
        dialogs.QueueModal(use.answer ? use.answer : [&](QDialog& d) {
            view.selected = dynamic_cast<TSelectScenariosForm&>(d).ListBox1->currentItem()->text().toStdString();
            dynamic_cast<TSelectScenariosForm&>(d).OKButton->click();
        });
        picker.FillList(use.names);
        EXPECT_EQ(picker.ShowModal(), use.expectedResult);
        EXPECT_EQ(picker.Selection, use.expectedSelection);
        ASSERT_EQ(picker.ListBox1->count(), int(use.names.size()));
        for (int i = 0; i < picker.ListBox1->count(); ++i)
            EXPECT_EQ(picker.ListBox1->item(i)->text().toStdString(), use.names[i]);
    }
}

// view captures the picker before PickEntry moves the selection, so selected shows that FillList
// had made the first entry current.
TEST(SelectScenariosForm, FillListSelectsTheFirstEntry)
{
    TSelectScenariosForm picker(nullptr);
    PickerView view;
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry("Set B", &view));
    picker.FillList({"Set A", "Set B"});
    picker.ShowModal();
    EXPECT_EQ(view.selected, "Set A");
    EXPECT_EQ(view.names, (std::vector<std::string>{"Set A", "Set B"}));
    EXPECT_EQ(picker.Selection, "Set B");
}

// Shown with show rather than ShowModal, so the buttons are clicked directly with no scripted
// runner. OK with nothing selected keeps both the window and the earlier Selection, while Cancel
// hides it and empties Selection.
TEST(SelectScenariosForm, OkWithoutASelectedEntryKeepsTheWindowOpen)
{
    TSelectScenariosForm picker(nullptr);
    picker.FillList({"a", "b"});
    picker.show();
    picker.Selection = "earlier";
    picker.ListBox1->clearSelection();
    picker.OKButton->click();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.Selection, "earlier");
    picker.CancelButton->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.Selection, "");
}

TEST(SelectScenariosForm, NamesKeepTheirUtf8Bytes)
{
    TSelectScenariosForm picker(nullptr);
    // The name is written as explicit UTF-8 bytes, and the round trip through the list's QString
    // must give back exactly those bytes.
    const std::string name = "Sc\xC3\xA9nario \xE2\x82\xAC";
    ScriptedDialogs dialogs;
    dialogs.QueueModal(PickEntry(name));
    picker.FillList({name});
    picker.ShowModal();
    EXPECT_EQ(picker.Selection, name);
}
