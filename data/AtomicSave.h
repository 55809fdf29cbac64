#pragma once
// Every file the system saves goes through here, so that a failed save (a full disk, a missing folder)
// never destroys the previous file: the new contents go to a temporary file beside the target, every
// write, the flush, fsync and close are checked, and only then is the temporary renamed over the target.
// A group replaces the files of one folder as a whole (AtomicFileGroupClass below).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

class AtomicFileClass {
public:
    explicit AtomicFileClass(std::string target);
    ~AtomicFileClass();   // removes the temporary when the file was not committed
    AtomicFileClass(const AtomicFileClass&) = delete;
    AtomicFileClass& operator=(const AtomicFileClass&) = delete;

    // Creates the temporary file. False (with Failure() set) when it cannot be created.
    bool Open();
    // Buffered; false once any write has failed (later writes are dropped).
    bool Write(std::string_view bytes);
    bool Write(const char* data, std::size_t size) { return Write(std::string_view(data, size)); }
    // Writes what is buffered to the temporary and frees the buffer; the fsync is left to Finish, so
    // a group's members go to the disk in the background while the next ones are written.
    bool Flush();
    // Flushes, fsyncs and closes the temporary without renaming it.
    bool Finish();
    // Finish, then rename over the target (the file a symbolic link points to, not the link).
    bool Commit();
    // Removes the temporary; the target keeps its bytes.
    void Discard();

    bool Failed() const { return failed; }
    const SaveFailure& Failure() const { return failure; }
    const std::string& Target() const { return target; }
    const std::string& TemporaryPath() const { return temporary; }

private:
    friend class AtomicFileGroupClass;
    // A member of a group: written at path under its own name, never renamed by itself.
    bool OpenStaged(const std::string& path, const std::string& previous);
    bool CreateTemporary(const std::string& previous);
    bool Fail(const char* step, int error);
    bool WriteBuffered();
    bool WriteBytes(const char* data, std::size_t size);
    bool Rename();

    std::string target;     // as the caller named it
    std::string resolved;   // the file that is replaced (symbolic links followed)
    std::string temporary;
    std::string buffer;
    int fd = -1;
    bool failed = false;
    bool finished = false;
    bool committed = false;
    SaveFailure failure;
    // A fault planned for this file by the test hook (none in normal use).
    int faultStep = 0;
    long long faultAfterBytes = -1;
    int faultError = 0;
    long long faultWritten = 0;
    long long written = 0;      // bytes written to the temporary so far
    long long kickedUpTo = 0;   // bytes the disk has been asked to take
};

// The files of one folder saved together (a scenario set), replaced as a whole. The members are written
// one block at a time into a new folder beside the target folder; CommitAll makes them durable and swaps
// the two folders in one step (renameat2 RENAME_EXCHANGE), so the target folder holds either the whole
// previous set or the whole new one at every moment. Where the file system refuses the exchange, the old
// folder is renamed aside and the new one put in its place: a kill between the two leaves the whole
// previous set aside under a name the next save of the folder puts back. Entries of the old folder that
// the new set does not replace (the user's own files) are moved into the new folder; only the files the
// new set replaces are deleted. The next save of the same folder finishes what a killed save left.
class AtomicFileGroupClass {
public:
    AtomicFileGroupClass() = default;
    ~AtomicFileGroupClass();
    AtomicFileGroupClass(const AtomicFileGroupClass&) = delete;
    AtomicFileGroupClass& operator=(const AtomicFileGroupClass&) = delete;
    // Opens a new member; every member lies in the same folder. nullptr when its file cannot be created
    // (Failure() says why).
    AtomicFileClass* Add(const std::string& target);
    // Finishes every member, then replaces the folder's set as a whole. On failure Failure() names the
    // file and the reason, and its onDisk says what the folder holds now.
    bool CommitAll();
    void DiscardAll();
    const SaveFailure& Failure() const { return failure; }

private:
    bool Prepare(const std::string& folderOfTarget, const std::string& firstName);
    bool PrepareInFolder();
    bool CommitInFolder();
    bool Fail(const std::string& file, int error, const std::string& onDisk);
    void RemoveStaging();
    bool PutSetInPlace();
    // The old folder after the new one took its place: its files of the set are deleted, the rest moved
    // into the new folder (never over an entry there); the folder goes when it is empty.
    void FinishOldFolder(const std::string& old);

    std::string folder;     // the set's folder as the caller named it
    std::string resolved;   // the same with symbolic links followed
    std::string staging;    // the new folder beside it, while the save runs
    std::vector<std::unique_ptr<AtomicFileClass>> files;
    std::vector<std::string> names;   // the members' file names
    bool inFolder = false;            // replaced inside a folder of other things, not exchanged whole
    std::string id;                   // of this save's folders inside that folder
    bool committed = false;
    SaveFailure failure;
};

// The steps of a set's commit, for the test hook below.
enum class GroupCommitStep { Exchange, SetAside, PutInPlace, PutBack, MoveKept, RemoveReplaced };
// Test hook: called before each step with the step; a non-zero result is taken as that step's errno
// (the step is not done). nullptr: none (normal use).
using GroupCommitHook = int (*)(GroupCommitStep step);
void SetGroupCommitHook(GroupCommitHook hook);

// The program ignores SIGXFSZ, so that a file-size limit makes a write fail with "File too large" (and the
// save report it) instead of ending the program.
void IgnoreFileSizeSignal();

// The most recent failure of a save on this thread: writers that report only true or false leave the
// file and the reason here for the window that shows them.
SaveFailure LastSaveFailure();

// The one text every window shows for a failed save, and the "Error" box that shows it.
std::string SaveFailureMessage(const SaveFailure& failure);
void ReportSaveFailure(const SaveFailure& failure);

// How many bytes longer than its target's file name the name of a save's temporary can be: a set of files
// whose names would pass the file system's limit with them cannot be saved.
std::size_t TemporaryNameExtraBytes();

// The text every window shows for a scenario set that could not be saved: what failed and what the folder
// holds now (the previous set, or the new one with something left to finish).
std::string SetSaveFailureText(const SaveFailure& failure);

// True for a name a save gives its own working entries: the temporary of a file being written, the folder of
// a set's new files while they are written and of its previous files set aside (a killed save may leave
// them; the next save of that target removes or puts back what they hold). Lists of the user's files and
// sets leave them out.
bool IsSaveWorkingName(const std::string& name);

// Saves bytes to a file atomically in one call.
bool SaveFileAtomically(const std::string& target, std::string_view bytes, SaveFailure* failure = nullptr);

// Fault injection for tests: make a save fail as a full disk would.
struct SaveFaultInjection {
    enum class Step { None, Open, Write, Flush, Fsync, Close, Rename };
    Step failAt = Step::None;
    long long failAfterBytes = -1;   // with Step::Write: fail the write that would pass this many bytes
    int failFileIndex = -1;          // only the n-th file opened since Install (0-based); -1: every file
    int error = 28;                  // ENOSPC
};
void InstallSaveFaultInjection(const SaveFaultInjection& injection);
void ClearSaveFaultInjection();
