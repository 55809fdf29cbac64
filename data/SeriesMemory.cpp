#include "data/SeriesMemory.h"

#include "data/AvailableMemory.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

std::shared_ptr<double[]> AllocateSharedSeries(std::size_t count)
{
    try {
        return std::shared_ptr<double[]>(AllocateZeroedSeries(count), ZeroedSeriesRelease());
    } catch (const std::bad_alloc&) {
        throw ScenarioMemoryError("There is not enough memory for a scenario of " + std::to_string(count) +
                                  " values.");
    }
}

#if defined(__SANITIZE_ADDRESS__)

double* AllocateZeroedSeries(std::size_t count)
{
    if (count > AvailableMemoryBytes() / sizeof(double)) throw std::bad_alloc();
    return new (std::align_val_t{64}) double[count]();
}
void ReleaseZeroedSeries(double* values) { ::operator delete[](values, std::align_val_t{64}); }
void ShrinkZeroedSeries(double*, std::size_t, std::size_t) {}

#else

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kChunkBytes = std::size_t{64} << 20;
constexpr std::size_t kAlign = 64;

struct Chunk {
    void* mapping = nullptr;
    std::size_t mappingBytes = 0;
    char* base = nullptr;       // huge-page aligned start of the usable part
    std::size_t size = 0;
    std::size_t used = 0;
    std::size_t live = 0;       // arrays cut from it and not yet released
    std::size_t backed = 0;     // of the used part, seen backed by the system in full
    std::size_t givenBack = 0;  // of the used part, given back by ShrinkZeroedSeries and never written
};

std::mutex lock;
std::map<std::uintptr_t, Chunk> chunks;   // by base address
Chunk* current = nullptr;                 // the chunk new arrays are cut from

// The arrays handed out that the system has not backed yet: nothing has written them, and they take memory
// only once they are filled. MemAvailable does not count them, so they are counted here, page by page.
std::size_t UnbackedBytes()
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t unbacked = 0;
    std::vector<unsigned char> resident;
    for (auto& [start, c] : chunks) {
        if (c.backed >= c.used) continue;
        resident.resize((c.used + page - 1) / page);
        std::size_t residentBytes = 0;
        if (mincore(c.base, c.used, resident.data()) == 0)
            for (unsigned char r : resident) residentBytes += (r & 1) ? page : 0;
        // What was given back is never written, so it never becomes resident and is not needed either.
        const std::size_t needed = c.used - std::min(c.givenBack, c.used);
        if (residentBytes >= needed) c.backed = c.used; // not looked at again until more is cut from it
        else unbacked += needed - residentBytes;
    }
    return unbacked;
}

Chunk& Map(std::size_t bytes)
{
    // A mapping is backed only when it is written: one that would not fit in the memory available now,
    // beside what the arrays handed out before still need, is refused here, up front, rather than ended by
    // the system midway when they are filled.
    const std::uint64_t available = AvailableMemoryBytes();
    if (bytes > available || UnbackedBytes() > available - bytes) throw std::bad_alloc();
    const std::size_t mappingBytes = bytes + kHugePage;
    void* mapping = mmap(nullptr, mappingBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(mapping) + kHugePage - 1) & ~(kHugePage - 1);
    char* base = reinterpret_cast<char*>(start);
    // Only a hint: without huge pages the memory works the same, in small pages.
    madvise(base, bytes, MADV_HUGEPAGE);
    Chunk& c = chunks[start];
    c.mapping = mapping;
    c.mappingBytes = mappingBytes;
    c.base = base;
    c.size = bytes;
    return c;
}

std::size_t RoundedBytes(std::size_t count) { return (count * sizeof(double) + kAlign - 1) / kAlign * kAlign; }

} // namespace

double* AllocateZeroedSeries(std::size_t count)
{
    if (count > (SIZE_MAX - kHugePage) / sizeof(double) - kAlign) throw std::bad_alloc();
    const std::size_t bytes = RoundedBytes(count);
    std::lock_guard<std::mutex> guard(lock);
    Chunk* chunk;
    if (bytes > kChunkBytes / 8) {
        chunk = &Map(bytes);   // a large array has a mapping of its own
    } else {
        if (!current || current->size - current->used < bytes) current = &Map(kChunkBytes);
        chunk = current;
    }
    char* block = chunk->base + chunk->used;
    chunk->used += bytes;
    ++chunk->live;
    return reinterpret_cast<double*>(block);
}

void ReleaseZeroedSeries(double* values)
{
    if (!values) return;
    std::lock_guard<std::mutex> guard(lock);
    auto it = chunks.upper_bound(reinterpret_cast<std::uintptr_t>(values));
    if (it == chunks.begin()) return;
    --it;
    Chunk& c = it->second;
    if (--c.live > 0) return;
    // Nothing of it is in use: give it back, so that no array is ever handed out twice without being zero.
    if (current == &c) current = nullptr;
    munmap(c.mapping, c.mappingBytes);
    chunks.erase(it);
}

void ShrinkZeroedSeries(double* values, std::size_t count, std::size_t keep)
{
    if (!values || keep >= count) return;
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::lock_guard<std::mutex> guard(lock);
    auto it = chunks.upper_bound(reinterpret_cast<std::uintptr_t>(values));
    if (it == chunks.begin()) return;
    Chunk& c = std::prev(it)->second;
    const std::size_t start = static_cast<std::size_t>(reinterpret_cast<char*>(values) - c.base);
    const std::size_t end = start + RoundedBytes(count);
    const std::size_t kept = start + RoundedBytes(keep);
    if (end != c.used) {
        // Arrays were cut after it: the part stays mapped, untouched, and is no longer counted.
        c.givenBack += end - kept;
        return;
    }
    // The last array cut from its mapping: the part goes back to the mapping, to be cut again...
    c.used = kept;
    c.backed = std::min(c.backed, c.used);
    if (&c == current) return;
    // ...or, when nothing more will be cut from it (an array with a mapping of its own), to the system.
    char* from = c.base + (kept + page - 1) / page * page;
    char* mappingEnd = static_cast<char*>(c.mapping) + c.mappingBytes;
    if (from >= mappingEnd) return;
    munmap(from, static_cast<std::size_t>(mappingEnd - from));
    c.mappingBytes = static_cast<std::size_t>(from - static_cast<char*>(c.mapping));
    c.size = std::min(c.size, static_cast<std::size_t>(from - c.base));
}

#endif
