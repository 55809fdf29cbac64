/*
 * Formats numbers for display: PercentText scales a share by 100, formats it through FixedText,
 * then appends the percent sign.
 */
#include "ui/widgets/StatisticsText.h"

#include "data/NumberText.h"

#include <cmath>

QString FixedText(double value, int decimals, int width)
{
    if (std::isnan(value)) return kNotAvailable;
    QString text;
    // Infinities bypass FormatFixed and are spelled inf or -inf before padding.
    if (std::isinf(value))
        text = value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    else
        text = QString::fromStdString(FormatFixed(value, decimals));
    return text.rightJustified(width, ' ');
}

QString PercentText(double share, int decimals, int width)
{
    if (std::isnan(share)) return kNotAvailable;
    return FixedText(100.0 * share, decimals, width) + '%';
}
