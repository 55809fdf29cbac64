/*
 * Keeps each thread's last save failure in a thread-local variable, so LastSaveFailure never sees
 * another thread's failure. It also builds the texts shown for a failure from a SaveFailure.
 */
#include "data/SaveFailure.h"

#include "data/UiSeams.h"

#include <csignal>
#include <cstring>

namespace {

thread_local SaveFailure lastFailureOnThisThread;

} // namespace

std::string SystemReason(int error) { return std::strerror(error); }

SaveFailure LastSaveFailure() { return lastFailureOnThisThread; }

void RememberSaveFailure(const SaveFailure& failure) { lastFailureOnThisThread = failure; }

std::string SaveFailureMessage(const SaveFailure& failure)
{
    // An empty onDisk means the target was untouched, so the previous contents are reported as
    // unchanged.
    return "Unable to save the file " + failure.file + ": " + failure.reason + ".\n" +
           (failure.onDisk.empty() ? std::string("The previous contents of the file are unchanged.") : failure.onDisk);
}

std::string SetSaveFailureText(const SaveFailure& failure)
{
    // replaced chooses the opening sentence, and onDisk goes on its own line only when it is set.
    return std::string(failure.replaced ? "The scenario set was written, but the save could not finish.\n"
                                        : "The scenario set could not be written completely.\n") +
           failure.Describe() + (failure.onDisk.empty() ? std::string() : "\n" + failure.onDisk);
}

void ReportSaveFailure(const SaveFailure& failure)
{
    ShowMessageBox(SaveFailureMessage(failure), "Error", MessageIcon::Error, MessageButtons::Ok);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
