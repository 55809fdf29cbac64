#pragma once
// The files of one folder saved together (a scenario set), replaced as a whole. The members are written
// one block at a time into a new folder beside the target folder; CommitAll makes them durable and swaps
// the two folders in one step (renameat2 RENAME_EXCHANGE), so the target folder holds either the whole
// previous set or the whole new one at every moment. Where the file system refuses the exchange, an empty
// record of the save is synced beside the folder, then the old folder is renamed aside and the new one put
// in its place: a kill between the two leaves the whole previous set aside, which the next save of the
// folder, or the next listing of the sets, puts back. Entries of the old folder that the new set does not
// replace (the user's own files) are moved into the new folder; only the files the new set replaces are
// deleted; the record goes last. The next save of the same folder finishes what a killed save left, a
// folder aside only by its record (see SaveRecovery.h).
//
// In a folder of other things (SetSaveMode::InsideFolder) the set's files are replaced inside it. Every folder below lies in the set's
// folder and is named ".set-<kind>-<process>-<count>", one count per save:
//   saving    the new files while they are written;
//   previous  the previous files, moved there one by one first (the folder then lacks files, but never
//             holds old and new ones together);
//   commit    the saving folder renamed once every previous file is aside: the point from which the save
//             goes forward; the new files then move into the folder one by one.
// A save killed before the commit point is undone by the next save into the folder (the previous files
// move back), one killed after it is finished (the new files move in, the previous ones go).
#include "data/AtomicFile.h"
#include "data/SetSaveMode.h"

#include <memory>
#include <string>
#include <vector>

class AtomicFileGroupClass {
public:
    // mode: whether the members' folder is the set's own (exchanged whole) or a folder of other things.
    explicit AtomicFileGroupClass(SetSaveMode mode);
    ~AtomicFileGroupClass();
    AtomicFileGroupClass(const AtomicFileGroupClass&) = delete;
    AtomicFileGroupClass& operator=(const AtomicFileGroupClass&) = delete;
    // Opens a new member; every member lies in the same folder. nullptr when its file cannot be created
    // (Failure() says why).
    AtomicFileClass* Add(const std::string& target);
    // Finishes every member, then replaces the folder's set as a whole. On failure Failure() names the
    // file and the reason, and its onDisk says what the folder holds now.
    bool CommitAll();
    void DiscardAll();
    // Discards every member after a failure before the commit (a member's, or the caller's own); the failure
    // then says what the folder holds.
    SaveFailure Abandon(SaveFailure cause);
    // What the folder holds while nothing of this save is in place: the previous files of the set, or none.
    std::string HeldBeforeCommit() const;
    const SaveFailure& Failure() const { return failure; }

private:
    bool Prepare(const std::string& folderOfTarget, const std::string& firstName);
    bool PrepareInFolder();
    bool CommitInFolder();
    bool Fail(const std::string& file, int error, const std::string& onDisk);
    void RemoveStaging();
    bool PutSetInPlace();
    // Syncs a folder after the commit point: a failure is told (the first one), the save goes on to its end.
    // False when the sync failed.
    bool SyncAfterCommit(const std::string& synced);
    // The old folder after the new one took its place: its files of the set are deleted, the rest moved
    // into the new folder (never over an entry there); the folder goes when it is empty. True once it is
    // gone and its parent synced.
    bool FinishOldFolder(const std::string& old);

    std::string folder;     // the set's folder as the caller named it
    std::string resolved;   // the same with symbolic links followed
    std::string staging;    // the new folder beside it, while the save runs
    std::vector<std::unique_ptr<AtomicFileClass>> files;
    std::vector<std::string> names;   // the members' file names
    const bool inFolder;              // replaced inside a folder of other things, not exchanged whole
    bool hadPrevious = false;         // a member replaces a file of the folder
    std::string setPrefix;            // how the names of the set's files begin ("<set>_")
    std::string id;                   // of this save's folders inside that folder
    bool committed = false;
    SaveFailure failure;
};
