/*
 * Tracks the top-level window the user works in. On every focus change it remembers the active
 * window, provided that window is visible and takes the focus. WindowInUse answers with the modal
 * window first, then the active window, then the remembered one. The QPointer goes null by itself
 * when the remembered window is destroyed.
 */
#include "ui/services/WindowInUse.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <QWidget>

namespace {

QPointer<QWidget>& LastInUse()
{
    static QPointer<QWidget> last;
    return last;
}

// A window shown without taking the focus (the wait window) only shows how far work has come.
QWidget* Usable(QWidget* widget)
{
    if (!widget) return nullptr;
    QWidget* window = widget->window();
    if (!window->isVisible() || window->testAttribute(Qt::WA_ShowWithoutActivating)) return nullptr;
    return window;
}

} // namespace

void FollowWindowInUse()
{
    static bool following = false;
    // Connects only once. Before the application object exists it does nothing, so a later call
    // still connects.
    if (following || !qApp) return;
    following = true;
    const auto remember = [] {
        if (QWidget* window = Usable(QApplication::activeWindow())) LastInUse() = window;
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, remember);
    // Records the window that is already active, since no focus change may come for it.
    remember();
}

QWidget* WindowInUse()
{
    FollowWindowInUse();
    if (QWidget* window = Usable(QApplication::activeModalWidget())) return window;
    if (QWidget* window = Usable(QApplication::activeWindow())) return window;
    return Usable(LastInUse());
}

ReturnFocusToWindowInUse::~ReturnFocusToWindowInUse()
{
    // The owner may have been deleted while the box was up (the QPointer then reads null) or
    // hidden; neither is activated.
    if (owner && owner->isVisible()) owner->activateWindow();
}
