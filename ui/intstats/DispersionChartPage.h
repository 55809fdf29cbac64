#pragma once
// The interest-rate statistics page "Dispersion chart": seven percentile lines (99% to 1%) of the chosen
// maturity's rate at every future year-end of the set.
#include <QWidget>

#include <array>

struct IntStatsInput;
class QChartView;
class QLineSeries;

class TDispersionChartPage : public QWidget {
    Q_OBJECT
public:
    TDispersionChartPage();
    void Show(const IntStatsInput& in);

    QChartView* DispersionChart;
    // "99%" .. "1%", named Series12 .. Series18.
    std::array<QLineSeries*, 7> Lines;
};
