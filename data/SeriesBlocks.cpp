/*
 * Lays out many scenarios' series in one block instead of one allocation each. MakeScenarios takes
 * all count rows in a single Rows call and gives scenario s a share starting s * Stride() doubles
 * in. Rows reuses the current block while Holds says the asked rows fit. Otherwise it trims that
 * block and allocates one for count + moreExpected rows. blockUsed records how far rows were
 * handed out, for Trim.
 */
#include "data/SeriesBlocks.h"

#include "data/SeriesMemory.h"

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t kDoublesPerCacheLine = 8;

// A share of block starting at offset doubles: it keeps the whole block alive.
std::shared_ptr<double[]> ShareFrom(const std::shared_ptr<double[]>& block, std::size_t offset)
{
    return std::shared_ptr<double[]>(block, block.get() + offset);
}

template <class Scenario>
std::vector<std::unique_ptr<Scenario>> MakeScenarios(int count, int numPeriods, int seriesPerScenario)
{
    std::vector<std::unique_ptr<Scenario>> scenarios;
    // With no scenarios nothing is allocated, and numPeriods is not checked.
    if (count < 1) return scenarios;
    if (numPeriods < 0) throw std::invalid_argument("A scenario needs a number of months of 0 or more.");
    SeriesBlocksClass blocks(static_cast<std::size_t>(seriesPerScenario) * (static_cast<std::size_t>(numPeriods) + 1));
    const auto rows = static_cast<std::size_t>(count);
    // moreExpected is 0, so the block is sized for exactly count rows.
    const std::shared_ptr<double[]> first = blocks.Rows(0, rows, 0);
    scenarios.reserve(rows);
    for (std::size_t s = 0; s < rows; ++s)
        scenarios.push_back(std::make_unique<Scenario>(numPeriods, ShareFrom(first, s * blocks.Stride())));
    return scenarios;
}

} // namespace

std::vector<std::unique_ptr<IntScenarioClass>> MakeIntScenarios(int count, int numPeriods)
{
    return MakeScenarios<IntScenarioClass>(count, numPeriods, IntScenarioClass::numRates);
}

std::vector<std::unique_ptr<FundScenarioClass>> MakeFundScenarios(int count, int numPeriods)
{
    return MakeScenarios<FundScenarioClass>(count, numPeriods, FundScenarioClass::numSeries);
}

SeriesBlocksClass::SeriesBlocksClass(std::size_t valuesPerRow)
    : stride((valuesPerRow + kDoublesPerCacheLine - 1) / kDoublesPerCacheLine * kDoublesPerCacheLine)
{}

bool SeriesBlocksClass::Holds(std::size_t first, std::size_t count) const
{
    // Checking first >= blockFirst before subtracting keeps the unsigned difference from wrapping.
    return block && first >= blockFirst && first - blockFirst + count <= blockRows;
}

std::shared_ptr<double[]> SeriesBlocksClass::Rows(std::size_t first, std::size_t count, std::size_t moreExpected)
{
    if (!Holds(first, count)) {
        const std::size_t rows = count + moreExpected;
        // Refuses a block whose byte count, rows * stride * sizeof(double), would overflow size_t.
        if (stride > 0 && rows > SIZE_MAX / sizeof(double) / stride)
            throw ScenarioMemoryError("There is not enough memory for " + std::to_string(rows) + " scenarios.");
        Trim();
        block = AllocateSharedSeries(rows * stride);
        blockFirst = first;
        blockRows = rows;
        blockUsed = 0;
    }
    // A high-water mark: asking again for rows already handed out does not lower it.
    blockUsed = std::max(blockUsed, first - blockFirst + count);
    return ShareFrom(block, (first - blockFirst) * stride);
}

void SeriesBlocksClass::Trim()
{
    if (!block || blockUsed >= blockRows) return;
    // The rows never handed out were never written: the memory gives them back untouched.
    ShrinkZeroedSeries(block.get(), blockRows * stride, blockUsed * stride);
    blockRows = blockUsed;
}
