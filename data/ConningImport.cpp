#include "data/ConningImport.h"

#include "data/CSV.h"
#include "data/ConningRowReader.h"
#include "data/ConningScenario.h"
#include "data/ConningSetFiles.h"
#include "data/MemoryFailure.h"
#include "data/OrderedPipeline.h"
#include "data/ParallelFor.h"

#include <fstream>

std::vector<std::string> ReadConningHeadings(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    CSVRowClass row;
    if (!in || !ReadCSVRow(in, row)) return {};
    return row.fields;
}

ConningImportClass::ConningImportClass(ConningShape shape, ConningColumns columns) : shape(shape), columns(columns) {}

bool ConningImportClass::Fail(const std::string& text)
{
    message = text;
    return false;
}

bool ConningImportClass::Import(const std::string& sourceFile, const std::string& workingFolder,
                                const std::string& setName)
{
    message.clear();
    try {
        return ImportInto(sourceFile, workingFolder, setName);
    } catch (const std::exception& e) {
        // The set's files were given up on the way out (a folder made for them removed), wherever memory ran
        // out: on this thread or on a worker of the pool.
        if (!IsMemoryFailure(e)) throw;
        return Fail("The import stopped: there is not enough memory to import " + sourceFile + " into the scenario set " +
                    setName + ". The working folder is as it was.");
    }
}

bool ConningImportClass::ImportInto(const std::string& sourceFile, const std::string& workingFolder,
                                    const std::string& setName)
{
    if (shape.scenarios < 1 || shape.months < 0) return Fail("The file shape has no scenarios.");
    const ConningFieldsNeeded needed = FieldsNeeded(columns);
    ConningRowReaderClass reader(sourceFile, LongestConningLine(needed.fields));
    if (!reader.Open()) return Fail("The file " + sourceFile + " cannot be read.");
    std::string_view heading;
    if (!reader.Next(heading))
        return Fail(reader.Problem().empty() ? "The file " + sourceFile + " is empty." : reader.Problem());

    ConningSetFilesClass files(workingFolder + "/" + setName, setName);
    if (const std::string problem = files.Open(); !problem.empty()) return Fail(problem);
    if (!ImportScenarios(reader, needed, sourceFile, files)) return false;
    if (const std::string problem = RowsAfterTheLastScenario(reader, sourceFile); !problem.empty()) return Fail(problem);
    if (saving) saving();
    if (const std::string problem = files.Commit(); !problem.empty()) return Fail(problem);
    return true;
}

bool ConningImportClass::ImportScenarios(ConningRowReaderClass& reader, ConningFieldsNeeded needed,
                                         const std::string& sourceFile, ConningSetFilesClass& files)
{
    // The scenarios pass in order through three stages: this thread copies a scenario's rows out of the
    // file, the pool reads their fields and makes the scenario's twenty lines, and this thread writes
    // them. A scenario that cannot be imported stops the import at its own line, so the first problem
    // in the file is the one told, as when the rows are read one after another.
    const int points = shape.months + 1;
    const int workers = DefaultThreadCount();
    const int inFlight = 2 * workers + 2;
    std::vector<ConningScenarioRows> slots(static_cast<std::size_t>(inFlight));
    bool inputEnded = false;
    std::size_t lastRowsBytes = 0;

    auto read = [&](int i) {
        if (inputEnded || i >= shape.scenarios) return false;
        ConningScenarioRows& scenario = slots[static_cast<std::size_t>(i % inFlight)];
        scenario.number = i + 1;
        // The slot's text keeps its room from scenario to scenario: growing it anew is a copy each time.
        if (i >= inFlight) scenario.rows.reserve(lastRowsBytes + lastRowsBytes / 8);
        if (scenarioStarted) scenarioStarted(scenario.number);
        inputEnded = !ReadScenarioRows(reader, points, scenario);
        lastRowsBytes = scenario.rows.size();
        return true;
    };
    auto work = [&](int i) {
        ConningScenarioRows& scenario = slots[static_cast<std::size_t>(i % inFlight)];
        scenario.problem = ConvertScenario(scenario, columns, points, needed, sourceFile);
    };
    auto finish = [&](int i) {
        const ConningScenarioRows& scenario = slots[static_cast<std::size_t>(i % inFlight)];
        if (!scenario.problem.empty()) return Fail(scenario.problem);
        if (!scenario.endProblem.empty()) return Fail(scenario.endProblem);
        if (const std::string problem = files.Write(scenario); !problem.empty()) return Fail(problem);
        return true;
    };
    return RunOrderedPipeline(inFlight, workers, read, work, finish) == shape.scenarios && message.empty();
}

std::string ConningImportClass::RowsAfterTheLastScenario(ConningRowReaderClass& reader, const std::string& sourceFile) const
{
    // A file of another shape would import misaligned: rows beyond the last scenario refuse it, as do rows
    // after an empty line there (a second run below the first).
    std::string_view row;
    if (reader.Next(row))
        return "Line " + std::to_string(reader.RowLine()) + " of " + sourceFile + ": the file has more rows than " +
               std::to_string(shape.scenarios) + " scenarios of " + std::to_string(shape.months) +
               " months hold; the shape chosen is not the file's.";
    return reader.Problem();
}
