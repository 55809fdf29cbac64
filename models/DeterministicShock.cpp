#include "models/DeterministicShock.h"

#include <cmath>

namespace {

// The increments of 1.282 * sqrt(t): month 1 .. T add up to 1.282 * sqrt(T).
double Root(int32_t t)
{
    return 1.282 * (std::sqrt(static_cast<double>(t)) - std::sqrt(static_cast<double>(t - 1)));
}

// The same shape, 1.414 times larger, restarted at month 121 and lasting to month 240.
double LateRoot(int32_t t)
{
    return 1.282 * 1.414 * (std::sqrt(static_cast<double>(t - 120)) - std::sqrt(static_cast<double>(t - 121)));
}

// size in the months of even-numbered blocks of n months (months 1 .. n are block 0), -size in the others.
double Alternation(double size, int32_t n, int32_t t)
{
    return ((t - 1) / n) % 2 == 0 ? size : -size;
}

// Quiet for ten years, the late shape for the next ten, then the ordinary shape.
double Delayed(int32_t t)
{
    if (t <= 120) return 0.0;
    if (t <= 240) return LateRoot(t);
    return Root(t);
}

const double Swing60 = 0.16550548832793027;   // 1.282 / sqrt(60)
const double Swing24 = -0.2886751345948129;   // -1 / sqrt(12)
const double Swing36 = -0.4082482904638631;   // -1 / sqrt(6)
const double Drift240 = -0.06454972243679027; // -1 / sqrt(240)

double SeriesOne(int32_t kind, int32_t t)
{
    switch (kind) {
    case 1: case 2: return Root(t);
    case 3: case 4: return -Root(t);
    case 5: case 6: return Alternation(Swing60, 60, t);
    case 7: case 8: return Alternation(-Swing60, 60, t);
    case 12: return t <= 240 ? Drift240 : 0.0;
    case 13: case 14: return Delayed(t);
    case 15: case 16: return -Delayed(t);
    default: return 0.0; // 9, 10, 11
    }
}

double SeriesThree(int32_t kind, int32_t t)
{
    switch (kind) {
    case 1: case 3: case 5: case 7: return Root(t);
    case 2: case 4: case 6: case 8: return -Root(t);
    case 11: return Alternation(Swing24, 24, t);
    case 12: return t <= 240 ? Drift240 : 0.0;
    case 13: case 15: return Delayed(t);
    case 14: case 16: return -Delayed(t);
    default: return 0.0; // 9, 10
    }
}

} // namespace

double DeterministicShock(int32_t kind, int32_t month, int32_t series)
{
    if (kind < 1 || kind > 16 || month < 1) return 0.0;
    switch (series) {
    case 1: return SeriesOne(kind, month);
    case 2: return kind == 10 ? Alternation(Swing36, 36, month) : -SeriesOne(kind, month);
    case 3: return SeriesThree(kind, month);
    default: return 0.0;
    }
}
