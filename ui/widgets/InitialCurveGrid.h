#pragma once
// The starting curve that the generation windows share: a grid of ten bond rates headed "Term" and "Rate"
// with the maturities' labels, filled from the historical curves by a month edit (YYYYMM) or typed.
#include <array>
#include <string>

class HistoricalCurvesClass;
class ParameterListClass;
class QSpinBox;
class QString;
class QWidget;
class TStringGrid;

// The 2 x 11 grid: "Term" and "Rate" in row 0, the maturities' labels ("3mo" ... "30yr") in column 0, rates as decimal fractions in column 1.
TStringGrid* NewInitialCurveGrid(QWidget* parent, const QString& name);

// The month edit ranges over the history's months and stands on the last one, whose curve the grid shows.
// A history without any month has no month to offer: the edit is disabled and the curve left for typing.
void StartAtLastHistoricalMonth(QSpinBox& month, const HistoricalCurvesClass& history, TStringGrid& grid);

// The bond rates of yyyymm into column 1 ("%.4f"); a month the history does not hold leaves the grid as it is.
void ShowHistoricalCurve(TStringGrid& grid, const HistoricalCurvesClass& history, int yyyymm);

// The month edit's change handler: a month part of 13 or 00 becomes the real month (the handler then runs
// again for it), a value outside the range does nothing, the month the grid shows already does nothing
// (rates typed since stay), any other month the history holds shows its curve.
void FollowMonthChange(QSpinBox& month, const HistoricalCurvesClass* history, TStringGrid& grid);

// The ten rates of column 1, each cell's whole text one number in the "C" locale. False, with problem
// naming the row and what was typed, at the first cell that is not a number.
bool ReadInitialCurveRates(const TStringGrid& grid, std::array<double, 10>& rates, std::string& problem);

// Rates beyond the bounds of their starting-rate variable (names[i] in variables) become the bound, in
// rates and in the grid's cells, so that the grid shows what a generation starts from.
void ShowStartingRatesUsed(TStringGrid& grid, std::array<double, 10>& rates, const ParameterListClass& variables,
                           const std::array<const char*, 10>& names);

// ReadInitialCurveRates, then ShowStartingRatesUsed; false with an "Information" box naming the row and what was
// typed ("... Nothing was generated.") when a cell is not a number, and false when rates beyond their bounds
// were listed (row, typed, used) and the user chose to stop.
bool ReadStartingRates(TStringGrid& grid, std::array<double, 10>& rates, const ParameterListClass& variables,
                       const std::array<const char*, 10>& names);
