/*
 * Refuses with EACCES every creation, rename and removal that touches a direct entry of one
 * folder, and passes all other calls to the real file system. It counts each refused call and each
 * sync of the folder itself. Paths are made absolute and lexically normal before comparing, so a
 * dot segment or .. in a path does not slip past the check.
 */
#include "support/ReadOnlyParentFileSystem.h"

#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Normal(const std::string& path) { return fs::absolute(path).lexically_normal().string(); }

} // namespace

ReadOnlyParentFileSystem::ReadOnlyParentFileSystem(const std::string& folder) : folder(Normal(folder))
{
    UseSaveFileSystem(this);
}

ReadOnlyParentFileSystem::~ReadOnlyParentFileSystem()
{
    UseSaveFileSystem(nullptr);
}

bool ReadOnlyParentFileSystem::InFolder(const std::string& path) const
{
    // Only direct entries match; a file in a subfolder has another parent and passes through.
    return fs::path(Normal(path)).parent_path().string() == folder;
}

int ReadOnlyParentFileSystem::CreateFile(const std::string& path, unsigned mode, int& fd)
{
    if (!InFolder(path)) return SaveFileSystem::CreateFile(path, mode, fd);
    ++touched;
    return EACCES;
}

int ReadOnlyParentFileSystem::Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step)
{
    // Either end in the folder refuses the rename, so moving a file into the folder and moving one
    // out both fail.
    if (!InFolder(from) && !InFolder(to)) return SaveFileSystem::Rename(from, to, flags, step);
    ++touched;
    return EACCES;
}

int ReadOnlyParentFileSystem::SyncFolder(const std::string& synced)
{
    // A sync of the folder is counted but still done, since syncing writes no entry.
    if (Normal(synced) == folder) ++touched;
    return SaveFileSystem::SyncFolder(synced);
}

int ReadOnlyParentFileSystem::RemoveFile(const std::string& path, SaveStep step)
{
    if (!InFolder(path)) return SaveFileSystem::RemoveFile(path, step);
    ++touched;
    return EACCES;
}
