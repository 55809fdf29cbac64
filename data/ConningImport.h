#pragma once
// A Conning scenario file made into a scenario-set folder without holding the file or the set: the file
// is a heading row, then the scenarios stacked one below the other, months 0 .. months of scenario 1 first.
// Each scenario's rows become one line of each of the set's twenty files, the same bytes WriteScenarios
// writes for the set, and the files replace what the folder held only once the file was read to the end.
#include "data/ConningColumns.h"
#include "data/ConningScenario.h"

#include <functional>
#include <string>
#include <vector>

// The file's first row by the CSV reading rules; empty when the file cannot be read or has no rows.
std::vector<std::string> ReadConningHeadings(const std::string& fileName);

class ConningRowReaderClass;
class ConningSetFilesClass;

class ConningImportClass {
public:
    ConningImportClass(ConningShape shape, ConningColumns columns);

    // Told before each scenario is read (1 .. scenarios) and once before the files are made durable.
    std::function<void(int scenario)> scenarioStarted;
    std::function<void()> saving;

    // Reads sourceFile and writes setName's twenty files into folder, which is made when missing (and
    // removed again when the import fails or throws). False, with the folder as it was, when the file cannot
    // be read, is short or has rows beyond the shape's last scenario, has rows after an empty line (only
    // the end of the file may hold empty lines), has a line longer than the columns chosen allow
    // (LongestConningLine: such a line is never held), has a row without a needed field or a
    // chosen field that is not a decimal number from its first character to its last ("", "n/a", "0,05",
    // "0.05abc", hexadecimal), holds what the set's files cannot (a rate that is not a finite number below
    // 1e26, a first rate of 1.0000, which marks a fund's file, or returns taking a fund's wealth below
    // 0.0001 or to 1e26), or a file cannot be written; Message() says which file, line and column. False
    // too when memory runs out, wherever: Message() says so, never the bare exception. The rows are parsed
    // on the program's thread pool, a few scenarios at a time, and written in order.
    bool Import(const std::string& sourceFile, const std::string& workingFolder, const std::string& setName);
    const std::string& Message() const { return message; }

private:
    bool Fail(const std::string& text);
    // Import but for memory that runs out, which Import tells.
    bool ImportInto(const std::string& sourceFile, const std::string& workingFolder, const std::string& setName);
    // Reads, converts and writes the scenarios in turn; false, with the message, at the first that fails.
    bool ImportScenarios(ConningRowReaderClass& reader, ConningFieldsNeeded needed, const std::string& sourceFile,
                         ConningSetFilesClass& files);
    // Why the file cannot end where the last scenario ends (rows follow, or it is refused there); empty
    // when nothing but empty lines follow.
    std::string RowsAfterTheLastScenario(ConningRowReaderClass& reader, const std::string& sourceFile) const;
    ConningShape shape;
    ConningColumns columns;
    std::string message;
};
