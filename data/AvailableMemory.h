#pragma once
// The memory the system can give now without swapping or killing anything: MemAvailable of /proc/meminfo.
// Large requests are compared with it before they start, since Linux grants address space it cannot back
// and ends the program later, midway, when the memory is touched.
#include <cstdint>
#include <optional>

// Bytes available now; UINT64_MAX when the system does not say.
std::uint64_t AvailableMemoryBytes();
// A figure of the test's own in place of the system's (nullopt: the system's again).
void SetAvailableMemoryForTests(std::optional<std::uint64_t> bytes);
