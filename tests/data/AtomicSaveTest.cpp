#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Step = SaveFaultInjection::Step;

class FaultGuard {
public:
    explicit FaultGuard(const SaveFaultInjection& f) { InstallSaveFaultInjection(f); }
    ~FaultGuard() { ClearSaveFaultInjection(); }
};

std::string NewContents(std::size_t size)
{
    std::string s;
    s.reserve(size);
    for (std::size_t i = 0; s.size() < size; ++i) s += "row " + std::to_string(i) + ",0.0100000\r\n";
    s.resize(size);
    return s;
}

std::size_t EntriesIn(const std::string& folder)
{
    std::size_t n = 0;
    for (auto& e : fs::directory_iterator(folder)) {
        (void)e;
        ++n;
    }
    return n;
}

} // namespace

TEST(AtomicSave, ReplacesTheFileOnlyWhenEveryStepSucceeds)
{
    const std::string previous = "previous contents\r\n";
    const std::string next = NewContents(3 * (1 << 20) + 17);   // more than one buffer
    struct Case {
        const char* name;
        Step step;
        long long afterBytes;
    };
    const Case cases[] = {
        {"open", Step::Open, -1},      {"first write", Step::Write, 0},   {"after 1 byte", Step::Write, 1},
        {"row boundary", Step::Write, 13}, {"mid-file", Step::Write, 1 << 20}, {"size - 1", Step::Write, 3 * (1 << 20) + 16},
        {"flush", Step::Flush, -1},    {"fsync", Step::Fsync, -1},       {"close", Step::Close, -1},
        {"rename", Step::Rename, -1},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string target = dir.File("history.csv");
        WriteFileBytes(target, previous);
        {
            SaveFaultInjection f;
            f.failAt = c.step;
            f.failAfterBytes = c.afterBytes;
            FaultGuard guard(f);
            SaveFailure failure;
            EXPECT_FALSE(SaveFileAtomically(target, next, &failure)) << c.name;
            EXPECT_EQ(failure.file, target) << c.name;
            EXPECT_EQ(failure.reason, "No space left on device") << c.name;
        }
        EXPECT_EQ(ReadFileBytes(target), previous) << c.name;
        EXPECT_EQ(EntriesIn(dir.Path()), 1u) << c.name << ": no temporary is left";
        EXPECT_TRUE(SaveFileAtomically(target, next)) << c.name << ": a retry without the fault";
        EXPECT_EQ(ReadFileBytes(target), next) << c.name;
    }
}

TEST(AtomicSave, KeepsPermissionsAndFollowsSymbolicLinks)
{
    TempFolder dir;
    fs::create_directory(dir.File("real"));
    const std::string real = dir.File("real/p.param");
    WriteFileBytes(real, "old");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink("real/p.param", dir.File("link.param"));
    ASSERT_TRUE(SaveFileAtomically(dir.File("link.param"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.param")));
    EXPECT_EQ(ReadFileBytes(real), "new");
    struct stat st;
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicSave, MissingFolderOrPathUnderAFileIsReported)
{
    TempFolder dir;
    WriteFileBytes(dir.File("plain"), "x");
    SaveFailure failure;
    EXPECT_FALSE(SaveFileAtomically(dir.File("plain/sub.csv"), "y", &failure));
    EXPECT_EQ(failure.reason, "Not a directory");
    EXPECT_FALSE(SaveFileAtomically(dir.File("absent/sub.csv"), "y", &failure));
    EXPECT_EQ(failure.reason, "No such file or directory");
}

TEST(AtomicSave, GroupRenamesNothingUntilEveryFileIsComplete)
{
    for (int failing : {0, 9, 19}) {
        for (Step step : {Step::Write, Step::Fsync, Step::Rename}) {
            TempFolder dir;
            for (int i = 0; i < 20; ++i) WriteFileBytes(dir.File("f" + std::to_string(i)), "old " + std::to_string(i));
            {
                SaveFaultInjection f;
                f.failAt = step;
                f.failAfterBytes = 5;
                f.failFileIndex = failing;
                FaultGuard guard(f);
                AtomicFileGroupClass group;
                for (int i = 0; i < 20; ++i) {
                    AtomicFileClass* file = group.Add(dir.File("f" + std::to_string(i)));
                    ASSERT_NE(file, nullptr);
                    file->Write(NewContents(100));
                }
                EXPECT_FALSE(group.CommitAll());
                EXPECT_EQ(group.Failure().file, dir.File("f" + std::to_string(failing)));
            }
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(ReadFileBytes(dir.File("f" + std::to_string(i))), "old " + std::to_string(i))
                    << "file " << i << " with a fault at file " << failing;
            EXPECT_EQ(EntriesIn(dir.Path()), 20u);
        }
    }
}

TEST(AtomicSave, CsvWriterGoesThroughTheAtomicSave)
{
    TempFolder dir;
    const std::string target = dir.File("a.csv");
    WriteFileBytes(target, "keep\r\n");
    {
        SaveFaultInjection f;
        f.failAt = Step::Fsync;
        FaultGuard guard(f);
        CSVWriterClass writer;
        ASSERT_TRUE(writer.Open(target));
        writer.WriteLine("new");
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(writer.Failure().reason, "No space left on device");
    }
    EXPECT_EQ(ReadFileBytes(target), "keep\r\n");
    {
        CSVWriterClass abandoned;
        ASSERT_TRUE(abandoned.Open(target));
        abandoned.WriteLine("never closed");
    }
    EXPECT_EQ(ReadFileBytes(target), "keep\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A real full file system: a small tmpfs holding the previous file and ballast. Needs root (CI runs as root).
TEST(AtomicSave, FullTmpfsKeepsThePreviousFile)
{
    TempFolder dir;
    const std::string mountPoint = dir.File("small");
    fs::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    const std::string target = mountPoint + "/history.csv";
    const std::string previous = NewContents(40 * 1024);
    WriteFileBytes(target, previous);
    WriteFileBytes(mountPoint + "/ballast", std::string(180 * 1024, 'b'));
    SaveFailure failure;
    EXPECT_FALSE(SaveFileAtomically(target, NewContents(64 * 1024), &failure));
    EXPECT_EQ(failure.reason, "No space left on device");
    EXPECT_EQ(ReadFileBytes(target), previous);
    EXPECT_EQ(EntriesIn(mountPoint), 2u);
    ::umount(mountPoint.c_str());
}

// Without a mount: a child process with a file-size limit gets EFBIG from the kernel.
TEST(AtomicSave, FileSizeLimitInAChildKeepsThePreviousFile)
{
    TempFolder dir;
    const std::string target = dir.File("p.curves");
    WriteFileBytes(target, "previous");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveFailure failure;
        bool ok = SaveFileAtomically(target, NewContents(10000), &failure);
        _exit(!ok && failure.reason == "File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(target), "previous");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}
