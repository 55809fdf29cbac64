#pragma once
// File-system helpers for the pickers and imports, and text widening for message boxes.
#include <filesystem>
#include <string>
#include <vector>

// Paths are held as UTF-8 strings; on Linux a path's native bytes are those strings.
inline std::filesystem::path PathFromUtf8(const std::string& text) { return std::filesystem::path(text); }
inline std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

// The text decoded as UTF-8 into a wide string (invalid bytes become U+FFFD).
std::wstring NewWideString(const std::string& text);
// Names of the sub-folders of folder, sorted by name. Listing errors are shown as "Filesystem error: ..."
// and the names gathered so far are returned.
std::vector<std::string> ListSubfolders(const std::string& folder);
// Names of the regular files of folder whose extension (from the last ".") equals extension exactly.
std::vector<std::string> ListFilesWithExtension(const std::string& folder, const std::string& extension);
// Copies from to to, replacing an existing target only when the copy is complete; false on any failure
// (LastSaveFailure() says why when the target could not be written).
bool CopyFileTo(const std::string& from, const std::string& to);
