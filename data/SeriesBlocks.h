#pragma once
// A set's values in a few large blocks rather than one allocation per scenario. Taken scenario by
// scenario, a set of ten thousand scenarios is ten thousand allocations, each under the series memory's
// lock, by the threads that fill them; here a block is allocated once (untouched, it costs no memory) and
// filled in place. Scenario r of a block starts Stride() doubles after scenario r - 1; each scenario made
// on a block holds a share of it, so the block lives while any of them does. Under the address sanitizer
// the blocks come from the heap like every series array.
#include "data/Scenario.h"

#include <cstddef>
#include <memory>
#include <vector>

// count scenarios of numPeriods months whose series lie in one block; ScenarioMemoryError when the block
// cannot be had (the caller checks the memory available first, see ScenarioSetClass::CheckMemoryFor).
std::vector<std::unique_ptr<IntScenarioClass>> MakeIntScenarios(int count, int numPeriods);
std::vector<std::unique_ptr<FundScenarioClass>> MakeFundScenarios(int count, int numPeriods);

// Rows of valuesPerRow doubles handed out in order from blocks allocated as they are needed, for a reader
// that learns the number of rows as it goes.
class SeriesBlocksClass {
public:
    explicit SeriesBlocksClass(std::size_t valuesPerRow);

    // Doubles from one row's start to the next one's: valuesPerRow rounded up to a cache line, so that
    // each row starts as aligned as an array of its own.
    std::size_t Stride() const { return stride; }
    // Whether rows first .. first + count - 1 fit in the current block.
    bool Holds(std::size_t first, std::size_t count) const;
    // The values of row first, a share of a block that also holds rows first + 1 .. first + count - 1.
    // Rows are asked for in ascending order. When the current block cannot hold them, its rows never
    // handed out are given back (Trim) and a new block is allocated for count + moreExpected rows starting
    // at row first (ScenarioMemoryError when it cannot be had).
    std::shared_ptr<double[]> Rows(std::size_t first, std::size_t count, std::size_t moreExpected);
    // Gives back the rows of the current block that were never handed out, so that a block sized for
    // more rows than came holds and counts only those that did. Call it once no more rows are wanted.
    void Trim();
    // Rows the current block has room for (handed out or not).
    std::size_t BlockRows() const { return blockRows; }

private:
    std::size_t stride;
    std::shared_ptr<double[]> block;
    std::size_t blockFirst = 0; // the row at the start of block
    std::size_t blockRows = 0;
    std::size_t blockUsed = 0; // rows of block handed out
};
