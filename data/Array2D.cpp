/*
 * Keeps a rows × cols grid of doubles in one flat vector and moves it to and from a file. The file
 * holds an 8-byte header of the two counts, each as a little-endian 32-bit number, then each
 * value's bits as a little-endian 64-bit word. The layout reads the same whatever the host's byte
 * order.
 */
#include "data/Array2D.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

void PutLittleEndian(unsigned char* out, std::uint64_t value, int bytes)
{
    // Byte b takes bits 8b to 8b+7: the value 0x0102 written as 4 bytes gives 02 01 00 00.
    for (int b = 0; b < bytes; ++b) out[b] = static_cast<unsigned char>(value >> (8 * b));
}

std::uint64_t GetLittleEndian(const unsigned char* in, int bytes)
{
    std::uint64_t value = 0;
    for (int b = 0; b < bytes; ++b) value |= static_cast<std::uint64_t>(in[b]) << (8 * b);
    return value;
}

} // namespace

void Array2DClass::Resize(std::uint32_t newRows, std::uint32_t newCols)
{
    // The old contents are dropped and every cell becomes 0.0; the size_t cast keeps the product
    // from wrapping at 32 bits.
    data.assign(std::size_t(newRows) * newCols, 0.0);
    rows = newRows;
    cols = newCols;
}

bool Array2DClass::Write(std::FILE* file) const
{
    unsigned char header[8];
    PutLittleEndian(header, rows, 4);
    PutLittleEndian(header + 4, cols, 4);
    if (std::fwrite(header, 1, 8, file) != 8) return false;
    // The whole payload is encoded in memory and written in one call; the result is true only if
    // every byte was written.
    std::vector<unsigned char> bytes(data.size() * 8);
    for (std::size_t k = 0; k < data.size(); ++k) PutLittleEndian(&bytes[8 * k], std::bit_cast<std::uint64_t>(data[k]), 8);
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool Array2DClass::Read(std::FILE* file)
{
    unsigned char header[8];
    if (std::fread(header, 1, 8, file) != 8) return false;
    const auto newRows = static_cast<std::uint32_t>(GetLittleEndian(header, 4));
    const auto newCols = static_cast<std::uint32_t>(GetLittleEndian(header + 4, 4));
    const std::uint64_t count = std::uint64_t(newRows) * newCols;

    // The counts are not trusted: the elements are read in pieces, so a damaged header runs out of
    // bytes long before it can ask for more memory than the file holds.
    std::vector<double> values;
    unsigned char chunk[8 * 4096];
    std::uint64_t done = 0;
    while (done < count) {
        // Each pass takes at most 4,096 values, the 32 KiB that chunk holds.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, 4096));
        if (std::fread(chunk, 1, 8 * want, file) != 8 * want) return false;
        for (std::size_t k = 0; k < want; ++k) values.push_back(std::bit_cast<double>(GetLittleEndian(chunk + 8 * k, 8)));
        done += want;
    }
    // The members change only after every value has arrived, so a failed read leaves the previous
    // grid as it was.
    rows = newRows;
    cols = newCols;
    data = std::move(values);
    return true;
}
