#include "data/SaveRecovery.h"

#include "data/RestoreNoticeScope.h"
#include "data/SaveFileSystem.h"
#include "data/UiSeams.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const kTemporaryMark = ".saving-";
const char* const kSetAsideMark = ".previous-";
const char* const kRecordMark = ".setaside-";
const char* const kInFolderMark = ".set-";

std::mutex runningLock;
std::set<std::string> running;

bool IsRunning(const std::string& path)
{
    std::lock_guard<std::mutex> guard(runningLock);
    return running.count(path) != 0;
}

// A number as std::to_string writes it (no sign, no leading zero) that is at most max.
bool IsWrittenNumber(const std::string& text, unsigned long long max)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    if (text.size() > 1 && text[0] == '0') return false;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

// "<process id>-<count>", the end of every name a save gives its working entries, exactly as NextSaveId
// writes it: "0123-0" or "5-00" is no save's, however like one it looks.
bool IsProcessAndCount(const std::string& rest)
{
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos) return false;
    const std::string process = rest.substr(0, dash);
    return IsWrittenNumber(process, std::numeric_limits<pid_t>::max()) && process != "0" &&
           IsWrittenNumber(rest.substr(dash + 1), std::numeric_limits<unsigned>::max());
}

std::string IdOf(const std::string& path, const char* kind)
{
    return fs::path(path).filename().string().substr(std::strlen(kInFolderMark) + std::strlen(kind) + 1);
}

bool EntryExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsEmptyFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec)) && fs::is_empty(path, ec) && !ec;
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

bool IsRealFolder(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A save's record is an empty file it made itself: a folder, a link or a file with contents is the user's.
bool IsRecord(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// The path of name in path's folder with its mark from replaced by to (the same id after it).
std::string WithMark(const std::string& path, const char* from, const char* to)
{
    const fs::path p(path);
    std::string name = p.filename().string();
    name.replace(name.rfind(from), std::strlen(from), to);
    return (p.parent_path() / name).string();
}

// The process in the name of an entry named prefix + "<process>-<count>".
std::string ProcessOf(const std::string& path, const std::string& prefix)
{
    const std::string rest = fs::path(path).filename().string().substr(prefix.size());
    return rest.substr(0, rest.find('-'));
}

void RemoveFilesAndFolder(const std::string& folder)
{
    for (const std::string& name : EntriesOf(folder)) {
        struct stat st;
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) ::unlink(path.c_str());
    }
    ::rmdir(folder.c_str());
}

} // namespace

std::string ResolveLinks(const std::string& target)
{
    fs::path p(target);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p.string();
}

std::string NextSaveId()
{
    static std::atomic<unsigned> counter{0};
    return std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::string TemporaryPathFor(const std::string& resolved)
{
    const fs::path p(resolved);
    return (p.parent_path() / ("." + p.filename().string() + kTemporaryMark + NextSaveId())).string();
}

std::string SetFolderWorkingPath(const std::string& resolvedFolder, const char* kind)
{
    const fs::path p(resolvedFolder);
    return (p.parent_path() / ("." + p.filename().string() + kind + NextSaveId())).string();
}

std::string SetAsideRecordOf(const std::string& aside) { return WithMark(aside, kSetAsideMark, kRecordMark); }

std::string InFolderWorkingName(const char* kind, const std::string& id)
{
    return std::string(kInFolderMark) + kind + "-" + id;
}

bool IsSaveWorkingName(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.') return false;
    // Inside a folder of other things: ".set-<kind>-<process>-<count>".
    for (const char* kind : {"saving", "previous", "commit"}) {
        const std::string prefix = InFolderWorkingName(kind, std::string());
        if (name.compare(0, prefix.size(), prefix) == 0 && IsProcessAndCount(name.substr(prefix.size()))) return true;
    }
    // Beside the target: "." + its name + the mark + "<process>-<count>" (a temporary, the new folder of a
    // set while it is written, the previous one set aside, or the record of setting it aside).
    for (const char* mark : {kTemporaryMark, kSetAsideMark, kRecordMark}) {
        const std::size_t at = name.rfind(mark);
        if (at != std::string::npos && at > 1 && IsProcessAndCount(name.substr(at + std::strlen(mark)))) return true;
    }
    return false;
}

std::size_t TemporaryNameExtraBytes()
{
    // "." before the name, the mark, the process number, "-" and the counter at its longest.
    return 1 + std::strlen(kTemporaryMark) + std::to_string(getpid()).size() + 1 +
           std::to_string(std::numeric_limits<unsigned>::max()).size();
}

void MarkSaveRunning(const std::string& path)
{
    std::lock_guard<std::mutex> guard(runningLock);
    running.insert(path);
}

void MarkSaveOver(const std::string& path)
{
    std::lock_guard<std::mutex> guard(runningLock);
    running.erase(path);
}

std::vector<std::string> EntriesOfEndedSaves(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> ended;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (!IsProcessAndCount(rest)) continue;
        const long pid = std::strtol(rest.substr(0, rest.find('-')).c_str(), nullptr, 10);
        const std::string path = it->path().string();
        bool over;
        if (pid == static_cast<long>(getpid())) over = !IsRunning(path);
        else over = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (over) ended.push_back(path);
    }
    return ended;
}

void RemoveStaleTemporaries(const std::string& resolved)
{
    const fs::path p(resolved);
    for (const std::string& path :
         EntriesOfEndedSaves(p.parent_path().string(), "." + p.filename().string() + kTemporaryMark)) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
}

std::vector<std::string> FoldersSetAsideByEndedSaves(const std::string& resolvedFolder)
{
    const fs::path p(resolvedFolder);
    const std::string parent = p.parent_path().string();
    const std::string base = p.filename().string();
    // What the save did decides, never what the folder holds (the user's own files, another generator's
    // names): its record, synced before the folder went aside and removed only once the save was done with
    // it. A save that wrote no record set the folder aside only while its new folder waited beside it.
    const std::string savingPrefix = "." + base + kTemporaryMark;
    const std::string asidePrefix = "." + base + kSetAsideMark;
    std::set<std::string> newFolderBeside;
    for (const std::string& saving : EntriesOfEndedSaves(parent, savingPrefix))
        if (IsRealFolder(saving)) newFolderBeside.insert(ProcessOf(saving, savingPrefix));
    std::vector<std::string> setAside;
    for (const std::string& aside : EntriesOfEndedSaves(parent, asidePrefix))
        if (IsRealFolder(aside) &&
            (IsRecord(SetAsideRecordOf(aside)) || newFolderBeside.count(ProcessOf(aside, asidePrefix)) != 0))
            setAside.push_back(aside);
    return setAside;
}

void RemoveStaleSetAsideRecords(const std::string& resolvedFolder)
{
    const fs::path p(resolvedFolder);
    const std::string prefix = "." + p.filename().string() + kRecordMark;
    for (const std::string& record : EntriesOfEndedSaves(p.parent_path().string(), prefix))
        if (IsRecord(record) && !EntryExists(WithMark(record, kRecordMark, kSetAsideMark))) ::unlink(record.c_str());
}

int RestoreSetAsideFolder(const std::string& resolvedFolder, std::string* stillAside)
{
    if (EntryExists(resolvedFolder) && !IsEmptyFolder(resolvedFolder)) return 0;
    const std::string parent = fs::path(resolvedFolder).parent_path().string();
    std::string newest;
    struct timespec newestTime {};
    for (const std::string& aside : FoldersSetAsideByEndedSaves(resolvedFolder)) {
        struct stat st;
        if (::lstat(aside.c_str(), &st) != 0) continue;
        const timespec time = st.st_mtim;
        if (newest.empty() || time.tv_sec > newestTime.tv_sec ||
            (time.tv_sec == newestTime.tv_sec && time.tv_nsec > newestTime.tv_nsec)) {
            newest = aside;
            newestTime = time;
        }
    }
    if (newest.empty()) return 0;
    // An empty folder a window made again is replaced in the same rename, so a failure leaves it as it was.
    if (const int e = SaveFiles().Rename(newest, resolvedFolder, 0, SaveStep::Recover)) {
        if (stillAside) *stillAside = newest;
        return e;
    }
    if (const int e = SaveFiles().SyncFolder(parent)) return e;
    // Only once the set is back for good: a record that outlives a crash names no folder any more, and the
    // next save of the set removes it.
    if (IsRecord(SetAsideRecordOf(newest))) ::unlink(SetAsideRecordOf(newest).c_str());
    return 0;
}

namespace {

// The message box's text when the set folder's previous set could not go back; empty when nothing is wrong.
std::string RestoreSetFolderProblem(const std::string& folder)
{
    std::error_code ec;
    std::string text = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec).lexically_normal().string();
    if (ec) return std::string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    std::string aside;
    const int error = RestoreSetAsideFolder(ResolveLinks(text), &aside);
    if (error == 0 || aside.empty() || !RestoreNoticeDue(aside)) return std::string();
    return "The scenario set \"" + fs::path(text).filename().string() + "\" was set aside by a save that was "
           "interrupted and could not be put back in " + text + " (" + std::strerror(error) + "). Its files are whole in " +
           aside + ".";
}

void TellUnrestored(const std::string& problems)
{
    if (!problems.empty()) ShowMessageBox(problems, "Scenario set not restored", MessageIcon::Warning);
}

} // namespace

void RestoreSetFolder(const std::string& folder) { TellUnrestored(RestoreSetFolderProblem(folder)); }

void RestoreSetFolders(const std::string& parent)
{
    std::set<std::string> folders;
    for (const std::string& name : EntriesOf(parent.empty() ? "." : parent)) {
        const std::size_t at = name.rfind(kSetAsideMark);
        if (name[0] == '.' && at != std::string::npos && at > 1 && IsProcessAndCount(name.substr(at + std::strlen(kSetAsideMark))))
            folders.insert(name.substr(1, at - 1));
    }
    // Every set that stays aside in one box.
    std::string problems;
    for (const std::string& name : folders) {
        if (name == "." || name == "..") continue;
        const std::string problem = RestoreSetFolderProblem((fs::path(parent) / name).string());
        if (!problem.empty()) problems += (problems.empty() ? "" : "\n") + problem;
    }
    TellUnrestored(problems);
}

int RecoverSetInsideFolder(const std::string& resolved)
{
    SaveFileSystem& files = SaveFiles();
    bool changed = false;
    for (const std::string& commit : EntriesOfEndedSaves(resolved, InFolderWorkingName("commit", std::string()))) {
        for (const std::string& name : EntriesOf(commit))
            files.Rename(commit + "/" + name, resolved + "/" + name, 0, SaveStep::Recover);
        ::rmdir(commit.c_str());
        RemoveFilesAndFolder(resolved + "/" + InFolderWorkingName("previous", IdOf(commit, "commit")));
        changed = true;
    }
    for (const std::string& previous : EntriesOfEndedSaves(resolved, InFolderWorkingName("previous", std::string()))) {
        for (const std::string& name : EntriesOf(previous))
            if (!EntryExists(resolved + "/" + name))
                files.Rename(previous + "/" + name, resolved + "/" + name, 0, SaveStep::Recover);
        ::rmdir(previous.c_str());
        changed = true;
    }
    for (const std::string& saving : EntriesOfEndedSaves(resolved, InFolderWorkingName("saving", std::string()))) {
        RemoveFilesAndFolder(saving);
        changed = true;
    }
    return changed ? files.SyncFolder(resolved) : 0;
}
