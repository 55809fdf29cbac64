/*
 * Tests the startup window against an isolated settings store. The stored "Show startup screen"
 * value sets the do-not-show box when the window opens, and each of the three ways of closing
 * writes the box's state back and deletes the window. The remaining tests cover the User Guide
 * button opening the help window at its index page, and the heading and introduction keeping their
 * text and fitting the window's fixed size without clipping or sideways scrolling.
 */
#include "UiTestSupport.h"
#include "ui/FormHelpBrowser.h"
#include "ui/FormStartup.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads the flag back as text so a test compares exactly what the window wrote.
QString StoredFlag() { return QSettings("Kestrane", "Generator").value("Show startup screen").toString(); }

void StoreFlag(const QString& value)
{
    // The QSettings object writes the value when it goes out of scope at the end of the function.
    QSettings settings("Kestrane", "Generator");
    settings.setValue("Show startup screen", value);
}

} // namespace

TEST(StartupWindow, OnlyYesLeavesTheBoxClearAndEveryWayOfClosingWritesTheFlag)
{
    // Only an exact "Yes" leaves the box clear; lower-case "yes", "No" and an empty value all
    // start it ticked.
    const struct {
        const char* stored;
        bool ticked;
    } flags[] = {{"Yes", false}, {"No", true}, {"yes", true}, {"", true}};
    // The three ways of closing: the close button, the window's close box, and the user-guide
    // button, which also closes the window.
    const struct {
        const char* name;
        std::function<void(TStartupForm&)> close;
    } closings[] = {
        {"Close this window", [](TStartupForm& f) { f.CloseButtonClick(); }},
        {"close box", [](TStartupForm& f) { f.close(); }},
        {"Display User Guide", [](TStartupForm& f) { f.UserGuideButtonClick(); }},
    };
    // Every stored value is tried with every way of closing, 4 × 3 = 12 cases.
    for (const auto& flag : flags) {
        for (const auto& closing : closings) {
            SCOPED_TRACE(std::string(flag.stored) + " / " + closing.name);
            // A fresh store for each case, so no case reads what an earlier one wrote.
            IsolatedSettings settings;
            StoreFlag(flag.stored);
            // Allocated without a parent and never deleted here, because closing schedules the
            // window's own deletion.
            auto* form = new TStartupForm(nullptr);
            form->show();
            EXPECT_EQ(form->DoNotShowCheckBox->isChecked(), flag.ticked);
            closing.close(*form);
            // A ticked box writes "No" and a clear one writes "Yes", whatever value was read at
            // start-up.
            EXPECT_EQ(StoredFlag(), flag.ticked ? "No" : "Yes");
            // Runs the deferred deletion that closing posted; only after it has run is the global
            // StartupForm pointer null.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(StartupForm, nullptr) << "a closed start-up window is gone";
            // Only the user-guide closing opens HelpForm; deleting a null pointer does nothing, so
            // the line serves every case.
            delete HelpForm;
        }
    }
}

TEST(StartupWindow, TickingOrClearingTheBoxDecidesTheNextStart)
{
    IsolatedSettings settings;
    StoreFlag("Yes");
    auto* first = new TStartupForm(nullptr);
    first->DoNotShowCheckBox->setChecked(true);
    // Neither window is deleted explicitly; each closes itself through its close button.
    first->CloseButtonClick();
    EXPECT_EQ(StoredFlag(), "No");

    // The second window reads the "No" written by the first, so its box starts ticked.
    auto* again = new TStartupForm(nullptr);
    EXPECT_TRUE(again->DoNotShowCheckBox->isChecked());
    again->DoNotShowCheckBox->setChecked(false);
    again->CloseButtonClick();
    EXPECT_EQ(StoredFlag(), "Yes");
}

TEST(StartupWindow, DisplayUserGuideOpensTheGuideAtItsTableOfContents)
{
    IsolatedSettings settings;
    StoreFlag("Yes");
    auto* form = new TStartupForm(nullptr);
    form->show();
    // Opens the help window on the user guide's table of contents, the Index.htm page of the
    // default help folder.
    form->UserGuideButtonClick();
    ASSERT_NE(HelpForm, nullptr);
    EXPECT_TRUE(HelpForm->isVisible());
    EXPECT_EQ(HelpForm->CurrentPage(), DefaultHelpFolder() + "/Index.htm");
    EXPECT_EQ(HelpForm->HistoryPosition, 1);
    delete HelpForm;
}

// The heading names the generator in its own words, not in the control panel's caption.
TEST(StartupWindow, TheHeadingAndTheIntroductionKeepTheirWords)
{
    IsolatedSettings settings;
    TStartupForm form(nullptr);
    EXPECT_EQ(form.Label1->text(), "Tarvelle Scenario Generator");
    // A fixed pixel size of 27, bold.
    EXPECT_EQ(form.Label1->font().pixelSize(), 27);
    EXPECT_TRUE(form.Label1->font().bold());
    // Whole at the window's fixed size, on as many lines as the desktop's font needs.
    form.show();
    // Lets the shown window lay out before any size is read.
    QCoreApplication::processEvents();
    // The label is at least as tall as its text needs at its width, so a heading wrapped onto more
    // lines is not cut off.
    EXPECT_GE(form.Label1->height(), form.Label1->heightForWidth(form.Label1->width()));
    const QStringList lines = form.Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "This application is operated from a control panel in the top left corner ");
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_EQ(lines[4], "All user files are kept in a \"working folder\" on your hard drive.  The ");
    EXPECT_TRUE(lines[8].isEmpty());
    EXPECT_EQ(lines[10], "\"Display User Guide\" or use the main menu's Help | User guide... item.");
    EXPECT_EQ(form.windowTitle(), "Scenario generator introduction");
}

// At the window's fixed size every line of the introduction is read without scrolling sideways: the long
// lines wrap at the memo's width, and no horizontal scroll bar is shown or needed.
TEST(StartupWindow, TheIntroductionWrapsAtTheMemosWidth)
{
    IsolatedSettings settings;
    TStartupForm form(nullptr);
    form.show();
    QCoreApplication::processEvents();
    // A horizontal scroll bar that is hidden and has a maximum of 0 means no line is wider than
    // the memo's viewport.
    const QScrollBar* sideways = form.Memo1->horizontalScrollBar();
    EXPECT_FALSE(sideways->isVisible());
    EXPECT_EQ(sideways->maximum(), 0) << "a line runs past the memo's right edge";
    // Every line as it was typed, wrapped or not.
    EXPECT_EQ(form.Memo1->toPlainText().split('\n').size(), 11);
}
