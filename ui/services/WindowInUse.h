#pragma once
#include <QPointer>
#include <QWidget>

// The window the user is working in: message boxes, questions and the list picker belong to it, so that
// they appear over it and the focus comes back to it when they close (not to the control panel).

// The modal window that is open (such as the generation window), else the active window, else the window
// that was active last. Never a window shown without taking the focus, such as the wait window, which
// only shows how far work has come, nor a hidden window.
// Null when no window has been in use.
QWidget* WindowInUse();

// Starts following which window is active; WindowInUse starts it too. Needs the application object.
void FollowWindowInUse();

// For a box or a dialog shown over the window in use: Owner() is the window to parent it to, and that
// window is made active again when the scope ends, so that the focus comes back to it without relying
// on the window system.
class ReturnFocusToWindowInUse {
public:
    ReturnFocusToWindowInUse() : owner(WindowInUse()) {}
    ~ReturnFocusToWindowInUse();
    ReturnFocusToWindowInUse(const ReturnFocusToWindowInUse&) = delete;
    ReturnFocusToWindowInUse& operator=(const ReturnFocusToWindowInUse&) = delete;
    QWidget* Owner() const { return owner; }

private:
    QPointer<QWidget> owner;
};
