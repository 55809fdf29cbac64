#include "data/AtomicSave.h"
#include "data/CSV.h"
#include "data/RestoreNoticeScope.h"
#include "support/CommitStepFileSystem.h"
#include "support/FaultInjectingFileSystem.h"
#include "support/KilledSave.h"
#include "support/ReadOnlyParentFileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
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

// Saves bytes to target as the program's writers do: open, write, commit.
bool SaveFile(const std::string& target, std::string_view bytes, SaveFailure* failure = nullptr)
{
    AtomicFileClass file(target);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (!ok && failure) *failure = file.Failure();
    return ok;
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
        {"fsync", Step::Fsync, -1},    {"close", Step::Close, -1},       {"rename", Step::Rename, -1},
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
            EXPECT_FALSE(SaveFile(target, next, &failure)) << c.name;
            EXPECT_EQ(failure.file, target) << c.name;
            EXPECT_EQ(failure.reason, "No space left on device") << c.name;
        }
        EXPECT_EQ(ReadFileBytes(target), previous) << c.name;
        EXPECT_EQ(EntriesIn(dir.Path()), 1u) << c.name << ": no temporary is left";
        EXPECT_TRUE(SaveFile(target, next)) << c.name << ": a retry without the fault";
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
    ASSERT_TRUE(SaveFile(dir.File("link.param"), "new"));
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
    EXPECT_FALSE(SaveFile(dir.File("plain/sub.csv"), "y", &failure));
    EXPECT_EQ(failure.reason, "Not a directory");
    EXPECT_FALSE(SaveFile(dir.File("absent/sub.csv"), "y", &failure));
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
                AtomicFileGroupClass group(SetSaveMode::InsideFolder);
                for (int i = 0; i < 20; ++i) {
                    AtomicFileClass* file = group.Add(dir.File("f" + std::to_string(i)));
                    ASSERT_NE(file, nullptr);
                    file->Write(NewContents(100));
                }
                EXPECT_FALSE(group.CommitAll());
                // The members are renamed with the folder that holds them: a failed rename is the folder's.
                EXPECT_EQ(group.Failure().file, step == Step::Rename ? dir.Path() : dir.File("f" + std::to_string(failing)));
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
    EXPECT_FALSE(SaveFile(target, NewContents(64 * 1024), &failure));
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
        IgnoreFileSizeSignal();   // as the program does at start-up
        struct rlimit limit = {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveFailure failure;
        bool ok = SaveFile(target, NewContents(10000), &failure);
        _exit(!ok && failure.reason == "File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadFileBytes(target), "previous");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// A set of files replaced as a whole: twenty members in the folder S of dir, beside a file of the user's.
namespace {

constexpr int kMembers = 20;

std::string Member(int i) { return "S_" + std::to_string(i) + ".csv"; }

// Saves kMembers files of kind ("new 0" ...) into folder as one group.
bool SaveSet(const std::string& folder, SetSaveMode mode, const std::string& kind, SaveFailure* failure = nullptr)
{
    AtomicFileGroupClass group(mode);
    for (int i = 0; i < kMembers; ++i) {
        AtomicFileClass* file = group.Add(folder + "/" + Member(i));
        if (!file) {
            if (failure) *failure = group.Failure();
            return false;
        }
        file->Write(kind + " " + std::to_string(i) + "\r\n");
    }
    const bool ok = group.CommitAll();
    if (failure) *failure = group.Failure();
    return ok;
}

struct SetFolderFixture {
    TempFolder dir;
    SetSaveMode mode;
    std::string folder;
    // A set's own folder "S", or a folder of other things ("W", the working folder) that holds the set.
    explicit SetFolderFixture(SetSaveMode mode = SetSaveMode::OwnFolder)
        : mode(mode), folder(dir.File(mode == SetSaveMode::OwnFolder ? "S" : "W"))
    {
        fs::create_directory(folder);
        for (int i = 0; i < kMembers; ++i) WriteFileBytes(folder + "/" + Member(i), "old " + std::to_string(i) + "\r\n");
        WriteFileBytes(folder + "/notes.txt", "the user's own notes");
    }
    bool Save(const std::string& kind, SaveFailure* failure = nullptr) const { return SaveSet(folder, mode, kind, failure); }
    // Which whole set the folder holds: "old", "new", "newer", or "mixed".
    std::string SetIn(const std::string& where) const
    {
        std::string found;
        for (int i = 0; i < kMembers; ++i) {
            const std::string path = where + "/" + Member(i);
            if (!fs::exists(path)) return "mixed";
            const std::string bytes = ReadFileBytes(path);
            const std::string kind = bytes.substr(0, bytes.find(' '));
            if (bytes != kind + " " + std::to_string(i) + "\r\n") return "mixed";
            if (found.empty()) found = kind;
            if (kind != found) return "mixed";
        }
        return found;
    }
    // Which set files the folder holds: "old", "new", "newer", "none", or "mixed" when they are of more
    // than one save (what a reader must never meet).
    std::string KindsIn(const std::string& where) const
    {
        std::string found = "none";
        for (int i = 0; i < kMembers; ++i) {
            const std::string path = where + "/" + Member(i);
            if (!fs::exists(path)) continue;
            const std::string bytes = ReadFileBytes(path);
            const std::string kind = bytes.substr(0, bytes.find(' '));
            if (found != "none" && found != kind) return "mixed";
            found = kind;
        }
        return found;
    }
    // Entries of dir other than the set folder, and hidden entries inside it (leftovers of a save).
    std::vector<std::string> Leftovers() const
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir.Path()))
            if (e.path() != fs::path(folder)) names.push_back(e.path().filename().string());
        if (fs::exists(folder))
            for (auto& e : fs::directory_iterator(folder))
                if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
        return names;
    }
};


// Saves the "new" set into folder in a child process that the commit hook kills at step killAt.
void SaveKilledAtStep(const SetFolderFixture& fixture, bool refuseExchange, int killAt)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CommitStepFileSystem hook(refuseExchange);
        hook.killAtStep = killAt;
        fixture.Save("new");
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

} // namespace

// A kill at any step of the commit, with and without the folder exchange, leaves the whole previous set or
// the whole new one where a later save finds it: without the exchange, before the save's record, after it,
// with the set aside, once the new folder is in place, while the user's files move across and before the
// record goes. The next listing or open of the sets gives back one whole set (the new one once it was in
// place), and the next save then finishes the job and loses nothing.
TEST(AtomicSaveGroup, AKillAtAnyStepOfTheCommitLeavesOneWholeSet)
{
    const std::pair<const char*, std::function<void(const SetFolderFixture&)>> ways[] = {
        {"saved next", [](const SetFolderFixture&) {}},
        {"listed, then saved", [](const SetFolderFixture& f) { RestoreSetFolders(f.dir.Path()); }},
        {"opened, then saved", [](const SetFolderFixture& f) { RestoreSetFolder(f.folder); }},
    };
    for (bool refuse : {false, true}) {
        // The steps of an uninterrupted commit, as the hook sees them; of a run of steps of one kind (the
        // removal of each replaced file) the first and the last are enough.
        std::vector<int> killPoints;
        {
            SetFolderFixture fixture;
            CommitStepFileSystem hook(refuse);
            ASSERT_TRUE(fixture.Save("new"));
            EXPECT_EQ(fixture.SetIn(fixture.folder), "new");
            EXPECT_TRUE(fixture.Leftovers().empty()) << fixture.Leftovers().front();
            const std::vector<SaveStep>& seen = hook.Seen();
            for (std::size_t k = 0; k < seen.size(); ++k)
                if (k == 0 || k + 1 == seen.size() || seen[k - 1] != seen[k] || seen[k + 1] != seen[k])
                    killPoints.push_back(static_cast<int>(k) + 1);
            // Without the exchange the record goes last, once the folder aside is finished.
            if (refuse) EXPECT_EQ(seen.back(), SaveStep::ForgetSetAside);
        }
        ASSERT_GE(killPoints.size(), refuse ? 7u : 3u);
        for (int killAt : killPoints) {
            for (const auto& [way, reach] : ways) {
                SCOPED_TRACE(std::string(refuse ? "without" : "with") + " the exchange, killed at step " +
                             std::to_string(killAt) + ", " + way);
                SetFolderFixture fixture;
                ASSERT_NO_FATAL_FAILURE(SaveKilledAtStep(fixture, refuse, killAt));
                // What the killed save left is known by its name, so lists of sets leave it out.
                for (const std::string& name : fixture.Leftovers()) EXPECT_TRUE(IsSaveWorkingName(name)) << name;

                if (fs::exists(fixture.folder)) {
                    const std::string held = fixture.SetIn(fixture.folder);
                    EXPECT_TRUE(held == "old" || held == "new") << held;
                } else {
                    // Between setting the old folder aside and putting the new one in place.
                    bool asideWhole = false;
                    for (const std::string& name : fixture.Leftovers())
                        if (name.find(".S.previous-") == 0 && fixture.SetIn(fixture.dir.File(name)) == "old" &&
                            fs::exists(fixture.dir.File(name + "/notes.txt")))
                            asideWhole = true;
                    EXPECT_TRUE(asideWhole);
                }
                ScriptedMessageBoxes boxes;
                reach(fixture);
                EXPECT_TRUE(boxes.shown.empty());
                if (std::string(way) != "saved next") {
                    const std::string held = fs::exists(fixture.folder) ? fixture.SetIn(fixture.folder) : "missing";
                    EXPECT_TRUE(held == "old" || held == "new") << held;
                    // The user's notes are in the set's folder, or still in the old one (aside, or exchanged
                    // under the new one's name) for the next save to move.
                    int notes = fs::exists(fixture.folder + "/notes.txt") ? 1 : 0;
                    for (const std::string& name : fixture.Leftovers())
                        if (fs::exists(fixture.dir.File(name + "/notes.txt"))) ++notes;
                    EXPECT_EQ(notes, 1);
                }
                if (!fs::exists(fixture.folder)) fs::create_directory(fixture.folder);   // as the generation window does
                // The next save of the set finishes what the killed one left.
                ASSERT_TRUE(fixture.Save("newer"));
                EXPECT_EQ(fixture.SetIn(fixture.folder), "newer");
                EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
                EXPECT_TRUE(fixture.Leftovers().empty()) << fixture.Leftovers().front();
            }
        }
    }
}

// Failures at the steps of the commit: the previous set stays whole, or, when not even the put-back works,
// lies whole where the next save puts it back, and the message says which.
// Saved into a folder of other things, the set is replaced inside it: a kill at any step leaves the folder
// with the files of one save only (some may be missing while they move), and the next save undoes or
// finishes the killed one, losing nothing of the folder's other files.
TEST(AtomicSaveGroup, AKillWhileReplacingASetInsideAFolderOfOtherThingsNeverMixesTwoSets)
{
    std::vector<int> killPoints;
    {
        SetFolderFixture fixture(SetSaveMode::InsideFolder);
        CommitStepFileSystem hook(false);
        ASSERT_TRUE(fixture.Save("new"));
        EXPECT_EQ(fixture.SetIn(fixture.folder), "new");
        EXPECT_TRUE(fixture.Leftovers().empty());
        const std::vector<SaveStep>& seen = hook.Seen();
        for (std::size_t k = 0; k < seen.size(); ++k)
            if (k == 0 || k + 1 == seen.size() || seen[k - 1] != seen[k] || seen[k + 1] != seen[k])
                killPoints.push_back(static_cast<int>(k) + 1);
    }
    ASSERT_GE(killPoints.size(), 5u);
    for (int killAt : killPoints) {
        SCOPED_TRACE("killed at step " + std::to_string(killAt));
        SetFolderFixture fixture(SetSaveMode::InsideFolder);
        ASSERT_NO_FATAL_FAILURE(SaveKilledAtStep(fixture, false, killAt));
        for (const std::string& name : fixture.Leftovers()) EXPECT_TRUE(IsSaveWorkingName(name)) << name;
        const std::string kinds = fixture.KindsIn(fixture.folder);
        EXPECT_NE(kinds, "mixed");
        EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");

        // The next save undoes or finishes the killed one: a failing one leaves a whole set behind.
        SaveFailure failure;
        {
            CommitStepFileSystem hook(false, {{SaveStep::SetAside, EIO}});
            EXPECT_FALSE(fixture.Save("newer", &failure));
        }
        const std::string after = fixture.SetIn(fixture.folder);
        EXPECT_TRUE(after == "old" || after == "new") << after;
        EXPECT_TRUE(fixture.Leftovers().empty()) << fixture.Leftovers().front();
        ASSERT_TRUE(fixture.Save("newer"));
        EXPECT_EQ(fixture.SetIn(fixture.folder), "newer");
        EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
        EXPECT_TRUE(fixture.Leftovers().empty());
    }
}

namespace {

// A file system without the folder exchange that notes what a save creates, syncs, renames and removes
// beside the set's folder, in order: "create <name>", "sync", "<step> <name>" ("sync" is the parent's).
class BesideTheSetLog : public SaveFileSystem {
public:
    explicit BesideTheSetLog(std::string parent) : parent(std::move(parent)) { UseSaveFileSystem(this); }
    ~BesideTheSetLog() override { UseSaveFileSystem(nullptr); }
    int CreateFile(const std::string& path, unsigned mode, int& fd) override
    {
        if (fs::path(path).parent_path() == parent) events.push_back("create " + fs::path(path).filename().string());
        return SaveFileSystem::CreateFile(path, mode, fd);
    }
    int SyncFolder(const std::string& folder) override
    {
        if (folder == parent) events.push_back("sync");
        return SaveFileSystem::SyncFolder(folder);
    }
    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step) override
    {
        if (step == SaveStep::Exchange) return EINVAL;
        if (step == SaveStep::SetAside) events.push_back("set aside " + fs::path(to).filename().string());
        return SaveFileSystem::Rename(from, to, flags, step);
    }
    int RemoveFile(const std::string& path, SaveStep step) override
    {
        if (step == SaveStep::ForgetSetAside) {
            // The folder aside must be gone, and that on the disk, before its record goes.
            const std::string aside = ".S.previous-" + fs::path(path).filename().string().substr(std::strlen(".S.setaside-"));
            events.push_back(fs::exists(fs::path(parent) / aside) ? "forget, the folder still aside" : "forget");
        }
        return SaveFileSystem::RemoveFile(path, step);
    }
    const std::string parent;
    std::vector<std::string> events;
};

} // namespace

// Against a power cut, without the exchange: the save's record is on the disk before the set's folder goes
// aside, and goes only once the folder aside is gone from the disk, so at no moment does the disk hold a
// folder aside without its record.
TEST(AtomicSaveGroup, WithoutTheExchangeTheRecordIsOnTheDiskWhileTheSetLiesAside)
{
    SetFolderFixture fixture;
    BesideTheSetLog log(fixture.dir.Path());
    ASSERT_TRUE(fixture.Save("new"));
    ASSERT_EQ(log.events.size(), 6u) << ::testing::PrintToString(log.events);
    const std::string id = log.events[0].substr(std::strlen("create .S.setaside-"));
    EXPECT_EQ(log.events, (std::vector<std::string>{"create .S.setaside-" + id, "sync", "set aside .S.previous-" + id,
                                                     "sync", "sync", "forget"}));
    EXPECT_TRUE(fixture.Leftovers().empty()) << fixture.Leftovers().front();
}

TEST(AtomicSaveGroup, AFailedCommitKeepsThePreviousSetAndTellsWhereItIs)
{
    using S = SaveStep;
    struct Case {
        const char* what;
        bool refuse;
        std::map<SaveStep, int> fail;
        bool previousInPlace;
    };
    const Case cases[] = {
        {"the exchange fails", false, {{S::Exchange, ENOSPC}}, true},
        {"no exchange, the old folder cannot go aside", true, {{S::SetAside, EIO}}, true},
        {"no exchange, the new folder cannot take its place", true, {{S::PutInPlace, EIO}}, true},
        {"no exchange, nor a put-back", true, {{S::PutInPlace, EIO}, {S::PutBack, EIO}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFolderFixture fixture;
        SaveFailure failure;
        {
            CommitStepFileSystem hook(c.refuse, c.fail);
            EXPECT_FALSE(fixture.Save("new", &failure));
        }
        EXPECT_FALSE(failure.replaced);
        if (c.previousInPlace) {
            EXPECT_EQ(fixture.SetIn(fixture.folder), "old");
            EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
            EXPECT_TRUE(fixture.Leftovers().empty());
            EXPECT_EQ(failure.onDisk, "The previous files of the set in " + fixture.folder + " are unchanged.");
        } else {
            ASSERT_FALSE(fs::exists(fixture.folder));
            // The previous set aside, and the save's record of it beside it: what the put-back knows it by.
            std::vector<std::string> left = fixture.Leftovers();
            std::sort(left.begin(), left.end());
            ASSERT_EQ(left.size(), 2u);
            EXPECT_EQ(left[0].rfind(".S.previous-", 0), 0u) << left[0];
            EXPECT_EQ(left[1], ".S.setaside-" + left[0].substr(std::strlen(".S.previous-")));
            EXPECT_EQ(ReadFileBytes(fixture.dir.File(left[1])), "");
            EXPECT_EQ(fixture.SetIn(fixture.dir.File(left[0])), "old");
            EXPECT_NE(failure.onDisk.find("they are whole in " + fixture.dir.File(left[0])), std::string::npos)
                << failure.onDisk;
            EXPECT_NE(SaveFailureMessage(failure).find(failure.onDisk), std::string::npos);
            EXPECT_EQ(SaveFailureMessage(failure).find("unchanged"), std::string::npos) << "the box must not say unchanged";
            // The next open of the set puts it back; the next save clears the emptied folder.
            RestoreSetFolder(fixture.folder);
            EXPECT_EQ(fixture.SetIn(fixture.folder), "old");
            ASSERT_TRUE(fixture.Save("newer"));
            EXPECT_EQ(fixture.SetIn(fixture.folder), "newer");
            EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
            EXPECT_TRUE(fixture.Leftovers().empty());
        }
    }
}

// Inside a folder of other things the previous files go aside one by one: a failure after some have moved
// puts them back, each put-back checked; one that cannot go back is told where it is whole, and the next
// save puts it back before anything else.
TEST(AtomicSaveGroup, AFailureWhileSettingFilesAsideInsideAFolderPutsThemBack)
{
    for (bool putBackFails : {false, true}) {
        SCOPED_TRACE(putBackFails ? "the put-back fails" : "the put-back works");
        SetFolderFixture fixture(SetSaveMode::InsideFolder);
        SaveFailure failure;
        {
            CommitStepFileSystem hook(false, putBackFails ? std::map<SaveStep, int>{{SaveStep::PutBack, EIO}}
                                               : std::map<SaveStep, int>{});
            hook.failAtStep = 4;   // the fourth file to go aside: three have moved
            EXPECT_FALSE(fixture.Save("new", &failure));
            EXPECT_EQ(std::count(hook.Seen().begin(), hook.Seen().end(), SaveStep::SetAside), 4);
            EXPECT_EQ(std::count(hook.Seen().begin(), hook.Seen().end(), SaveStep::PutBack), 3);
        }
        EXPECT_FALSE(failure.replaced);
        EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
        if (!putBackFails) {
            EXPECT_EQ(fixture.SetIn(fixture.folder), "old");
            EXPECT_EQ(failure.onDisk, "The previous files of the set in " + fixture.folder + " are unchanged.");
            EXPECT_TRUE(fixture.Leftovers().empty());
            continue;
        }
        EXPECT_EQ(fixture.KindsIn(fixture.folder), "old") << "never a mix of two sets";
        const std::vector<std::string> left = fixture.Leftovers();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].rfind(".set-previous-", 0), 0u) << left[0];
        EXPECT_EQ(FileNamesIn(fixture.folder + "/" + left[0]).size(), 3u);
        EXPECT_NE(failure.onDisk.find("they are whole in " + fixture.folder + "/" + left[0]), std::string::npos)
            << failure.onDisk;
        EXPECT_EQ(SaveFailureMessage(failure).find("unchanged"), std::string::npos) << "the box must not say unchanged";
        // The next save puts the three back first: even failing itself, it leaves the whole previous set.
        {
            CommitStepFileSystem hook(false, {{SaveStep::SetAside, EIO}});
            EXPECT_FALSE(fixture.Save("newer"));
        }
        EXPECT_EQ(fixture.SetIn(fixture.folder), "old");
        EXPECT_TRUE(fixture.Leftovers().empty());
        ASSERT_TRUE(fixture.Save("newer"));
        EXPECT_EQ(fixture.SetIn(fixture.folder), "newer");
        EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
    }
}

// A set saved inside a folder of other things and named like that folder is still saved inside it: the
// folder stays the same folder, what else it holds stays as it is, and nothing is done in the folder above
// it, which the user may not be allowed to write. The first save makes the set, the second replaces it.
TEST(AtomicSaveGroup, ASetNamedLikeTheFolderItIsSavedInsideLeavesTheFolderAndItsParentAlone)
{
    TempFolder dir;
    const std::string folder = dir.File("W");
    fs::create_directory(folder);
    fs::create_directory(folder + "/Other");
    WriteFileBytes(folder + "/Other/Other_3mo.csv", "another set");
    WriteFileBytes(folder + "/notes.txt", "the user's own notes");
    struct stat before {};
    ASSERT_EQ(::stat(folder.c_str(), &before), 0);
    const std::vector<std::string> members = {"W_0.csv", "W_1.csv", "W_2.csv"};
    for (const std::string kind : {"new", "newer"}) {
        SCOPED_TRACE(kind);
        ReadOnlyParentFileSystem readOnlyParent(dir.Path());
        AtomicFileGroupClass group(SetSaveMode::InsideFolder);
        for (const std::string& member : members) {
            AtomicFileClass* file = group.Add(folder + "/" + member);
            ASSERT_NE(file, nullptr) << group.Failure().Describe();
            file->Write(kind + " " + member);
        }
        ASSERT_TRUE(group.CommitAll()) << group.Failure().Describe();
        EXPECT_EQ(readOnlyParent.Touched(), 0);
        struct stat after {};
        ASSERT_EQ(::stat(folder.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"W"});
        EXPECT_EQ(FileNamesIn(folder), (std::vector<std::string>{"Other", "W_0.csv", "W_1.csv", "W_2.csv", "notes.txt"}));
        for (const std::string& member : members) EXPECT_EQ(ReadFileBytes(folder + "/" + member), kind + " " + member);
        EXPECT_EQ(ReadFileBytes(folder + "/notes.txt"), "the user's own notes");
        EXPECT_EQ(FileNamesIn(folder + "/Other"), std::vector<std::string>{"Other_3mo.csv"});
        EXPECT_EQ(ReadFileBytes(folder + "/Other/Other_3mo.csv"), "another set");
    }
}

TEST(AtomicSaveGroup, AUserFileThatCannotBeMovedBackIsToldAndRecoveredByTheNextSave)
{
    SetFolderFixture fixture;
    SaveFailure failure;
    {
        CommitStepFileSystem hook(false, {{SaveStep::MoveKept, EIO}});
        EXPECT_FALSE(fixture.Save("new", &failure));
    }
    EXPECT_TRUE(failure.replaced) << "the new set is in place all the same";
    EXPECT_EQ(fixture.SetIn(fixture.folder), "new");
    EXPECT_NE(failure.onDisk.find("The new scenario files are complete in " + fixture.folder), std::string::npos);
    ASSERT_EQ(fixture.Leftovers().size(), 1u);
    EXPECT_EQ(ReadFileBytes(fixture.dir.File(fixture.Leftovers()[0] + "/notes.txt")), "the user's own notes");
    ASSERT_TRUE(fixture.Save("newer"));
    EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
    EXPECT_TRUE(fixture.Leftovers().empty());
}

// Temporaries a killed save left are removed by the next save of the same target, recognised by their
// name and a process that has ended; anything else, and the temporaries of a running save, stay.
TEST(AtomicSave, TheNextSaveOfATargetRemovesOnlyItsOwnStaleTemporaries)
{
    // The id of a process that has ended.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string deadId = std::to_string(gone);
    const std::string liveId = std::to_string(getppid());

    TempFolder dir;
    const std::string target = dir.File("p.param");
    WriteFileBytes(target, "previous");
    const std::vector<std::string> stale = {".p.param.saving-" + deadId + "-0", ".p.param.saving-" + deadId + "-17"};
    const std::vector<std::string> kept = {".p.param.saving-" + liveId + "-0",   // a save that still runs
                                           ".q.param.saving-" + deadId + "-0",   // another target's
                                           ".p.param.saving-x-1", "p.param.saving-" + deadId + "-0",
                                           ".p.param.saving-" + deadId + "-0.bak", "notes"};
    for (const std::string& name : stale) WriteFileBytes(dir.File(name), "650 MB of an interrupted save");
    for (const std::string& name : kept) WriteFileBytes(dir.File(name), "keep");
    ASSERT_TRUE(SaveFile(target, "new"));
    for (const std::string& name : stale) EXPECT_FALSE(fs::exists(dir.File(name))) << name;
    for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(dir.File(name)), "keep") << name;
    // Lists of the user's files know a save's temporaries by the same names, and nothing else.
    for (const std::string& name : stale) EXPECT_TRUE(IsSaveWorkingName(name)) << name;
    for (const std::string& name : {kept[2], kept[3], kept[4], kept[5]}) EXPECT_FALSE(IsSaveWorkingName(name)) << name;

    // A set folder's: the files of the set in a dead save's folder go, anything else comes back.
    SetFolderFixture fixture;
    const std::string leftover = fixture.dir.File(".S.saving-" + deadId + "-3");
    fs::create_directory(leftover);
    WriteFileBytes(leftover + "/" + Member(4), "half a file");
    WriteFileBytes(leftover + "/draft.txt", "kept by the user");
    const std::string other = fixture.dir.File(".T.saving-" + deadId + "-3");
    fs::create_directory(other);
    ASSERT_TRUE(fixture.Save("new"));
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(ReadFileBytes(fixture.folder + "/draft.txt"), "kept by the user");
    EXPECT_TRUE(fs::exists(other)) << "another set's folder is not this save's to touch";
}

namespace {

// A file system whose folder syncs fail with EIO for the folders a test picks.
class FailingFolderSync : public SaveFileSystem {
public:
    explicit FailingFolderSync(std::function<bool(const std::string& folder)> fails) : fails(std::move(fails))
    {
        UseSaveFileSystem(this);
    }
    ~FailingFolderSync() override { UseSaveFileSystem(nullptr); }
    int SyncFolder(const std::string& folder) override { return fails(folder) ? EIO : SaveFileSystem::SyncFolder(folder); }

private:
    std::function<bool(const std::string&)> fails;
};

bool NameStartsWith(const std::string& path, const std::string& start)
{
    return fs::path(path).filename().string().rfind(start, 0) == 0;
}

} // namespace

// A folder the disk refuses to sync is a failed save like any other, told with the folder and the error:
// before the commit the previous file or set stays; after it the new one is in place and the text says so.
TEST(AtomicSave, AFolderThatCannotBeSyncedIsReportedWithTheFolderAndTheError)
{
    {
        SCOPED_TRACE("a file");
        TempFolder dir;
        const std::string target = dir.File("history.csv");
        WriteFileBytes(target, "previous");
        SaveFailure failure;
        {
            FailingFolderSync fileSystem([&](const std::string& folder) { return folder == dir.Path(); });
            EXPECT_FALSE(SaveFile(target, "new", &failure));
        }
        EXPECT_EQ(failure.file, target);
        EXPECT_EQ(failure.reason, "Input/output error");
        EXPECT_TRUE(failure.replaced);
        const std::string shown = SaveFailureMessage(failure);
        EXPECT_NE(shown.find("the folder " + dir.Path() + " could not be synced to the disk (Input/output error)"),
                  std::string::npos)
            << shown;
        EXPECT_EQ(shown.find("unchanged"), std::string::npos) << shown;
        EXPECT_EQ(ReadFileBytes(target), "new");
        EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    }
    struct Case {
        const char* what;
        SetSaveMode mode;
        std::function<bool(const SetFolderFixture&, const std::string& folder)> fails;
        bool replaced;
    };
    const Case cases[] = {
        {"the new set's folder before the exchange", SetSaveMode::OwnFolder,
         [](const SetFolderFixture&, const std::string& folder) { return NameStartsWith(folder, ".S.saving-"); }, false},
        {"the parent folder after the exchange", SetSaveMode::OwnFolder,
         [](const SetFolderFixture& f, const std::string& folder) { return folder == f.dir.Path(); }, true},
        {"the previous files set aside inside the folder", SetSaveMode::InsideFolder,
         [](const SetFolderFixture&, const std::string& folder) { return NameStartsWith(folder, ".set-previous-"); }, false},
        {"the folder after the commit point inside it", SetSaveMode::InsideFolder,
         [](const SetFolderFixture& f, const std::string& folder) { return folder == f.folder; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFolderFixture fixture(c.mode);
        SaveFailure failure;
        std::string synced;
        {
            FailingFolderSync fileSystem([&](const std::string& folder) {
                if (!c.fails(fixture, folder)) return false;
                synced = folder;
                return true;
            });
            EXPECT_FALSE(fixture.Save("new", &failure));
        }
        ASSERT_FALSE(synced.empty()) << "the folder was never synced";
        EXPECT_EQ(failure.reason, "Input/output error");
        EXPECT_EQ(failure.replaced, c.replaced);
        const std::string shown = SetSaveFailureText(failure);
        EXPECT_NE(shown.find(fixture.folder + ": Input/output error"), std::string::npos) << shown;
        if (c.replaced) {
            EXPECT_NE(failure.onDisk.find("the folder " + synced + " could not be synced to the disk"), std::string::npos)
                << failure.onDisk;
            EXPECT_EQ(fixture.SetIn(fixture.folder), "new");
        } else {
            EXPECT_EQ(failure.onDisk, "The previous files of the set in " + fixture.folder + " are unchanged.");
            EXPECT_EQ(fixture.SetIn(fixture.folder), "old");
        }
        EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
        EXPECT_TRUE(fixture.Leftovers().empty()) << fixture.Leftovers().front();
        ASSERT_TRUE(fixture.Save("newer"));
        EXPECT_EQ(fixture.SetIn(fixture.folder), "newer");
    }
}

namespace {

// The id of a process that has ended.
std::string EndedProcessId()
{
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    return std::to_string(gone);
}

// Writes the "old" set's files into folder (made when missing).
void WriteOldSet(const std::string& folder)
{
    fs::create_directories(folder);
    for (int i = 0; i < kMembers; ++i) WriteFileBytes(folder + "/" + Member(i), "old " + std::to_string(i) + "\r\n");
}

// A file system whose renames of what interrupted saves left fail with the error given.
class FailingRecovery : public SaveFileSystem {
public:
    explicit FailingRecovery(int error) : error(error) { UseSaveFileSystem(this); }
    ~FailingRecovery() override { UseSaveFileSystem(nullptr); }
    int Rename(const std::string& from, const std::string& to, unsigned flags, SaveStep step) override
    {
        return step == SaveStep::Recover ? error : SaveFileSystem::Rename(from, to, flags, step);
    }

private:
    int error;
};

// Everything a folder holds: each entry's path inside it, with its bytes ("/" for a folder).
std::map<std::string, std::string> ContentsOf(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        contents[fs::relative(e.path(), folder).string()] = e.is_directory() ? "/" : ReadFileBytes(e.path().string());
    return contents;
}

} // namespace

// A save killed on a file system without the exchange, between setting the set's folder aside and renaming
// its new folder in, leaves the folder missing: whatever the folder held (a set, only the user's own files,
// another generator's files) comes back whole when the sets are next listed or the set opened, and the next
// save of the set replaces it as usual.
TEST(AtomicSaveGroup, AFolderAKilledSaveSetAsideComesBackWholeWhateverItHeld)
{
    const std::pair<const char*, std::function<void(const std::string& folder)>> held[] = {
        {"a set and the user's notes",
         [](const std::string& folder) {
             WriteOldSet(folder);
             WriteFileBytes(folder + "/notes.txt", "the user's own notes");
         }},
        {"only the user's files",
         [](const std::string& folder) {
             WriteFileBytes(folder + "/notes.txt", "the user's own notes");
             fs::create_directory(folder + "/charts");
             WriteFileBytes(folder + "/charts/rates.png", "a chart");
         }},
        {"another generator's files",
         [](const std::string& folder) {
             for (const std::string term : {"3mo", "1yr", "30yr"}) WriteFileBytes(folder + "/UST_" + term + ".csv", "rates " + term);
         }},
    };
    const std::pair<const char*, std::function<void(const TempFolder&, const std::string& folder)>> ways[] = {
        {"listing the sets", [](const TempFolder& dir, const std::string&) { RestoreSetFolders(dir.Path()); }},
        {"opening the set", [](const TempFolder&, const std::string& folder) { RestoreSetFolder(folder); }},
        {"opening the set made again empty", [](const TempFolder&, const std::string& folder) {
             fs::create_directory(folder);
             RestoreSetFolder(folder + "/");
         }},
    };
    const SetFolderFixture sets;
    for (const auto& [what, fill] : held) {
        for (const auto& [way, reach] : ways) {
            SCOPED_TRACE(std::string(what) + ", " + way);
            TempFolder dir;
            const std::string folder = dir.File("S");
            fs::create_directory(folder);
            fill(folder);
            const std::map<std::string, std::string> before = ContentsOf(folder);
            ASSERT_TRUE(SaveKilledAt(SaveStep::PutInPlace, true, [&] { SaveSet(folder, SetSaveMode::OwnFolder, "new"); }));
            ASSERT_FALSE(fs::exists(folder));
            ScriptedMessageBoxes boxes;
            reach(dir, folder);
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(ContentsOf(folder), before);
            // The killed save's new folder stays for the next save of the set to clear.
            for (const std::string& name : FileNamesIn(dir.Path())) {
                if (name != "S") {
                    EXPECT_EQ(name.rfind(".S.saving-", 0), 0u) << name;
                }
            }

            ASSERT_TRUE(SaveSet(folder, SetSaveMode::OwnFolder, "newer"));
            EXPECT_EQ(sets.SetIn(folder), "newer");
            std::map<std::string, std::string> after = ContentsOf(folder);
            for (const auto& [name, bytes] : before) {
                if (name.rfind("S_", 0) != 0) {
                    EXPECT_EQ(after[name], bytes) << name;
                }
            }
            EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"S"}) << "what the killed save left is cleared";
        }
    }
}

// Only a real folder named exactly as a save names the folder it sets aside, with that ended save's record
// beside it (or, from a save that wrote none, its new folder), is the save's, whatever it holds: listing or
// opening the sets takes it back while the set's folder is missing, and the next save of the set finishes
// it. A folder of the user's under such a name with no trace of its save, and a file or a link under it,
// stay as they are at all of them, byte for byte, and the set is saved as usual beside it.
TEST(AtomicSaveGroup, OnlyAFolderASaveSetAsideIsRecoveredAsTheSet)
{
    const std::string dead = EndedProcessId();
    const std::string other = EndedProcessId();
    ASSERT_NE(dead, other);
    const std::string asSaved = ".S.previous-" + dead + "-1";
    const std::string itsRecord = ".S.setaside-" + dead + "-1";
    const std::string itsNewFolder = ".S.saving-" + dead + "-0";
    // Files named like the set's own among the user's: a save that took the folder in would delete them.
    const auto userFolder = [](const TempFolder&, const std::string& path) {
        fs::create_directory(path);
        WriteFileBytes(path + "/notes.txt", "the user's own notes");
        WriteFileBytes(path + "/" + Member(0), "the user's own copy");
    };
    enum class Beside { Nothing, Folder, Record, UsersFile };
    struct Case {
        const char* what;
        std::string name;
        std::function<void(const TempFolder& dir, const std::string& path)> make;
        std::string beside;
        Beside kind;
        bool saves;   // the folder is what a save set aside
    };
    const Case cases[] = {
        {"the save's own, beside its record", asSaved, userFolder, itsRecord, Beside::Record, true},
        {"the save's own, beside its new folder (a save without a record)", asSaved, userFolder, itsNewFolder,
         Beside::Folder, true},
        {"a folder of the user's with no trace of a save", asSaved, userFolder, "", Beside::Nothing, false},
        {"a folder of the user's beside another save's record", asSaved, userFolder, ".S.setaside-" + dead + "-2",
         Beside::Record, false},
        {"a folder of the user's beside another set's record", asSaved, userFolder, ".T.setaside-" + dead + "-1",
         Beside::Record, false},
        {"a folder of the user's beside a folder named as its record", asSaved, userFolder, itsRecord, Beside::Folder,
         false},
        {"a folder of the user's beside a file of theirs named as its record", asSaved, userFolder, itsRecord,
         Beside::UsersFile, false},
        {"a folder of the user's beside another process's new folder", asSaved, userFolder, ".S.saving-" + other + "-0",
         Beside::Folder, false},
        {"a folder of the user's beside another set's new folder", asSaved, userFolder, ".T.saving-" + dead + "-0",
         Beside::Folder, false},
        {"a folder of the user's beside a file named as the new folder", asSaved, userFolder, itsNewFolder,
         Beside::UsersFile, false},
        {"a file", asSaved, [](const TempFolder&, const std::string& path) { WriteFileBytes(path, "the user's"); },
         itsRecord, Beside::Record, false},
        {"a link to a set elsewhere", asSaved,
         [](const TempFolder& dir, const std::string& path) {
             WriteOldSet(dir.File("elsewhere"));
             fs::create_directory_symlink(dir.File("elsewhere"), path);
         },
         itsRecord, Beside::Record, false},
        {"a leading zero in the process", ".S.previous-0" + dead + "-1",
         [](const TempFolder&, const std::string& path) { WriteOldSet(path); }, ".S.setaside-0" + dead + "-1",
         Beside::Record, false},
        {"a leading zero in the count", ".S.previous-" + dead + "-01",
         [](const TempFolder&, const std::string& path) { WriteOldSet(path); }, itsNewFolder, Beside::Folder, false},
    };
    // Listing and opening meet the set's folder missing; a save, the set's folder holding the old set.
    const auto save = [](bool refuseExchange) {
        return [refuseExchange](const TempFolder& dir) {
            CommitStepFileSystem fileSystem(refuseExchange);
            EXPECT_TRUE(SaveSet(dir.File("S"), SetSaveMode::OwnFolder, "new"));
        };
    };
    const struct {
        const char* what;
        bool saving;
        std::function<void(const TempFolder&)> reach;
    } ways[] = {
        {"listing the sets", false, [](const TempFolder& dir) { RestoreSetFolders(dir.Path()); }},
        {"opening the set", false, [](const TempFolder& dir) { RestoreSetFolder(dir.File("S")); }},
        {"saving the set", true, save(false)},
        {"saving the set without the exchange", true, save(true)},
    };
    const SetFolderFixture sets;
    for (const Case& c : cases) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(c.what) + ", " + way.what);
            TempFolder dir;
            const std::string path = dir.File(c.name);
            c.make(dir, path);
            const std::string beside = dir.File(c.beside);
            if (c.kind == Beside::Folder) fs::create_directory(beside);
            if (c.kind == Beside::Record) WriteFileBytes(beside, "");
            if (c.kind == Beside::UsersFile) WriteFileBytes(beside, "the user's");
            if (way.saving) WriteOldSet(dir.File("S"));
            const fs::file_type type = fs::symlink_status(path).type();
            const std::map<std::string, std::string> held =
                type == fs::file_type::directory ? ContentsOf(path) : std::map<std::string, std::string>{};
            ScriptedMessageBoxes boxes;
            way.reach(dir);
            EXPECT_TRUE(boxes.shown.empty());
            if (c.kind == Beside::UsersFile) {
                EXPECT_EQ(ReadFileBytes(beside), "the user's");
            }
            if (c.saves) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
                if (!way.saving) {
                    EXPECT_EQ(ContentsOf(dir.File("S")), held);
                    continue;
                }
                // Finished by the save: its files of the set replaced, the user's others moved in.
                EXPECT_EQ(sets.SetIn(dir.File("S")), "new");
                EXPECT_EQ(ReadFileBytes(dir.File("S/notes.txt")), "the user's own notes");
                EXPECT_EQ(FileNamesIn(dir.Path()), std::vector<std::string>{"S"}) << "what the killed save left is cleared";
                continue;
            }
            if (way.saving) {
                EXPECT_EQ(sets.SetIn(dir.File("S")), "new");
                EXPECT_FALSE(fs::exists(dir.File("S/notes.txt"))) << "nothing of the user's folder is taken in";
            } else {
                EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("S"))));
            }
            EXPECT_EQ(fs::symlink_status(path).type(), type);
            if (type == fs::file_type::regular) {
                EXPECT_EQ(ReadFileBytes(path), "the user's");
            }
            if (type == fs::file_type::directory) {
                EXPECT_EQ(ContentsOf(path), held);
            }
        }
    }
}

// A set aside that cannot go back is told where sets are listed or opened, naming the set and where its
// files lie, which stay whole there until a later attempt puts them back.
TEST(AtomicSaveGroup, ASetAsideThatCannotGoBackIsToldNamingTheSetAndWhereItLies)
{
    const std::pair<const char*, std::function<void(const SetFolderFixture&)>> ways[] = {
        {"listing the sets", [](const SetFolderFixture& f) { RestoreSetFolders(f.dir.Path()); }},
        {"opening the set", [](const SetFolderFixture& f) { RestoreSetFolder(f.folder); }},
        {"opening the set made again empty", [](const SetFolderFixture& f) {
             fs::create_directory(f.folder);
             RestoreSetFolder(f.folder);
         }},
    };
    for (const auto& [what, reach] : ways) {
        SCOPED_TRACE(what);
        SetFolderFixture fixture;
        ASSERT_TRUE(SaveKilledAt(SaveStep::PutInPlace, true, [&] { fixture.Save("new"); }));
        std::string aside;
        for (const std::string& name : fixture.Leftovers())
            if (name.rfind(".S.previous-", 0) == 0) aside = fixture.dir.File(name);
        ASSERT_FALSE(aside.empty());
        const bool madeAgain = std::string(what).find("made again") != std::string::npos;
        {
            ScriptedMessageBoxes boxes;
            FailingRecovery refused(EACCES);
            reach(fixture);
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "The scenario set \"S\" was set aside by a save that was interrupted and could "
                                           "not be put back in " + fixture.folder + " (Permission denied). Its files are whole in " +
                                               aside + ".");
            EXPECT_EQ(boxes.shown[0].caption, "Scenario set not restored");
        }
        EXPECT_EQ(fixture.SetIn(aside), "old");
        EXPECT_EQ(fs::exists(fixture.folder), madeAgain) << "a folder made again stays as it was";
        // Once the file system lets it, the set goes back.
        ScriptedMessageBoxes boxes;
        RestoreSetFolder(fixture.folder);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(fixture.SetIn(fixture.folder), "old");
        EXPECT_EQ(ReadFileBytes(fixture.folder + "/notes.txt"), "the user's own notes");
    }
}

// One action that lists the sets and then opens one tells a set that cannot go back once, though the
// listing and the open each find it; the next open tells it again.
TEST(AtomicSaveGroup, ASetThatCannotGoBackIsToldOncePerAction)
{
    SetFolderFixture fixture;
    ASSERT_TRUE(SaveKilledAt(SaveStep::PutInPlace, true, [&] { fixture.Save("new"); }));
    fs::create_directory(fixture.folder);   // made again by a window: listed, and opened
    FailingRecovery refused(EACCES);
    ScriptedMessageBoxes boxes;
    {
        const RestoreNoticeScopeClass oneAction;
        RestoreSetFolders(fixture.dir.Path());
        RestoreSetFolder(fixture.folder);
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Scenario set not restored");
    EXPECT_EQ(boxes.shown[0].text.rfind("The scenario set \"S\" was set aside by a save that was interrupted", 0), 0u)
        << boxes.shown[0].text;
    RestoreSetFolder(fixture.folder);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, boxes.shown[0].text);
}
