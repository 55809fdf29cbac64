#include "data/ScenarioFileReader.h"

#include "data/NumberRows.h"
#include "data/NumberText.h"
#include "data/OrderedPipeline.h"
#include "data/ParallelFor.h"
#include "data/ScenarioSetFiles.h"

#include <cmath>
#include <cstdint>

namespace {

// The wealth in a refusal is shown as the files hold it.
constexpr int kDecimals = 4;
// The widest value a reader expects with its comma, and the most values a line of any set can have
// (over 8,000 years of months): a line beyond both is refused before it is held.
constexpr std::size_t kMaxBytesPerValue = 32;
constexpr std::size_t kMaxPointsPerLine = 100001;
const char* const kEmptyLineInside =
    "the line is empty and more lines follow it (only the end of a file may hold empty lines)";

int Workers(const ScenarioSetClass& set) { return set.fileThreads > 0 ? set.fileThreads : DefaultThreadCount(); }

bool HoldsScenarios(const ScenarioSetClass& set)
{
    bool holds = !set.scenarios.empty();
    for (const auto& entry : set.fundScenarios) holds = holds || !entry.second.empty();
    return holds;
}

// The first line read, or why the file holds none.
std::vector<std::string_view> FirstLines(LineBlockReaderClass& reader)
{
    std::vector<std::string_view> lines;
    if (reader.Next(lines)) return lines;
    if (reader.TooLong()) throw ScenarioFileRefusal{1, "the line is far too long for a scenario"};
    if (reader.EmptyLine() && !reader.OnlyEmptyLinesFollow())
        throw ScenarioFileRefusal{reader.EmptyLine(), kEmptyLineInside};
    throw ScenarioFileRefusal{1, "the file holds no scenario"}; // empty, or only empty lines
}

} // namespace

ScenarioFileShape ShapeOfScenarioFile(const std::string& fileName, std::string_view firstLine,
                                      ScenarioFileKind expected)
{
    ScenarioFileShape shape;
    shape.points = CountCSVFields(firstLine);
    double firstValue = 0.0;
    if (shape.points < 1 || ParseNumberRow(firstLine, &firstValue, 1) != 1)
        throw ScenarioFileRefusal{1, "the file holds no scenario"};
    shape.fund = firstValue == 1.0;
    if (shape.fund && expected == ScenarioFileKind::Rate)
        throw ScenarioFileRefusal{1, "it starts with 1, as a fund file does, not with a rate"};
    if (!shape.fund && expected == ScenarioFileKind::Fund)
        throw ScenarioFileRefusal{1, "it does not start with 1, as a fund file does"};
    if (!shape.fund) {
        shape.series = IntScenarioClass::RateSeriesIndex(RateSeriesNameFromFile(fileName));
        if (shape.series < 0) throw ScenarioFileRefusal{0, "its name gives no maturity"};
    }
    return shape;
}

std::string ParseRateLine(std::string_view line, double* values, int points)
{
    return ParseNumberRowExactly(line, values, points);
}

std::string ParseFundLine(std::string_view line, FundScenarioClass& scenario)
{
    const int points = scenario.numPoints;
    const double* wealth = scenario.cumulative;
    std::string problem = ParseNumberRowExactly(line, scenario.cumulative, points);
    if (!problem.empty()) return problem;
    double* r = scenario.periodReturn;
    r[0] = 0.0;
    for (int t = 1; t < points; ++t) {
        // A wealth of 0 (or below) has no return after it.
        if (!(wealth[t - 1] > 0.0))
            return "the wealth at month " + std::to_string(t - 1) + " is " + FormatFixed(wealth[t - 1], kDecimals) +
                ", not above 0";
        r[t] = wealth[t] / wealth[t - 1] - 1.0;
        // A wealth too close to 0 (a subnormal 1e-320) gives an infinite return after it.
        if (!std::isfinite(r[t]))
            return "value " + std::to_string(t + 1) + " gives a return from the wealth before it that is not a finite number";
    }
    return std::string();
}

ScenarioFileReaderClass::ScenarioFileReaderClass(ScenarioSetClass& set, const std::string& fileName,
                                                 ScenarioFileKind expected)
    : set(set), reader(1u << 20, 2 * Workers(set) + 4) // blocks of a megabyte, kept while the pool parses them
{
    if (!reader.OpenRegularFile(fileName))
        throw ScenarioFileRefusal{0, reader.NotRegularFile().empty() ? "the file cannot be opened" : reader.NotRegularFile()};
    // Before the first line gives the shape, no line may be longer than any set could need.
    reader.SetMaxLineBytes(kMaxPointsPerLine * kMaxBytesPerValue);
    firstLines = FirstLines(reader);
    shape = ShapeOfScenarioFile(fileName, firstLines[0], expected);

    hasShape = HoldsScenarios(set);
    if (hasShape && shape.points != set.numPeriods + 1)
        throw ScenarioFileRefusal{1,
                                  "it has " + std::to_string(shape.points) +
                                      " values where the set's other files have " + std::to_string(set.numPeriods + 1)};
    // Every later line must have the first one's values: one far longer is refused before it is held.
    reader.SetMaxLineBytes(static_cast<std::size_t>(shape.points) * kMaxBytesPerValue + 64);
    fillExisting = !shape.fund && !set.scenarios.empty();
    if (hasShape && set.scenarios.size() != static_cast<std::size_t>(set.numScenarios) && !set.scenarios.empty())
        throw ScenarioFileRefusal{0, "the set read so far is not whole"};
    rowLimit = hasShape ? static_cast<std::size_t>(set.numScenarios) : static_cast<std::size_t>(INT32_MAX);
    if (fillExisting) return;
    if (set.readStorage == ScenarioStorage::Blocks) {
        const int series = shape.fund ? FundScenarioClass::numSeries : IntScenarioClass::numRates;
        storage.emplace(static_cast<std::size_t>(series) * static_cast<std::size_t>(shape.points));
    } else {
        // Scenario by scenario, the file's scenarios are refused before the first is allocated.
        const std::size_t estimate = hasShape ? rowLimit : reader.FileSize() / (firstLines[0].size() + 1) + 1;
        ScenarioSetClass::CheckMemoryFor(static_cast<std::int64_t>(estimate), shape.points - 1, !shape.fund,
                                         shape.fund ? 1 : 0);
    }
}

std::size_t ScenarioFileReaderClass::MoreRowsExpected(std::size_t count) const
{
    const std::size_t after = rows + count;
    if (after >= rowLimit) return 0;
    if (hasShape) return rowLimit - after;
    // The lines so far give the width of a line; a little more room costs nothing until it is filled.
    const std::size_t fileSize = reader.FileSize();
    const std::size_t perLine = std::max<std::size_t>(1, bytesRead / std::max<std::size_t>(1, after));
    const std::size_t left = fileSize > bytesRead ? fileSize - bytesRead : 0;
    const std::size_t more = left / perLine + left / perLine / 16 + 1;
    return std::min(more, rowLimit - after);
}

void ScenarioFileReaderClass::FindRoom(Block& block)
{
    block.values.reset();
    if (!storage) return;
    const std::size_t count = block.lines.size();
    const std::size_t more = MoreRowsExpected(count);
    // A block is refused before it is taken when the scenarios it is for would not fit in memory.
    if (!storage->Holds(block.base, count))
        ScenarioSetClass::CheckMemoryFor(static_cast<std::int64_t>(count + more), shape.points - 1, !shape.fund,
                                         shape.fund ? 1 : 0);
    block.values = storage->Rows(block.base, count, more);
}

bool ScenarioFileReaderClass::ReadBlock(Block& block)
{
    if (!firstLines.empty()) {
        block.lines = std::move(firstLines);
        firstLines.clear();
    } else if (!reader.Next(block.lines)) {
        return false;
    }
    const std::size_t count = block.lines.size();
    if (rows + count > rowLimit) {
        refusedRow = rowLimit + 1;
        return false;
    }
    block.base = rows;
    for (std::string_view line : block.lines) bytesRead += line.size() + 1;
    FindRoom(block);
    rows += count;
    return true;
}

void ScenarioFileReaderClass::ParseBlock(Block& block) const
{
    block.badRow = SIZE_MAX;
    block.badReason.clear();
    const std::size_t count = block.lines.size();
    const int periods = shape.points - 1;
    // The room of line k in the set's storage, a share of its block (or arrays of the scenario's own).
    auto room = [&](std::size_t k) {
        return std::shared_ptr<double[]>(block.values, block.values.get() + k * storage->Stride());
    };
    if (shape.fund)
        block.funds.resize(count);
    else if (!fillExisting)
        block.rates.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        std::string problem;
        if (shape.fund) {
            auto& scenario = block.funds[k];
            scenario = block.values ? std::make_unique<FundScenarioClass>(periods, room(k))
                                    : std::make_unique<FundScenarioClass>(periods);
            problem = ParseFundLine(block.lines[k], *scenario);
        } else if (fillExisting) {
            problem = ParseRateLine(block.lines[k], set.scenarios[block.base + k]->rate[shape.series], shape.points);
        } else {
            auto& scenario = block.rates[k];
            scenario = block.values ? std::make_unique<IntScenarioClass>(periods, room(k))
                                    : std::make_unique<IntScenarioClass>(periods);
            problem = ParseRateLine(block.lines[k], scenario->rate[shape.series], shape.points);
        }
        if (!problem.empty()) {
            block.badRow = block.base + k;
            block.badReason = std::move(problem);
            return;
        }
    }
}

bool ScenarioFileReaderClass::JoinBlock(Block& block)
{
    if (block.badRow != SIZE_MAX) {
        badRow = block.badRow;
        badReason = std::move(block.badReason);
        return false;
    }
    for (auto& scenario : block.funds) funds.push_back(std::move(scenario));
    for (auto& scenario : block.rates) rates.push_back(std::move(scenario));
    block.funds.clear();
    block.rates.clear();
    block.values.reset();
    return true;
}

void ScenarioFileReaderClass::Finish()
{
    if (badRow != SIZE_MAX) throw ScenarioFileRefusal{badRow + 1, badReason};
    if (refusedRow)
        throw ScenarioFileRefusal{
            refusedRow, "the file has more scenarios than the set's other files (" + std::to_string(rowLimit) + ")"};
    if (reader.TooLong())
        throw ScenarioFileRefusal{reader.LinesRead() + 1,
                                  "the line is far longer than " + std::to_string(shape.points) + " values can be"};
    if (!reader.Failed() && reader.EmptyLine() && !reader.OnlyEmptyLinesFollow())
        throw ScenarioFileRefusal{reader.EmptyLine(), kEmptyLineInside};
    if (reader.Failed()) throw ScenarioFileRefusal{reader.LinesRead() + 1, "the file cannot be read"};
    if (hasShape && rows != rowLimit)
        throw ScenarioFileRefusal{rows + 1,
                                  "the file has " + std::to_string(rows) +
                                      " scenarios where the set's other files have " + std::to_string(rowLimit)};
}

void ScenarioFileReaderClass::ReadAll()
{
    // Blocks of lines are read in turn on this thread and parsed on the pool; a block's data stays in its
    // place until it has joined, so at most inFlight blocks are held at once.
    const int workers = Workers(set);
    const int inFlight = 2 * workers + 2;
    std::vector<Block> blocks(static_cast<std::size_t>(inFlight));
    auto at = [&](int i) -> Block& { return blocks[static_cast<std::size_t>(i % inFlight)]; };
    RunOrderedPipeline(
        inFlight, workers, [&](int i) { return ReadBlock(at(i)); }, [&](int i) { ParseBlock(at(i)); },
        [&](int i) { return JoinBlock(at(i)); });
    Finish();
}
