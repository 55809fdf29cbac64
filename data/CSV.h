#pragma once
// The CSV layer every file of the system goes through: fields joined by ",", never quoted on output,
// lines ended by CR LF on every platform; quoted fields accepted on input; an empty line ends a read.
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

class CSVRowClass {
public:
    CSVRowClass() = default;
    void AddField(const std::string& text) { fields.push_back(text); }
    // Throws std::out_of_range for an index outside the row: readers rely on it to stop at a short row.
    const char* GetField(int index) const;
    int FieldCount() const { return static_cast<int>(fields.size()); }
    void Clear() { fields.clear(); }

    std::vector<std::string> fields;
    std::string line;
};

class CSVWriterClass {
public:
    CSVWriterClass() = default;
    ~CSVWriterClass();
    CSVWriterClass(const CSVWriterClass&) = delete;
    CSVWriterClass& operator=(const CSVWriterClass&) = delete;

    // Creates or truncates fileName. False when it could not be opened; later rows are then dropped.
    bool Open(const std::string& fileName);
    bool WriteRow(const CSVRowClass& row);
    // Writes an already joined line (without its end) followed by CR LF.
    bool WriteLine(const std::string& text);
    // False when the file was never opened or any write, the flush or the close failed.
    bool Close();
    bool IsOpen() const { return file != nullptr; }
    bool Failed() const { return failed; }

private:
    std::FILE* file = nullptr;
    bool failed = false;
};

bool ReadCSVRow(std::istream& in, CSVRowClass& row);
// Splits one line (without its end) into fields by the reading rules.
void SplitCSVLine(const std::string& line, std::vector<std::string>& fields);
