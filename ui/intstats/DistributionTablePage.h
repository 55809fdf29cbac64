#pragma once
// The interest-rate statistics page "Distribution table": the percentiles of the chosen maturity's rate
// at the end of the set (month 600 at most) beside those of every historical month, their weighted fit
// error, and the two as S-curves.
#include <QWidget>

struct IntStatsInput;
class QChartView;
class QLineSeries;
class TStringGrid;

class TDistributionTablePage : public QWidget {
    Q_OBJECT
public:
    TDistributionTablePage();
    void Show(const IntStatsInput& in);

    TStringGrid* DistributionStringGrid;
    QChartView* SCurveChart;
    QLineSeries* Series6;
    QLineSeries* Series7;
};
