// Numbers as text: what the parsers consume stays inside the text, a text without a number reads 0, and
// the fast fixed-point writer prints the digits printf prints in the "C" locale.
#include "FuzzTargets.h"

#include "data/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace {

constexpr const char* kTarget = "number_text";

// Formats through snprintf under a "C" locale made current for this thread only, so the decimal
// point is '.' whatever the process locale is. The first call only measures the length, the buffer
// gets one more byte for the NUL snprintf writes, and resize then drops that NUL. The static
// locale is made once and reused on every call.
std::string PrintfFixed(double value, int decimals)
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t old = uselocale(c);
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
    uselocale(old);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

} // namespace

void FuzzNumberText(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Length stops at the first NUL, because the C string parsers see only the text before it; the
    // bounds below are checked against this length.
    const std::size_t length = std::strlen(text.c_str());

    // Preset to 99 so that a parser that never writes it fails the bound check whenever the text
    // is shorter than 99 bytes.
    std::size_t consumed = 99;
    const double value = ParseDouble(text.c_str(), &consumed);
    FUZZ_CHECK(kTarget, consumed <= length, "ParseDouble consumed past the end of its text");
    if (consumed == 0) FUZZ_CHECK(kTarget, value == 0.0 && !std::signbit(value), "a text without a number did not read 0");
    // What was consumed alone reads the same.
    const double again = ParseDouble(text.substr(0, consumed));
    FUZZ_CHECK(kTarget, std::memcmp(&again, &value, sizeof value) == 0 || (std::isnan(again) && std::isnan(value)),
               "the consumed prefix reads differently from the whole text");
    // The limits cover nothing, one byte, a middle length and the whole text; min clamps a limit
    // longer than the text, so for "1.5" with 24 the expected value is ParseDouble("1.5").
    for (std::size_t maxBytes : {std::size_t(0), std::size_t(1), std::size_t(24), length}) {
        const double prefix = ParseDoublePrefix(text, maxBytes);
        const double expected = ParseDouble(text.substr(0, std::min(maxBytes, length)));
        FUZZ_CHECK(kTarget, std::memcmp(&prefix, &expected, sizeof prefix) == 0 || (std::isnan(prefix) && std::isnan(expected)),
                   "ParseDoublePrefix differs from ParseDouble of the prefix");
    }

    // Base 0 lets the text's own prefix choose the base; 16 reads hexadecimal digits.
    for (int base : {10, 0, 16}) {
        std::size_t used = 99;
        const long n = ParseLong(text.c_str(), &used, base);
        FUZZ_CHECK(kTarget, used <= length, "ParseLong consumed past the end of its text");
        if (used == 0) FUZZ_CHECK(kTarget, n == 0, "a text without an integer did not read 0");
    }

    // Below 1e30 a value has at most 31 integer digits, which with sign, point and 10 decimals
    // fits the 80-byte buffer.
    if (std::isfinite(value) && std::fabs(value) < 1e30) {
        for (int decimals = 0; decimals <= 10; ++decimals) {
            const std::string fixed = FormatFixed(value, decimals);
            FUZZ_CHECK(kTarget, fixed == PrintfFixed(value, decimals),
                       "FormatFixed(" + PrintfFixed(value, 17) + ", " + std::to_string(decimals) + ") gave " + fixed);
            char buffer[80];
            char* end = WriteFixed(buffer, buffer + sizeof buffer, value, decimals);
            FUZZ_CHECK(kTarget, std::string(buffer, static_cast<std::size_t>(end - buffer)) == fixed, "WriteFixed differs from FormatFixed");
        }
    }
}
