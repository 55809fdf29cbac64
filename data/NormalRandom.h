#pragma once
// Arrays of standard normal draws from one stream, seeded with 5489 when the object is built.
#include "data/Array2D.h"
#include "data/RandomStream.h"

#include <cstdint>
#include <vector>

class NormalRandomClass {
public:
    // A rows x cols array filled column by column, each column from row 0 down, one normal draw per
    // element. When seed > 0 the engine is reseeded first (a kept second normal value survives).
    Array2DClass NormalArray(int seed, std::uint32_t rows, std::uint32_t cols);
    // count such arrays in order, reseeding once at the start when seed > 0.
    std::vector<Array2DClass> NormalArrays(int seed, int count, std::uint32_t rows, std::uint32_t cols);

    RandomStreamClass stream{5489};

private:
    Array2DClass Fill(std::uint32_t rows, std::uint32_t cols);
};
