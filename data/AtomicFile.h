#pragma once
// One file saved so that a failed save (a full disk, a missing folder) never destroys the previous file: the
// new contents go to a temporary file beside the target, every write, fsync and close is checked, and only
// then is the temporary renamed over the target.
#include "data/SaveFailure.h"

#include <cstddef>
#include <string>
#include <string_view>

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
    bool Fail(int error);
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
    long long written = 0;      // bytes written to the temporary so far
    long long kickedUpTo = 0;   // bytes the disk has been asked to take
};
