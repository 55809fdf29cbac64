/*
 * Successive calls continue one stream, and only a positive seed restarts it, so the same seed and
 * sizes give the same arrays.
 */
#include "data/NormalRandom.h"

Array2DClass NormalRandomClass::Fill(std::uint32_t rows, std::uint32_t cols)
{
    Array2DClass a(rows, cols);
    // Column by column: a 2x2 array takes its draws at (0,0), (1,0), (0,1), (1,1).
    for (std::uint32_t j = 0; j < cols; ++j)
        for (std::uint32_t i = 0; i < rows; ++i) a(i, j) = stream.Normal();
    return a;
}

Array2DClass NormalRandomClass::NormalArray(int seed, std::uint32_t rows, std::uint32_t cols)
{
    if (seed > 0) stream.Seed(static_cast<std::uint64_t>(seed));
    return Fill(rows, cols);
}

std::vector<Array2DClass> NormalRandomClass::NormalArrays(int seed, int count, std::uint32_t rows, std::uint32_t cols)
{
    if (seed > 0) stream.Seed(static_cast<std::uint64_t>(seed));
    std::vector<Array2DClass> arrays;
    for (int k = 0; k < count; ++k) arrays.push_back(Fill(rows, cols));
    return arrays;
}
