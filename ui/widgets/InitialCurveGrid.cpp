/*
 * Builds the shared starting-curve grid, fills it from historical curves and reads its ten rates
 * back. Headings take row 0 and column 0, so maturity i always sits in row i + 1 of column 1. The
 * month functions record on the edit, as the shownMonth property, the month whose curve the grid
 * shows, so a later change can be compared with it or undone. ReadStartingRates reads the cells,
 * asks about rates beyond their bounds and only then writes the bounds into rates and grid.
 */
#include "ui/widgets/InitialCurveGrid.h"

#include "data/HistoricalCurves.h"
#include "data/ParameterList.h"
#include "data/UiSeams.h"
#include "data/ScenarioSet.h"
#include "data/YieldCurve.h"
#include "ui/services/BoundsQuestion.h"
#include "ui/widgets/CellNumber.h"
#include "ui/widgets/MonthSpinEdit.h"
#include "ui/widgets/StringGrid.h"

#include <QSignalBlocker>
#include <QSpinBox>
#include <QVariant>

#include <algorithm>
#include <vector>

namespace {

// The month whose curve the grid shows, kept on the month edit.
const char* const kShownMonth = "shownMonth";

} // namespace

TStringGrid* NewInitialCurveGrid(QWidget* parent, const QString& name)
{
    // Two columns by eleven rows; the rate cells of column 1 stay empty until a curve is shown or
    // rates are typed.
    auto* grid = new TStringGrid(2, 11, parent, name);
    grid->SetColWidth(1, 90);
    grid->SetCells(0, 0, "Term");
    grid->SetCells(1, 0, "Rate");
    for (int i = 0; i < 10; ++i) grid->SetCells(0, i + 1, QString::fromStdString(ScenarioSetClass::maturityLabels[i]));
    return grid;
}

void StartAtLastHistoricalMonth(QSpinBox& month, const HistoricalCurvesClass& history, TStringGrid& grid)
{
    if (history.Empty()) {
        month.setRange(0, 0);
        month.setEnabled(false);
        return;
    }
    // A TMonthSpinEdit learns the exact months, so its arrows skip gaps; a plain spin box only
    // gets the first-to-last range.
    if (auto* offered = qobject_cast<TMonthSpinEdit*>(&month)) offered->OfferHistoryMonths(history);
    else month.setRange(history.FirstDate(), history.LastDate());
    month.setValue(history.LastDate());
    ShowHistoricalCurve(grid, history, month.value());
    // Recorded after the curve is shown, so FollowMonthChange treats this month as already on the
    // grid.
    month.setProperty(kShownMonth, month.value());
}

void ShowHistoricalCurve(TStringGrid& grid, const HistoricalCurvesClass& history, int yyyymm)
{
    const YieldCurveClass* curve = history.GetCurve(yyyymm);
    if (!curve) return;
    for (int i = 0; i < 10; ++i) grid.SetCells(1, i + 1, CellText4(curve->GetParYield(i)));
}

void FollowMonthChange(QSpinBox& month, const HistoricalCurvesClass* history, TStringGrid& grid)
{
    if (!history || history->Empty()) return;
    // A corrected month part (202413 becoming 202501) sets the value again, so this call stops and
    // the handler's next run acts on the new month; a value outside the range is a month still
    // being typed.
    if (StepMonthPart(month) != MonthChange::Ready) return;
    // Return on a month, or a refused text, signals the month the grid shows already: rates typed into the
    // grid since stay.
    const QVariant current = month.property(kShownMonth);
    if (current.isValid() && current.toInt() == month.value()) return;
    // A month the history does not hold (a month part of 14 to 99, a gap) is refused: the edit goes back
    // to the month whose curve the grid shows, so the two never disagree.
    if (!history->GetCurve(month.value())) {
        const QVariant shown = month.property(kShownMonth);
        if (shown.isValid()) {
            // Blocked so that going back does not run this handler again.
            const QSignalBlocker quiet(month);
            month.setValue(shown.toInt());
        }
        return;
    }
    ShowHistoricalCurve(grid, *history, month.value());
    month.setProperty(kShownMonth, month.value());
}

bool ReadInitialCurveRates(const TStringGrid& grid, std::array<double, 10>& rates, std::string& problem)
{
    // Stops at the first cell that is not a number; rates before it are already written and those
    // after keep their old values.
    for (int i = 0; i < 10; ++i) {
        const QString text = grid.Cells(1, i + 1);
        const std::optional<double> value = CellNumber(text);
        if (!value) {
            problem = "The rate typed for " + grid.Cells(0, i + 1).toStdString() + " (\"" + text.toStdString() +
                      "\") is not a number.";
            return false;
        }
        rates[static_cast<std::size_t>(i)] = *value;
    }
    return true;
}

void ShowStartingRatesUsed(TStringGrid& grid, std::array<double, 10>& rates, const ParameterListClass& variables,
                           const std::array<const char*, 10>& names)
{
    for (int i = 0; i < 10; ++i) {
        const ParameterClass* bounds = variables.Find(names[static_cast<std::size_t>(i)]);
        if (!bounds) continue;
        double& rate = rates[static_cast<std::size_t>(i)];
        // Example: bounds 0 to 0.25 and 4.24 typed give 0.25, written to both rates and the cell;
        // a rate within bounds leaves its cell's text as typed.
        const double used = std::clamp(rate, bounds->min, bounds->max);
        if (used == rate) continue;
        rate = used;
        grid.SetCells(1, i + 1, CellText4(used));
    }
}

bool ReadStartingRates(TStringGrid& grid, std::array<double, 10>& rates, const ParameterListClass& variables,
                       const std::array<const char*, 10>& names)
{
    std::string problem;
    if (!ReadInitialCurveRates(grid, rates, problem)) {
        ShowMessageBox(problem + "\nNothing was generated.", "Information", MessageIcon::Information);
        return false;
    }
    // A rate beyond its bounds (4.24 typed for 4.24 %) is asked about before anything is generated.
    std::vector<ValueAtBound> beyond;
    for (int i = 0; i < 10; ++i) {
        const ParameterClass* bounds = variables.Find(names[static_cast<std::size_t>(i)]);
        const double typed = rates[static_cast<std::size_t>(i)];
        if (bounds && IsBeyondBounds(*bounds, typed))
            beyond.push_back(AtBound(grid.Cells(0, i + 1).toStdString(), grid.Cells(1, i + 1), *bounds, typed));
    }
    if (!GoOnWithValuesAtBounds(beyond, "generating the scenarios")) return false;
    // Only after the user chose to go on; stopping leaves rates filled from the grid but the cells
    // as typed.
    ShowStartingRatesUsed(grid, rates, variables, names);
    return true;
}
