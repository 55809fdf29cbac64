#pragma once
// A file system for the save's tests that fails as a full disk would: at one step of every file a save
// writes, or of the n-th file only. Installed, every save goes through it; cleared, through the real one.
#include "data/SaveFileSystem.h"

struct SaveFaultInjection {
    enum class Step { None, Open, Write, Fsync, Close, Rename };
    Step failAt = Step::None;
    long long failAfterBytes = -1;   // with Step::Write: fail the write that would pass this many bytes
    // Only the n-th file created since Install (0-based); -1: every file. With Step::Rename in a group, the
    // rename of the folder that holds that file fails.
    int failFileIndex = -1;
    int error = 28;                  // ENOSPC
};

void InstallSaveFaultInjection(const SaveFaultInjection& injection);
void ClearSaveFaultInjection();
