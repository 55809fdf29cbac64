#include "data/LineBlockReader.h"

#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string KindOfEntry(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

} // namespace

namespace {

// Blocks of readers that have ended, for the next reader: a set is ten or twenty files read one after
// another, and a fresh block's pages are faulted in one by one on the reading thread, which the parsing
// threads wait for. A few dozen are kept; blocks of other sizes are freed as usual.
class SpareBlocks {
public:
    std::unique_ptr<char[]> Take(std::size_t bytes)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (std::size_t k = 0; k < spare.size(); ++k)
            if (spare[k].second == bytes) {
                std::unique_ptr<char[]> block = std::move(spare[k].first);
                spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(k));
                return block;
            }
        return std::unique_ptr<char[]>(new char[bytes]);
    }
    void Give(std::unique_ptr<char[]> block, std::size_t bytes)
    {
        if (!block || bytes > kMaxBlockBytes) return;
        std::lock_guard<std::mutex> guard(lock);
        if (spare.size() < kMaxBlocks) spare.emplace_back(std::move(block), bytes);
    }

private:
    static constexpr std::size_t kMaxBlocks = 40;
    static constexpr std::size_t kMaxBlockBytes = std::size_t{8} << 20;
    std::mutex lock;
    std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> spare;
};

SpareBlocks& Spares()
{
    static SpareBlocks spares;
    return spares;
}

} // namespace

LineBlockReaderClass::LineBlockReaderClass(std::size_t blockBytes, int keptBlocks)
    : ring(static_cast<std::size_t>(keptBlocks < 1 ? 1 : keptBlocks)), ringCapacity(ring.size(), 0),
      capacity(blockBytes < 16 ? 16 : blockBytes)
{
}

LineBlockReaderClass::~LineBlockReaderClass()
{
    if (file) std::fclose(file);
    for (std::size_t k = 0; k < ring.size(); ++k) Spares().Give(std::move(ring[k]), ringCapacity[k]);
}

bool LineBlockReaderClass::Open(const std::string& fileName) { return Start(std::fopen(fileName.c_str(), "rb")); }

bool LineBlockReaderClass::OpenRegularFile(const std::string& fileName)
{
    // Opened without waiting: a named pipe with no writer would hold a plain open, and the read of a pipe or
    // a device might never end. What the descriptor is, not what the path named a moment before, decides.
    notRegular.clear();
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) notRegular = "it is " + KindOfEntry(st.st_mode) + ", not a regular file";
    if (!notRegular.empty() || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    std::FILE* opened = ::fdopen(fd, "rb");
    if (!opened) ::close(fd);
    return Start(opened);
}

bool LineBlockReaderClass::Start(std::FILE* opened)
{
    file = opened;
    if (!file) return false;
    struct stat st;
    if (::fstat(fileno(file), &st) == 0 && st.st_size > 0) fileSize = static_cast<std::size_t>(st.st_size);
    ring[0] = Spares().Take(capacity);
    ringCapacity[0] = capacity;
    return true;
}

bool LineBlockReaderClass::Next(std::vector<std::string_view>& lines)
{
    lines.clear();
    if (finished || !file) return false;
    if (ring.size() > 1) {
        // The rest of the last block starts the next one; the oldest block's lines are no longer promised.
        const std::size_t next = (current + 1) % ring.size();
        if (ringCapacity[next] < capacity) {
            Spares().Give(std::move(ring[next]), ringCapacity[next]);
            ring[next] = Spares().Take(capacity);
            ringCapacity[next] = capacity;
        }
        if (filled > start) std::memcpy(ring[next].get(), ring[current].get() + start, filled - start);
        filled -= start;
        start = 0;
        current = next;
    } else if (start > 0) {
        std::memmove(ring[0].get(), ring[0].get() + start, filled - start);
        filled -= start;
        start = 0;
    }
    for (;;) {
        while (!atEnd && filled < capacity) {
            std::size_t n = std::fread(ring[current].get() + filled, 1, capacity - filled, file);
            filled += n;
            if (n == 0) {
                atEnd = true;
                if (std::ferror(file)) {
                    failed = true;
                    finished = true;
                    return false;
                }
            }
        }
        char* base = ring[current].get();
        std::size_t p = start;
        while (p < filled) {
            const void* found = std::memchr(base + p, '\n', filled - p);
            if (!found) break;
            std::size_t newline = static_cast<std::size_t>(static_cast<const char*>(found) - base);
            std::size_t end = newline;
            if (end > p && base[end - 1] == '\r') --end;
            if (end == p) {
                emptyLine = linesRead + lines.size() + 1;
                emptyLineEnd = newline + 1;
                finished = true;
                break;
            }
            if (end - p > maxLine) {
                tooLong = finished = true;
                break;
            }
            lines.emplace_back(base + p, end - p);
            p = newline + 1;
        }
        if (!finished && atEnd && p < filled) {
            // The last line has no line end.
            std::size_t end = filled;
            if (base[end - 1] == '\r') --end;
            if (end - p > maxLine) tooLong = true;
            else if (end > p) lines.emplace_back(base + p, end - p);
            p = filled;
        }
        if (atEnd && p >= filled) finished = true;
        start = p;
        linesRead += lines.size();
        if (!lines.empty() || finished) return !lines.empty();
        if (filled - start > maxLine + 2) {
            // The line already runs past the longest one allowed: it is not read any further.
            tooLong = finished = true;
            return false;
        }
        // Not one whole line fits in the block: make it larger and read on.
        std::unique_ptr<char[]> grown(new char[capacity * 2]);
        std::memcpy(grown.get(), ring[current].get(), filled);
        ring[current] = std::move(grown);
        capacity *= 2;
        ringCapacity[current] = capacity;
    }
}

namespace {

// Whether text, the rest of a file after an empty line, holds nothing but more empty lines: line ends,
// each with at most one CR before it. cr carries a CR seen at the end of the text before.
bool OnlyLineEnds(const char* text, std::size_t size, bool& cr)
{
    for (std::size_t k = 0; k < size; ++k) {
        if (text[k] == '\n') cr = false;
        else if (text[k] == '\r' && !cr) cr = true;
        else return false;
    }
    return true;
}

} // namespace

bool LineBlockReaderClass::OnlyEmptyLinesFollow()
{
    if (!emptyLine || !file) return true;
    bool cr = false;
    if (!OnlyLineEnds(ring[current].get() + emptyLineEnd, filled - emptyLineEnd, cr)) return false;
    // The rest goes through a buffer of its own: the blocks' lines stay as they were handed out.
    std::vector<char> rest(std::size_t{1} << 16);
    while (!atEnd) {
        const std::size_t n = std::fread(rest.data(), 1, rest.size(), file);
        if (n == 0) {
            atEnd = true;
            if (std::ferror(file)) failed = true;
            break;
        }
        if (!OnlyLineEnds(rest.data(), n, cr)) return false;
    }
    return true;
}
