#pragma once
// Pieces the statistics windows' pages have in common: the clamped bins of their distribution charts,
// the headings of their dispersion tables and the seven percentile lines of their dispersion charts.
#include <array>
#include <vector>

class QChart;
class QLineSeries;
class TStringGrid;

// The bin of v among bins bins of width from low: floor((v - low) / width), taken in double and held
// within 0 .. bins - 1 before it becomes an integer, so an infinite or NaN value is never converted.
// Everything below the first bin, and NaN, counts in bin 0; everything above the last in the last.
int ClampedBin(double v, double low, double width, int bins);

// The percentile levels (indices into ScenarioSetClass::percentileLevels) of the dispersion charts'
// lines, top line first: 99%, 95%, 85%, 50%, 15%, 5%, 1%.
inline constexpr int kPercentileLineLevels[7] = {1, 2, 3, 5, 7, 8, 9};

// The seven lines "99%" .. "1%" on chart's value axes, named Series<firstNumber> .. Series<firstNumber + 6>.
std::array<QLineSeries*, 7> AddPercentileLines(QChart* chart, int firstNumber);
// Line k gets the point (y, tables[y][kPercentileLineLevels[k]]) for every year y, tables[y] being the
// percentile table (ScenarioSetClass::PercentileTable) at year y; points that cannot be drawn are left out.
void FillPercentileLines(const std::array<QLineSeries*, 7>& lines, const std::vector<std::vector<double>>& tables);

// Row headings "100%" .. "0%" in column 0 (rows 1 to 11) and column headings "1 years" .. "50 years"
// in row 0 (columns 1 to 10), one per horizon of the set.
void SetDispersionHeadings(TStringGrid* grid);
