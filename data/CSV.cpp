#include "data/CSV.h"

#include <stdexcept>

const char* CSVRowClass::GetField(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) throw std::out_of_range("vector");
    return fields[static_cast<std::size_t>(index)].c_str();
}

bool CSVWriterClass::Open(const std::string& fileName, AtomicFileGroupClass* group)
{
    owned.reset();
    file = nullptr;
    inGroup = group != nullptr;
    if (group) {
        file = group->Add(fileName);
        if (!file) {
            lastFailure = group->Failure();
            failed = true;
            return false;
        }
    } else {
        owned = std::make_unique<AtomicFileClass>(fileName);
        if (!owned->Open()) {
            lastFailure = owned->Failure();
            owned.reset();
            failed = true;
            return false;
        }
        file = owned.get();
    }
    lastFailure = SaveFailure();
    failed = false;
    return true;
}

bool CSVWriterClass::Failed() const
{
    return file ? file->Failed() : failed;
}

SaveFailure CSVWriterClass::Failure() const
{
    return file ? file->Failure() : lastFailure;
}

bool CSVWriterClass::WriteRaw(std::string_view bytes)
{
    return file && file->Write(bytes);
}

bool CSVWriterClass::WriteLine(const std::string& text)
{
    if (!file) return false;
    file->Write(text);
    return file->Write("\r\n", 2);
}

bool CSVWriterClass::WriteRow(const CSVRowClass& row)
{
    if (!file) return false;
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
        if (i) file->Write(",", 1);
        file->Write(row.fields[i]);
    }
    return file->Write("\r\n", 2);
}

bool CSVWriterClass::Close()
{
    if (!file) {
        failed = true;
        return false;
    }
    // A group's member is made durable when the group commits.
    bool ok = inGroup ? file->Flush() : file->Commit();
    if (!ok) lastFailure = file->Failure();
    failed = !ok;
    file = nullptr;
    owned.reset();
    return ok;
}

void SplitCSVLine(const std::string& line, std::vector<std::string>& fields)
{
    fields.clear();
    const std::size_t n = line.size();
    std::size_t p = 0;
    while (p < n) {
        std::size_t fieldEnd;
        if (line[p] == '"') {
            std::size_t start = p + 1;
            std::size_t q = start;
            while (q < n) {
                if (line[q] == '"') {
                    if (q + 1 < n && line[q + 1] == '"') {
                        q += 2; // a doubled quote stays in the field as two characters
                        continue;
                    }
                    break;
                }
                ++q;
            }
            fields.emplace_back(line, start, q - start);
            fieldEnd = q; // the closing quote, or the end of the line
        } else {
            std::size_t comma = line.find(',', p);
            if (comma == std::string::npos) comma = n;
            fields.emplace_back(line, p, comma - p);
            fieldEnd = comma;
        }
        std::size_t comma = line.find(',', fieldEnd);
        p = comma == std::string::npos ? n : comma + 1;
    }
}

bool ReadCSVRow(std::istream& in, CSVRowClass& row)
{
    row.fields.clear();
    row.line.clear();
    row.tooLong = false;
    if (!in.good()) return false;
    std::streambuf* source = in.rdbuf();
    if (!source) {
        in.setstate(std::ios::badbit);
        return false;
    }
    bool any = false;
    for (;;) {
        int c;
        try {
            c = source->sbumpc();
        } catch (const std::exception&) {
            // A folder opened as a file, a failing disk: the stream cannot be read, as getline would say.
            in.setstate(std::ios::badbit);
            return false;
        }
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            break;
        }
        any = true;
        if (c == '\n') break;
        if (row.tooLong) continue;   // the rest of an over-long line is passed over, never held
        if (row.line.size() > kMaxCSVLineBytes) {   // one byte more than the limit: room for a CR
            row.tooLong = true;
            row.line.clear();
            row.line.shrink_to_fit();
            continue;
        }
        row.line.push_back(static_cast<char>(c));
    }
    if (!any) return false;
    if (row.tooLong) return false;
    if (!row.line.empty() && row.line.back() == '\r') row.line.pop_back();
    if (row.line.size() > kMaxCSVLineBytes) {
        row.tooLong = true;
        row.line.clear();
        row.line.shrink_to_fit();
        return false;
    }
    // An empty line ends the caller's loop; the next call reads on from the following line.
    if (row.line.empty()) return false;
    SplitCSVLine(row.line, row.fields);
    return true;
}
