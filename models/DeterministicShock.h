#pragma once
// One month's increment of one of sixteen deterministic scenario paths, for series 1, 2 or 3.
// Kinds outside 1 .. 16, months below 1 and other series give 0.
#include <cstdint>

double DeterministicShock(int32_t kind, int32_t month, int32_t series);
