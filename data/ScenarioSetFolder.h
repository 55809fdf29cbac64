#pragma once
// The folder of a scenario set inside the working folder, as every command that makes a set (generation,
// imports) checks and creates it: only the set's own folder is ever created, never the working folder.
#include <cstddef>
#include <string>

// Whether the set's longest file, as the temporary a save writes first, fits the file system's limit on
// a name in the working folder.
bool SetNameFitsFileSystem(const std::string& workingFolder, const std::string& setName);
// The most bytes a set's name can have in workingFolder: the file system's limit on a name less what the
// longest file and its temporary add to the set's name.
std::size_t LongestSetNameBytes(const std::string& workingFolder);
// Why setName cannot name a set of workingFolder (ScenarioSetNameProblem, a symbolic link of that name
// there, then its length against LongestSetNameBytes), as the message box's whole text; empty when it can.
std::string SetNameProblem(const std::string& workingFolder, const std::string& setName);

// Why folder, which must be there, cannot take new files, in the reason's own words ("it does not exist",
// "it is not a folder", the system's reason); empty when it can.
std::string FolderWriteProblem(const std::string& folder);

// Why folder (workingFolder + "/" + set name) cannot be used, without making anything: the message box's
// whole text ("The working folder ... does not exist.", "The scenario set folder ... cannot be created:
// ..."); empty when it can be.
std::string SetFolderProblem(const std::string& workingFolder, const std::string& folder);

// Makes the set's folder when it is missing (made := true then). Empty when it is there afterwards,
// otherwise the message box's whole text.
std::string MakeSetFolder(const std::string& folder, bool& made);

// MakeSetFolder, then opens, then drops, the temporary of
// its longest file, the first thing a save does: what SetFolderProblem cannot see (a read-only file
// system, a full table of files) shows here, before the long work. Empty when the folder can take the
// set, otherwise the message box's whole text.
std::string PrepareSetFolder(const std::string& folder, const std::string& setName, bool& made);

// Removes folder again when this command made it and it is still empty; a folder holding anything stays.
void RemoveSetFolderIfMade(const std::string& folder, bool made);
