/*
 * Reports the memory the system can give now, in bytes, from the MemAvailable line of
 * /proc/meminfo, unless a test has stored a figure of its own in an atomic, which then answers
 * without reading the file.
 */
#include "data/AvailableMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// UINT64_MAX - 1 stands for "no figure of a test's own".
constexpr std::uint64_t kNoFake = UINT64_MAX - 1;
std::atomic<std::uint64_t> fake{kNoFake};

} // namespace

std::uint64_t AvailableMemoryBytes()
{
    const std::uint64_t faked = fake.load();
    if (faked != kNoFake) return faked;
    std::FILE* info = std::fopen("/proc/meminfo", "r");
    // No file, or no MemAvailable line, leaves UINT64_MAX, so no request compares larger.
    if (!info) return UINT64_MAX;
    char line[256];
    std::uint64_t bytes = UINT64_MAX;
    while (std::fgets(line, sizeof line, info)) {
        unsigned long long kb = 0;
        if (std::strncmp(line, "MemAvailable:", 13) == 0 && std::sscanf(line + 13, "%llu", &kb) == 1) {
            bytes = static_cast<std::uint64_t>(kb) * 1024u;
            break;
        }
    }
    std::fclose(info);
    return bytes;
}

void SetAvailableMemoryForTests(std::optional<std::uint64_t> bytes) { fake.store(bytes ? *bytes : kNoFake); }
