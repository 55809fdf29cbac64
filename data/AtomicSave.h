#pragma once
// Every file the system saves goes through here, so that a failed save (a full disk, a missing folder)
// never destroys the previous file: the new contents go to a temporary file beside the target, every
// write, the flush, fsync and close are checked, and only then is the temporary renamed over the target.
// A group commits several files together: all are written completely before any is renamed.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What went wrong: the file the user asked for and the system's reason.
struct SaveFailure {
    std::string file;
    std::string reason;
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

// Several files saved together (a scenario set): nothing is renamed until every file is complete.
class AtomicFileGroupClass {
public:
    AtomicFileGroupClass() = default;
    ~AtomicFileGroupClass();
    // Opens a new member; nullptr when its temporary cannot be created (Failure() says why).
    AtomicFileClass* Add(const std::string& target);
    // Finishes every member, then renames them all; on any failure no target is changed and the
    // temporaries are removed (a rename that fails midway puts back the files already replaced).
    bool CommitAll();
    void DiscardAll();
    const SaveFailure& Failure() const { return failure; }

private:
    std::vector<std::unique_ptr<AtomicFileClass>> files;
    SaveFailure failure;
};

// The most recent failure of a save on this thread: writers that report only true or false leave the
// file and the reason here for the window that shows them.
SaveFailure LastSaveFailure();

// The one text every window shows for a failed save, and the "Error" box that shows it.
std::string SaveFailureMessage(const SaveFailure& failure);
void ReportSaveFailure(const SaveFailure& failure);

// How many bytes longer than its target's file name the name of a save's temporary can be: a set of files
// whose names would pass the file system's limit with them cannot be saved.
std::size_t TemporaryNameExtraBytes();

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
