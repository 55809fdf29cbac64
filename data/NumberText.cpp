#include "data/NumberText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

locale_t CLocale()
{
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

char* WriteFixed(char* first, char* last, double value, int decimals)
{
    auto result = std::to_chars(first, last, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) return result.ptr;
    // Only for huge values that do not fit the caller's buffer: fall back to snprintf in the C locale.
    locale_t old = uselocale(CLocale());
    int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.*f", decimals, value);
    uselocale(old);
    if (n < 0) return first;
    return first + std::min<std::ptrdiff_t>(n, last - first - 1);
}

void AppendFixed(std::string& out, double value, int decimals)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
        return;
    }
    std::string big(400 + static_cast<std::size_t>(decimals), '\0');
    auto r2 = std::to_chars(big.data(), big.data() + big.size(), value, std::chars_format::fixed, decimals);
    out.append(big.data(), r2.ptr);
}

std::string FormatFixed(double value, int decimals)
{
    std::string s;
    AppendFixed(s, value, decimals);
    return s;
}

double ParseDouble(const char* text, std::size_t* consumed)
{
    if (text == nullptr) {
        if (consumed) *consumed = 0;
        return 0.0;
    }
    char* end = nullptr;
    int savedErrno = errno;
    double v = strtod_l(text, &end, CLocale());
    errno = savedErrno;
    if (consumed) *consumed = static_cast<std::size_t>(end - text);
    return v;
}

double ParseDouble(const std::string& text)
{
    return ParseDouble(text.c_str());
}

double ParseDoublePrefix(std::string_view text, std::size_t maxBytes)
{
    std::string prefix(text.substr(0, maxBytes));
    return ParseDouble(prefix.c_str());
}

long ParseLong(const char* text, std::size_t* consumed, int base)
{
    if (text == nullptr) {
        if (consumed) *consumed = 0;
        return 0;
    }
    char* end = nullptr;
    int savedErrno = errno;
    long v = strtol_l(text, &end, base, CLocale());
    errno = savedErrno;
    if (consumed) *consumed = static_cast<std::size_t>(end - text);
    return v;
}
