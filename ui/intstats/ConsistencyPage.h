#pragma once
// The interest-rate statistics page "Consistency": the expected future value, month by month to the
// chosen maturity, of its zero-coupon bond against a money-market fund.
#include <QWidget>

struct IntStatsInput;
class QChartView;
class QLabel;
class QLineSeries;

class TConsistencyPage : public QWidget {
    Q_OBJECT
public:
    TConsistencyPage();
    void Show(const IntStatsInput& in);

    QChartView* ConsistencyChart;
    QLineSeries* Series8;
    QLineSeries* Series9;
    QWidget* Panel5;
    QLabel* ConsistencyLabel;
};
