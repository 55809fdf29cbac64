/*
 * Matches by dynamic type, so classes derived from either exception count too.
 */
#include "data/MemoryFailure.h"

#include "data/ScenarioMemoryError.h"

#include <new>

bool IsMemoryFailure(const std::exception& e)
{
    return dynamic_cast<const std::bad_alloc*>(&e) != nullptr || dynamic_cast<const ScenarioMemoryError*>(&e) != nullptr;
}
