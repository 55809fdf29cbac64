#pragma once
// The interest-rate statistics page "Dispersion table": the percentiles of the chosen maturity's rate at
// the set's future year-ends, one column per horizon.
#include <QWidget>

struct IntStatsInput;
class QLabel;
class TStringGrid;

class TDispersionTablePage : public QWidget {
    Q_OBJECT
public:
    TDispersionTablePage();
    void Show(const IntStatsInput& in);

    QLabel* DispersionTablePanel;
    TStringGrid* DispersionStringGrid;
};
