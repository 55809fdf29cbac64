#include "data/AtomicFile.h"

#include "data/SaveFileSystem.h"
#include "data/SaveRecovery.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Bytes written between two requests to start writing them to the disk.
constexpr long long kWritebackStep = 8 << 20;

} // namespace

AtomicFileClass::AtomicFileClass(std::string targetPath) : target(std::move(targetPath)) {}

AtomicFileClass::~AtomicFileClass()
{
    if (!committed) Discard();
}

bool AtomicFileClass::Fail(int error)
{
    if (!failed) {
        failed = true;
        failure.file = target;
        failure.reason = SystemReason(error);
        RememberSaveFailure(failure);
    }
    return false;
}

bool AtomicFileClass::Open()
{
    resolved = ResolveLinks(target);
    // What a killed save of this file left beside it goes now; no other program's files match the name.
    RemoveStaleTemporaries(resolved);
    temporary = TemporaryPathFor(resolved);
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
    written = kickedUpTo = 0;

    // The new file keeps the permissions of the one it replaces.
    mode_t mode = 0666;
    struct stat st;
    bool hadPrevious = ::stat(previous.c_str(), &st) == 0;
    if (hadPrevious) mode = st.st_mode & 07777;
    if (const int e = SaveFiles().CreateFile(temporary, hadPrevious ? 0600 : 0666, fd)) {
        fd = -1;
        return Fail(e);
    }
    MarkSaveRunning(temporary);
    if (hadPrevious && ::fchmod(fd, mode) != 0) {
        int e = errno;
        Discard();
        return Fail(e);
    }
    buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFileClass::WriteBytes(const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        std::size_t n = 0;
        if (const int e = SaveFiles().Write(fd, data + done, size - done, n)) {
            if (e == EINTR) continue;
            return Fail(e);
        }
        if (n == 0) return Fail(EIO);
        done += n;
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
    if (fd < 0) return Fail(EBADF);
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
    if (fd < 0) return Fail(EBADF);
    if (!WriteBuffered()) return false;
    std::string().swap(buffer);
    return true;
}

bool AtomicFileClass::Finish()
{
    if (finished) return !failed;
    if (failed || fd < 0) {
        Discard();
        return failed ? false : Fail(EBADF);
    }
    if (!WriteBuffered()) {
        Discard();
        return false;
    }
    if (const int e = SaveFiles().SyncFile(fd)) {
        Discard();
        return Fail(e);
    }
    const int closeError = SaveFiles().CloseFile(fd);
    fd = -1;
    if (closeError) {
        Discard();
        return Fail(closeError);
    }
    finished = true;
    return true;
}

bool AtomicFileClass::Rename()
{
    if (const int e = SaveFiles().Rename(temporary, resolved, 0, SaveStep::FileInPlace)) {
        Discard();
        return Fail(e);
    }
    committed = true;
    MarkSaveOver(temporary);
    // The new name is durable only once the folder is: a folder the disk refuses to take is a failed save.
    const fs::path parent = fs::path(resolved).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    if (const int e = SaveFiles().SyncFolder(folder)) {
        Fail(e);
        failure.onDisk = "The new contents are in place, but the folder " + folder + " could not be synced to the disk (" +
                         failure.reason + "): a crash of the system before it writes the folder may still undo the save.";
        failure.replaced = true;
        RememberSaveFailure(failure);
        return false;
    }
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
        SaveFiles().CloseFile(fd);
        fd = -1;
    }
    if (!temporary.empty() && !committed) {
        ::unlink(temporary.c_str());
        MarkSaveOver(temporary);
    }
    buffer.clear();
}
