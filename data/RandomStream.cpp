/*
 * Draws normals by the polar method: one accepted pair gives two normals, and the second is kept
 * for the next Normal call. Batched pairs are refused while a normal is kept, so they match the
 * single-call sequence.
 */
#include "data/RandomStream.h"

#include <stdexcept>

PolarPair RandomStreamClass::NextPolarPair()
{
    double v1, v2, s;
    do {
        v1 = 2.0 * Uniform() - 1.0;
        v2 = 2.0 * Uniform() - 1.0;
        s = v1 * v1 + v2 * v2;
    } while (s >= 1.0 || s == 0.0);
    return {v1, v2, s};
}

double RandomStreamClass::Normal()
{
    if (hasKept) {
        hasKept = false;
        return kept;
    }
    double first;
    NormalsOfPolarPair(NextPolarPair(), first, kept);
    hasKept = true;
    return first;
}

void RandomStreamClass::NextPolarPairs(PolarPair* pairs, std::size_t count)
{
    if (hasKept) throw std::logic_error("Polar pairs were asked of a stream that keeps a normal value.");
    for (std::size_t k = 0; k < count; ++k) pairs[k] = NextPolarPair();
}
