/*
 * Marks a command as running for as long as the scope lives. The bool constructor sets a flag,
 * disables the given controls and can set the wait cursor; the int constructor only counts. The
 * destructor undoes these steps in a fixed order between the two tidy callbacks.
 */
#include "ui/services/BusyScope.h"

#include <QApplication>
#include <QWidget>

BusyScope::BusyScope(bool& running, std::vector<QWidget*> controls, BusyCursor cursor, std::function<void()> tidyFirst,
                     std::function<void()> tidyLast)
    : flag(&running), controls(std::move(controls)), waitCursor(cursor == BusyCursor::Wait),
      tidyFirst(std::move(tidyFirst)), tidyLast(std::move(tidyLast))
{
    *flag = true;
    // The controls must stay alive until the destructor enables them again.
    for (QWidget* control : this->controls) control->setEnabled(false);
    if (waitCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
}

// The counting form changes no controls, cursor or callbacks, and nested scopes add up.
BusyScope::BusyScope(int& running) : count(&running) { ++*count; }

BusyScope::~BusyScope()
{
    if (tidyFirst) tidyFirst();
    if (waitCursor) QApplication::restoreOverrideCursor();
    for (QWidget* control : controls) control->setEnabled(true);
    if (flag) *flag = false;
    // The guard member is destroyed after this body, so the long-command mark lasts past tidyLast.
    if (count) --*count;
    if (tidyLast) tidyLast();
}
