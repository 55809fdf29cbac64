/*
 * A byte buffer that grows by doubling and is filled in place; AppendRow reserves a worst-case
 * width per value and then takes the size from where WriteFixed stopped.
 */
#include "data/TextBlock.h"

#include "data/NumberText.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for any double in fixed notation: 309 integer digits, sign, point and the decimals.
constexpr std::size_t kValueRoom = 400;

} // namespace

void TextBlockClass::Reserve(std::size_t bytes)
{
    if (bytes <= capacity) return;
    std::unique_ptr<char[]> grown(new char[bytes]);
    // Only the size bytes written are copied.
    if (size) std::memcpy(grown.get(), data.get(), size);
    data = std::move(grown);
    capacity = bytes;
}

char* TextBlockClass::Room(std::size_t bytes)
{
    // Grows to twice the capacity or just enough, whichever is more: capacity 0 and 5 bytes give
    // 5.
    if (capacity - size < bytes) Reserve(std::max(capacity * 2, size + bytes));
    return data.get() + size;
}

void TextBlockClass::Append(std::string_view text)
{
    std::memcpy(Room(text.size()), text.data(), text.size());
    size += text.size();
}

void TextBlockClass::AppendRow(const double* values, int count, int decimals)
{
    for (int i = 0; i < count; ++i) {
        char* p = Room(kValueRoom + static_cast<std::size_t>(decimals));
        if (i) *p++ = ',';
        char* end = WriteFixed(p, p + kValueRoom - 1 + static_cast<std::size_t>(decimals), values[i], decimals);
        size = static_cast<std::size_t>(end - data.get());
    }
    Append("\r\n");
}
