#pragma once
// The rows of a Conning file one at a time, by the CSV layer's line rules (a line ends at LF, one CR
// before it is dropped), in large blocks and without ever holding the whole file or a line longer than
// the import can use. Empty lines may only end the file: rows after an empty line would otherwise be
// imported in part or not at all without a word, so the first row after one refuses the file.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class ConningRowReaderClass {
public:
    // longestLine: the most bytes a line may have (without its end); a longer one is refused before it
    // is held, naming it.
    ConningRowReaderClass(std::string fileName, std::size_t longestLine, std::size_t blockBytes = 8u << 20);
    ~ConningRowReaderClass();
    ConningRowReaderClass(const ConningRowReaderClass&) = delete;
    ConningRowReaderClass& operator=(const ConningRowReaderClass&) = delete;

    // False when the file cannot be opened.
    bool Open();
    // The next row, valid until the next call. False once the rows end: Problem() is then empty when the
    // file ended (after nothing but empty lines), otherwise the message that refuses the file (an empty
    // line followed by a row, a line too long, a read that failed), naming the file and the line.
    bool Next(std::string_view& row);
    const std::string& Problem() const { return problem; }
    // The file line of the row handed out last (from 1).
    long long RowLine() const { return rowLine; }
    // Why the file is short, once Next returned false without a problem: where it ends and, in brackets,
    // missing (the scenario and month of the first row it lacks); the problem itself when there is one.
    std::string EndText(const std::string& missing) const;

private:
    // Reads on until the block holds a line end after position, or the file ends; false when the read fails.
    bool Fill();
    bool Refuse(std::string text);
    bool RefuseLongLine(long long line);

    std::string fileName;
    std::size_t longestLine;
    std::size_t capacity;
    std::unique_ptr<char[]> block;
    std::FILE* file = nullptr;
    std::size_t position = 0;   // first byte not yet handed out
    std::size_t filled = 0;     // bytes held
    bool atEnd = false;         // the file has no more bytes
    bool ended = false;         // no more rows will be handed out
    long long lines = 0;        // lines passed so far, empty ones included
    long long rowLine = 0;
    long long firstEmptyLine = 0;   // of the empty lines since the last row (0: none)
    std::string problem;
};
