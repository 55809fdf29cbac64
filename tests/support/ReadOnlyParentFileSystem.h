#pragma once
// A save's file system on which one folder cannot be written, as for a user without permission there (the
// tests run as root, which the permission bits do not stop): creating a file in it, renaming into or out of
// it and removing from it fail with EACCES. Every call that reaches the folder, syncing it included, is
// counted. Every save goes through it while it lives.
#include "data/SaveFileSystem.h"

#include <string>

class ReadOnlyParentFileSystem : public SaveFileSystem {
public:
    explicit ReadOnlyParentFileSystem(const std::string& folder);
    ~ReadOnlyParentFileSystem() override;
    ReadOnlyParentFileSystem(const ReadOnlyParentFileSystem&) = delete;
    ReadOnlyParentFileSystem& operator=(const ReadOnlyParentFileSystem&) = delete;

    // The calls that reached the folder.
    int Touched() const { return touched; }

    int CreateFile(const std::string& path, unsigned mode, int& fd) override;
    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step) override;
    int SyncFolder(const std::string& folder) override;
    int RemoveFile(const std::string& path, SaveStep step) override;

private:
    // Whether path is an entry of the folder.
    bool InFolder(const std::string& path) const;

    std::string folder;
    int touched = 0;
};
