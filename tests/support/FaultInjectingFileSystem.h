#pragma once
// A file system for the save's tests that fails as a full disk would: at one step of every file a save
// writes, or of the n-th file only; or as a source that goes away would, when a save copies a file.
// Installed, every save goes through it; cleared, through the real one.
#include "data/SaveFileSystem.h"

struct SaveFaultInjection {
    // OpenToRead and Read concern the files a save copies from: opening one, and reading it.
    enum class Step { None, Open, Write, Fsync, Close, Rename, OpenToRead, Read };
    Step failAt = Step::None;
    // With Step::Write: fail the write that would pass this many bytes; with Step::Read, the read.
    long long failAfterBytes = -1;
    // Only the n-th file created since Install (0-based); -1: every file. With Step::Rename in a group, the
    // rename of the folder that holds that file fails. With OpenToRead and Read, the n-th file opened for
    // reading.
    int failFileIndex = -1;
    // ENOSPC. With Step::Read, 0 ends the file where the read would fail: a file cut short while it is copied.
    int error = 28;
};

void InstallSaveFaultInjection(const SaveFaultInjection& injection);
void ClearSaveFaultInjection();
