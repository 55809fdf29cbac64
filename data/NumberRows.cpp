#include "data/NumberRows.h"

#include "data/NumberText.h"
#include "data/ParallelFor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

double ParseField(std::string_view field)
{
    double value = 0.0;
    if (ParsePlainDecimal(field, value)) return value;
    // from_chars reads exactly what strtod reads for a plain decimal that fills the field; anything else
    // (blanks, a "+", hexadecimal, trailing text, out of range) goes to ParseDouble itself.
    auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (result.ec == std::errc() && result.ptr == field.data() + field.size() && !field.empty()) return value;
    return ParseDouble(std::string(field));
}

// A field that is one finite number and nothing else.
bool ParseFieldExactly(std::string_view field, double& value)
{
    if (ParsePlainDecimal(field, value)) return true;
    auto result = std::from_chars(field.data(), field.data() + field.size(), value);
    if (result.ec == std::errc() && result.ptr == field.data() + field.size() && !field.empty() && std::isfinite(value))
        return true;
    return ParseWholeNumber(field, value);
}

std::string FieldCountProblem(int fields, int count)
{
    return "it has " + std::to_string(fields) + " values where " + std::to_string(count) + " belong";
}

} // namespace

int CountCSVFields(std::string_view line)
{
    if (line.find('"') != std::string_view::npos) {
        std::vector<std::string> fields;
        SplitCSVLine(std::string(line), fields);
        return static_cast<int>(fields.size());
    }
    if (line.empty()) return 0;
    // Every comma starts a field, except one that ends the line.
    int commas = static_cast<int>(std::count(line.begin(), line.end(), ','));
    return line.back() == ',' ? commas : commas + 1;
}

int ParseNumberRow(std::string_view line, double* out, int count)
{
    if (line.find('"') != std::string_view::npos) {
        std::vector<std::string> fields;
        SplitCSVLine(std::string(line), fields);
        int n = std::min(count, static_cast<int>(fields.size()));
        for (int i = 0; i < n; ++i) out[i] = ParseDouble(fields[static_cast<std::size_t>(i)].c_str());
        return n;
    }
    int n = 0;
    std::size_t p = 0;
    while (n < count && p < line.size()) {
        std::size_t comma = line.find(',', p);
        if (comma == std::string_view::npos) comma = line.size();
        out[n++] = ParseField(line.substr(p, comma - p));
        p = comma + 1;
    }
    return n;
}

std::string ParseNumberRowExactly(std::string_view line, double* out, int count)
{
    if (line.find('"') != std::string_view::npos) {
        std::vector<std::string> fields;
        SplitCSVLine(std::string(line), fields);
        if (static_cast<int>(fields.size()) != count) return FieldCountProblem(static_cast<int>(fields.size()), count);
        for (int i = 0; i < count; ++i)
            if (!ParseFieldExactly(fields[static_cast<std::size_t>(i)], out[i]))
                return "value " + std::to_string(i + 1) + " (\"" + fields[static_cast<std::size_t>(i)] + "\") is not a number";
        return std::string();
    }
    int n = 0;
    std::size_t p = 0;
    while (p < line.size()) {
        std::size_t comma = line.find(',', p);
        if (comma == std::string_view::npos) comma = line.size();
        if (n >= count) return FieldCountProblem(CountCSVFields(line), count);
        const std::string_view field = line.substr(p, comma - p);
        if (!ParseFieldExactly(field, out[n]))
            return "value " + std::to_string(n + 1) + " (\"" + std::string(field.substr(0, 40)) + "\") is not a number";
        ++n;
        p = comma + 1;
    }
    if (n != count) return FieldCountProblem(n, count);
    return std::string();
}

bool WriteRowsInBlocks(CSVWriterClass& writer, int rows, std::size_t bytesPerRowEstimate, int threads,
                       const std::function<void(int row, TextBlockClass& block)>& formatRow,
                       const std::function<void(int rowsWritten)>& rowsWritten)
{
    if (rows <= 0) return !writer.Failed();
    const int workers = threads > 0 ? threads : DefaultThreadCount();
    const int rowsPerBlock =
        static_cast<int>(std::clamp<std::size_t>(kBlockBytes / std::max<std::size_t>(bytesPerRowEstimate, 1), 1, 1 << 20));
    const int blocks = (rows - 1) / rowsPerBlock + 1;
    // A ring of blocks: the workers format the blocks ahead while this thread writes the oldest, so the
    // writes no longer wait for a whole batch and the formatting no longer waits for the writes.
    const int ring = std::min(blocks, 2 * workers);
    // The calling thread keeps its blocks from file to file: fresh memory costs a page fault per 4 KB.
    thread_local std::vector<TextBlockClass> kept;
    if (kept.size() < static_cast<std::size_t>(ring)) kept.resize(static_cast<std::size_t>(ring));
    std::vector<TextBlockClass>& texts = kept;   // the workers must see this thread's blocks, not their own

    std::mutex lock;
    std::condition_variable written;
    int writtenBlocks = 0;   // blocks 0 .. writtenBlocks - 1 are in the file
    bool abandoned = false;  // a write or a row failed: the blocks still to come are not wanted
    bool ok = true;
    auto abandon = [&] {
        std::lock_guard<std::mutex> guard(lock);
        abandoned = true;
        written.notify_all();
    };
    ParallelForInOrder(
        0, blocks, workers,
        [&](int b) {
            {
                // Block b takes the place of block b - ring, which must be in the file first.
                std::unique_lock<std::mutex> guard(lock);
                written.wait(guard, [&] { return abandoned || writtenBlocks > b - ring; });
                if (abandoned) return;
            }
            try {
                TextBlockClass& text = texts[static_cast<std::size_t>(b % ring)];
                text.Clear();
                const int begin = b * rowsPerBlock;
                const int end = std::min(rows, begin + rowsPerBlock);
                text.Reserve(static_cast<std::size_t>(end - begin) * bytesPerRowEstimate + 1024);
                for (int row = begin; row < end; ++row) formatRow(row, text);
            } catch (...) {
                abandon();
                throw;
            }
        },
        [&](int b) {
            if (!ok) return;
            try {
                ok = writer.WriteRaw(texts[static_cast<std::size_t>(b % ring)].View());
            } catch (...) {
                ok = false;
                abandon();
                throw;
            }
            if (!ok) {
                abandon();
                return;
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                writtenBlocks = b + 1;
                written.notify_all();
            }
            if (rowsWritten) rowsWritten(std::min(rows, (b + 1) * rowsPerBlock));
        });
    // Blocks that grew for rows of huge numbers are not kept.
    for (TextBlockClass& text : texts)
        if (text.Capacity() > 4 * kBlockBytes) text.Release();
    return ok;
}
