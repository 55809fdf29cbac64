/*
 * Makes one file system, kept for the whole process, fail as the installed SaveFaultInjection plan
 * says. Plan resets the counters and marks. CreateFile and OpenToRead number each file as it is
 * opened and mark the descriptors the plan picks. Write, Read, SyncFile and CloseFile then fail
 * only on marked descriptors, and Rename fails only on a marked path or a folder above one. A
 * mutex guards this state but is released around every call to the real file system.
 */
#include "support/FaultInjectingFileSystem.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

class FaultInjectingFileSystem : public SaveFileSystem {
public:
    void Plan(const SaveFaultInjection& planned)
    {
        std::lock_guard<std::mutex> guard(lock);
        plan = planned;
        created = 0;
        openedToRead = 0;
        faultyFiles.clear();
        faultyReads.clear();
        faultyPaths.clear();
    }

    int CreateFile(const std::string& path, unsigned mode, int& fd) override
    {
        bool faulty;
        {
            std::lock_guard<std::mutex> guard(lock);
            const int index = created++;
            // With failFileIndex -1 every created file is faulty; with n, only the n-th file
            // created since Plan. The index is taken even when the plan is None, so numbering
            // restarts at 0 with every Plan.
            faulty = plan.failAt != Step::None && (plan.failFileIndex < 0 || plan.failFileIndex == index);
            // Failing at Open returns before the real create, so there is no file and no
            // descriptor to track.
            if (faulty && plan.failAt == Step::Open) return plan.error;
        }
        // The lock is not held here, so a slow real create does not block other threads' calls.
        if (const int e = SaveFileSystem::CreateFile(path, mode, fd)) return e;
        if (faulty) {
            std::lock_guard<std::mutex> guard(lock);
            // A file is marked only after the real create succeeds, so fd is a real descriptor;
            // its byte count starts at 0.
            faultyFiles[fd] = 0;
            faultyPaths.push_back(path);
        }
        return 0;
    }

    int Write(int fd, const char* data, std::size_t size, std::size_t& written) override
    {
        std::unique_lock<std::mutex> guard(lock);
        const auto it = faultyFiles.find(fd);
        if (it == faultyFiles.end() || plan.failAt != Step::Write) {
            guard.unlock();
            return SaveFileSystem::Write(fd, data, size, written);
        }
        // Fills the disk up to failAfterBytes of this file, then refuses the rest.
        const long long room = plan.failAfterBytes < 0 ? 0 : plan.failAfterBytes - it->second;
        written = 0;
        if (room <= 0) return plan.error;
        if (static_cast<long long>(size) > room) size = static_cast<std::size_t>(room);
        const int e = SaveFileSystem::Write(fd, data, size, written);
        // Counts only what the real write took, so a short real write does not use up room it
        // never filled.
        it->second += static_cast<long long>(written);
        return e;
    }

    int SyncFile(int fd) override
    {
        if (Faulty(fd, Step::Fsync)) return plan.error;
        return SaveFileSystem::SyncFile(fd);
    }

    int CloseFile(int fd) override
    {
        // This is decided before the marks are erased, and the real close still runs, so the
        // descriptor is closed even when the planned error is returned.
        const bool fail = Faulty(fd, Step::Close);
        {
            std::lock_guard<std::mutex> guard(lock);
            // The marks are dropped because the system may give the same descriptor number to a
            // later, unplanned file.
            faultyFiles.erase(fd);
            faultyReads.erase(fd);
        }
        const int e = SaveFileSystem::CloseFile(fd);
        return fail ? plan.error : e;
    }

    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (plan.failAt == Step::Rename)
                for (const std::string& path : faultyPaths)
                    if (path == from || path.rfind(from + "/", 0) == 0) return plan.error;
        }
        return SaveFileSystem::Rename(from, to, flags, step);
    }

    int OpenToRead(const std::string& path, int& fd) override
    {
        bool faulty;
        {
            std::lock_guard<std::mutex> guard(lock);
            const int index = openedToRead++;
            // Both read plans mark the opened file. Only OpenToRead fails here; with Read the
            // descriptor is marked for the byte limit below.
            faulty = (plan.failAt == Step::OpenToRead || plan.failAt == Step::Read) &&
                     (plan.failFileIndex < 0 || plan.failFileIndex == index);
            if (faulty && plan.failAt == Step::OpenToRead) return plan.error;
        }
        if (const int e = SaveFileSystem::OpenToRead(path, fd)) return e;
        if (faulty) {
            std::lock_guard<std::mutex> guard(lock);
            faultyReads[fd] = 0;
        }
        return 0;
    }

    int Read(int fd, char* data, std::size_t size, std::size_t& got) override
    {
        std::unique_lock<std::mutex> guard(lock);
        const auto it = faultyReads.find(fd);
        if (it == faultyReads.end()) {
            guard.unlock();
            return SaveFileSystem::Read(fd, data, size, got);
        }
        // Reads up to failAfterBytes of this file, then fails (or, with error 0, finds its end there).
        const long long room = plan.failAfterBytes < 0 ? 0 : plan.failAfterBytes - it->second;
        got = 0;
        if (room <= 0) return plan.error;
        if (static_cast<long long>(size) > room) size = static_cast<std::size_t>(room);
        const int e = SaveFileSystem::Read(fd, data, size, got);
        it->second += static_cast<long long>(got);
        return e;
    }

private:
    using Step = SaveFaultInjection::Step;

    bool Faulty(int fd, Step step)
    {
        std::lock_guard<std::mutex> guard(lock);
        return plan.failAt == step && faultyFiles.count(fd) != 0;
    }

    std::mutex lock;
    SaveFaultInjection plan;
    int created = 0;
    int openedToRead = 0;
    std::map<int, long long> faultyFiles;    // descriptor of a file planned to fail -> bytes written to it
    std::map<int, long long> faultyReads;    // descriptor of a file read planned to fail -> bytes read from it
    std::vector<std::string> faultyPaths;    // the paths those files were created at
};

// The one instance for the program. A descriptor marked during one save stays marked until it is
// closed or Plan runs again.
FaultInjectingFileSystem faulty;

} // namespace

void InstallSaveFaultInjection(const SaveFaultInjection& injection)
{
    // The plan is set before the object is put in use, so no save sees the previous plan's marks.
    faulty.Plan(injection);
    UseSaveFileSystem(&faulty);
}

void ClearSaveFaultInjection()
{
    // The object is taken out of use first and only then reset to a None plan.
    UseSaveFileSystem(nullptr);
    faulty.Plan(SaveFaultInjection());
}
