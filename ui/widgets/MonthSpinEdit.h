#pragma once
// Spin edits that hold a month as the integer YYYYMM. Stepping past December or before January gives a
// month part of 13 or 00; the change handler asks StepMonthPart what to do with the new value.
class QSpinBox;
class QString;
class QWidget;

QSpinBox* NewMonthSpinEdit(QWidget* parent, const QString& name);

enum class MonthChange {
    OutOfRange,   // outside the edit's range (a partly typed month): do nothing
    Corrected,    // month 13 or 00 was replaced by the real month; the handler has run again for it
    Ready,        // a value to act on
};
// Month 13 becomes January of the next year (+88), month 00 December of the previous year (-88). The edit
// keeps the new value within its range, and its change signal runs the handler again for it.
MonthChange StepMonthPart(QSpinBox& edit);
