/*
 * A modeless status window with one line of text, centred on the primary screen's free area.
 * SetMessage swaps the text and paints it at once, so a caller busy outside the event loop still
 * shows its progress.
 */
#include "ui/FormWaitMessage.h"

#include "data/UiSeams.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TWaitMessageForm* WaitMessageForm = nullptr;

TWaitMessageForm::TWaitMessageForm(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName("WaitMessageForm");
    setWindowTitle("Please wait...");
    MessageLabel = new QLabel("Waiting for...", this);
    MessageLabel->setObjectName("MessageLabel");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MessageLabel);
    layout->addStretch();
    resize(652, 36);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect desktop = screen->availableGeometry();
        move(desktop.center() - rect().center());
    }
}

TWaitMessageForm::~TWaitMessageForm()
{
    // WaitMessageForm holds the newest window, so destroying an older window leaves a newer one's
    // pointer in place.
    if (WaitMessageForm == this) WaitMessageForm = nullptr;
}

void TWaitMessageForm::SetMessage(const std::string& text)
{
    MessageLabel->setText(QString::fromStdString(text));
    // The caller goes on working without returning to the event loop: paint now.
    if (isVisible()) MessageLabel->repaint();
    ProcessPendingMessages();
}
