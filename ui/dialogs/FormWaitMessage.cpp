#include "ui/dialogs/FormWaitMessage.h"

#include "data/UiSeams.h"
#include "ui/services/WindowPlacement.h"

#include <QLabel>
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
    CentreOnScreen(*this);
    // It only shows how far work has come: the window in use keeps the focus, and stays the window in use
    // (ui/services/WindowInUse.h).
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TWaitMessageForm::~TWaitMessageForm()
{
    if (WaitMessageForm == this) WaitMessageForm = nullptr;
}

void TWaitMessageForm::SetMessage(const std::string& text)
{
    MessageLabel->setText(QString::fromStdString(text));
    // The caller goes on working without returning to the event loop: paint now.
    if (isVisible()) MessageLabel->repaint();
    ProcessPendingMessages();
}
