#pragma once
// Reads a text file in large blocks and hands out its lines as views, by the CSV layer's line rules
// (a line ends at LF, one CR before it is dropped, the first empty line ends the read like the end of
// the file), without ever holding the whole file.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LineBlockReaderClass {
public:
    // keptBlocks: how many calls of Next the lines of a call stay valid for (1: until the next call).
    explicit LineBlockReaderClass(std::size_t blockBytes = 8u << 20, int keptBlocks = 1);
    ~LineBlockReaderClass();
    LineBlockReaderClass(const LineBlockReaderClass&) = delete;
    LineBlockReaderClass& operator=(const LineBlockReaderClass&) = delete;

    // False when the file cannot be opened. A named pipe is read as it comes (the open waits for a writer).
    bool Open(const std::string& fileName);
    // The same for a file that must be a regular one: a named pipe, a device or a folder is refused at once,
    // never waited on, and NotRegularFile() says what it is.
    bool OpenRegularFile(const std::string& fileName);
    const std::string& NotRegularFile() const { return notRegular; }
    // The next complete lines (at least one; as many as the block holds). The views stay valid until
    // keptBlocks more calls have been made (with the default, until the next call). False, with no lines, once the end of the file or the first empty line is reached.
    bool Next(std::vector<std::string_view>& lines);
    // True when reading the file failed (the lines handed out before stay valid data).
    bool Failed() const { return failed; }
    // Lines longer than this (without their end) are refused before they are held: the read stops there
    // and TooLong() says so. The lines before it are handed out as usual.
    void SetMaxLineBytes(std::size_t bytes) { maxLine = bytes; }
    bool TooLong() const { return tooLong; }
    // Lines handed out so far.
    std::size_t LinesRead() const { return linesRead; }
    // The size of the open file in bytes (0 when unknown).
    std::size_t FileSize() const { return fileSize; }
    // The number of the empty line that ended the read (0 when none did).
    std::size_t EmptyLine() const { return emptyLine; }
    // Once the read has ended at an empty line: whether the rest of the file is empty lines too, read on
    // to see (a file may end in empty lines; one with more lines after them is not whole). The lines
    // handed out before stay valid.
    bool OnlyEmptyLinesFollow();

private:
    bool Start(std::FILE* opened);

    std::FILE* file = nullptr;
    // Blocks in turn: a call reads into the next one, so the lines of the calls before stay where they are.
    std::vector<std::unique_ptr<char[]>> ring;
    std::vector<std::size_t> ringCapacity;
    std::size_t current = 0;
    std::size_t capacity;
    std::size_t start = 0;    // first byte not yet handed out
    std::size_t filled = 0;   // bytes held
    std::size_t fileSize = 0;
    bool atEnd = false;       // the file has no more bytes
    bool finished = false;    // no more lines will be handed out
    bool failed = false;
    bool tooLong = false;
    std::size_t maxLine = static_cast<std::size_t>(-1) / 4;
    std::size_t linesRead = 0;
    std::string notRegular;
    std::size_t emptyLine = 0;
    std::size_t emptyLineEnd = 0;   // in the current block: the first byte after the empty line
};
