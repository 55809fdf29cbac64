#pragma once
// The reading of one scenario file into a set (ScenarioSetClass::ReadScenarioFile), in named steps:
// the first line gives the file's shape (ShapeOfScenarioFile); then blocks of lines are read in turn on
// the calling thread (ReadBlock), which also finds them room in the set's storage; the pool parses each
// block into that room (ParseBlock, one line at a time by ParseRateLine / ParseFundLine); and the blocks
// join the scenarios read so far in file order (JoinBlock), the first bad line of the lowest block being
// the one told. Finish gives the file's refusals that show only at its end.
#include "data/LineBlockReader.h"
#include "data/ScenarioSet.h"
#include "data/SeriesBlocks.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Why a file is refused: its line (0: not one line's fault) and the reason. Thrown by the steps.
struct ScenarioFileRefusal {
    std::size_t line = 0;
    std::string reason;
};

// What a file's first line says about it.
struct ScenarioFileShape {
    int points = 0;    // values on every line
    bool fund = false; // its first value is exactly 1
    int series = -1;   // a rate file's maturity, from its name
};

// The shape of fileName whose first line is firstLine, read as expected; throws ScenarioFileRefusal for a
// first line without a number, a file of the other kind, a rate file whose name gives no maturity.
ScenarioFileShape ShapeOfScenarioFile(const std::string& fileName, std::string_view firstLine,
                                      ScenarioFileKind expected);

// One line of a rate file into values[0 .. points): empty when it holds points finite numbers, otherwise why not.
std::string ParseRateLine(std::string_view line, double* values, int points);
// One line of a fund file: the wealth into scenario's cumulative, the returns it gives into periodReturn
// (point 0: 0.0). Empty, or why not (a value, or a wealth of 0 or below, which has no return after it).
std::string ParseFundLine(std::string_view line, FundScenarioClass& scenario);

class ScenarioFileReaderClass {
public:
    // One block of lines on its way from the file to the set.
    struct Block {
        std::vector<std::string_view> lines;
        std::size_t base = 0;             // the row of the first line
        std::shared_ptr<double[]> values; // the first line's room in the set's storage
        std::vector<std::unique_ptr<IntScenarioClass>> rates;
        std::vector<std::unique_ptr<FundScenarioClass>> funds;
        std::size_t badRow = SIZE_MAX;
        std::string badReason;
    };

    // Opens fileName for set, whose shape (when it holds scenarios) the file must have; reads its first
    // line. Throws ScenarioFileRefusal when the file cannot be opened, holds no scenario, its shape or
    // kind is not the one wanted, or its first line is far longer than its values can be.
    ScenarioFileReaderClass(ScenarioSetClass& set, const std::string& fileName, ScenarioFileKind expected);

    const ScenarioFileShape& Shape() const { return shape; }
    // Whether the file fills a series of the set's rate scenarios rather than making scenarios.
    bool FillsExisting() const { return fillExisting; }

    // Every step in turn, blocks parsed on up to the set's fileThreads threads; throws ScenarioFileRefusal,
    // or ScenarioMemoryError naming the file's scenarios and months when they do not fit in memory.
    void ReadAll();
    // The steps. ReadBlock: the next block of lines (the first line's block first); false at the end of the
    // file or past the set's number of scenarios. ParseBlock: its lines into scenarios, or its first bad line.
    // JoinBlock: its scenarios after those before; false at a bad line. Finish: throws the refusals found
    // at the end (the first bad line, extra or missing scenarios, an empty line inside, a line too long,
    // a read that failed); once none is found, gives back the room never filled.
    bool ReadBlock(Block& block);
    void ParseBlock(Block& block) const;
    bool JoinBlock(Block& block);
    void Finish();

    // What was read: the number of rows, and the scenarios made (none when the file filled a series).
    std::size_t Rows() const { return rows; }
    std::vector<std::unique_ptr<IntScenarioClass>> rates;
    std::vector<std::unique_ptr<FundScenarioClass>> funds;

private:
    // The scenarios the file will probably hold beyond rows + count, from the bytes read so far.
    std::size_t MoreRowsExpected(std::size_t count) const;
    // Room in the set's storage for block (none when the file fills a series of the set's scenarios),
    // checking the memory before it is taken; ScenarioMemoryError when not even its lines fit.
    void FindRoom(Block& block);
    // Whether scenarios of the file's shape fit in the memory available when its read began.
    bool Fits(std::size_t scenarios) const;
    // The refusal of a file whose scenarios do not fit: "There is not enough memory for the 12,000
    // scenarios of 360 months of S_3mo.csv." (the file's rows counted when the set does not give them).
    ScenarioMemoryError NotEnoughMemory() const;

    ScenarioSetClass& set;
    std::string fileName;
    ScenarioFileShape shape;
    LineBlockReaderClass reader;
    std::vector<std::string_view> firstLines;
    bool hasShape = false;
    bool fillExisting = false;
    std::size_t rowLimit = 0;
    std::size_t rows = 0;
    std::size_t bytesRead = 0;
    std::size_t refusedRow = 0; // a refusal found while reading: the file has more rows than the set
    std::uint64_t availableAtStart = 0;
    std::size_t tooLongLine = 0; // a line of the first block far longer than the first line's values allow
    std::size_t badRow = SIZE_MAX;
    std::string badReason;
    std::optional<SeriesBlocksClass> storage;
};
