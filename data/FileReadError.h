#pragma once
// A file that a reader refuses: the file, the line (1 = first; 0 when no line is to blame) and the reason,
// for the window that shows them. Derived from std::out_of_range, the error callers of the readers
// already catch for a file they cannot use.
#include <stdexcept>
#include <string>

class FileReadError : public std::out_of_range {
public:
    FileReadError(const std::string& file, int line, const std::string& reason)
        : std::out_of_range(Describe(file, line, reason)), file(file), line(line), reason(reason)
    {
    }
    // "<file>, line <n>: <reason>" ("<file>: <reason>" without a line).
    static std::string Describe(const std::string& file, int line, const std::string& reason)
    {
        return line > 0 ? file + ", line " + std::to_string(line) + ": " + reason : file + ": " + reason;
    }

    std::string file;
    int line;
    std::string reason;
};
