#pragma once
// The CSV layer every file of the system goes through: fields joined by ",", never quoted on output,
// lines ended by CR LF on every platform; quoted fields accepted on input; an empty line ends a reader's
// loop, but only the end of the file ends the stream: the read after an empty line goes on with the next.
#include "data/AtomicSave.h"

#include <istream>
#include <memory>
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
    // The last read met a line longer than kMaxCSVLineBytes: it was skipped, never held, and the read
    // returned false. Readers report it as a line they cannot read.
    bool tooLong = false;
};

// No file of the system has lines near this long; a longer one is refused before it is held.
constexpr std::size_t kMaxCSVLineBytes = std::size_t{1} << 20;

// Writes a file atomically: the rows go to a temporary file that replaces fileName only when Close
// succeeds, so a failed save leaves the previous file as it was. A writer destroyed without Close
// leaves the target untouched.
class CSVWriterClass {
public:
    CSVWriterClass() = default;
    CSVWriterClass(const CSVWriterClass&) = delete;
    CSVWriterClass& operator=(const CSVWriterClass&) = delete;

    // False when the file could not be created; later rows are then dropped. A writer opened in a group
    // only writes out its file on Close: the group makes its files durable and renames them together
    // (AtomicFileGroupClass), so a failure of the disk may show only when the group commits.
    bool Open(const std::string& fileName, AtomicFileGroupClass* group = nullptr);
    bool WriteRow(const CSVRowClass& row);
    // Writes an already joined line (without its end) followed by CR LF.
    bool WriteLine(const std::string& text);
    // Writes bytes exactly as given (callers that format whole blocks of lines themselves).
    bool WriteRaw(std::string_view bytes);
    // Completes the save. False when the file was never opened or any step failed; Failure() says why.
    bool Close();
    bool Failed() const;
    SaveFailure Failure() const;

private:
    std::unique_ptr<AtomicFileClass> owned;
    AtomicFileClass* file = nullptr;
    bool inGroup = false;
    SaveFailure lastFailure;
    bool failed = false;
};

bool ReadCSVRow(std::istream& in, CSVRowClass& row);
// Splits one line (without its end) into fields by the reading rules.
void SplitCSVLine(const std::string& line, std::vector<std::string>& fields);
