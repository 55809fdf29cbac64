/*
 * Supplies the real POSIX bodies of the save's file-system calls and the process-wide switch to a
 * test's replacement. Each call returns 0 or the errno read right after the failing call.
 * SaveFiles loads an atomic pointer that UseSaveFileSystem stores with release ordering, so a
 * replacement built before it is put in is seen whole by other threads.
 */
#include "data/SaveFileSystem.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

SaveFileSystem realFileSystem;
std::atomic<SaveFileSystem*> current{&realFileSystem};

} // namespace

int SaveFileSystem::CreateFile(const std::string& path, unsigned mode, int& fd)
{
    // O_EXCL makes the call fail with EEXIST when any entry, even a dangling link, already has the
    // name. O_CLOEXEC keeps the descriptor out of child processes.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    return fd < 0 ? errno : 0;
}

int SaveFileSystem::Write(int fd, const char* data, std::size_t size, std::size_t& written)
{
    written = 0;
    // A short write still returns 0, with written below size, so the caller must loop for the
    // rest.
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return errno;
    written = static_cast<std::size_t>(n);
    return 0;
}

int SaveFileSystem::SyncFile(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

int SaveFileSystem::CloseFile(int fd) { return ::close(fd) == 0 ? 0 : errno; }

int SaveFileSystem::Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep)
{
    // Nonzero flags use Linux's renameat2 with paths relative to the working folder, while 0 uses
    // plain rename, which replaces an existing target.
    const int result = flags ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags)
                             : ::rename(from.c_str(), to.c_str());
    return result == 0 ? 0 : errno;
}

int SaveFileSystem::SyncFolder(const std::string& folder)
{
    // An empty folder name stands for the working folder.
    const int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not read (mode -wx) cannot be opened to be synced.
    if (dfd < 0) return errno == EACCES ? 0 : errno;
    int error = ::fsync(dfd) == 0 ? 0 : errno;
    ::close(dfd);
    // File systems that do not sync folders say so with EINVAL (or EBADF for a descriptor opened to read).
    if (error == EINVAL || error == EBADF) error = 0;
    return error;
}

int SaveFileSystem::RemoveFile(const std::string& path, SaveStep) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int SaveFileSystem::OpenToRead(const std::string& path, int& fd)
{
    // O_NONBLOCK keeps opening a FIFO from waiting for a writer.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    return fd < 0 ? errno : 0;
}

int SaveFileSystem::Read(int fd, char* data, std::size_t size, std::size_t& got)
{
    got = 0;
    const ssize_t n = ::read(fd, data, size);
    if (n < 0) return errno;
    got = static_cast<std::size_t>(n);
    return 0;
}

SaveFileSystem& SaveFiles() { return *current.load(std::memory_order_acquire); }

void UseSaveFileSystem(SaveFileSystem* fileSystem)
{
    // A null pointer puts the real file system back.
    current.store(fileSystem ? fileSystem : &realFileSystem, std::memory_order_release);
}
