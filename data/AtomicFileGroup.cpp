#include "data/AtomicFileGroup.h"

#include "data/SaveFileSystem.h"
#include "data/SaveRecovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool EntryExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The exchange is refused by file systems that do not have it; any other error is a real failure.
bool ExchangeRefused(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP; }

} // namespace

AtomicFileGroupClass::AtomicFileGroupClass(SetSaveMode mode) : inFolder(mode == SetSaveMode::InsideFolder) {}

AtomicFileGroupClass::~AtomicFileGroupClass()
{
    DiscardAll();
}

bool AtomicFileGroupClass::Fail(const std::string& file, int error, const std::string& onDisk)
{
    failure.file = file;
    failure.reason = SystemReason(error);
    failure.onDisk = onDisk;
    RememberSaveFailure(failure);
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
    setPrefix = inFolder ? firstName.substr(0, firstName.rfind('_') + 1) : base + "_";
    if (inFolder) return PrepareInFolder();
    // A save killed between setting the old folder aside and putting the new one in place left the whole
    // previous set aside: it returns first, so that this save replaces it as usual.
    if (const int e = RestoreSetAsideFolder(resolved)) return Fail(folder, e, std::string());
    // Records of killed saves with nothing aside any more (put back, or finished before the record went).
    RemoveStaleSetAsideRecords(resolved);
    struct stat st;
    // The set's folder must exist: only its contents are replaced.
    if (::stat(resolved.c_str(), &st) != 0) return Fail(folder, errno, std::string());
    if (!S_ISDIR(st.st_mode)) return Fail(folder, ENOTDIR, std::string());
    staging = SetFolderWorkingPath(resolved, ".saving-");
    if (::mkdir(staging.c_str(), 0777) != 0) {
        const int e = errno;
        staging.clear();
        return Fail(folder, e, std::string());
    }
    MarkSaveRunning(staging);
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
    const bool replaces = ::stat((resolved + "/" + name).c_str(), &st) == 0;
    if (replaces && S_ISDIR(st.st_mode)) {
        Fail(target, EISDIR, std::string());
        return nullptr;
    }
    hadPrevious = hadPrevious || replaces;
    auto file = std::make_unique<AtomicFileClass>(target);
    if (!file->OpenStaged(staging + "/" + name, resolved + "/" + name)) {
        failure = file->Failure();
        return nullptr;
    }
    names.push_back(name);
    files.push_back(std::move(file));
    return files.back().get();
}

bool AtomicFileGroupClass::SyncAfterCommit(const std::string& synced)
{
    const int e = SaveFiles().SyncFolder(synced);
    if (e == 0) return true;
    if (!failure.reason.empty()) return false;
    failure.file = folder;
    failure.reason = SystemReason(e);
    failure.onDisk = "The new files of the set are in place in " + folder + ", but the folder " + synced +
                     " could not be synced to the disk (" + failure.reason +
                     "): a crash of the system before it writes the folder may still undo the save.";
    failure.replaced = true;
    RememberSaveFailure(failure);
    return false;
}

void AtomicFileGroupClass::RemoveStaging()
{
    if (staging.empty()) return;
    for (auto& f : files) f->Discard();
    // Only the members were ever written there.
    for (const std::string& name : names) ::unlink((staging + "/" + name).c_str());
    ::rmdir(staging.c_str());
    MarkSaveOver(staging);
    staging.clear();
}

bool AtomicFileGroupClass::FinishOldFolder(const std::string& old)
{
    SaveFileSystem& fileSystem = SaveFiles();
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
            fileSystem.RemoveFile(from, SaveStep::RemoveReplaced);
            continue;
        }
        // Anything else is the user's: it goes to the new folder, never over something there.
        const std::string to = resolved + "/" + name;
        if (EntryExists(to)) continue;
        if (const int e = fileSystem.Rename(from, to, 0, SaveStep::MoveKept)) {
            if (failure.reason.empty())
                Fail(from, e, "The new scenario files are complete in " + resolved + ", but " + from +
                                  " could not be moved back beside them; the next save of this set moves it there.");
            failure.replaced = true;
        }
    }
    SyncAfterCommit(resolved);
    const bool gone = ::rmdir(old.c_str()) == 0 && SyncAfterCommit(fs::path(old).parent_path().string());
    MarkSaveOver(old);
    return gone;
}

bool AtomicFileGroupClass::PutSetInPlace()
{
    SaveFileSystem& fileSystem = SaveFiles();
    const std::string parent = fs::path(resolved).parent_path().string();
    const std::string unchanged = HeldBeforeCommit();
    struct stat st;
    if (::lstat(resolved.c_str(), &st) != 0) {
        // No previous folder: the new one simply takes the name.
        int e = fileSystem.Rename(staging, resolved, RENAME_NOREPLACE, SaveStep::PutInPlace);
        if (e && ExchangeRefused(e)) e = fileSystem.Rename(staging, resolved, 0, SaveStep::PutInPlace);
        if (e) {
            Fail(folder, e, unchanged);
            RemoveStaging();
            return false;
        }
        MarkSaveOver(staging);
        staging.clear();
        SyncAfterCommit(parent);
        return failure.reason.empty();
    }
    if (!S_ISDIR(st.st_mode)) {
        Fail(folder, ENOTDIR, unchanged);
        RemoveStaging();
        return false;
    }

    int e = fileSystem.Rename(staging, resolved, RENAME_EXCHANGE, SaveStep::Exchange);
    if (e == 0) {
        // The old folder now bears the temporary name.
        const std::string old = staging;
        staging.clear();
        SyncAfterCommit(parent);
        FinishOldFolder(old);
        return failure.reason.empty();
    }
    if (!ExchangeRefused(e)) {
        Fail(folder, e, unchanged);
        RemoveStaging();
        return false;
    }

    // No exchange here: the old folder goes aside whole, then the new one takes its name. From then until
    // the old folder is finished, recovery finds the whole previous set aside (the next listing or open of
    // the set puts it back while the folder is missing, the next save finishes it) by the record of this
    // save beside it, which outlives the new folder's rename: both must be on the disk before the old folder
    // goes.
    const std::string aside = SetFolderWorkingPath(resolved, ".previous-");
    const std::string record = SetAsideRecordOf(aside);
    MarkSaveRunning(record);
    MarkSaveRunning(aside);
    // The record goes only once it names nothing aside: a crash before it goes leaves a record the next
    // save of the set removes.
    bool recorded = false;
    const auto forgetRecord = [&] {
        if (recorded) ::unlink(record.c_str());
        MarkSaveOver(record);
        MarkSaveOver(aside);
    };
    int fd = -1;
    e = fileSystem.CreateFile(record, 0600, fd);
    recorded = e == 0;
    if (e == 0) e = fileSystem.CloseFile(fd);
    if (e == 0) e = fileSystem.SyncFolder(parent);
    if (e == 0) e = fileSystem.Rename(resolved, aside, 0, SaveStep::SetAside);
    if (e) {
        forgetRecord();
        Fail(folder, e, unchanged);
        RemoveStaging();
        return false;
    }
    e = fileSystem.Rename(staging, resolved, 0, SaveStep::PutInPlace);
    if (e) {
        const int back = fileSystem.Rename(aside, resolved, 0, SaveStep::PutBack);
        // A previous set still aside keeps its record: what the put-back knows it by. One back in place
        // keeps it too until that is on the disk.
        if (back == 0 && fileSystem.SyncFolder(parent) == 0) forgetRecord();
        MarkSaveOver(record);
        MarkSaveOver(aside);
        Fail(folder, e,
             back ? "The previous files of the set could not be put back (" + SystemReason(back) + "): they are whole in " +
                        aside + ", from where the next save of this set puts them back."
                  : unchanged);
        RemoveStaging();
        return false;
    }
    MarkSaveOver(staging);
    staging.clear();
    SyncAfterCommit(parent);
    if (FinishOldFolder(aside)) fileSystem.RemoveFile(record, SaveStep::ForgetSetAside);
    MarkSaveOver(record);
    return failure.reason.empty();
}

bool AtomicFileGroupClass::PrepareInFolder()
{
    struct stat st;
    if (::stat(resolved.c_str(), &st) != 0) return Fail(folder, errno, std::string());
    if (!S_ISDIR(st.st_mode)) return Fail(folder, ENOTDIR, std::string());
    // What saves killed in this folder left: forward from a commit point, back from before one.
    if (const int e = RecoverSetInsideFolder(resolved)) return Fail(folder, e, std::string());

    id = NextSaveId();
    staging = resolved + "/" + InFolderWorkingName("saving", id);
    if (::mkdir(staging.c_str(), 0700) != 0) {
        const int e = errno;
        staging.clear();
        return Fail(folder, e, std::string());
    }
    MarkSaveRunning(staging);
    return true;
}

bool AtomicFileGroupClass::CommitInFolder()
{
    SaveFileSystem& fileSystem = SaveFiles();
    const std::string unchanged = HeldBeforeCommit();
    const std::string aside = resolved + "/" + InFolderWorkingName("previous", id);
    if (::mkdir(aside.c_str(), 0700) != 0) {
        const int e = errno;
        Fail(folder, e, unchanged);
        RemoveStaging();
        return false;
    }
    MarkSaveRunning(aside);
    std::vector<std::string> moved;
    // Puts the previous files back after a failure before the commit point; false when one stays aside.
    auto undo = [&](const std::string& file, int error) {
        std::string stuck;
        for (const std::string& name : moved)
            if (fileSystem.Rename(aside + "/" + name, resolved + "/" + name, 0, SaveStep::PutBack) != 0 && stuck.empty())
                stuck = name;
        ::rmdir(aside.c_str());
        MarkSaveOver(aside);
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
        if (const int e = fileSystem.Rename(from, aside + "/" + name, 0, SaveStep::SetAside)) return undo(from, e);
        moved.push_back(name);
    }
    if (const int e = fileSystem.SyncFolder(aside)) return undo(folder, e);
    const std::string commit = resolved + "/" + InFolderWorkingName("commit", id);
    if (const int e = fileSystem.Rename(staging, commit, 0, SaveStep::Exchange)) return undo(folder, e);
    MarkSaveOver(staging);
    staging.clear();
    MarkSaveRunning(commit);
    // From here the save goes forward to its end.
    SyncAfterCommit(resolved);
    for (const std::string& name : names) {
        if (const int e = fileSystem.Rename(commit + "/" + name, resolved + "/" + name, 0, SaveStep::PutInPlace)) {
            MarkSaveOver(commit);
            MarkSaveOver(aside);
            failure.replaced = false;
            return Fail(resolved + "/" + name, e,
                        "The set is half replaced: the new files not yet in " + folder + " are whole in " + commit +
                            ", the previous ones in " + aside + "; the next save into " + folder + " finishes it.");
        }
    }
    SyncAfterCommit(resolved);
    for (const std::string& name : moved) fileSystem.RemoveFile(aside + "/" + name, SaveStep::RemoveReplaced);
    ::rmdir(aside.c_str());
    ::rmdir(commit.c_str());
    MarkSaveOver(aside);
    MarkSaveOver(commit);
    SyncAfterCommit(resolved);
    return failure.reason.empty();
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
            failure.onDisk = HeldBeforeCommit();
            DiscardAll();
            return false;
        }
    }
    for (auto& f : files) MarkSaveOver(f->temporary);
    if (const int e = SaveFiles().SyncFolder(staging)) {
        Fail(folder, e, HeldBeforeCommit());
        DiscardAll();
        return false;
    }
    if (inFolder) {
        const bool done = CommitInFolder();
        if (done || failure.replaced) {
            committed = true;
            for (auto& f : files) f->committed = true;
        }
        return done;
    }

    const fs::path p(resolved);
    const std::string parent = p.parent_path().string();
    const std::string base = p.filename().string();
    if (!PutSetInPlace()) {
        if (failure.replaced) {
            committed = true;
            for (auto& f : files) f->committed = true;
        }
        return false;
    }
    committed = true;
    for (auto& f : files) f->committed = true;
    // What killed saves of this folder left beside it: their files of the set are replaced by this save's,
    // anything else goes back into the folder. A folder aside is theirs only by their record (or, from a save
    // without one, by its new folder: looked for before those go); one merely named so is the user's.
    const std::vector<std::string> setAside = FoldersSetAsideByEndedSaves(resolved);
    for (const std::string& stale : EntriesOfEndedSaves(parent, "." + base + ".saving-")) {
        struct stat st;
        if (::lstat(stale.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) FinishOldFolder(stale);
    }
    for (const std::string& aside : setAside) FinishOldFolder(aside);
    RemoveStaleSetAsideRecords(resolved);
    return failure.reason.empty();
}

void AtomicFileGroupClass::DiscardAll()
{
    if (committed) return;
    RemoveStaging();
}

SaveFailure AtomicFileGroupClass::Abandon(SaveFailure cause)
{
    DiscardAll();
    if (cause.onDisk.empty() && !cause.replaced) cause.onDisk = HeldBeforeCommit();
    return cause;
}

std::string AtomicFileGroupClass::HeldBeforeCommit() const
{
    if (folder.empty()) return "No file of the set was saved.";
    // A previous set is one file of the set's names at least, among the members or not yet reached.
    bool previous = hadPrevious;
    std::error_code ec;
    for (fs::directory_iterator it(resolved, ec), end; !previous && !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        previous = !setPrefix.empty() && name.rfind(setPrefix, 0) == 0 && !IsSaveWorkingName(name) &&
                   it->is_regular_file(ec);
    }
    return previous ? "The previous files of the set in " + folder + " are unchanged."
                    : "No file of the set was saved in " + folder + ".";
}
