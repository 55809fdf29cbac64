#pragma once
// A named, ordered list of parameters that owns them, and the reduced parameter file:
// a title row with the list's name, then rows "Parameter",group,name,value,min,max ("%.7f").
#include "data/CSV.h"
#include "data/Parameter.h"

#include <istream>
#include <memory>
#include <string>
#include <vector>

class ParameterListClass {
public:
    ParameterListClass() = default;
    ParameterListClass(const ParameterListClass&) = delete;
    ParameterListClass& operator=(const ParameterListClass&) = delete;

    // The list owns p from now on.
    void Add(ParameterClass* p) { params.emplace_back(p); }
    void Add(const std::string& name, double value, double min, double max)
    {
        params.push_back(std::make_unique<ParameterClass>(name, value, min, max));
    }
    int Count() const { return static_cast<int>(params.size()); }
    ParameterClass* At(int index) const { return params.at(static_cast<std::size_t>(index)).get(); }
    // The first parameter of that exact name, or nullptr.
    ParameterClass* Find(const std::string& name) const;
    // An absent name reads as 0.0.
    double GetValue(const std::string& name) const;
    // Clamped to the bounds; an absent name is ignored.
    void SetValue(const std::string& name, double v);
    void Clear() { params.clear(); }
    // Replaces this list's parameters and name by copies of other's.
    void CopyFrom(const ParameterListClass& other);

    // False when the file could not be written completely.
    bool WriteFile(const std::string& fileName) const;
    bool WriteRows(CSVWriterClass& writer) const;
    // Empty lines after the title are passed over: they neither count as rows nor end the read.
    // Throws std::out_of_range (naming the file) for a missing file or an empty first line, and a
    // FileReadError (file, line, reason) for a file from which no "Int rates" row is taken or whose taken
    // row holds a value that is not a number. False, the list unchanged, when fewer rows than the list's
    // count could be read. Replaces the list (and names it "Int rates") only when every expected row was read
    // and one was taken; otherwise the list keeps its parameters and its name.
    bool ReadFile(const std::string& fileName);
    bool ReadRows(std::istream& in, const std::string& fileName = "the parameter file");

    std::vector<std::unique_ptr<ParameterClass>> params;
    std::string name;
};

// Reads the next row of a parameter file into row, passing over empty lines (a hand-edited file may hold
// them anywhere: they end nothing, so that no file is ever taken in part), and sets line to its line
// number (advanced from the previous row's). False at the end of the file, or at a line too long to be
// read (row.tooLong, line then names it).
bool ReadParameterFileRow(std::istream& in, CSVRowClass& row, int& line);

// Builds one "Parameter" row of a parameter file.
CSVRowClass ParameterRow(const std::string& group, const ParameterClass& p);
