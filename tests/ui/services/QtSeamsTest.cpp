/*
 * Checks the Qt side of the program's seams: message boxes shown through the installed Qt handler,
 * the progress and status adapters, and which window a box is parented to. Because ShowMessageBox
 * blocks in the box's own event loop, PressWhenShown queues a zero-delay timer that runs inside
 * that loop, reads the box on screen into a BoxSeen and clicks a button so the call can return.
 * QtBoxes installs the Qt message boxes for one test and hands nullptr to SetMessageBoxHandler
 * when it goes out of scope, so the tests that use it must construct it before showing any box.
 */
#include "UiTestSupport.h"
#include "ui/FormMain.h"
#include "ui/dialogs/FormWaitMessage.h"
#include "ui/services/QtSeams.h"
#include "ui/widgets/WidgetAdapters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Presses a button of the message box once it is on screen, and records what it showed.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QWidget* parent = nullptr;
    QWidget* activeAfter = nullptr;   // the active window once the box has closed
};

void PressWhenShown(QMessageBox::StandardButton which, BoxSeen& seen)
{
    // The zero-delay timer only fires once an event loop runs, which here is the modal box's own
    // loop, so the box is already the active modal widget when the lambda reads it; seen is
    // captured by reference and stays alive because ShowMessageBox does not return until the
    // click.
    QTimer::singleShot(0, [which, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        // Removing '&' strips the shortcut markers from the button labels, so a label such as
        // "&Yes" is recorded as "Yes".
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text().remove('&');
        seen.parent = box->parentWidget();
        box->button(which)->click();
    });
}

// Puts the test program's own handler back: boxes that no test answers must not wait for a person.
struct QtBoxes {
    QtBoxes() { InstallQtMessageBoxes(); }
    ~QtBoxes() { SetMessageBoxHandler(nullptr); }
};

} // namespace

TEST(QtSeams, MessageBoxesShowTheTextsAndReturnTheButtonPressed)
{
    QtBoxes installed;
    const struct {
        MessageButtons buttons;
        QMessageBox::StandardButton press;
        MessageAnswer expected;
    } cases[] = {
        {MessageButtons::YesNo, QMessageBox::Yes, MessageAnswer::Yes},
        {MessageButtons::YesNo, QMessageBox::No, MessageAnswer::No},
        {MessageButtons::Ok, QMessageBox::Ok, MessageAnswer::Ok},
    };
    // Each case shows the same text with a different button set and presses one button; the answer
    // ShowMessageBox returns must match the pressed button.
    for (const auto& c : cases) {
        BoxSeen seen;
        PressWhenShown(c.press, seen);
        // Outside text quoted in a message is shown as it stands, never taken for markup.
        EXPECT_EQ(ShowMessageBox("<b>S_7yr.csv</b> was not found.", "Missing file", MessageIcon::Warning, c.buttons),
                  c.expected);
        EXPECT_EQ(seen.title, "Missing file");
        EXPECT_EQ(seen.text, "<b>S_7yr.csv</b> was not found.");
        // Plain text keeps the <b> tags visible as characters instead of rendering them as bold.
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, QMessageBox::Warning);
        // YesNo shows exactly two buttons and Ok shows one.
        EXPECT_EQ(seen.buttons.size(), c.buttons == MessageButtons::YesNo ? 2 : 1);
    }
}

TEST(QtSeams, AdaptersDriveTheirWidgetsAndOutliveThem)
{
    auto* bar = new QProgressBar;
    auto* label = new QLabel;
    QProgressBarAdapter progress(bar);
    QLabelStatusAdapter status(label);
    progress.SetMax(250);
    progress.SetPosition(40);
    status.SetText("Generating scenarios...");
    EXPECT_EQ(bar->maximum(), 250);
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(progress.Position(), 40);
    EXPECT_EQ(label->text(), "Generating scenarios...");
    EXPECT_EQ(status.Text(), "Generating scenarios...");
    // After the widgets are deleted, the adapters must still accept calls without touching freed
    // memory, and must then report a maximum of 0 and empty text.
    delete bar;
    delete label;
    progress.SetPosition(41);
    status.SetText("gone");
    EXPECT_EQ(progress.Max(), 0);
    EXPECT_EQ(status.Text(), "");
}


TEST(QtSeams, MessageBoxesBelongToTheWindowInUseAndGiveItTheFocusBack)
{
    QtBoxes installed;
    ControlPanelInFolder panel;
    panel.Panel().show();
    QWidget editor(nullptr, Qt::Window);
    editor.setObjectName("editor");
    QDialog modal(&panel.Panel());
    modal.setObjectName("modal");
    TWaitMessageForm wait(&panel.Panel());

    enum class Situation { EditorActive, ModalOpen, WaitWindowActive, NoWindowActive };
    const struct {
        Situation situation;
        QWidget* expected;
    } cases[] = {
        {Situation::EditorActive, &editor},
        {Situation::ModalOpen, &modal},
        {Situation::WaitWindowActive, &editor},
        {Situation::NoWindowActive, &editor},
    };
    // Each round makes the panel and then the editor active, so the editor is the last ordinary
    // window before the situation is set up. A box must be parented to an open application-modal
    // dialog, but otherwise to the editor, even while the wait window is active or no window is
    // active at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.situation));
        ASSERT_TRUE(BecomesActive(panel.Panel()));
        ASSERT_TRUE(BecomesActive(editor));
        switch (c.situation) {
        case Situation::EditorActive: break;
        case Situation::ModalOpen:
            modal.setWindowModality(Qt::ApplicationModal);
            ASSERT_TRUE(BecomesActive(modal));
            break;
        case Situation::WaitWindowActive: ASSERT_TRUE(BecomesActive(wait)); break;
        case Situation::NoWindowActive: QApplication::setActiveWindow(nullptr); break;
        }
        BoxSeen seen;
        PressWhenShown(QMessageBox::Yes, seen);
        ShowMessageBox("Do you wish to continue?", "Confirm", MessageIcon::Question, MessageButtons::YesNo);
        EXPECT_EQ(seen.parent, c.expected);
        // Once the box closes, the window it was parented to must become active again.
        EXPECT_TRUE(BecomesActive(*c.expected, false));
        // Both are hidden so the next case starts with neither the modal dialog nor the wait
        // window on screen.
        modal.hide();
        wait.hide();
    }
}
