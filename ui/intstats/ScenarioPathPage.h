#pragma once
// The interest-rate statistics page "Scenario Paths": the 1-year and 20-year rates of one chosen scenario,
// month by month.
#include <QWidget>

struct IntStatsInput;
class QChartView;
class QLabel;
class QLineSeries;
class QSpinBox;

class TScenarioPathPage : public QWidget {
    Q_OBJECT
public:
    TScenarioPathPage();
    void Show(const IntStatsInput& in);
    // Brings a number outside the spin edit's limits back to the nearest limit without a change signal.
    void HoldScenarioNumberInRange();

    QWidget* Panel7;
    QLabel* Label2;
    QSpinBox* ScenarioNumSpinEdit;
    QChartView* PathChart;
    QLineSeries* Series10;
    QLineSeries* Series11;
};
