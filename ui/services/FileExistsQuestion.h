#pragma once
// The question every window asks before a save replaces an existing file.
#include <string>

extern const char* const kFileExistsQuestion;

// True when nothing is at path, or when the user answers Yes to the "File exists" question.
bool ReplacingConfirmed(const std::string& path);
