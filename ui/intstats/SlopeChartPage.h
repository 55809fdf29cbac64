#pragma once
// The interest-rate statistics page "Slope chart": the 1-year against the 20-year rate of the first 1,000
// scenarios at the end of the set (month 600 at most), the historical months beside them, and the two
// distances between the clouds.
#include <QWidget>

struct IntStatsInput;
class QChartView;
class QLabel;
class QLineSeries;
class QScatterSeries;

class TSlopeChartPage : public QWidget {
    Q_OBJECT
public:
    TSlopeChartPage();
    void Show(const IntStatsInput& in);

    // The mean distance, x 100, from each historical (1-year, 20-year) point to its nearest model point
    // (historicalToModel), or from each model point to its nearest historical point; the model points
    // are the first 1,000 scenarios at month 600. A side without points counts as 1000.0 away; NaN when
    // there is nothing to average over.
    static double SlopeDistributionDistance(const IntStatsInput& in, bool historicalToModel);

    QChartView* SlopeChart;
    QScatterSeries* Series1;
    QScatterSeries* Series2;
    QLineSeries* Series5;
    QWidget* Panel4;
    QLabel* SlopeErrorLabel;
};
