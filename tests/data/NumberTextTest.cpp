#include "data/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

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
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
                active = true;
                return;
            }
        }
        std::setlocale(LC_ALL, "C");
    }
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
        double u = static_cast<double>(engine() >> 11) * 0x1.0p-53;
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
    EXPECT_EQ(ParseDoublePrefix("0.123456789012345678901234567", 24), 0.1234567890123456789012);
    EXPECT_EQ(ParseLong("08"), 8);
    EXPECT_EQ(ParseLong(" 202406,"), 202406);
}

TEST(NumberText, IgnoresACommaDecimalLocale)
{
    CommaLocale comma;
    if (!comma.active) GTEST_SKIP() << "no locale with a comma decimal mark is installed";
    EXPECT_EQ(FormatFixed(0.0475, 7), "0.0475000");
    EXPECT_EQ(ParseDouble("0.0475"), 0.0475);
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
        const double tie = (std::floor(u * 2e6) + 0.5) / 1e4; // a half of the fourth decimal, and its neighbours
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(std::nextafter(tie, 1e9));
        values.push_back(-tie);
    }
    char mine[64], exact[512];
    for (int decimals : {1, 4, 6, 8}) {
        for (double v : values) {
            const char* end = WriteFixed(mine, mine + sizeof mine, v, decimals);
            const auto r = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::fixed, decimals);
            ASSERT_EQ(std::string(mine, static_cast<std::size_t>(end - mine)), std::string(exact, static_cast<std::size_t>(r.ptr - exact))) << v << " " << decimals;
            ASSERT_EQ(FormatFixed(v, decimals), std::string(exact, r.ptr));
        }
    }
}
