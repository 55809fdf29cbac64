#pragma once
// What a failed save tells: the file, the system's reason and what the disk holds now; the one text every
// window shows for it.
#include <string>

// What went wrong: the file the user asked for and the system's reason.
struct SaveFailure {
    std::string file;
    std::string reason;
    // What the disk holds after the failure, when it is not simply the previous contents.
    std::string onDisk = std::string();
    // The new contents are in place all the same (what failed came after them).
    bool replaced = false;
    std::string Describe() const { return file + ": " + reason; }
};

// The system's text for an errno.
std::string SystemReason(int error);

// The most recent failure of a save on this thread: writers that report only true or false leave the
// file and the reason here for the window that shows them.
SaveFailure LastSaveFailure();
void RememberSaveFailure(const SaveFailure& failure);

// The one text every window shows for a failed save, and the "Error" box that shows it.
std::string SaveFailureMessage(const SaveFailure& failure);
void ReportSaveFailure(const SaveFailure& failure);

// The text every window shows for a scenario set that could not be saved: what failed and what the folder
// holds now (the previous set, or the new one with something left to finish).
std::string SetSaveFailureText(const SaveFailure& failure);

// The program ignores SIGXFSZ, so that a file-size limit makes a write fail with "File too large" (and the
// save report it) instead of ending the program.
void IgnoreFileSizeSignal();
