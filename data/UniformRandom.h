#pragma once
// A shuffled uniform generator built from three linear congruential generators: two fill a table of 97
// values, the third picks the slot to hand out and refill.
#include <cstdint>

class UniformRandomClass {
public:
    // The largest seed accepted: a larger one would make the first state negative.
    static constexpr std::uint32_t maxSeed = 54780;

    UniformRandomClass() = default;

    // Fills the table from seed. Throws std::invalid_argument for a seed above maxSeed.
    void Init(std::uint32_t seed);
    // The value of the chosen slot, which is then refilled; values put into the table lie in (0, 1].
    // Before Init it runs on zero states and an empty (all 0.0) table.
    double Next();

    bool Initialised() const { return initialised; }
    std::uint32_t Seed() const { return seed; }

    static constexpr std::int64_t M1 = 259200, A1 = 7141, C1 = 54773;
    static constexpr std::int64_t M2 = 134456, A2 = 8121, C2 = 28411;
    static constexpr std::int64_t M3 = 243000, A3 = 4561, C3 = 51349;
    static constexpr double RM1 = 1.0 / 259200.0;
    static constexpr double RM2 = 1.0 / 134456.0;

private:
    double table[98] = {};   // slots 1 .. 97
    std::int64_t ix1 = 0, ix2 = 0, ix3 = 0;
    bool initialised = false;
    std::uint32_t seed = 0;
};
