/*
 * Tests the wait window: its starting texts, that SetMessage pumps messages once per text after
 * setting the label, and that the engine's seam makes a fresh form for each wait window, published
 * through WaitMessageForm and parented to the active window.
 */
#include "UiTestSupport.h"
#include "ui/dialogs/FormWaitMessage.h"
#include "ui/dialogs/QtWaitWindow.h"
#include "ui/services/WindowInUse.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

TEST(WaitMessageForm, IsThePlainWindowUntilTheFirstMessage)
{
    TWaitMessageForm form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Please wait...");
    EXPECT_EQ(form.MessageLabel->text(), "Waiting for...");
    EXPECT_TRUE(form.isWindow());
}

TEST(WaitMessageForm, EachTextIsShownAndDrawnBeforeTheCallerGoesOn)
{
    TWaitMessageForm form(nullptr);
    form.show();
    std::vector<QString> seenWhenPumped;
    // The replaced pump records the label each time it runs. Two calls giving the two texts in
    // order show the label is set before each pump.
    ReplacedMessagePump pump([&] { seenWhenPumped.push_back(form.MessageLabel->text()); });
    form.SetMessage("Reading /w/S/S_3mo.csv");
    form.SetMessage("Reading /w/S/S_6mo.csv");
    EXPECT_EQ(seenWhenPumped, (std::vector<QString>{"Reading /w/S/S_3mo.csv", "Reading /w/S/S_6mo.csv"}));
}

TEST(WaitMessageForm, TheEngineSeamOpensANewWindowForEachRead)
{
    InstallQtWaitWindows();
    auto first = CreateWaitWindow();
    first->Show();
    // WaitMessageForm points at the form the seam made most recently.
    TWaitMessageForm* firstForm = WaitMessageForm;
    ASSERT_NE(firstForm, nullptr);
    EXPECT_TRUE(firstForm->isVisible());
    first->SetText("Reading a");
    EXPECT_EQ(firstForm->MessageLabel->text(), "Reading a");
    first->Close();
    EXPECT_FALSE(firstForm->isVisible());

    auto second = CreateWaitWindow();
    EXPECT_NE(WaitMessageForm, firstForm);
    second->Show();
    second->SetText("Reading b");
    EXPECT_EQ(WaitMessageForm->MessageLabel->text(), "Reading b");
    second->Close();
}

TEST(WaitMessageForm, TheEngineSeamsWindowBelongsToTheWindowInUseAndLeavesItInUse)
{
    InstallQtWaitWindows();
    QWidget statistics(nullptr, Qt::Window);
    statistics.show();
    // The window must be active before the seam runs, because the wait form is expected to take it
    // as its parent.
    ASSERT_TRUE(BecomesActive(statistics));
    {
        auto wait = CreateWaitWindow();
        wait->Show();
        ASSERT_NE(WaitMessageForm, nullptr);
        EXPECT_EQ(WaitMessageForm->parentWidget(), &statistics);
        EXPECT_EQ(WindowInUse(), &statistics);
        wait->Close();
    }
    // A closed one stays with its owner until that goes.
    EXPECT_NE(WaitMessageForm, nullptr);
}
