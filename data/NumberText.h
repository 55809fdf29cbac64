#pragma once
// Numbers as text in files: always the "C" locale, whatever locale the program runs in.
#include <string>
#include <string_view>

// The digits of printf("%.<decimals>f") in the "C" locale.
std::string FormatFixed(double value, int decimals);
// Appends the same digits to out (no allocation beyond out's growth).
void AppendFixed(std::string& out, double value, int decimals);
// Writes the digits into [first, last) and returns the end; last - first must be at least 40 + decimals
// for finite values below 1e30.
char* WriteFixed(char* first, char* last, double value, int decimals);

// What strtod accepts in the "C" locale: leading blanks, a sign, the longest numeric prefix.
// A text without a number reads as 0. When end is given it receives the count of bytes consumed (0: no number).
double ParseDouble(const char* text, std::size_t* consumed = nullptr);
double ParseDouble(const std::string& text);
// Like ParseDouble on at most the first maxBytes bytes of text (the windows' 24-byte cell rule).
double ParseDoublePrefix(std::string_view text, std::size_t maxBytes);
// strtol-like integer parse in the "C" locale (base 10 unless asked; base 0 takes strtol's automatic
// base: "0x" hexadecimal, a leading 0 octal); no number reads as 0.
long ParseLong(const char* text, std::size_t* consumed = nullptr, int base = 10);

// True when text, blanks around it aside, is one finite number in the "C" locale ("0.05", "-1e-3");
// value then holds it. Refused: an empty text, "4,5", "0.05abc", "nan", "inf", "1e999" (out of range).
bool ParseWholeNumber(std::string_view text, double& value);
// A plain decimal ("-0.0123", "12.5", "7", ".5": an optional "-", digits with at most one point, fifteen
// digits at most, nothing else) read by integer arithmetic: the digits make an integer below 2^53 and the
// power of ten is exact, so one division gives the correctly rounded value, the bits ParseDouble gives.
// False, value untouched, for any other text (the caller then takes a general parser).
bool ParsePlainDecimal(std::string_view text, double& value);

// True when text from its first character to its last is a decimal number in the "C" locale: an optional
// sign, digits with at most one point (a digit at least), an optional exponent ("e-3"). Refused: an empty
// text, blanks, "0,05", "0.05abc", hexadecimal, "nan", "inf", "n/a". value then holds what ParseDouble
// reads from it (beyond the range of double: an infinity or 0, which the caller may refuse).
bool ParseDecimalText(std::string_view text, double& value);

// The same for a decimal integer ("2024", " 7 "); refused beyond the range of int.
bool ParseWholeInt(std::string_view text, int& value);
