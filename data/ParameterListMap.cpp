/*
 * Writes and reads every group of the map in one CSV file, each group a title row followed by its
 * parameter rows.
 */
#include "data/ParameterListMap.h"

#include "data/NumberText.h"

#include <fstream>

bool ParameterListMap::WriteFile(const std::string& fileName) const
{
    if (lists.empty()) return false;
    CSVWriterClass writer;
    if (!writer.Open(fileName)) return false;
    // Groups come out in the map's key order, not the order they were added.
    for (const auto& [key, list] : lists) {
        CSVRowClass title;
        title.AddField(key);
        writer.WriteRow(title);
        list->WriteRows(writer);
    }
    return writer.Close();
}

bool ParameterListMap::ReadFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    // Built apart, so a file without a title row leaves lists as it was.
    std::map<std::string, std::unique_ptr<ParameterListClass>> read;
    ParameterListClass* current = nullptr;
    CSVRowClass row;
    while (ReadCSVRow(in, row)) {
        if (row.FieldCount() == 1) {
            auto list = std::make_unique<ParameterListClass>();
            list->name = row.fields[0];
            current = list.get();
            // A title seen twice replaces the earlier list of that name, whose rows are then lost.
            read[row.fields[0]] = std::move(list);
        } else if (current && row.FieldCount() >= 6 && row.fields[0] == "Parameter" && row.fields[1] == current->name) {
            // ParseDouble reads a field without a number as 0, and values are stored as read, not
            // clamped.
            current->Add(row.fields[2], ParseDouble(row.fields[3]), ParseDouble(row.fields[4]), ParseDouble(row.fields[5]));
        }
    }
    if (read.empty()) return false;
    lists = std::move(read);
    return true;
}
