#include "ui/FormStartup.h"

#include "data/UiSeams.h"
#include "ui/services/Configuration.h"
#include "ui/FormHelpBrowser.h"
#include "ui/services/HandlerGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TStartupForm* StartupForm = nullptr;

namespace {

const QString StartupScreenValue = "Show startup screen";
// The introduction's heading; the control panel's caption names the program in its own words.
const QString kHeading = "Tarvelle Scenario Generator";

// Line by line as the memo holds it, trailing blanks included.
const QStringList kIntroduction = {
    "This application is operated from a control panel in the top left corner ",
    "of your screen.  The control panel has a menu that will open other ",
    "windows as needed to carry out your commands.",
    "",
    "All user files are kept in a \"working folder\" on your hard drive.  The ",
    "status bar at the bottom of the control panel names the selected ",
    "working folder.  To change it, use the main menu's File | Set working ",
    "folder...  item.",
    "",
    "To display the User Guide to learn more, click the button below to ",
    "\"Display User Guide\" or use the main menu's Help | User guide... item.",
};

}

TStartupForm::TStartupForm(QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName("StartupForm");
    setWindowTitle("Scenario generator introduction");
    setFixedSize(454, 351);
    if (!owner) setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(kHeading, this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    QFont big = Label1->font();
    big.setPixelSize(27);
    big.setBold(true);
    Label1->setFont(big);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    // Each line wraps at the memo's width where the desktop's font makes it wider: no sideways scrolling.
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(kIntroduction.join('\n'));
    UserGuideButton = new QPushButton("Display User Guide", this);
    UserGuideButton->setObjectName("UserGuideButton");
    CloseButton = new QPushButton("Close this window", this);
    CloseButton->setObjectName("CloseButton");
    DoNotShowCheckBox = new QCheckBox("Do not show this window on startup", this);
    DoNotShowCheckBox->setObjectName("DoNotShowCheckBox");

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(UserGuideButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    // Across the whole width, centred within it: the heading may need two lines at 27 pixels, and a label
    // aligned in its layout cell would be given one line's height and drawn cut.
    Label1->setAlignment(Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    layout->addWidget(DoNotShowCheckBox);

    ConnectHandler(UserGuideButton, &QPushButton::clicked, this, &TStartupForm::UserGuideButtonClick);
    ConnectHandler(CloseButton, &QPushButton::clicked, this, &TStartupForm::CloseButtonClick);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Only the exact text "Yes" leaves the box clear; a missing value (no store) ticks it.
    DoNotShowCheckBox->setChecked(ReadValue(StartupScreenValue) != "Yes");
    StartupForm = this;
    ProcessPendingMessages();
}

void TStartupForm::CloseButtonClick() { close(); }

void TStartupForm::UserGuideButtonClick()
{
    QWidget* owner = parentWidget();
    close();
    auto* help = new THelpForm(owner, "Index.htm");
    if (!owner) help->setAttribute(Qt::WA_DeleteOnClose);
    help->show();
}

void TStartupForm::closeEvent(QCloseEvent* event)
{
    WriteValue(StartupScreenValue, DoNotShowCheckBox->isChecked() ? "No" : "Yes");
    event->accept();
}
