#pragma once
// The interest-rate statistics page "Low for long": the shares of scenarios whose 20-year rate stays low
// for ten years, or whose 10- and 30-year geometric averages of it fall below the thresholds.
#include <QWidget>

struct IntStatsInput;
class QPlainTextEdit;
class TShortSetNote;
class TStringGrid;

class TLowForLongPage : public QWidget {
    Q_OBJECT
public:
    TLowForLongPage();
    void Show(const IntStatsInput& in);

    TStringGrid* LLStringGrid;
    // Why rows are n/a on a set too short for ten or thirty years; hidden otherwise.
    TShortSetNote* LLNoteLabel;
    QPlainTextEdit* LLMemo;
};
