/*
 * Converts between doubles and text the same way under any process locale. Writing tries an
 * integer quick path, then std::to_chars, then snprintf under a C locale. Reading uses strtod_l
 * and strtol_l with that locale, a quick exact path for short plain decimals, and stricter checks
 * that the whole field is one number.
 */
#include "data/NumberText.h"

#include <cerrno>
#include <climits>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

locale_t CLocale()
{
    // Built once on first use and shared by every parse and by the snprintf fallback.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

namespace {

constexpr double kPowersOfTen[9] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// The digits of "%.<decimals>f" for the ordinary values of the scenario files, by integer arithmetic: the
// value scaled by 10^decimals is one correctly rounded product, so its nearest integer is the printed one
// unless the product lies within its own rounding error of a half (a tie or nearly one: the caller then
// takes the exact path). Returns nullptr when it cannot answer; last - first must be at least 40.
char* WriteFixedQuickly(char* first, double value, int decimals)
{
    // decimals 1 to 8 index kPowersOfTen, and a magnitude below 1e7 keeps scaled at most 1e15,
    // under 2^52, so floor, the fraction and the uint64 conversion are exact.
    if (decimals < 1 || decimals > 8) return nullptr;
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e7)) return nullptr;   // also NaN and infinities
    const double scaled = magnitude * kPowersOfTen[decimals];
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;   // exact: scaled < 2^52
    // A fraction at a half, or within the product's error of one, is left to the exact path: 0.125
    // at 2 decimals scales to exactly 12.5 and returns nullptr.
    if (std::fabs(fraction - 0.5) <= scaled * 0x1p-50) return nullptr;
    std::uint64_t n = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
    char digits[24];
    int count = 0;
    for (int d = 0; d < decimals; ++d) {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    }
    // The do loop writes at least one integer digit: 0.25 at 2 decimals gives n = 25, digits 5, 2,
    // then 0, printed "0.25".
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n);
    char* p = first;
    // Uses signbit, not value < 0, so -0.001 at 2 decimals, with n = 0, prints "-0.00" as printf
    // would.
    if (std::signbit(value)) *p++ = '-';
    for (int k = count - 1; k >= decimals; --k) *p++ = digits[k];
    *p++ = '.';
    for (int k = decimals - 1; k >= 0; --k) *p++ = digits[k];
    return p;
}

} // namespace

char* WriteFixed(char* first, char* last, double value, int decimals)
{
    if (last - first >= 40)
        if (char* end = WriteFixedQuickly(first, value, decimals)) return end;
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
    if (char* end = WriteFixedQuickly(buffer, value, decimals)) {
        out.append(buffer, end);
        return;
    }
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(buffer, result.ptr);
        return;
    }
    // A finite double has at most 309 integer digits, so 400 bytes plus the decimals hold any
    // fixed form.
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
    // errno is restored so an overflow's ERANGE does not reach callers; consumed is 0 when no
    // number starts the text.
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

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// text without the blanks around it, as a NUL-ended copy for the C parsers.
std::string Trimmed(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

} // namespace

bool ParseWholeNumber(std::string_view text, double& value)
{
    // The whole trimmed text must be read: " 2.5 " gives 2.5, while "2.5x" and "1e999" (infinite)
    // are refused.
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    std::size_t used = 0;
    const double v = ParseDouble(t.c_str(), &used);
    if (used != t.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool ParseWholeInt(std::string_view text, int& value)
{
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    std::size_t used = 0;
    const long v = ParseLong(t.c_str(), &used, 10);
    // Where long is wider than int, "3000000000" parses but is refused here.
    if (used != t.size() || v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

namespace {

constexpr double kExactPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool ParsePlainDecimal(std::string_view text, double& value)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    // Accepts only an optional '-', digits and at most one point: no '+', blanks or exponent. "5."
    // and ".5" both pass.
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;   // -1: no point yet
    for (; p != end; ++p) {
        const char c = *p;
        if (IsDigit(c)) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
            ++digits;
            if (decimals >= 0) ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Up to 15 digits the mantissa is an exact double, and so is each power of ten, so one
    // division gives the correctly rounded value: "-12.345" is 12345 / 1000, negated.
    if (digits == 0 || digits > 15) return false;
    double v = static_cast<double>(mantissa);
    if (decimals > 0) v /= kExactPowersOfTen[decimals];
    value = negative ? -v : v;
    return true;
}

bool ParseDecimalText(std::string_view text, double& value)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Checks the form first: an optional sign, digits with an optional fraction (at least one
    // digit in all), an optional exponent with digits, and nothing after. So "nan", "inf",
    // hexadecimal and blanks are refused.
    if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != n) return false;
    if (ParsePlainDecimal(text, value)) return true;
    // from_chars does not accept a leading '+', so such text skips it.
    if (text[0] != '+') {
        const auto result = std::from_chars(text.data(), text.data() + n, value);
        if (result.ec == std::errc() && result.ptr == text.data() + n) return true;
    }
    // Out-of-range text still returns true, with strtod_l's value, such as infinity for "1e999".
    value = ParseDouble(std::string(text));   // out of range, or a leading "+"
    return true;
}
