#pragma once
// One scenario of a Conning file on its way to the set's files: its rows copied out of the file, then its
// chosen fields read and turned into its line of each of the set's twenty files.
#include "data/ConningColumns.h"
#include "data/NumberRows.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ConningRowReaderClass;

constexpr int kConningSeries = 10;

// The fields a row must hold for the columns chosen: up to the largest column needed (a fund needs the one
// after its own), counted beyond the largest int, which a column may be. negativeColumn: a chosen column
// below 0 (0 when there is none), which no row has.
struct ConningFieldsNeeded {
    long long fields = 0;
    int negativeColumn = 0;
};
ConningFieldsNeeded FieldsNeeded(const ConningColumns& columns);

// The longest line a file may have when its rows need fieldsNeeded fields: a kilobyte a field leaves
// room for numbers of any precision, for as many columns again that are not chosen and for long headings,
// and never more than the CSV layer reads in a line. A longer line is refused before it is held.
std::size_t LongestConningLine(long long fieldsNeeded);

// One scenario's rows as the file holds them, and what the pool makes of them.
struct ConningScenarioRows {
    int number = 0;                       // from 1
    long long firstLine = 0;              // the file line of month 0
    std::string rows;                     // the rows of its months, each ended by '\n'
    std::vector<std::size_t> rowStart;    // where each row starts in rows
    std::string endProblem;               // the file ends within or before this scenario, or is refused there
    std::string problem;                  // why the scenario cannot be imported
    TextBlockClass text;                  // its line of each of the twenty files, one after the other
    std::array<std::size_t, 2 * kConningSeries + 1> textStart{};
    std::vector<double> values;           // series by series, month by month
    std::vector<std::string_view> fields;
    std::vector<std::string> quotedFields;
};

// Copies the next points rows of the file into scenario (number and room kept). False when the file ends
// or is refused before the last of them: endProblem then says where and why.
bool ReadScenarioRows(ConningRowReaderClass& reader, int points, ConningScenarioRows& scenario);

// Reads the chosen fields of each of the scenario's rows and, when it has all points rows, makes its line
// of each of the twenty files. Empty when it could; otherwise why not, naming the file's line (and the
// column and its text).
std::string ConvertScenario(ConningScenarioRows& scenario, const ConningColumns& columns, int points,
                            ConningFieldsNeeded needed, const std::string& sourceFile);
