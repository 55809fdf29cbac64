#include "data/RandomStream.h"

#include <cmath>

double RandomStreamClass::Normal()
{
    if (hasKept) {
        hasKept = false;
        return kept;
    }
    double v1, v2, s;
    do {
        v1 = 2.0 * Uniform() - 1.0;
        v2 = 2.0 * Uniform() - 1.0;
        s = v1 * v1 + v2 * v2;
    } while (s >= 1.0 || s == 0.0);
    const double f = std::sqrt(-2.0 * std::log(s) / s);
    kept = v2 * f;
    hasKept = true;
    return v1 * f;
}
