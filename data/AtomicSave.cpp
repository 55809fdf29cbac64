#include "data/AtomicSave.h"

#include "data/UiSeams.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Bytes written between two requests to start writing them to the disk.
constexpr long long kWritebackStep = 8 << 20;

std::mutex injectionLock;
SaveFaultInjection injection;
bool injectionActive = false;
int filesOpenedSinceInstall = 0;

struct FaultState {
    SaveFaultInjection::Step step = SaveFaultInjection::Step::None;
    long long afterBytes = -1;
    int error = 0;
};

FaultState FaultForNewFile()
{
    std::lock_guard<std::mutex> guard(injectionLock);
    FaultState f;
    if (!injectionActive) return f;
    int index = filesOpenedSinceInstall++;
    if (injection.failFileIndex >= 0 && injection.failFileIndex != index) return f;
    f.step = injection.failAt;
    f.afterBytes = injection.failAfterBytes;
    f.error = injection.error;
    return f;
}


thread_local SaveFailure lastFailureOnThisThread;

std::mutex activeLock;
std::set<std::string> activeTemporaries;

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// The file a save replaces: a symbolic link is followed so the link itself stays a link.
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

const char* const kTemporaryMark = ".saving-";

std::string TemporaryName(const std::string& resolved)
{
    static std::atomic<unsigned> counter{0};
    fs::path p(resolved);
    std::string name = "." + p.filename().string() + kTemporaryMark + std::to_string(getpid()) + "-" +
                       std::to_string(counter++);
    return (p.parent_path() / name).string();
}

void SyncFolderOf(const std::string& path)
{
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}


// Temporaries of saves running in this process: a leftover of this process's id is stale unless listed.
void ActiveTemporaries(const std::string& path, bool add)
{
    std::lock_guard<std::mutex> guard(activeLock);
    if (add) activeTemporaries.insert(path);
    else activeTemporaries.erase(path);
}

bool IsActiveTemporary(const std::string& path)
{
    std::lock_guard<std::mutex> guard(activeLock);
    return activeTemporaries.count(path) != 0;
}

// "<process id>-<count>", the end of every name a save gives its working entries.
bool IsProcessAndCount(const std::string& rest)
{
    const std::size_t dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == rest.size()) return false;
    return rest.find_first_not_of("0123456789-") == std::string::npos && rest.find('-', dash + 1) == std::string::npos;
}

// The temporaries a save of one target leaves beside it, named prefix + "<process id>-<count>", whose
// save is over: its process has ended, or it is this process and the save is no longer running.
std::vector<std::string> StaleTemporaries(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> stale;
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
        if (pid == static_cast<long>(getpid())) over = !IsActiveTemporary(path);
        else over = pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (over) stale.push_back(path);
    }
    return stale;
}

// Removes the stale temporary files of one target (never a folder, never a file of another name).
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix, bool /*folders*/)
{
    for (const std::string& path : StaleTemporaries(folder, prefix)) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
}

} // namespace

namespace {

bool InjectAt(int plannedStep, int plannedError, SaveFaultInjection::Step step, int& error)
{
    if (plannedStep != static_cast<int>(step) || step == SaveFaultInjection::Step::None) return false;
    error = plannedError;
    return true;
}

} // namespace

AtomicFileClass::AtomicFileClass(std::string targetPath) : target(std::move(targetPath)) {}

AtomicFileClass::~AtomicFileClass()
{
    if (!committed) Discard();
}

bool AtomicFileClass::Fail(const char* /*step*/, int error)
{
    if (!failed) {
        failed = true;
        failure.file = target;
        failure.reason = SystemReason(error);
        lastFailureOnThisThread = failure;
    }
    return false;
}

bool AtomicFileClass::Open()
{
    resolved = ResolveLinks(target);
    // What a killed save of this file left beside it goes now; no other program's files match the name.
    RemoveStaleTemporaries(fs::path(resolved).parent_path().string(), "." + fs::path(resolved).filename().string() + ".saving-",
                           false);
    temporary = TemporaryName(resolved);
    return CreateTemporary(resolved);
}

bool AtomicFileClass::OpenStaged(const std::string& path, const std::string& previous)
{
    resolved = previous;
    temporary = path;
    return CreateTemporary(previous);
}

bool AtomicFileClass::CreateTemporary(const std::string& previous)
{
    failed = false;
    finished = committed = false;
    buffer.clear();
    FaultState planned = FaultForNewFile();
    faultStep = static_cast<int>(planned.step);
    faultAfterBytes = planned.afterBytes;
    faultError = planned.error;
    faultWritten = 0;
    written = kickedUpTo = 0;
    int error = 0;
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Open, error)) return Fail("open", error);

    // The new file keeps the permissions of the one it replaces.
    mode_t mode = 0666;
    struct stat st;
    bool hadPrevious = ::stat(previous.c_str(), &st) == 0;
    if (hadPrevious) mode = st.st_mode & 07777;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, hadPrevious ? 0600 : 0666);
    if (fd < 0) return Fail("open", errno);
    ActiveTemporaries(temporary, true);
    if (hadPrevious && ::fchmod(fd, mode) != 0) {
        int e = errno;
        Discard();
        return Fail("chmod", e);
    }
    buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFileClass::WriteBytes(const char* data, std::size_t size)
{
    std::size_t done = 0;
    const bool writeFault = faultStep == static_cast<int>(SaveFaultInjection::Step::Write);
    while (done < size) {
        std::size_t chunk = size - done;
        if (writeFault) {
            long long room = faultAfterBytes < 0 ? 0 : faultAfterBytes - faultWritten;
            if (room <= 0) return Fail("write", faultError);
            if (static_cast<long long>(chunk) > room) chunk = static_cast<std::size_t>(room);
        }
        ssize_t n = ::write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail("write", errno);
        }
        if (n == 0) return Fail("write", EIO);
        done += static_cast<std::size_t>(n);
        faultWritten += n;
    }
    // Start putting what was written on the disk now, so that the disk works while the caller prepares
    // more and the fsync at the end waits only for the rest. A hint: its errors show at the fsync.
    written += static_cast<long long>(size);
    if (written - kickedUpTo >= kWritebackStep) {
        ::sync_file_range(fd, kickedUpTo, written - kickedUpTo, SYNC_FILE_RANGE_WRITE);
        kickedUpTo = written;
    }
    return true;
}

bool AtomicFileClass::WriteBuffered()
{
    if (!WriteBytes(buffer.data(), buffer.size())) return false;
    buffer.clear();
    return true;
}

bool AtomicFileClass::Write(std::string_view bytes)
{
    if (failed) return false;
    if (fd < 0) return Fail("write", EBADF);
    if (buffer.size() + bytes.size() > kBufferSize && !buffer.empty()) {
        if (!WriteBuffered()) return false;
    }
    // Large pieces go to the file as they are, without a copy through the buffer.
    if (bytes.size() >= kBufferSize) return WriteBytes(bytes.data(), bytes.size());
    buffer.append(bytes.data(), bytes.size());
    return true;
}

bool AtomicFileClass::Flush()
{
    if (finished || failed) return !failed;
    if (fd < 0) return Fail("write", EBADF);
    if (!WriteBuffered()) return false;
    std::string().swap(buffer);
    return true;
}

bool AtomicFileClass::Finish()
{
    if (finished) return !failed;
    if (failed || fd < 0) {
        Discard();
        return failed ? false : Fail("write", EBADF);
    }
    int error = 0;
    if (!WriteBuffered()) { Discard(); return false; }
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Flush, error)) { Discard(); return Fail("flush", error); }
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Fsync, error) || ::fsync(fd) != 0) {
        if (!error) error = errno;
        Discard();
        return Fail("fsync", error);
    }
    int closeResult = ::close(fd);
    int closeError = errno;
    fd = -1;
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Close, error) || closeResult != 0) {
        Discard();
        return Fail("close", error ? error : closeError);
    }
    finished = true;
    return true;
}

bool AtomicFileClass::Rename()
{
    int error = 0;
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Rename, error) || ::rename(temporary.c_str(), resolved.c_str()) != 0) {
        if (!error) error = errno;
        Discard();
        return Fail("rename", error);
    }
    committed = true;
    ActiveTemporaries(temporary, false);
    SyncFolderOf(resolved);
    return true;
}

bool AtomicFileClass::Commit()
{
    if (committed) return true;
    if (!Finish()) return false;
    return Rename();
}

void AtomicFileClass::Discard()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty() && !committed) {
        ::unlink(temporary.c_str());
        ActiveTemporaries(temporary, false);
    }
    buffer.clear();
}

namespace {

GroupCommitHook commitHook = nullptr;

std::string NumberedName(const std::string& base, const char* kind)
{
    static std::atomic<unsigned> counter{0};
    return "." + base + kind + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// rename, or renameat2 with flags, after asking the test hook; 0 or the errno.
int RenameStep(GroupCommitStep step, const std::string& from, const std::string& to, unsigned flags = 0)
{
    if (commitHook)
        if (int injected = commitHook(step)) return injected;
    const int result = flags ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags)
                             : ::rename(from.c_str(), to.c_str());
    return result == 0 ? 0 : errno;
}

void SyncFolder(const std::string& folder)
{
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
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

// The exchange is refused by file systems that do not have it; any other error is a real failure.
bool ExchangeRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

} // namespace

void SetGroupCommitHook(GroupCommitHook hook) { commitHook = hook; }

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

AtomicFileGroupClass::~AtomicFileGroupClass()
{
    DiscardAll();
}

bool AtomicFileGroupClass::Fail(const std::string& file, int error, const std::string& onDisk)
{
    failure.file = file;
    failure.reason = SystemReason(error);
    failure.onDisk = onDisk;
    lastFailureOnThisThread = failure;
    return false;
}

bool AtomicFileGroupClass::Prepare(const std::string& folderOfTarget, const std::string& firstName)
{
    folder = folderOfTarget;
    fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder)).lexically_normal();
    std::string text = absolute.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    resolved = ResolveLinks(text);
    const fs::path p(resolved);
    const std::string base = p.filename().string();
    const std::string parent = p.parent_path().string();
    // A set saved into a folder of other things (the working folder) is replaced inside that folder; a
    // set's own folder (its files named after it) is exchanged whole.
    inFolder = firstName.rfind(base + "_", 0) != 0;
    if (inFolder) return PrepareInFolder();
    // A save killed between setting the old folder aside and putting the new one in place left the whole
    // previous set aside: it returns first, so that this save replaces it as usual.
    if (!EntryExists(resolved) || IsEmptyFolder(resolved)) {
        std::string newest;
        fs::file_time_type newestTime{};
        for (const std::string& a : StaleTemporaries(parent, "." + base + ".previous-")) {
            std::error_code ec;
            const auto time = fs::last_write_time(a, ec);
            if (!ec && (newest.empty() || time > newestTime)) {
                newest = a;
                newestTime = time;
            }
        }
        if (!newest.empty()) {
            if (IsEmptyFolder(resolved)) ::rmdir(resolved.c_str());
            if (::rename(newest.c_str(), resolved.c_str()) == 0) SyncFolder(parent);
        }
    }
    struct stat st;
    // The set's folder must exist: only its contents are replaced.
    if (::stat(resolved.c_str(), &st) != 0) return Fail(folder, errno, std::string());
    if (!S_ISDIR(st.st_mode)) return Fail(folder, ENOTDIR, std::string());
    staging = (p.parent_path() / NumberedName(base, ".saving-")).string();
    if (::mkdir(staging.c_str(), 0777) != 0) {
        const int e = errno;
        staging.clear();
        return Fail(folder, e, std::string());
    }
    ActiveTemporaries(staging, true);
    // The new folder takes the place of the old one with its permissions.
    ::chmod(staging.c_str(), st.st_mode & 07777);
    return true;
}

AtomicFileClass* AtomicFileGroupClass::Add(const std::string& target)
{
    const fs::path t(target);
    const std::string dir = t.parent_path().string();
    const std::string name = t.filename().string();
    if (staging.empty() && files.empty()) {
        if (!Prepare(dir, name)) return nullptr;
    } else if (dir != folder || staging.empty()) {
        Fail(target, EINVAL, std::string());
        return nullptr;
    }
    if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) {
        Fail(target, EEXIST, std::string());
        return nullptr;
    }
    // A folder where a member should go is the user's: the set cannot replace it.
    struct stat st;
    if (::stat((resolved + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Fail(target, EISDIR, std::string());
        return nullptr;
    }
    auto file = std::make_unique<AtomicFileClass>(target);
    if (!file->OpenStaged(staging + "/" + name, resolved + "/" + name)) {
        failure = file->Failure();
        return nullptr;
    }
    names.push_back(name);
    files.push_back(std::move(file));
    return files.back().get();
}

void AtomicFileGroupClass::RemoveStaging()
{
    if (staging.empty()) return;
    for (auto& f : files) f->Discard();
    // Only the members were ever written there.
    for (const std::string& name : names) ::unlink((staging + "/" + name).c_str());
    ::rmdir(staging.c_str());
    ActiveTemporaries(staging, false);
    staging.clear();
}

void AtomicFileGroupClass::FinishOldFolder(const std::string& old)
{
    std::vector<std::string> entries;
    std::error_code ec;
    for (fs::directory_iterator it(old, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path().filename().string());
    for (const std::string& name : entries) {
        const std::string from = old + "/" + name;
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            // A file of the set, replaced by the new one of that name.
            struct stat st;
            if (::lstat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
            if (commitHook && commitHook(GroupCommitStep::RemoveReplaced)) continue;
            ::unlink(from.c_str());
            continue;
        }
        // Anything else is the user's: it goes to the new folder, never over something there.
        const std::string to = resolved + "/" + name;
        if (EntryExists(to)) continue;
        if (const int e = RenameStep(GroupCommitStep::MoveKept, from, to)) {
            if (failure.reason.empty())
                Fail(from, e, "The new scenario files are complete in " + resolved + ", but " + from +
                                  " could not be moved back beside them; the next save of this set moves it there.");
            failure.replaced = true;
        }
    }
    SyncFolder(resolved);
    if (::rmdir(old.c_str()) == 0) SyncFolder(fs::path(old).parent_path().string());
    ActiveTemporaries(old, false);
}

bool AtomicFileGroupClass::PutSetInPlace()
{
    int planned = 0;
    std::string plannedFile;
    for (auto& f : files)
        if (!planned && f->faultStep == static_cast<int>(SaveFaultInjection::Step::Rename)) {
            planned = f->faultError;
            plannedFile = f->target;
        }
    const std::string parent = fs::path(resolved).parent_path().string();
    const std::string unchanged = "The previous files of the set in " + folder + " are unchanged.";
    struct stat st;
    if (::lstat(resolved.c_str(), &st) != 0) {
        // No previous folder: the new one simply takes the name.
        int e = planned ? planned : RenameStep(GroupCommitStep::PutInPlace, staging, resolved, RENAME_NOREPLACE);
        if (e && ExchangeRefused(e) && !planned) e = RenameStep(GroupCommitStep::PutInPlace, staging, resolved);
        if (e) {
            Fail(planned ? plannedFile : folder, e, unchanged);
            RemoveStaging();
            return false;
        }
        ActiveTemporaries(staging, false);
        staging.clear();
        SyncFolder(parent);
        return true;
    }
    if (!S_ISDIR(st.st_mode)) {
        Fail(folder, ENOTDIR, unchanged);
        RemoveStaging();
        return false;
    }

    int e = planned ? planned : RenameStep(GroupCommitStep::Exchange, staging, resolved, RENAME_EXCHANGE);
    if (e == 0) {
        // The old folder now bears the temporary name.
        const std::string old = staging;
        staging.clear();
        SyncFolder(parent);
        FinishOldFolder(old);
        return failure.reason.empty();
    }
    if (!ExchangeRefused(e) || planned) {
        Fail(planned ? plannedFile : folder, e, unchanged);
        RemoveStaging();
        return false;
    }

    // No exchange here: the old folder goes aside whole, then the new one takes its name. Between the two
    // the whole previous set lies aside, where the next save of the folder finds it.
    const std::string aside = (fs::path(parent) / NumberedName(fs::path(resolved).filename().string(), ".previous-")).string();
    ActiveTemporaries(aside, true);
    e = RenameStep(GroupCommitStep::SetAside, resolved, aside);
    if (e) {
        ActiveTemporaries(aside, false);
        Fail(folder, e, unchanged);
        RemoveStaging();
        return false;
    }
    e = RenameStep(GroupCommitStep::PutInPlace, staging, resolved);
    if (e) {
        const int back = RenameStep(GroupCommitStep::PutBack, aside, resolved);
        ActiveTemporaries(aside, false);
        Fail(folder, e,
             back ? "The previous files of the set could not be put back (" + SystemReason(back) + "): they are whole in " +
                        aside + ", from where the next save of this set puts them back."
                  : unchanged);
        RemoveStaging();
        return false;
    }
    ActiveTemporaries(staging, false);
    staging.clear();
    SyncFolder(parent);
    FinishOldFolder(aside);
    return failure.reason.empty();
}


// In a folder of other things the set's files are replaced inside it. Every folder below lies in the set's
// folder and is named ".set-<kind>-<process>-<count>", one count per save:
//   saving    the new files while they are written;
//   previous  the previous files, moved there one by one first (the folder then lacks files, but never
//             holds old and new ones together);
//   commit    the saving folder renamed once every previous file is aside: the point from which the save
//             goes forward; the new files then move into the folder one by one.
// A save killed before the commit point is undone by the next save into the folder (the previous files
// move back), one killed after it is finished (the new files move in, the previous ones go).
namespace {

std::string InFolderName(const char* kind, const std::string& id) { return std::string(".set-") + kind + "-" + id; }

std::string IdOf(const std::string& path, const char* kind)
{
    return fs::path(path).filename().string().substr(std::string(".set-").size() + std::strlen(kind) + 1);
}

std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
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

bool AtomicFileGroupClass::PrepareInFolder()
{
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0) return Fail(folder, errno, std::string());
    if (!S_ISDIR(st.st_mode)) return Fail(folder, ENOTDIR, std::string());
    // What saves killed in this folder left: forward from a commit point, back from before one.
    for (const std::string& commit : StaleTemporaries(resolved, ".set-commit-")) {
        for (const std::string& name : EntriesOf(commit))
            ::rename((commit + "/" + name).c_str(), (resolved + "/" + name).c_str());
        ::rmdir(commit.c_str());
        RemoveFilesAndFolder(resolved + "/" + InFolderName("previous", IdOf(commit, "commit")));
    }
    for (const std::string& previous : StaleTemporaries(resolved, ".set-previous-")) {
        for (const std::string& name : EntriesOf(previous))
            if (!EntryExists(resolved + "/" + name))
                ::rename((previous + "/" + name).c_str(), (resolved + "/" + name).c_str());
        ::rmdir(previous.c_str());
    }
    for (const std::string& saving : StaleTemporaries(resolved, ".set-saving-")) RemoveFilesAndFolder(saving);
    SyncFolder(resolved);

    static std::atomic<unsigned> counter{0};
    id = std::to_string(getpid()) + "-" + std::to_string(counter++);
    staging = resolved + "/" + InFolderName("saving", id);
    if (::mkdir(staging.c_str(), 0700) != 0) {
        const int e = errno;
        staging.clear();
        return Fail(folder, e, std::string());
    }
    ActiveTemporaries(staging, true);
    return true;
}

bool AtomicFileGroupClass::CommitInFolder()
{
    const std::string unchanged = "The previous files of the set in " + folder + " are unchanged.";
    const std::string aside = resolved + "/" + InFolderName("previous", id);
    if (::mkdir(aside.c_str(), 0700) != 0) {
        const int e = errno;
        Fail(folder, e, unchanged);
        RemoveStaging();
        return false;
    }
    ActiveTemporaries(aside, true);
    std::vector<std::string> moved;
    // Puts the previous files back after a failure before the commit point; false when one stays aside.
    auto undo = [&](const std::string& file, int error) {
        std::string stuck;
        for (const std::string& name : moved)
            if (RenameStep(GroupCommitStep::PutBack, aside + "/" + name, resolved + "/" + name) != 0 && stuck.empty())
                stuck = name;
        ::rmdir(aside.c_str());
        ActiveTemporaries(aside, false);
        RemoveStaging();
        Fail(file, error,
             stuck.empty() ? unchanged
                           : "Not every previous file of the set could be put back: they are whole in " + aside +
                                 ", from where the next save into " + folder + " puts them back.");
        return false;
    };
    for (const std::string& name : names) {
        const std::string from = resolved + "/" + name;
        if (!EntryExists(from)) continue;
        if (const int e = RenameStep(GroupCommitStep::SetAside, from, aside + "/" + name)) return undo(from, e);
        moved.push_back(name);
    }
    SyncFolder(aside);
    const std::string commit = resolved + "/" + InFolderName("commit", id);
    int planned = 0;
    std::string plannedFile = folder;
    for (auto& f : files)
        if (!planned && f->faultStep == static_cast<int>(SaveFaultInjection::Step::Rename)) {
            planned = f->faultError;
            plannedFile = f->target;
        }
    if (const int e = planned ? planned : RenameStep(GroupCommitStep::Exchange, staging, commit)) return undo(plannedFile, e);
    ActiveTemporaries(staging, false);
    staging.clear();
    ActiveTemporaries(commit, true);
    SyncFolder(resolved);
    for (const std::string& name : names) {
        if (const int e = RenameStep(GroupCommitStep::PutInPlace, commit + "/" + name, resolved + "/" + name)) {
            ActiveTemporaries(commit, false);
            ActiveTemporaries(aside, false);
            return Fail(resolved + "/" + name, e,
                        "The set is half replaced: the new files not yet in " + folder + " are whole in " + commit +
                            ", the previous ones in " + aside + "; the next save into " + folder + " finishes it.");
        }
    }
    SyncFolder(resolved);
    for (const std::string& name : moved) {
        if (commitHook && commitHook(GroupCommitStep::RemoveReplaced)) continue;
        ::unlink((aside + "/" + name).c_str());
    }
    ::rmdir(aside.c_str());
    ::rmdir(commit.c_str());
    ActiveTemporaries(aside, false);
    ActiveTemporaries(commit, false);
    SyncFolder(resolved);
    return true;
}

bool AtomicFileGroupClass::CommitAll()
{
    failure = SaveFailure();
    if (files.empty()) {
        RemoveStaging();
        return true;
    }
    for (auto& f : files) {
        if (!f->Finish()) {
            failure = f->Failure();
            failure.onDisk = "The previous files of the set in " + folder + " are unchanged.";
            DiscardAll();
            return false;
        }
    }
    for (auto& f : files) ActiveTemporaries(f->temporary, false);
    SyncFolder(staging);
    if (inFolder) {
        if (!CommitInFolder()) return false;
        committed = true;
        for (auto& f : files) f->committed = true;
        return true;
    }

    const fs::path p(resolved);
    const std::string parent = p.parent_path().string();
    const std::string base = p.filename().string();
    if (!PutSetInPlace()) return false;
    committed = true;
    for (auto& f : files) f->committed = true;
    // What killed saves of this folder left beside it: their files of the set are replaced by this save's,
    // anything else goes back into the folder.
    for (const char* kind : {".saving-", ".previous-"})
        for (const std::string& stale : StaleTemporaries(parent, "." + base + kind)) {
            struct stat st;
            if (::lstat(stale.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) FinishOldFolder(stale);
        }
    return failure.reason.empty();
}

void AtomicFileGroupClass::DiscardAll()
{
    if (committed) return;
    RemoveStaging();
}

std::string SaveFailureMessage(const SaveFailure& failure)
{
    return "Unable to save the file " + failure.file + ": " + failure.reason + ".\n" +
           (failure.onDisk.empty() ? std::string("The previous contents of the file are unchanged.") : failure.onDisk);
}

std::string SetSaveFailureText(const SaveFailure& failure)
{
    return std::string(failure.replaced ? "The scenario set was written, but the save could not finish.\n"
                                        : "The scenario set could not be written completely.\n") +
           failure.Describe() + (failure.onDisk.empty() ? std::string() : "\n" + failure.onDisk);
}

void ReportSaveFailure(const SaveFailure& failure)
{
    ShowMessageBox(SaveFailureMessage(failure), "Error", MessageIcon::Error, MessageButtons::Ok);
}

SaveFailure LastSaveFailure()
{
    return lastFailureOnThisThread;
}

bool SaveFileAtomically(const std::string& target, std::string_view bytes, SaveFailure* failureOut)
{
    AtomicFileClass file(target);
    bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && failureOut) *failureOut = file.Failure();
    return ok;
}

void InstallSaveFaultInjection(const SaveFaultInjection& planned)
{
    std::lock_guard<std::mutex> guard(injectionLock);
    injection = planned;
    injectionActive = true;
    filesOpenedSinceInstall = 0;
}

void ClearSaveFaultInjection()
{
    std::lock_guard<std::mutex> guard(injectionLock);
    injectionActive = false;
    injection = SaveFaultInjection();
}

std::size_t TemporaryNameExtraBytes()
{
    // "." before the name, the mark, the process number, "-" and the counter at its longest.
    return 1 + std::strlen(kTemporaryMark) + std::to_string(getpid()).size() + 1 +
           std::to_string(std::numeric_limits<unsigned>::max()).size();
}

bool IsSaveWorkingName(const std::string& name)
{
    if (name.size() < 2 || name[0] != '.') return false;
    // Inside a folder of other things: ".set-<kind>-<process>-<count>".
    for (const char* kind : {"saving", "previous", "commit"}) {
        const std::string prefix = InFolderName(kind, std::string());
        if (name.compare(0, prefix.size(), prefix) == 0 && IsProcessAndCount(name.substr(prefix.size()))) return true;
    }
    // Beside the target: "." + its name + the mark + "<process>-<count>" (a temporary, the new folder of a
    // set while it is written, or the previous one set aside).
    for (const char* mark : {kTemporaryMark, ".previous-"}) {
        const std::size_t at = name.rfind(mark);
        if (at != std::string::npos && at > 1 && IsProcessAndCount(name.substr(at + std::strlen(mark)))) return true;
    }
    return false;
}
