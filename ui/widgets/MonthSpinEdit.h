#pragma once
// Spin edits that hold a month as the integer YYYYMM. The edit offers a set of months: those of the
// historical curves (gaps included) or every calendar month of a range. A typed text becomes the edit's
// month only when it is one of them; any other text, on Return or when the field loses the focus, is
// refused (monthRefused) and the edit keeps its month, never taking the first or last one in its place.
// The arrows step to the next or previous month offered, across gaps and the turn of the year.
#include <QSpinBox>

#include <vector>

class HistoricalCurvesClass;
class QString;
class QWidget;

class TMonthSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TMonthSpinEdit(QWidget* parent = nullptr);

    // The months of the history, ascending; the range becomes the first to the last. No month: the range
    // is 0 .. 0 and the edit disabled.
    void OfferHistoryMonths(const HistoricalCurvesClass& history);
    // Every calendar month from first to last (YYYYMM).
    void OfferCalendarMonths(int first, int last);
    bool Offers(int yyyymm) const;
    // Whether the offered history months leave out any calendar month between the first and the last.
    bool HasGaps() const;

    // A text typed but not taken yet (neither Return nor a focus change since): refused as on Return.
    // True when there was such a text (the edit then shows its month again).
    bool RefusePendingText();
    // The arrows, the wheel and Page Up/Down: steps months offered away, held at the first and last.
    void stepBy(int steps) override;

signals:
    // typed: the text as it stood, blanks around it removed. The edit's month has not changed.
    void monthRefused(const QString& typed);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool Taken(const QString& text) const;
    // The offered month steps months away from value() (held at the first and last one).
    int Stepped(int steps) const;

    std::vector<int> months;   // the history's months; empty for calendar months
    bool calendar = false;
};

TMonthSpinEdit* NewMonthSpinEdit(QWidget* parent, const QString& name);

// The window's "Information" box for a refused month: what was typed, the months the edit offers and the
// month it keeps; keeps is the window's own words on what stays as it was ("the starting curve", ...).
void TellRefusedMonth(const TMonthSpinEdit& edit, const QString& typed, const QString& what, const QString& keeps);

enum class MonthChange {
    OutOfRange,   // outside the edit's range (a partly typed month): do nothing
    Corrected,    // month 13 or 00 was replaced by the real month; the handler has run again for it
    Ready,        // a value to act on
};
// Month 13 becomes January of the next year (+88), month 00 December of the previous year (-88). The edit
// keeps the new value within its range, and its change signal runs the handler again for it.
MonthChange StepMonthPart(QSpinBox& edit);
