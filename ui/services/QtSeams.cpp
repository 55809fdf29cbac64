/*
 * Connects the engine's seams to Qt. Each engine request to process pending messages runs Qt's
 * event processing, and each message box the engine asks for becomes a modal QMessageBox owned by
 * the window in use. ShowQtMessageBox maps the engine's icon and buttons to Qt's, then maps the
 * pressed button back. InstallQtMessageBoxes starts following the active window before it sets the
 * handler, so the last window in use is known before the first box opens.
 */
#include "ui/services/QtSeams.h"

#include "data/UiSeams.h"
#include "ui/services/WindowInUse.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// None, and any value outside the listed cases, leaves the switch and gives a box without an icon.
QMessageBox::Icon QtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

MessageAnswer ShowQtMessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                               MessageButtons buttons)
{
    // Any buttons value other than YesNo and YesNoCancel shows Ok alone.
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    if (buttons == MessageButtons::YesNo) shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == MessageButtons::YesNoCancel) shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // This is declared before the box, so the box is destroyed first and the owner is made active
    // again only after the box has gone.
    ReturnFocusToWindowInUse focus;
    QMessageBox box(QtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text), shown, focus.Owner());
    // Messages quote outside text (a file's name, the web service's own words) that must not be taken for markup.
    box.setTextFormat(Qt::PlainText);
    // Escape answers No on a Yes/No box and Cancel on a Yes/No/Cancel box.
    if (buttons == MessageButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    if (buttons == MessageButtons::YesNoCancel) box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    // An Ok box answers Ok however it was closed; on the other boxes, any result but Yes or Cancel
    // reads as No.
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (answer == QMessageBox::Yes) return MessageAnswer::Yes;
    if (answer == QMessageBox::Cancel) return MessageAnswer::Cancel;
    return MessageAnswer::No;
}

} // namespace

void InstallQtMessagePump()
{
    // Each request handles the Qt events already waiting for the calling thread, then returns.
    SetProcessPendingMessagesHook([] { QCoreApplication::processEvents(); });
}

void InstallQtMessageBoxes()
{
    FollowWindowInUse();
    SetMessageBoxHandler(ShowQtMessageBox);
}

void InstallQtSeams()
{
    InstallQtMessagePump();
    InstallQtMessageBoxes();
}
