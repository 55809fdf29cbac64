#pragma once
// Whether the working folder can be used, told when a window that reads or writes there opens, so that a
// missing folder never shows as a blank window.
#include <string>

// Empty when folder is a folder; otherwise why it cannot be used ("it does not exist", ...).
std::string WorkingFolderProblem(const std::string& folder);

// A warning naming the working folder, what it lacks and where to choose another, when it cannot be used;
// whether it can.
bool TellIfWorkingFolderUnusable();
