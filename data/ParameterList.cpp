/*
 * Keeps a list's parameters as owned objects and moves them to and from the parameter file through
 * the CSV reader and writer. Each parameter becomes one six-field row whose numbers are written
 * with seven decimals in the "C" locale. Reading takes only rows of group "Int rates" into a fresh
 * list, which replaces the current one only when the read is complete. ReadParameterFileRow skips
 * empty lines and keeps the line count that error messages name.
 */
#include "data/ParameterList.h"

#include "data/FileReadError.h"
#include "data/NumberText.h"

#include <fstream>
#include <stdexcept>

ParameterClass* ParameterListClass::Find(const std::string& wanted) const
{
    // Linear search: with duplicate names the first wins and the later ones are never found.
    for (const auto& p : params)
        if (p->name == wanted) return p.get();
    return nullptr;
}

double ParameterListClass::GetValue(const std::string& wanted) const
{
    const ParameterClass* p = Find(wanted);
    return p ? p->value : 0.0;
}

void ParameterListClass::SetValue(const std::string& wanted, double v)
{
    if (ParameterClass* p = Find(wanted)) p->SetValue(v);
}

void ParameterListClass::CopyFrom(const ParameterListClass& other)
{
    // Without this, clearing params would destroy the source before it is copied.
    if (&other == this) return;
    params.clear();
    for (const auto& p : other.params) params.push_back(std::make_unique<ParameterClass>(*p));
    name = other.name;
}

CSVRowClass ParameterRow(const std::string& group, const ParameterClass& p)
{
    CSVRowClass row;
    row.AddField("Parameter");
    row.AddField(group);
    row.AddField(p.name);
    row.AddField(FormatFixed(p.value, 7));
    row.AddField(FormatFixed(p.min, 7));
    row.AddField(FormatFixed(p.max, 7));
    return row;
}

bool ParameterListClass::WriteRows(CSVWriterClass& writer) const
{
    bool ok = true;
    // WriteRow comes first so every row is still attempted after one fails; ok then keeps any
    // failure.
    for (const auto& p : params) ok = writer.WriteRow(ParameterRow(name, *p)) && ok;
    return ok;
}

bool ParameterListClass::WriteFile(const std::string& fileName) const
{
    CSVWriterClass writer;
    if (!writer.Open(fileName)) return false;
    CSVRowClass title;
    title.AddField(name);
    writer.WriteRow(title);
    WriteRows(writer);
    return writer.Close();
}

bool ReadParameterFileRow(std::istream& in, CSVRowClass& row, int& line)
{
    for (;;) {
        ++line;
        if (ReadCSVRow(in, row)) return true;
        // An empty line leaves the stream good; the end of the file or a failed read does not.
        if (row.tooLong || !in.good()) return false;
    }
}

bool ParameterListClass::ReadFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    CSVRowClass row;
    ReadCSVRow(in, row);
    // A missing or unreadable file also gives no fields, so it ends here rather than in ReadRows.
    if (row.FieldCount() == 0) throw std::out_of_range("Cannot read the parameter file " + fileName);
    return ReadRows(in, fileName);
}

bool ParameterListClass::ReadRows(std::istream& in, const std::string& fileName)
{
    const int n = Count();
    if (n == 0) return false;
    // Read into a list of our own: a short file or a file of another group must not wipe the caller's values.
    std::vector<std::unique_ptr<ParameterClass>> taken;
    CSVRowClass row;
    bool complete = true;
    int line = 1;   // the title row
    // Reads as many rows as the list holds now, and a row of another group uses one up without
    // being taken: a list of 3 meeting one row of another group and then two "Int rates" rows
    // takes 2 parameters.
    for (int i = 0; i < n; ++i) {
        if (!ReadParameterFileRow(in, row, line)) {
            if (row.tooLong) throw FileReadError(fileName, line, "the line is too long to be a parameter row");
            complete = false;
            break;
        }
        if (row.FieldCount() >= 2 && row.fields[0] == "Parameter" && row.fields[1] == "Int rates") {
            // Numbers written with decimal commas split a row into more fields, each a number.
            if (row.FieldCount() > 6)
                throw FileReadError(fileName, line,
                                    "the row has " + std::to_string(row.FieldCount()) +
                                        " fields where 6 belong (decimal commas?)");
            double numbers[3];
            for (int k = 0; k < 3; ++k)
                if (!ParseWholeNumber(row.GetField(3 + k), numbers[k]))
                    throw FileReadError(fileName, line,
                                        "\"" + std::string(row.GetField(3 + k)) + "\" is not a number");
            taken.push_back(std::make_unique<ParameterClass>(row.GetField(2), numbers[0], numbers[1], numbers[2]));
        }
    }
    // Checked before complete, so a file that ends early without any row of the group throws
    // rather than returning false.
    if (taken.empty())
        throw FileReadError(fileName, 0, "it holds no parameter row of group \"Int rates\"");
    if (!complete) return false;
    // Only here does the list change; values are stored as read, not clamped to their bounds.
    params = std::move(taken);
    name = "Int rates";
    return true;
}
