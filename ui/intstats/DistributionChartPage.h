#pragma once
// The interest-rate statistics page "Distribution chart": the chosen maturity's rate at month 600 of
// every scenario in bins of half a percent, with the historical months scaled to the set's size beside.
#include <QWidget>

struct IntStatsInput;
class QBarSet;
class QChartView;

class TDistributionChartPage : public QWidget {
    Q_OBJECT
public:
    TDistributionChartPage();
    void Show(const IntStatsInput& in);

    QChartView* DistributionChart;
    QBarSet* Series3;
    QBarSet* Series4;
};
