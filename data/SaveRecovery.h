#pragma once
// The working entries of a save and what becomes of those an interrupted save leaves.
//
// Every entry a save makes for itself is hidden and ends in "<process id>-<count>":
//   beside a file       "." + its name + ".saving-" + id      its new contents while they are written;
//   beside a set folder "." + its name + ".saving-" + id      the set's new files while they are written,
//                       "." + its name + ".previous-" + id    the previous set, whole, set aside,
//                       "." + its name + ".setaside-" + id    an empty file, the record that the save set
//                                                             the previous set aside (the same id);
//   inside a folder of other things that holds a set, ".set-<kind>-" + id (see AtomicFileGroupClass).
// An entry belongs to a save that is over when its process has ended, or when it is this process's and no
// save of it is running. Those are what a kill left: the next save of the same target removes them, puts
// the previous set back or finishes the killed save; lists of the user's files and sets leave them out.
// A folder set aside is known by its record, never by its name alone nor by what it holds.
#include <cstddef>
#include <string>
#include <vector>

// The file or folder a save replaces: a symbolic link is followed so the link itself stays a link.
std::string ResolveLinks(const std::string& target);

// "<process id>-<count>", a new one at each call.
std::string NextSaveId();

// The temporary of a file (symbolic links already followed), beside it.
std::string TemporaryPathFor(const std::string& resolved);
// A working folder beside the set folder (symbolic links already followed): kind ".saving-" or ".previous-".
std::string SetFolderWorkingPath(const std::string& resolvedFolder, const char* kind);
// The record a save writes beside the set folder before it sets the folder aside as aside (a ".previous-"
// path): the same id under ".setaside-". Synced before the folder goes aside, and removed only once the set
// is back in place or the folder aside finished, it outlives the new folder's rename into the set's place.
std::string SetAsideRecordOf(const std::string& aside);
// A working folder's name inside a folder of other things: kind "saving", "previous" or "commit".
std::string InFolderWorkingName(const char* kind, const std::string& id);

// True for a name a save gives its own working entries (above). Lists of the user's files and sets leave
// them out.
bool IsSaveWorkingName(const std::string& name);

// How many bytes longer than its target's file name the name of a save's temporary can be: a set of files
// whose names would pass the file system's limit with them cannot be saved.
std::size_t TemporaryNameExtraBytes();

// The working entries of the saves running in this process; any other of this process's is a leftover.
void MarkSaveRunning(const std::string& path);
void MarkSaveOver(const std::string& path);

// The entries of folder named prefix + "<process id>-<count>" whose save is over.
std::vector<std::string> EntriesOfEndedSaves(const std::string& folder, const std::string& prefix);

// Removes the temporaries that ended saves of the file (symbolic links already followed) left beside it:
// files only, never a folder nor a file of another name.
void RemoveStaleTemporaries(const std::string& resolved);

// The folders beside the set folder (symbolic links already followed) that ended saves set aside: real
// folders (never a file or a link) named exactly as a save names them, whose record lies beside them, or,
// from a save that wrote no record, whose process's new folder (".saving-", a real folder) still does.
// What the save did decides, never the folder's contents: a folder of the user's that merely carries such
// a name has neither, and no recovery touches it.
std::vector<std::string> FoldersSetAsideByEndedSaves(const std::string& resolvedFolder);

// Removes the records of ended saves of the set folder whose folder set aside is gone (back in place or
// finished before the record could go).
void RemoveStaleSetAsideRecords(const std::string& resolvedFolder);

// A save of a set folder killed between setting the previous set aside and putting the new one in its place
// leaves the folder missing (or empty, when a window made it again) and the whole previous folder aside:
// the newest of the folders set aside by ended saves (above) goes back in its place, whatever it holds, and
// its record goes. 0, or the errno of the rename (stillAside then receives where the set lies) or of the
// folder's sync once a set came back.
int RestoreSetAsideFolder(const std::string& resolvedFolder, std::string* stillAside = nullptr);

// The same for a set folder as a reader names it, before it opens the set; and for every set folder of
// parent, before a list of its sets is made. A set that cannot go back stays whole where it lies, and a
// message box names it and that place, once per action (see RestoreNoticeScopeClass).
void RestoreSetFolder(const std::string& folder);
void RestoreSetFolders(const std::string& parent);

// Inside a folder of other things (symbolic links already followed), what killed saves of a set left: one
// killed after its commit point is finished (its new files move in, the previous ones go), one killed before
// it undone (the previous files move back), and the new files of one killed while writing removed. 0, or the
// errno of the folder's sync.
int RecoverSetInsideFolder(const std::string& resolvedFolder);
