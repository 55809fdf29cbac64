/*
 * Checks and creates a scenario set's folder inside the working folder, and checks set names
 * against the file system's limit on name length. SetNameProblem runs the name rules, refuses a
 * symbolic link of that name, then checks the length against LongestSetNameBytes. SetFolderProblem
 * looks without making anything; PrepareSetFolder then calls MakeSetFolder and opens and discards
 * the temporary of the longest file, to catch failures that only an actual write shows. The made
 * flag set by MakeSetFolder lets RemoveSetFolderIfMade undo only a folder this command created.
 */
#include "data/ScenarioSetFolder.h"

#include "data/AtomicSave.h"
#include "data/PlatformHelpers.h"
#include "data/ScenarioSet.h"
#include "data/ScenarioSetName.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The longest file name of a set (the fund with the longest name).
std::string LongestFileName(const std::string& setName)
{
    // When two names are equally long, the first one found is kept; with an empty setName the
    // result is the longest "_" + suffix + ".csv".
    std::string longest;
    auto consider = [&](const std::string& suffix) {
        const std::string file = setName + "_" + suffix + ".csv";
        if (file.size() > longest.size()) longest = file;
    };
    for (const std::string& label : ScenarioSetClass::maturityLabels) consider(label);
    for (const std::string& fund : ScenarioSetClass::fundTypeNames) consider(fund);
    return longest;
}

} // namespace

namespace {

std::size_t NameLimit(const std::string& workingFolder)
{
    // The limit is asked for this folder's file system; an error or a report of no limit (0 or
    // below) falls back to NAME_MAX.
    long limit = ::pathconf(PathFromUtf8(workingFolder).c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = NAME_MAX;
    return static_cast<std::size_t>(limit);
}

} // namespace

bool SetNameFitsFileSystem(const std::string& workingFolder, const std::string& setName)
{
    return setName.size() <= LongestSetNameBytes(workingFolder);
}

std::size_t LongestSetNameBytes(const std::string& workingFolder)
{
    // Example with made-up sizes: a limit of 255, a longest suffix file of 20 bytes and 30 extra
    // bytes for the temporary leave 205 bytes for the name.
    const std::size_t added = LongestFileName(std::string()).size() + TemporaryNameExtraBytes();
    const std::size_t limit = NameLimit(workingFolder);
    // Guards the unsigned subtraction; 0 means no name fits at all.
    return limit > added ? limit - added : 0;
}

std::string SetNameProblem(const std::string& workingFolder, const std::string& setName)
{
    // The name rules come first, so a name with "/" never reaches the link or length checks.
    if (std::string problem = ScenarioSetNameProblem(setName); !problem.empty()) return problem;
    // A link of that name would lead the set's files elsewhere, even outside the working folder.
    const std::string entry = workingFolder + "/" + setName;
    std::error_code error;
    // symlink_status looks at the link itself; if read_symlink fails, the message leaves out the
    // target.
    if (fs::is_symlink(fs::symlink_status(PathFromUtf8(entry), error))) {
        const fs::path target = fs::read_symlink(PathFromUtf8(entry), error);
        return "The scenario set name \"" + setName + "\" is a symbolic link in the working folder " + workingFolder +
               (error ? std::string() : ", to " + Utf8FromPath(target)) +
               ": a set's files are never written through a link. Please choose another name.";
    }
    if (SetNameFitsFileSystem(workingFolder, setName)) return std::string();
    return "The scenario set name is " + std::to_string(setName.size()) + " bytes long; here it can have at most " +
           std::to_string(LongestSetNameBytes(workingFolder)) + " bytes, so that the names of its files (\"" +
           LongestFileName("<name>") + "\" the longest) and of the save's temporaries stay within the file "
           "system's limit of " + std::to_string(NameLimit(workingFolder)) + " bytes.";
}

std::string FolderWriteProblem(const std::string& folder)
{
    std::error_code error;
    // status follows links, so a link to a folder counts as a folder here.
    const fs::file_status status = fs::status(PathFromUtf8(folder), error);
    if (fs::is_directory(status)) {
        // Creating entries needs both write and search permission on the folder; the system's text
        // for errno is returned.
        if (::access(PathFromUtf8(folder).c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
        return std::string();
    }
    // A path through a file ("Not a directory") says so; one that is simply missing in plain words.
    if (error && error != std::errc::no_such_file_or_directory) return error.message();
    return status.type() == fs::file_type::not_found ? "it does not exist" : "it is not a folder";
}

std::string SetFolderProblem(const std::string& workingFolder, const std::string& folder)
{
    std::error_code error;
    // The same kind of lookup as FolderWriteProblem, but its messages are full sentences naming
    // the set folder.
    const fs::file_status status = fs::status(PathFromUtf8(folder), error);
    if (fs::is_directory(status)) {
        if (const std::string why = FolderWriteProblem(folder); !why.empty())
            return "The scenario set folder " + folder + " cannot be written to: " + why + ".";
        return std::string();
    }
    // Something that exists but is not a folder blocks the creation.
    if (fs::exists(status))
        return "The scenario set folder " + folder + " cannot be created: a file of that name is in the way.";
    // Only the set's own folder is ever created: the working folder must be there.
    if (!fs::is_directory(PathFromUtf8(workingFolder), error))
        return "The working folder " + workingFolder + " does not exist.";
    // The set folder will be made in the working folder, so write and search permission are
    // checked on the working folder.
    if (::access(PathFromUtf8(workingFolder).c_str(), W_OK | X_OK) != 0)
        return "The scenario set folder " + folder + " cannot be created: " + std::strerror(errno) + ".";
    return std::string();
}

std::string MakeSetFolder(const std::string& folder, bool& made)
{
    std::error_code error;
    made = false;
    // An existing folder leaves made false, so RemoveSetFolderIfMade will never remove it.
    if (fs::is_directory(PathFromUtf8(folder), error)) return std::string();
    // create_directory returns false without an error when the entry already exists, and that case
    // gets the "unknown reason" text.
    if (!fs::create_directory(PathFromUtf8(folder), error))
        return "The scenario set folder " + folder + " cannot be created: " +
               (error ? error.message() : std::string("unknown reason")) + ".";
    made = true;
    return std::string();
}

std::string PrepareSetFolder(const std::string& folder, const std::string& setName, bool& made)
{
    if (std::string unmade = MakeSetFolder(folder, made); !unmade.empty()) return unmade;
    // A set name already past the length limit makes this open fail, so the failure shows up
    // before any long work.
    AtomicFileClass probe(folder + "/" + LongestFileName(setName));
    if (!probe.Open())
        return "The scenario set folder " + folder + " cannot be written to: " + probe.Failure().reason + ".";
    // Only the temporary is dropped; the folder stays.
    probe.Discard();
    return std::string();
}

void RemoveSetFolderIfMade(const std::string& folder, bool made)
{
    std::error_code error;
    // fs::remove deletes a folder only when it is empty; for a folder that holds anything, the
    // error is set and ignored.
    if (made) fs::remove(PathFromUtf8(folder), error);   // only while still empty
}
