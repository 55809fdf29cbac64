/*
 * Tests NumberText's conversions, which do not depend on the locale. FormatFixed and WriteFixed
 * must match C-locale printf and std::to_chars fixed output digit for digit. ParseDouble must read
 * the same prefix and value as strtod in the C locale. The quick readers ParsePlainDecimal and
 * ParseDecimalText must give ParseDouble's exact bits on random texts. When a comma-decimal locale
 * is installed, it is used to check that the process locale changes neither formatting nor
 * parsing; fixed seeds make every run check the same values.
 */
#include "data/NumberText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives the reference output for FormatFixed; the 512-byte buffer is far wider than the largest
// value tested, 1e20 with seven decimals.
std::string PrintfC(double v, int decimals)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Runs the body under a locale whose decimal mark is a comma, when the machine has one.
class CommaLocale {
public:
    CommaLocale()
    {
        // Several names are tried because installed locales differ between systems; a name is kept
        // only if its decimal point is really a comma.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
                active = true;
                return;
            }
        }
        // No candidate fits, so the locale goes back to C and active stays false, which makes the
        // test skip.
        std::setlocale(LC_ALL, "C");
    }
    // Puts back the C locale so that later tests format and parse under it.
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    bool active = false;
};

} // namespace

TEST(NumberText, FormatsLikePrintfInTheCLocale)
{
    std::mt19937_64 engine(42);
    std::vector<double> values = {0.0, -0.0, 0.0475, 1.0, -0.05, 0.00005, 0.000049999, 123456.789, 1e20, 2.5e-8,
                                  0.12345, 0.1234449999, 1.00005, 9.99995, -1234.56785};
    for (int i = 0; i < 2000; ++i) {
        // The top 53 bits times 2^-53 give a uniform double in [0, 1).
        double u = static_cast<double>(engine() >> 11) * 0x1.0p-53;
        // Centred on zero and scaled by 10^-4 up to 10^7, since engine() % 12 - 4 runs from -4 to
        // 7.
        values.push_back((u - 0.5) * std::pow(10.0, static_cast<int>(engine() % 12) - 4));
    }
    for (double v : values)
        for (int decimals : {4, 6, 7}) EXPECT_EQ(FormatFixed(v, decimals), PrintfC(v, decimals)) << v;
}

TEST(NumberText, ParsesWhatStrtodAcceptsInTheCLocale)
{
    struct Case {
        const char* text;
        double value;
        std::size_t consumed;
    };
    const Case cases[] = {
        {"0.05", 0.05, 4},      {"  -1.5e2x", -150.0, 8}, {"+.5", 0.5, 3}, {"abc", 0.0, 0},
        {"", 0.0, 0},           {"1,5", 1.0, 1},          {"7.", 7.0, 2},  {"\t3", 3.0, 2},
        {"0.0100000", 0.01, 9},
    };
    for (const Case& c : cases) {
        std::size_t consumed = 99;
        EXPECT_EQ(ParseDouble(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    // Only the first 24 characters are read: "0." and 22 decimals, so the later digits play no
    // part.
    EXPECT_EQ(ParseDoublePrefix("0.123456789012345678901234567", 24), 0.1234567890123456789012);
    // A leading zero does not switch to octal: "08" reads as 8.
    EXPECT_EQ(ParseLong("08"), 8);
    EXPECT_EQ(ParseLong(" 202406,"), 202406);
}

TEST(NumberText, IgnoresACommaDecimalLocale)
{
    CommaLocale comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a comma decimal mark is installed";
    EXPECT_EQ(FormatFixed(0.0475, 7), "0.0475000");
    EXPECT_EQ(ParseDouble("0.0475"), 0.0475);
    // Even under a comma locale the comma ends the number, so only "0" is read.
    EXPECT_EQ(ParseDouble("0,0475"), 0.0);
}

TEST(NumberText, FixedDigitsEqualToCharsEverywhereIncludingNearTies)
{
    // The quick integer path must give the exact digits of "%.Nf": random values of the files' sizes,
    // values at and around the halves of the last decimal, signs, zeros and the edges of its range.
    std::mt19937_64 engine(11);
    std::vector<double> values = {0.0, -0.0, 1e-300, -1e-300, 0.00005, -0.00005, 0.00015, 0.5, 1.0, 9999999.99999,
                                  1e7, -1e7, 1e7 * (1 - 1e-16), 123456.78905, 2.5e-5, std::nextafter(1e7, 0.0),
                                  0.25, -0.125, 0.375, 0.0625, 1.03125, 0.00048828125};   // exact binary ties
    for (int n = 0; n < 40000; ++n) {
        const double u = static_cast<double>(engine() >> 11) * 0x1p-53;
        values.push_back((u - 0.3) * 0.2);                   // rates
        values.push_back(std::exp(8 * u - 2));               // wealth
        // Flooring u * 2e6 gives an integer k, and (k + 0.5) / 1e4 lies halfway between two
        // four-decimal values below 200. For example, k = 5 gives 0.00055, between 0.0005 and
        // 0.0006.
        const double tie = (std::floor(u * 2e6) + 0.5) / 1e4; // a half of the fourth decimal, and its neighbours
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1e9));
        values.push_back(-tie);
    }
    char mine[64], exact[512];
    for (int decimals : {1, 4, 6, 8}) {
        for (double v : values) {
            // Both results are compared as byte ranges ending at the returned pointers, so no
            // terminating null is needed.
            const char* end = WriteFixed(mine, mine + sizeof mine, v, decimals);
            const auto r = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::fixed, decimals);
            ASSERT_EQ(std::string(mine, static_cast<std::size_t>(end - mine)), std::string(exact, static_cast<std::size_t>(r.ptr - exact))) << v << " " << decimals;
            ASSERT_EQ(FormatFixed(v, decimals), std::string(exact, r.ptr));
        }
    }
}

namespace {

// Bits, so that -0.0 and 0.0 differ and a NaN equals itself.
std::uint64_t Bits(double v)
{
    std::uint64_t b;
    // memcpy reads the double's bit pattern without breaking aliasing rules.
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Decimal texts of every shape a reader meets: the files' "%.4f", long and short fractions, many digits,
// exponents, signs, leading zeros, a point at either end, and texts that are not numbers.
std::string RandomNumberText(std::mt19937_64& random)
{
    static const char* const odd[] = {"", "-", ".", "-.", "+", "1e", "1e+", "0x1p3", "nan", "inf", "-inf", "n/a",
                                      "0,05", "0.05abc", " 1", "1 ", "1..2", "--1", "1e400", "-1e-400", "4.9e-324",
                                      "1.7976931348623157e308", "9007199254740993", "0.30000000000000004"};
    // Kind 0 picks a fixed odd text, and only kind 1 may add '+'. Kind 2 allows up to 19 integer
    // digits, kind 3 from 0 to 24 decimals, and kind 4 an exponent from -350 to 349. Kinds 5 to 7
    // use the defaults.
    const std::uint64_t kind = random() % 8;
    if (kind == 0) return odd[random() % std::size(odd)];
    std::string text;
    if (random() % 3 == 0) text += '-';
    else if (kind == 1 && random() % 4 == 0) text += '+';
    const int whole = static_cast<int>(random() % (kind == 2 ? 20 : 4));
    for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + random() % 10);
    // Five times in six a point follows; otherwise the text is integer digits only, and it may be
    // empty or a lone sign.
    if (random() % 6) {
        text += '.';
        const int decimals = static_cast<int>(kind == 3 ? random() % 25 : 1 + random() % 8);
        for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + random() % 10);
    }
    if (kind == 4) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
    return text;
}

} // namespace

TEST(NumberText, FastDecimalReadersGiveParseDoublesBitsOnRandomTexts)
{
    // The fixed seed makes every run check the same 200000 texts.
    std::mt19937_64 random(20261214);
    int plain = 0, decimal = 0;
    for (int n = 0; n < 200000; ++n) {
        const std::string text = RandomNumberText(random);
        SCOPED_TRACE("\"" + text + "\"");
        std::size_t used = 0;
        const double reference = ParseDouble(text.c_str(), &used);
        double value = -7.0;
        // If ParsePlainDecimal accepts a text, strtod must read all of it and give the same bits;
        // if it declines, value must be left at -7.
        if (ParsePlainDecimal(text, value)) {
            ++plain;
            ASSERT_EQ(used, text.size());
            ASSERT_EQ(Bits(value), Bits(reference));
        } else {
            ASSERT_EQ(value, -7.0);
        }
        // What strtod reads whole, made of nothing but digits, signs, a point and an exponent mark.
        const bool whole = !text.empty() && used == text.size() &&
                           text.find_first_not_of("0123456789+-.eE") == std::string::npos;
        value = -7.0;
        // ParseDecimalText must accept exactly those texts that strtod reads to the end and that
        // use only these characters, so inf, nan, hex and padded texts are refused.
        ASSERT_EQ(ParseDecimalText(text, value), whole);
        if (whole) {
            ++decimal;
            ASSERT_EQ(Bits(value), Bits(reference));
        }
    }
    // Both roads were taken often enough to mean something.
    EXPECT_GT(plain, 50000);
    // ParseDecimalText is expected to accept more of the random texts than the plain reader.
    EXPECT_GT(decimal, plain);
}

TEST(NumberText, DecimalTextIsANumberFromItsFirstCharacterToItsLast)
{
    const struct {
        const char* text;
        bool number;
    } cases[] = {{"0.05", true},  {"-0.05", true},   {"+0.05", true},  {"5.", true},      {".5", true},
                 {"1e-3", true},  {"1E+3", true},    {"1e999", true},  {"", false},       {" 0.05", false},
                 {"0.05 ", false}, {"0.05abc", false}, {"0,05", false}, {"0x10", false},   {"nan", false},
                 {"inf", false},  {"n/a", false},    {".", false},     {"-", false},      {"1e", false},
                 {"e5", false},   {"1.2.3", false},  {"--1", false},   {"\"0.05\"", false}};
    for (const auto& c : cases) {
        double value = -7.0;
        EXPECT_EQ(ParseDecimalText(c.text, value), c.number) << c.text;
        // Accepted texts, including "1e999", must give ParseDouble's bits, whatever that value is.
        if (c.number) EXPECT_EQ(Bits(value), Bits(ParseDouble(c.text))) << c.text;
    }
}
