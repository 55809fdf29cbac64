#pragma once
// The interest-rate statistics page "Voltility": the realised volatility of the chosen maturity's rate
// over the last year of each scenario, averaged by the band of the 3-month rate at the start of that year.
#include <QWidget>

struct IntStatsInput;
class QLabel;
class QPlainTextEdit;
class TShortSetNote;
class TStringGrid;

class TVolatilityPage : public QWidget {
    Q_OBJECT
public:
    TVolatilityPage();
    void Show(const IntStatsInput& in);

    QLabel* VolatilityPanel;
    TStringGrid* VolatilityStringGrid;
    // Why the averages are n/a on a set too short to have a last year; hidden otherwise.
    TShortSetNote* VolatilityNoteLabel;
    QPlainTextEdit* VolatilityMemo;
};
