#include "data/AtomicSave.h"

#include "data/UiSeams.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// Bytes written between two requests to start writing them to the disk.
constexpr long long kWritebackStep = 8 << 20;

std::mutex injectionLock;
SaveFaultInjection injection;
bool injectionActive = false;
int filesOpenedSinceInstall = 0;

struct FaultState {
    SaveFaultInjection::Step step = SaveFaultInjection::Step::None;
    long long afterBytes = -1;
    int error = 0;
};

FaultState FaultForNewFile()
{
    std::lock_guard<std::mutex> guard(injectionLock);
    FaultState f;
    if (!injectionActive) return f;
    int index = filesOpenedSinceInstall++;
    if (injection.failFileIndex >= 0 && injection.failFileIndex != index) return f;
    f.step = injection.failAt;
    f.afterBytes = injection.failAfterBytes;
    f.error = injection.error;
    return f;
}


thread_local SaveFailure lastFailureOnThisThread;

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// The file a save replaces: a symbolic link is followed so the link itself stays a link.
std::string ResolveLinks(const std::string& target)
{
    fs::path p(target);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        fs::path link = fs::read_symlink(p, ec);
        if (ec) break;
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    return p.string();
}

const char* const kTemporaryMark = ".saving-";

std::string TemporaryName(const std::string& resolved)
{
    static std::atomic<unsigned> counter{0};
    fs::path p(resolved);
    std::string name = "." + p.filename().string() + kTemporaryMark + std::to_string(getpid()) + "-" +
                       std::to_string(counter++);
    return (p.parent_path() / name).string();
}

void SyncFolderOf(const std::string& path)
{
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

namespace {

bool InjectAt(int plannedStep, int plannedError, SaveFaultInjection::Step step, int& error)
{
    if (plannedStep != static_cast<int>(step) || step == SaveFaultInjection::Step::None) return false;
    error = plannedError;
    return true;
}

} // namespace

AtomicFileClass::AtomicFileClass(std::string targetPath) : target(std::move(targetPath)) {}

AtomicFileClass::~AtomicFileClass()
{
    if (!committed) Discard();
}

bool AtomicFileClass::Fail(const char* /*step*/, int error)
{
    if (!failed) {
        failed = true;
        failure.file = target;
        failure.reason = SystemReason(error);
        lastFailureOnThisThread = failure;
    }
    return false;
}

bool AtomicFileClass::Open()
{
    failed = false;
    finished = committed = false;
    buffer.clear();
    resolved = ResolveLinks(target);
    temporary = TemporaryName(resolved);
    FaultState planned = FaultForNewFile();
    faultStep = static_cast<int>(planned.step);
    faultAfterBytes = planned.afterBytes;
    faultError = planned.error;
    faultWritten = 0;
    written = kickedUpTo = 0;
    int error = 0;
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Open, error)) return Fail("open", error);

    // The new file keeps the permissions of the one it replaces.
    mode_t mode = 0666;
    struct stat st;
    bool hadPrevious = ::stat(resolved.c_str(), &st) == 0;
    if (hadPrevious) mode = st.st_mode & 07777;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, hadPrevious ? 0600 : 0666);
    if (fd < 0) return Fail("open", errno);
    if (hadPrevious && ::fchmod(fd, mode) != 0) {
        int e = errno;
        Discard();
        return Fail("chmod", e);
    }
    buffer.reserve(kBufferSize);
    return true;
}

bool AtomicFileClass::WriteBytes(const char* data, std::size_t size)
{
    std::size_t done = 0;
    const bool writeFault = faultStep == static_cast<int>(SaveFaultInjection::Step::Write);
    while (done < size) {
        std::size_t chunk = size - done;
        if (writeFault) {
            long long room = faultAfterBytes < 0 ? 0 : faultAfterBytes - faultWritten;
            if (room <= 0) return Fail("write", faultError);
            if (static_cast<long long>(chunk) > room) chunk = static_cast<std::size_t>(room);
        }
        ssize_t n = ::write(fd, data + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail("write", errno);
        }
        if (n == 0) return Fail("write", EIO);
        done += static_cast<std::size_t>(n);
        faultWritten += n;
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
    if (fd < 0) return Fail("write", EBADF);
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
    if (fd < 0) return Fail("write", EBADF);
    if (!WriteBuffered()) return false;
    std::string().swap(buffer);
    return true;
}

bool AtomicFileClass::Finish()
{
    if (finished) return !failed;
    if (failed || fd < 0) {
        Discard();
        return failed ? false : Fail("write", EBADF);
    }
    int error = 0;
    if (!WriteBuffered()) { Discard(); return false; }
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Flush, error)) { Discard(); return Fail("flush", error); }
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Fsync, error) || ::fsync(fd) != 0) {
        if (!error) error = errno;
        Discard();
        return Fail("fsync", error);
    }
    int closeResult = ::close(fd);
    int closeError = errno;
    fd = -1;
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Close, error) || closeResult != 0) {
        Discard();
        return Fail("close", error ? error : closeError);
    }
    finished = true;
    return true;
}

bool AtomicFileClass::Rename()
{
    int error = 0;
    if (InjectAt(faultStep, faultError, SaveFaultInjection::Step::Rename, error) || ::rename(temporary.c_str(), resolved.c_str()) != 0) {
        if (!error) error = errno;
        Discard();
        return Fail("rename", error);
    }
    committed = true;
    SyncFolderOf(resolved);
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
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty() && !committed) ::unlink(temporary.c_str());
    buffer.clear();
}

AtomicFileGroupClass::~AtomicFileGroupClass()
{
    DiscardAll();
}

AtomicFileClass* AtomicFileGroupClass::Add(const std::string& target)
{
    auto file = std::make_unique<AtomicFileClass>(target);
    if (!file->Open()) {
        failure = file->Failure();
        return nullptr;
    }
    files.push_back(std::move(file));
    return files.back().get();
}

bool AtomicFileGroupClass::CommitAll()
{
    for (auto& f : files) {
        if (!f->Finish()) {
            failure = f->Failure();
            DiscardAll();
            return false;
        }
    }
    // Keep the previous files under backup links so a rename that fails midway can put them back.
    std::vector<std::string> backups(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        struct stat st;
        if (::lstat(files[i]->resolved.c_str(), &st) == 0) {
            std::string backup = TemporaryName(files[i]->resolved) + ".previous";
            if (::link(files[i]->resolved.c_str(), backup.c_str()) == 0) backups[i] = backup;
        }
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->Rename()) {
            failure = files[i]->Failure();
            for (std::size_t k = 0; k < i; ++k) {
                if (!backups[k].empty()) ::rename(backups[k].c_str(), files[k]->resolved.c_str());
                else ::unlink(files[k]->resolved.c_str());
            }
            for (std::size_t k = i; k < files.size(); ++k)
                if (!backups[k].empty()) ::unlink(backups[k].c_str());
            DiscardAll();
            return false;
        }
    }
    for (const std::string& b : backups)
        if (!b.empty()) ::unlink(b.c_str());
    return true;
}

void AtomicFileGroupClass::DiscardAll()
{
    for (auto& f : files) f->Discard();
}

std::string SaveFailureMessage(const SaveFailure& failure)
{
    return "Unable to save the file " + failure.file + ": " + failure.reason +
           ".\nThe previous contents of the file are unchanged.";
}

void ReportSaveFailure(const SaveFailure& failure)
{
    ShowMessageBox(SaveFailureMessage(failure), "Error", MessageIcon::Error, MessageButtons::Ok);
}

SaveFailure LastSaveFailure()
{
    return lastFailureOnThisThread;
}

bool SaveFileAtomically(const std::string& target, std::string_view bytes, SaveFailure* failureOut)
{
    AtomicFileClass file(target);
    bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && failureOut) *failureOut = file.Failure();
    return ok;
}

void InstallSaveFaultInjection(const SaveFaultInjection& planned)
{
    std::lock_guard<std::mutex> guard(injectionLock);
    injection = planned;
    injectionActive = true;
    filesOpenedSinceInstall = 0;
}

void ClearSaveFaultInjection()
{
    std::lock_guard<std::mutex> guard(injectionLock);
    injectionActive = false;
    injection = SaveFaultInjection();
}

std::size_t TemporaryNameExtraBytes()
{
    // "." before the name, the mark, the process number, "-" and the counter at its longest.
    return 1 + std::strlen(kTemporaryMark) + std::to_string(getpid()).size() + 1 +
           std::to_string(std::numeric_limits<unsigned>::max()).size();
}
