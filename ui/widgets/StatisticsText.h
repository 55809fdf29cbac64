#pragma once
// Numbers as the statistics windows show them: the digits of printf in the "C" locale, and "n/a" where
// there is no value (NaN: an empty history, a share of no scenarios).
#include <QString>

inline const QString kNotAvailable = QStringLiteral("n/a");

// "%.<decimals>f" of value; "n/a" for NaN. A positive width pads on the left with blanks, as "%<width>.<d>f".
QString FixedText(double value, int decimals, int width = 0);
// FixedText of 100 x share followed by "%"; "n/a" (without "%") for NaN.
QString PercentText(double share, int decimals, int width = 0);
