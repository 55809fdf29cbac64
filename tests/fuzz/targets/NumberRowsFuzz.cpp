// The scenario files' fast number-row parser must read every field exactly as the CSV layer splits it
// and ParseDouble reads it, quoted or not, with any count asked for.
#include "FuzzTargets.h"

#include "data/CSV.h"
#include "data/NumberRows.h"
#include "data/NumberText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kTarget = "number_rows";

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

void FuzzNumberRows(const std::uint8_t* data, std::size_t size)
{
    const std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> fields;
    SplitCSVLine(line, fields);
    const int fieldCount = static_cast<int>(fields.size());
    FUZZ_CHECK(kTarget, CountCSVFields(line) == fieldCount, "the field count differs from the split line");

    for (int count : {0, 1, 3, fieldCount, fieldCount + 2}) {
        std::vector<double> out(static_cast<std::size_t>(count) + 1, -12345.0);
        const int read = ParseNumberRow(line, out.data(), count);
        FUZZ_CHECK(kTarget, read == std::min(count, fieldCount), "the row parser read the wrong number of fields");
        for (int i = 0; i < read && i < fieldCount; ++i) {
            // The field's text up to a NUL, as a C string reader sees it.
            const double expected = ParseDouble(fields[static_cast<std::size_t>(i)].c_str());
            FUZZ_CHECK(kTarget, SameBits(out[static_cast<std::size_t>(i)], expected),
                       "field " + std::to_string(i) + " was read differently from ParseDouble");
        }
        FUZZ_CHECK(kTarget, out[static_cast<std::size_t>(count)] == -12345.0, "the row parser wrote past count");
    }
}
