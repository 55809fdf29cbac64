/*
 * Reads and writes grid cell numbers as UTF-8 through the engine's number-text functions.
 */
#include "ui/widgets/CellNumber.h"

#include "data/NumberText.h"

// 24 is the number of bytes read from the cell's text.
double StrToDouble(const QString& cellText) { return ParseDoublePrefix(cellText.toStdString(), 24); }

QString CellText4(double value) { return QString::fromStdString(FormatFixed(value, 4)); }

std::optional<double> CellNumber(const QString& cellText)
{
    double value = 0.0;
    if (!ParseWholeNumber(cellText.toStdString(), value)) return std::nullopt;
    return value;
}
