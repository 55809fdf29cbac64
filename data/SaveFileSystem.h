#pragma once
// The calls of the file system that a save makes and must see fail: creating, writing, syncing and closing a
// file, renaming an entry, syncing a folder, removing a replaced file, and opening and reading a file the
// save copies. Each returns 0 or the errno of the failure. The default bodies are the real calls; a test puts in a file system of its own (deriving from
// this one) to fail or stop a save at the step it chooses.
#include <cstddef>
#include <string>

// What a rename or a removal does in a save, for a file system that fails or stops at a chosen step.
enum class SaveStep {
    FileInPlace,      // a file's temporary renamed over its target
    Exchange,         // a set's new folder exchanged with the old one, or the commit point inside a folder
    SetAside,         // the previous set, or one previous file of it, put aside
    PutInPlace,       // the new set, or one new file of it, put in place
    PutBack,          // the previous set put back after a failure
    MoveKept,         // an entry of the user's moved from the old set folder into the new one
    RemoveReplaced,   // a previous file of the set removed once its new file is in place
    ForgetSetAside,   // the record of setting the previous set aside removed once that set is finished
    Recover,          // what an interrupted save left put back or finished
};

class SaveFileSystem {
public:
    virtual ~SaveFileSystem() = default;

    // Creates path (which must not exist) for writing, with mode; fd receives the descriptor.
    virtual int CreateFile(const std::string& path, unsigned mode, int& fd);
    // One write of up to size bytes; written receives how many went (fewer than size is no error).
    virtual int Write(int fd, const char* data, std::size_t size, std::size_t& written);
    virtual int SyncFile(int fd);
    // The descriptor is closed whatever the result.
    virtual int CloseFile(int fd);
    // flags: 0, or renameat2's RENAME_EXCHANGE or RENAME_NOREPLACE.
    virtual int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step);
    // Makes the folder's entries durable. A file system that cannot sync a folder (it refuses to open one
    // for reading, or to fsync it) has nothing to wait for: 0.
    virtual int SyncFolder(const std::string& folder);
    virtual int RemoveFile(const std::string& path, SaveStep step);
    // Opens path for reading, without waiting on a pipe or a device; fd receives the descriptor, closed with
    // CloseFile.
    virtual int OpenToRead(const std::string& path, int& fd);
    // One read of up to size bytes; got receives how many came (0: the end of the file).
    virtual int Read(int fd, char* data, std::size_t size, std::size_t& got);
};

// The file system every save uses: the real one unless a test put in another.
SaveFileSystem& SaveFiles();
// Puts in fileSystem (nullptr: the real one again); the caller keeps it alive while it is in.
void UseSaveFileSystem(SaveFileSystem* fileSystem);
