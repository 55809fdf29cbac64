/*
 * Seeds three linear congruential generators and fills 97 table slots from the first two; each
 * Next advances all three, returns the slot the third picks and refills that slot from the first
 * two.
 */
#include "data/UniformRandom.h"

#include <cmath>
#include <stdexcept>
#include <string>

void UniformRandomClass::Init(std::uint32_t newSeed)
{
    if (newSeed > maxSeed)
        throw std::invalid_argument("The seed of the shuffled uniform generator must be at most " +
                                    std::to_string(maxSeed) + ".");
    ix1 = (A1 * (C1 - static_cast<std::int64_t>(newSeed)) + C1) % M1;
    ix2 = ix1 % M2;
    ix1 = (A1 * ix1 + C1) % M1;
    ix3 = ix1 % M3;
    for (int j = 1; j <= 97; ++j) {
        ix1 = (A1 * ix1 + C1) % M1;
        ix2 = (A2 * ix2 + C2) % M2;
        table[j] = (ix1 + ix2 * RM2) * RM1;
    }
    seed = newSeed;
    initialised = true;
}

double UniformRandomClass::Next()
{
    ix1 = (A1 * ix1 + C1) % M1;
    ix2 = (A2 * ix2 + C2) % M2;
    ix3 = (A3 * ix3 + C3) % M3;
    // ix3 lies in 0 .. M3 − 1, so j runs 1 .. 97 and slot 0 is never used.
    const auto j = static_cast<int>(1 + (97 * ix3) / M3);
    const double result = table[j];
    const double v = (ix1 + ix2 * RM2) * RM1;
    table[j] = (v > 0.0 && v < 1.0) ? v : std::floor(v) + 1.0 - v;
    return result;
}
