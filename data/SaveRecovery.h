#pragma once
// The working entries of a save and what becomes of those an interrupted save leaves.
//
// Every entry a save makes for itself is hidden and ends in "<process id>-<count>":
//   beside a file       "." + its name + ".saving-" + id      its new contents while they are written;
//   beside a set folder "." + its name + ".saving-" + id      the set's new files while they are written,
//                       "." + its name + ".previous-" + id    the previous set, whole, set aside;
//   inside a folder of other things that holds a set, ".set-<kind>-" + id (see AtomicFileGroupClass).
// An entry belongs to a save that is over when its process has ended, or when it is this process's and no
// save of it is running. Those are what a kill left: the next save of the same target removes them, puts
// the previous set back or finishes the killed save; lists of the user's files and sets leave them out.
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

// A save of a set folder killed between setting the previous set aside and putting the new one in its place
// leaves the folder missing (or empty, when a window made it again), the whole previous folder aside and
// its own new folder beside it: the newest such folder of the set folder (symbolic links already followed)
// goes back in its place, whatever it holds. What the save did decides, never the folder's contents: taken
// back is only a real folder (never a file or a link) named exactly as the save names the folder it sets
// aside, whose save has ended and whose process's new folder (".saving-", a real folder) still lies beside
// it. A folder of the user's that merely carries such a name has no such new folder and stays as it is.
// 0, or the errno of the rename (stillAside then receives where the set lies) or of the folder's sync once
// a set came back.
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
