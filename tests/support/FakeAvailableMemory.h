#pragma once
// The memory available as a test says, for its lifetime (the memory checks read it instead of the system's).
#include "data/AvailableMemory.h"

#include <cstdint>
#include <optional>

class FakeAvailableMemory {
public:
    explicit FakeAvailableMemory(std::uint64_t bytes) { SetAvailableMemoryForTests(bytes); }
    ~FakeAvailableMemory() { SetAvailableMemoryForTests(std::nullopt); }
    FakeAvailableMemory(const FakeAvailableMemory&) = delete;
    FakeAvailableMemory& operator=(const FakeAvailableMemory&) = delete;
};
