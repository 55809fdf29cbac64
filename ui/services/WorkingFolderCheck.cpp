/*
 * Checks that the working folder names an existing folder. When it does not, it warns with the
 * reason and tells where to choose another.
 */
#include "ui/services/WorkingFolderCheck.h"

#include "data/PlatformHelpers.h"
#include "data/UiSeams.h"

#include <filesystem>
#include <system_error>

std::string WorkingFolderProblem(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The error_code overload reports a failure through error instead of throwing.
    const fs::file_status status = fs::status(PathFromUtf8(folder), error);
    if (fs::is_directory(status)) return std::string();
    // A missing path falls through to the plain "it does not exist". Any other failure gives the
    // system's own message.
    if (error && error != std::errc::no_such_file_or_directory) return error.message();
    // A path that exists but is not a directory, such as a file, reads "it is not a folder".
    return fs::exists(status) ? "it is not a folder" : "it does not exist";
}

bool TellIfWorkingFolderUnusable()
{
    const std::string folder = WorkingFolder();
    const std::string problem = WorkingFolderProblem(folder);
    // An empty problem means the folder is usable, and no message is shown.
    if (problem.empty()) return true;
    ShowMessageBox("The working folder " + folder + " cannot be used: " + problem +
                       ".\nNo historical curves were read from it, so the starting curve is empty, and nothing "
                       "can be written there.\nChoose a working folder with the control panel's File | Set "
                       "working folder... command.",
                   "Working folder", MessageIcon::Warning);
    return false;
}
