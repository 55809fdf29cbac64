#pragma once
// How well one yield-curve database reproduces the historical curve of a chosen month: the model state
// whose curve comes closest to the month's spot rates, the actual and the fitted bond curves side by side,
// the fitted state and the fit error.
#include "ui/widgets/MonthSpinEdit.h"
#include <QWidget>

#include <memory>
#include <string>

class HistoricalCurvesClass;
class QChartView;
class QLabel;
class QLineSeries;
class QSpinBox;
class StateVariableFitterClass;
class TStringGrid;
class YieldCurveClass;

class THistoricalCurvesForm : public QWidget {
    Q_OBJECT
public:
    // path: the ".curves" file. A file that is missing or lacks nodes throws std::runtime_error naming it
    // and no window is made: a fit needs every node of the grid.
    THistoricalCurvesForm(QWidget* owner, const std::string& path);
    ~THistoricalCurvesForm() override;

    // The fit of the month in SpinEdit1, on every change of it.
    void OnChangeDate();
    void FillCurveGrid(const YieldCurveClass& actual, const YieldCurveClass& fitted);
    void FillCurveChart(const YieldCurveClass& actual, const YieldCurveClass& fitted);

    // The database read from the file and the working folder's history; freed when the window closes.
    std::unique_ptr<StateVariableFitterClass> Grid;
    std::unique_ptr<HistoricalCurvesClass> HistoricalCurves;

    QLabel* Label2;
    QLabel* ParmsNameLabel;
    QLabel* Label1;
    TMonthSpinEdit* SpinEdit1;
    TStringGrid* CurveValuesGrid;
    QChartView* Chart1;
    QLineSeries* Series1;
    QLineSeries* Series2;
    QLineSeries* Series3;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* ShortRateLabel;
    QLabel* Label5;
    QLabel* CurrentMeanLabel;
    QLabel* Label6;
    QLabel* VolMultLabel;
    QLabel* Label7;
    QLabel* FitErrorLabel;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowNoCurve(int month);
};

// The newest historical curve fitting window.
extern THistoricalCurvesForm* HistoricalCurvesForm;
