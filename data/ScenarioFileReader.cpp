#include "data/ScenarioFileReader.h"

#include "data/AvailableMemory.h"
#include "data/NumberRows.h"
#include "data/NumberText.h"
#include "data/OrderedPipeline.h"
#include "data/ParallelFor.h"
#include "data/RateSeriesName.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace {

// The wealth in a refusal is shown as the files hold it.
constexpr int kDecimals = 4;
// The longest line a file may hold, the same for every line from the first: 64 bytes a value and a
// fixed 64 beside. The files hold values of four decimals (8 or 9 bytes with the comma); a value that is a
// decimal number of any sensible width fits, a 20-digit whole part and 30 decimals with a sign and its comma
// included (53 bytes). A line beyond that is not a line of numbers: it is refused before it is held. Before
// the first line gives the number of values, the bound is that of the most values a line of any set can
// have (over 8,000 years of months).
constexpr std::size_t kMaxBytesPerValue = 64;
constexpr std::size_t kLineSlackBytes = 64;
constexpr std::size_t kMaxPointsPerLine = 100001;

std::size_t MaxLineBytes(std::size_t points) { return points * kMaxBytesPerValue + kLineSlackBytes; }

std::string TooLongReason(int points)
{
    return "the line is far longer than " + std::to_string(points) + " values can be";
}

// n with a comma between each group of three digits ("12,000").
std::string WithThousands(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) text += ',';
        text += digits[k];
    }
    return text;
}

// The rows of fileName, counted as the reader reads them (up to the end or the first empty line); nullopt
// when the file cannot be read to its end.
std::optional<std::size_t> RowsOfFile(const std::string& fileName)
{
    LineBlockReaderClass counter(1u << 20);
    if (!counter.OpenRegularFile(fileName)) return std::nullopt;
    std::vector<std::string_view> lines;
    while (counter.Next(lines)) {
    }
    if (counter.Failed()) return std::nullopt;
    return counter.LinesRead();
}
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
    : set(set), fileName(fileName),
      reader(1u << 20, 2 * Workers(set) + 4) // blocks of a megabyte, kept while the pool parses them
{
    if (!reader.OpenRegularFile(fileName))
        throw ScenarioFileRefusal{0, reader.NotRegularFile().empty() ? "the file cannot be opened" : reader.NotRegularFile()};
    // Before the first line gives the shape, no line may be longer than any set could need.
    reader.SetMaxLineBytes(MaxLineBytes(kMaxPointsPerLine));
    firstLines = FirstLines(reader);
    shape = ShapeOfScenarioFile(fileName, firstLines[0], expected);

    hasShape = HoldsScenarios(set);
    if (hasShape && shape.points != set.numPeriods + 1)
        throw ScenarioFileRefusal{1,
                                  "it has " + std::to_string(shape.points) +
                                      " values where the set's other files have " + std::to_string(set.numPeriods + 1)};
    // Every line must have the first one's values: one far longer is refused before it is held, the lines
    // of the first block (read before the first line was known) by the same bound as those after them.
    const std::size_t maxLine = MaxLineBytes(static_cast<std::size_t>(shape.points));
    reader.SetMaxLineBytes(maxLine);
    const auto tooLong = std::find_if(firstLines.begin(), firstLines.end(),
                                      [&](std::string_view line) { return line.size() > maxLine; });
    if (tooLong == firstLines.begin()) throw ScenarioFileRefusal{1, TooLongReason(shape.points)};
    if (tooLong != firstLines.end()) {
        tooLongLine = static_cast<std::size_t>(tooLong - firstLines.begin()) + 1;
        firstLines.erase(tooLong, firstLines.end());
    }
    fillExisting = !shape.fund && !set.scenarios.empty();
    if (hasShape && set.scenarios.size() != static_cast<std::size_t>(set.numScenarios) && !set.scenarios.empty())
        throw ScenarioFileRefusal{0, "the set read so far is not whole"};
    rowLimit = hasShape ? static_cast<std::size_t>(set.numScenarios) : static_cast<std::size_t>(INT32_MAX);
    if (fillExisting) return;
    availableAtStart = AvailableMemoryBytes();
    const int series = shape.fund ? FundScenarioClass::numSeries : IntScenarioClass::numRates;
    storage.emplace(static_cast<std::size_t>(series) * static_cast<std::size_t>(shape.points));
}

std::size_t ScenarioFileReaderClass::MoreRowsExpected(std::size_t count) const
{
    const std::size_t after = rows + count;
    if (after >= rowLimit) return 0;
    if (hasShape) return rowLimit - after;
    // The lines so far give the width of a line; a little more room costs nothing until it is filled, and
    // what is never filled is given back at the end (FindRoom, Finish).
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
    if (storage->Holds(block.base, count)) {
        block.values = storage->Rows(block.base, count, 0);
        return;
    }
    // A file of a set that holds scenarios already has their number: all of them must fit, checked before
    // the first is placed.
    if (hasShape && block.base == 0 && !Fits(rowLimit)) throw NotEnoughMemory();
    // Otherwise the rows the file will probably hold are only a guess from the lines so far: a file whose first
    // lines are narrower than the rest holds fewer. A new block is sized for the guess while it fits in
    // memory, for half as many more rows while it does not, and at the least for the lines at hand; only
    // when those do not fit is the file refused. What the last block never holds is given back at the end.
    for (std::size_t more = MoreRowsExpected(count);; more /= 2) {
        if (Fits(block.base + count + more)) {
            try {
                block.values = storage->Rows(block.base, count, more);
                return;
            } catch (const ScenarioMemoryError&) {
                // The series memory counts what is not yet filled too: a smaller block may still be had.
            }
        }
        if (more == 0) throw NotEnoughMemory();
    }
}

bool ScenarioFileReaderClass::Fits(std::size_t scenarios) const
{
    // The file's scenarios so far and those a new block is for, against the memory available when its read
    // began: the rows filled since then are no longer counted as available by the system, so the memory
    // available now would count them twice (the series memory itself also checks each block against the
    // memory available now, beside the rows handed out and not yet filled).
    return ScenarioSetClass::HeldBytes(static_cast<std::int64_t>(scenarios), shape.points - 1, !shape.fund,
                                       shape.fund ? 1 : 0) <= availableAtStart;
}

ScenarioMemoryError ScenarioFileReaderClass::NotEnoughMemory() const
{
    const std::string file = ScenarioSetClass::NameFromPath(fileName);
    std::optional<std::size_t> scenarios;
    if (hasShape) scenarios = rowLimit;
    else {
        try {
            scenarios = RowsOfFile(fileName);
        } catch (const std::bad_alloc&) {
        }
    }
    if (!scenarios) return ScenarioMemoryError("There is not enough memory to read " + file + ".");
    return ScenarioMemoryError("There is not enough memory for the " + WithThousands(*scenarios) +
                               (*scenarios == 1 ? " scenario of " : " scenarios of ") +
                               WithThousands(static_cast<std::size_t>(shape.points - 1)) + " months of " + file + ".");
}

bool ScenarioFileReaderClass::ReadBlock(Block& block)
{
    if (!firstLines.empty()) {
        block.lines = std::move(firstLines);
        firstLines.clear();
    } else if (tooLongLine || !reader.Next(block.lines)) {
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
    // The room of line k in the set's storage, a share of its block.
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
            scenario = std::make_unique<FundScenarioClass>(periods, room(k));
            problem = ParseFundLine(block.lines[k], *scenario);
        } else if (fillExisting) {
            problem = ParseRateLine(block.lines[k], set.scenarios[block.base + k]->rate[shape.series], shape.points);
        } else {
            auto& scenario = block.rates[k];
            scenario = std::make_unique<IntScenarioClass>(periods, room(k));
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
    if (tooLongLine || reader.TooLong())
        throw ScenarioFileRefusal{tooLongLine ? tooLongLine : reader.LinesRead() + 1, TooLongReason(shape.points)};
    if (!reader.Failed() && reader.EmptyLine() && !reader.OnlyEmptyLinesFollow())
        throw ScenarioFileRefusal{reader.EmptyLine(), kEmptyLineInside};
    if (reader.Failed()) throw ScenarioFileRefusal{reader.LinesRead() + 1, "the file cannot be read"};
    if (hasShape && rows != rowLimit)
        throw ScenarioFileRefusal{rows + 1,
                                  "the file has " + std::to_string(rows) +
                                      " scenarios where the set's other files have " + std::to_string(rowLimit)};
    // The file is whole: the room its last block was given beyond its rows is not kept while the set lives.
    if (storage) storage->Trim();
}

void ScenarioFileReaderClass::ReadAll()
{
    // Blocks of lines are read in turn on this thread and parsed on the pool; a block's data stays in its
    // place until it has joined, so at most inFlight blocks are held at once.
    const int workers = Workers(set);
    const int inFlight = 2 * workers + 2;
    std::vector<Block> blocks(static_cast<std::size_t>(inFlight));
    auto at = [&](int i) -> Block& { return blocks[static_cast<std::size_t>(i % inFlight)]; };
    try {
        RunOrderedPipeline(
            inFlight, workers, [&](int i) { return ReadBlock(at(i)); }, [&](int i) { ParseBlock(at(i)); },
            [&](int i) { return JoinBlock(at(i)); });
    } catch (const std::bad_alloc&) {
        // A scenario's place in the lists, or a buffer: the file's scenarios do not fit (FindRoom tells
        // the same of the blocks itself).
        throw NotEnoughMemory();
    }
    Finish();
}
