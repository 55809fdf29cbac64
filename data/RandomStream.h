#pragma once
// The one random stream of every generator: the standard 64-bit Mersenne Twister with a hand-written
// uniform draw and polar-method normal draws. The standard library's distributions are not used: their
// algorithms differ between libraries, and the same inputs must give the same scenarios everywhere.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>

// The polar method's accepted pair before its normals are made: v1, v2 and s = v1^2 + v2^2 in (0, 1).
struct PolarPair {
    double v1, v2, s;
};

// The two normals of a pair, v1 f then v2 f, with f = sqrt(-2 ln s / s): the same bits Normal() returns.
inline void NormalsOfPolarPair(const PolarPair& pair, double& first, double& second)
{
    const double f = std::sqrt(-2.0 * std::log(pair.s) / pair.s);
    first = pair.v1 * f;
    second = pair.v2 * f;
}

// x rounded to the nearest double, the value static_cast<double>(x) gives, without the branch on the top
// bit that the unsigned conversion takes where the processor has no instruction for it (a coin toss for
// random bits, so mispredicted half the time): both halves are exact doubles, and their sum is rounded once.
inline double NearestDouble(std::uint64_t x)
{
    return static_cast<double>(static_cast<std::int64_t>(x >> 32)) * 4294967296.0 +
           static_cast<double>(static_cast<std::int64_t>(x & 0xffffffffu));
}

// One engine output times 2^-64 (the output rounded to double first); can be exactly 1.0.
inline double UniformDraw(std::mt19937_64& engine)
{
    return NearestDouble(engine()) * 0x1.0p-64 + 0.0;
}

class RandomStreamClass {
public:
    explicit RandomStreamClass(std::uint64_t seed = std::mt19937_64::default_seed) : engine(seed) {}

    // Reseeds the engine only: a kept second normal value survives and is the next normal draw.
    void Seed(std::uint64_t seed) { engine.seed(seed); }
    double Uniform() { return UniformDraw(engine); }
    // Polar method: v1 = 2u1 - 1, v2 = 2u2 - 1 until 0 < s = v1^2 + v2^2 < 1; f = sqrt(-2 ln s / s);
    // returns v1 f and keeps v2 f for the next call.
    double Normal();
    // The polar method in two halves, so that a stream's normals can be made on several threads: the
    // accepted pairs of the next 2 count normals, picked in stream order here (cheap), turned into normals
    // by NormalsOfPolarPair anywhere (the logarithm and the root). The normals are those 2 count calls of
    // Normal() would return. Needs no kept value (HasKept() false), and leaves none.
    void NextPolarPairs(PolarPair* pairs, std::size_t count);
    // Forgets a kept value (a fresh normal generator).
    void ResetNormal() { hasKept = false; kept = 0.0; }
    bool HasKept() const { return hasKept; }

    std::mt19937_64 engine;

private:
    PolarPair NextPolarPair();
    bool hasKept = false;
    double kept = 0.0;
};
