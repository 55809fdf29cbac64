#pragma once
// A window's command from its start until it returns, however it ends: the window's running mark set,
// the controls that could start another command disabled, optionally the wait cursor, and the long-command
// mark that keeps the window and the control panel from closing under it; all undone at the end.
#include "ui/services/LongCommand.h"

#include <functional>
#include <vector>

class QWidget;

enum class BusyCursor { Unchanged, Wait };

class BusyScope {
public:
    // running is true (or counts one more) while the scope lives; controls are disabled meanwhile. When
    // the command ends, tidyFirst runs while it still counts as running, tidyLast once the mark is cleared
    // and the controls are back.
    explicit BusyScope(bool& running, std::vector<QWidget*> controls = {}, BusyCursor cursor = BusyCursor::Unchanged,
                       std::function<void()> tidyFirst = {}, std::function<void()> tidyLast = {});
    explicit BusyScope(int& running);
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool* flag = nullptr;
    int* count = nullptr;
    std::vector<QWidget*> controls;
    bool waitCursor = false;
    std::function<void()> tidyFirst;
    std::function<void()> tidyLast;
    LongCommandGuard guard;
};
