/*
 * Hands out a file's lines from one block of memory: Open allocates the block, Next searches it
 * for LF, and Fill slides the unread tail to the front and reads on when no LF is held. A row is a
 * view into the block, so it holds only until the next Fill moves the bytes. Refuse stores a
 * message and marks the reader ended, so every later Next returns false and EndText gives that
 * message instead of a short-file text.
 */
#include "data/ConningRowReader.h"

#include <algorithm>
#include <cstring>

ConningRowReaderClass::ConningRowReaderClass(std::string fileName, std::size_t longestLine, std::size_t blockBytes)
    : fileName(std::move(fileName)), longestLine(longestLine),
      // Room for the longest line and its CR LF: a block that holds no line end is then refused or read on.
      capacity(std::max(blockBytes, longestLine + 2))
{
}

ConningRowReaderClass::~ConningRowReaderClass()
{
    if (file) std::fclose(file);
}

bool ConningRowReaderClass::Open()
{
    file = std::fopen(fileName.c_str(), "rb");
    if (!file) return false;
    block.reset(new char[capacity]);
    return true;
}

bool ConningRowReaderClass::Refuse(std::string text)
{
    problem = std::move(text);
    ended = true;
    return false;
}

bool ConningRowReaderClass::RefuseLongLine(long long line)
{
    return Refuse("Line " + std::to_string(line) + " of " + fileName + " is longer than " + std::to_string(longestLine) +
                  " bytes, the longest line the columns chosen allow.");
}

bool ConningRowReaderClass::Fill()
{
    // Sliding the unread bytes to the front frees the block behind them, so a line of up to
    // capacity bytes fits however far position had advanced.
    if (position > 0) {
        std::memmove(block.get(), block.get() + position, filled - position);
        filled -= position;
        position = 0;
    }
    while (!atEnd && filled < capacity) {
        const std::size_t n = std::fread(block.get() + filled, 1, capacity - filled, file);
        filled += n;
        // A zero read marks the end whether the file ended or the read failed; only ferror tells
        // the two apart.
        if (n == 0) {
            atEnd = true;
            if (std::ferror(file)) return false;
        }
    }
    return true;
}

bool ConningRowReaderClass::Next(std::string_view& row)
{
    if (ended || !file) return false;
    for (;;) {
        char* const base = block.get();
        const void* found = std::memchr(base + position, '\n', filled - position);
        std::size_t end, next;
        if (found) {
            end = static_cast<std::size_t>(static_cast<const char*>(found) - base);
            next = end + 1;
        } else if (atEnd) {
            if (position == filled) {
                ended = true;
                return false;
            }
            end = next = filled;   // the last line has no line end
        } else {
            // One CR of the bytes held may still be dropped before the LF: more than that is too long already.
            if (filled - position > longestLine + 1) return RefuseLongLine(lines + 1);
            if (!Fill()) return Refuse("The file " + fileName + " could not be read to its end.");
            continue;
        }
        if (end > position && base[end - 1] == '\r') --end;
        ++lines;
        const std::size_t length = end - position;
        const char* const start = base + position;
        position = next;
        if (length > longestLine) return RefuseLongLine(lines);
        // An empty line is not refused at once: only a row after it is, so empty lines at the end
        // let the file end with no problem.
        if (length == 0) {
            if (firstEmptyLine == 0) firstEmptyLine = lines;
            continue;
        }
        if (firstEmptyLine != 0)
            return Refuse("Line " + std::to_string(firstEmptyLine) + " of " + fileName + " is empty, but line " +
                          std::to_string(lines) + " is not: empty lines are accepted only at the end of the file.");
        rowLine = lines;
        row = std::string_view(start, length);
        return true;
    }
}

std::string ConningRowReaderClass::EndText(const std::string& missing) const
{
    if (!problem.empty()) return problem;
    std::string text = "The file " + fileName + " ends before line " + std::to_string(lines + 1) + " (" + missing + ")";
    if (firstEmptyLine != 0 && firstEmptyLine == lines) text += "; its line " + std::to_string(lines) + " is empty";
    else if (firstEmptyLine != 0)
        text += "; its lines " + std::to_string(firstEmptyLine) + " to " + std::to_string(lines) + " are empty";
    return text + ".";
}
