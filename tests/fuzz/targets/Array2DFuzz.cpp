// The binary array file: a read either takes exactly the elements its header announces, bit for bit,
// or reports false with the array unchanged; a header's counts never make it hold more than the file.
#include "FuzzTargets.h"

#include "data/Array2D.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kTarget = "array2d";

// Reads bytes bytes starting at p with p[0] least significant: the loop shifts in from the highest
// index down, so {0x02, 0, 0, 0} gives 2.
std::uint64_t LittleEndian(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

} // namespace

void FuzzArray2D(const std::uint8_t* data, std::size_t size)
{
    FuzzScratchFolder folder;
    const std::string path = folder.Write("array.bin", data, size);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        ReportFuzzCheckFailure(kTarget, "cannot open the input");
        return;
    }
    // A 2 x 3 array of distinct values (0, 1, 2, 10, 11, 12), so that any change by a failed read
    // shows in the final comparison.
    Array2DClass array(2, 3);
    for (std::uint32_t r = 0; r < 2; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) array(r, c) = r * 10.0 + c;
    std::uint32_t lastRows = array.Rows(), lastCols = array.Cols();
    std::vector<double> last = array.Data();

    std::size_t offset = 0;
    // The file may hold several arrays one after another.
    while (array.Read(file.get())) {
        // Each successful read must have consumed an 8-byte header of two 4-byte counts, rows then
        // columns.
        FUZZ_CHECK(kTarget, offset + 8 <= size, "a read succeeded without a header");
        if (offset + 8 > size) return;
        const std::uint64_t rows = LittleEndian(data + offset, 4);
        const std::uint64_t cols = LittleEndian(data + offset + 4, 4);
        FUZZ_CHECK(kTarget, array.Rows() == rows && array.Cols() == cols, "the counts differ from the header");
        FUZZ_CHECK(kTarget, array.Data().size() == rows * cols, "the elements differ in number from the counts");
        offset += 8;
        // Elements are 8 bytes each: a 2 x 3 header promises 48 bytes after it, moving offset by
        // 56 in all.
        FUZZ_CHECK(kTarget, offset + 8 * array.Data().size() <= size, "more elements than the file holds");
        if (offset + 8 * array.Data().size() > size) return;
        for (std::size_t k = 0; k < array.Data().size(); ++k) {
            const double expected = std::bit_cast<double>(LittleEndian(data + offset + 8 * k, 8));
            // Bytes are compared rather than values, so NaN payloads and the sign of zero must
            // match too.
            FUZZ_CHECK(kTarget, std::memcmp(&expected, &array.Data()[k], sizeof expected) == 0,
                       "element " + std::to_string(k) + " differs from its bytes");
        }
        offset += 8 * array.Data().size();
        // Remembers the last good state, which a later failed read must leave unchanged.
        lastRows = array.Rows();
        lastCols = array.Cols();
        last = array.Data();
    }
    // With no elements there is nothing to compare, so only the counts are checked.
    FUZZ_CHECK(kTarget,
               array.Rows() == lastRows && array.Cols() == lastCols && array.Data().size() == last.size() &&
                   (last.empty() || std::memcmp(last.data(), array.Data().data(), 8 * last.size()) == 0),
               "a failed read changed the array");
}
