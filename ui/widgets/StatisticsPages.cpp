/*
 * Helpers for the statistics pages: binning with clamping, the seven percentile series of a
 * dispersion chart with their points per year, and the headings of the dispersion table.
 */
#include "ui/widgets/StatisticsPages.h"

#include "data/ScenarioSet.h"
#include "ui/widgets/Charts.h"
#include "ui/widgets/StatisticsText.h"
#include "ui/widgets/StringGrid.h"

#include <QLineSeries>
#include <QPen>
#include <QPointF>

#include <cmath>

int ClampedBin(double v, double low, double width, int bins)
{
    const double b = std::floor((v - low) / width);
    // The negated test also catches NaN and minus infinity; for example low 0, width 1 and bins 5
    // put 2.7 in bin 2, -3 in bin 0 and 9 in bin 4.
    if (!(b > 0.0)) return 0;
    if (b > bins - 1) return bins - 1;
    return static_cast<int>(b);
}

std::array<QLineSeries*, 7> AddPercentileLines(QChart* chart, int firstNumber)
{
    const char* titles[7] = {"99%", "95%", "85%", "50%", "15%", "5%", "1%"};
    // Lines at the same distance from the median share a colour, the tails the warmest.
    const QColor colours[7] = {QColor(178, 34, 34), QColor(230, 126, 34), QColor(39, 174, 96), QColor(41, 98, 255),
                               QColor(39, 174, 96), QColor(230, 126, 34), QColor(178, 34, 34)};
    std::array<QLineSeries*, 7> lines{};
    for (int k = 0; k < 7; ++k) {
        lines[k] = AddLineSeries(chart, titles[k]);
        lines[k]->setObjectName(QString("Series%1").arg(firstNumber + k));
        lines[k]->setPen(QPen(colours[k], k == 3 ? 2.5 : 1.5));
    }
    return lines;
}

void FillPercentileLines(const std::array<QLineSeries*, 7>& lines, const std::vector<std::vector<double>>& tables)
{
    for (int k = 0; k < 7; ++k) {
        std::vector<QPointF> points;
        points.reserve(tables.size());
        for (std::size_t y = 0; y < tables.size(); ++y)
            points.emplace_back(static_cast<double>(y), tables[y][kPercentileLineLevels[k]]);
        ReplacePointsInXOrder(lines[k], std::move(points));
    }
}

void SetDispersionHeadings(TStringGrid* grid)
{
    // SetCells takes column then row: percentile levels go down column 0, horizons across row 0.
    for (int j = 0; j <= 10; ++j) grid->SetCells(0, j + 1, PercentText(ScenarioSetClass::percentileLevels[j], 0));
    for (int h = 0; h < 10; ++h) grid->SetCells(h + 1, 0, QString("%1 years").arg(ScenarioSetClass::horizonYears[h]));
}
