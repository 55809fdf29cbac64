#pragma once
// The chart of a fit measurement, month by month: the historical curve-fit error or the historical noise
// against the model's signal, one point per month of the history counted from 1. The CIR3 window and
// the goodness-of-fit window each own one; each keeps the look it has always had (the style).
#include "models/FitRecord.h"

#include <QString>

class QChartView;
class QLineSeries;
class QWidget;

class TFitMeasureChartPanel {
public:
    enum class Style {
        // The legend's place set below the chart; the month axis ticks on whole months, the value axis
        // on its given range.
        WholeMonths,
        // Both axes on round ticks.
        RoundTicks,
    };

    // The chart "Chart1" on parent with the lines "Historical" (Series1) and "Model calibration" (Series2).
    TFitMeasureChartPanel(QWidget* parent, Style style);

    void ShowFitError(const FitRecordMap& records);
    void ShowNoise(const FitRecordMap& records);

    QChartView* Chart1;
    QLineSeries* Series1;
    QLineSeries* Series2;

private:
    void Show(const FitRecordMap& records, const QString& title, double yMin, double yMax, const QString& yTitle,
              double FitRecordClass::*value);
    Style style;
};
