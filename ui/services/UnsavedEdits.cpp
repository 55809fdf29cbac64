/*
 * Asks a Yes/No/Cancel question before a window with unsaved values closes, and turns the answer
 * into a close choice.
 */
#include "ui/services/UnsavedEdits.h"

#include "data/UiSeams.h"

CloseChoice AskBeforeClosing(const std::string& what)
{
    const MessageAnswer answer =
        ShowMessageBox("The " + what + " were changed and have not been saved.\n"
                       "Save them before the window closes?\n\n"
                       "Yes: save them to a file.  No: close without saving.  Cancel: keep the window open.",
                       "Unsaved changes", MessageIcon::Question, MessageButtons::YesNoCancel);
    if (answer == MessageAnswer::Yes) return CloseChoice::Save;
    if (answer == MessageAnswer::No) return CloseChoice::Discard;
    // Cancel, or any answer other than Yes and No, keeps the window open.
    return CloseChoice::Stay;
}
