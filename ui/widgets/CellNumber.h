#pragma once
// The number a grid cell holds, as the windows read typed values: the cell's text as UTF-8, its first
// 24 bytes read in the "C" locale (leading blanks skipped, the longest numeric prefix taken, anything
// after it ignored); a text without a number reads as 0.
#include <QString>

#include <optional>

double StrToDouble(const QString& cellText);
// A value as the grids show it: "%.4f" in the "C" locale.
QString CellText4(double value);
// The number a cell holds when its whole text, blanks around it aside, is one finite number in the "C"
// locale; nothing for "abc", "4,5", "" and the like, which the windows refuse rather than read as 0.
std::optional<double> CellNumber(const QString& cellText);
