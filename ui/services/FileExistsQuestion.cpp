/*
 * Asks before a save replaces a file: a path with nothing at it passes at once, otherwise the
 * user's Yes decides.
 */
#include "ui/services/FileExistsQuestion.h"

#include "data/PlatformHelpers.h"
#include "data/UiSeams.h"

#include <filesystem>

const char* const kFileExistsQuestion = "File name already exists.  Do you wish to replace the exisitng file?";

bool ReplacingConfirmed(const std::string& path)
{
    std::error_code error;
    // A failed check, such as a folder that cannot be read, counts as nothing there.
    if (!std::filesystem::exists(PathFromUtf8(path), error)) return true;
    return ShowMessageBox(kFileExistsQuestion, "File exists", MessageIcon::Question, MessageButtons::YesNo) ==
           MessageAnswer::Yes;
}
