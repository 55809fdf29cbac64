#pragma once
// Marks a window's long command (a database build, a generation) while it runs and pumps messages, so that
// the control panel refuses to close and destroy the window under it.
class LongCommandGuard {
public:
    LongCommandGuard();
    ~LongCommandGuard();
    LongCommandGuard(const LongCommandGuard&) = delete;
    LongCommandGuard& operator=(const LongCommandGuard&) = delete;
};

bool LongCommandRunning();
