#include "ui/widgets/MonthSpinEdit.h"

#include "data/HistoricalCurves.h"
#include "data/UiSeams.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {

bool IsCalendarMonth(int yyyymm)
{
    const int month = yyyymm % 100;
    return yyyymm > 0 && month >= 1 && month <= 12;
}

int NextCalendarMonth(int yyyymm) { return yyyymm % 100 == 12 ? yyyymm + 89 : yyyymm + 1; }
int PreviousCalendarMonth(int yyyymm) { return yyyymm % 100 == 1 ? yyyymm - 89 : yyyymm - 1; }

int CalendarMonthsFrom(int first, int last) { return (last / 100 - first / 100) * 12 + last % 100 - first % 100 + 1; }

} // namespace

TMonthSpinEdit::TMonthSpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, 999912);
    // A text that is not a month offered goes back to the edit's month: never to a limit of the range.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

void TMonthSpinEdit::OfferHistoryMonths(const HistoricalCurvesClass& history)
{
    calendar = false;
    months.clear();
    for (const auto& entry : history.curves) months.push_back(entry.first);
    if (months.empty()) {
        setRange(0, 0);
        setEnabled(false);
        return;
    }
    setRange(months.front(), months.back());
}

void TMonthSpinEdit::OfferCalendarMonths(int first, int last)
{
    calendar = true;
    months.clear();
    setRange(first, last);
}

bool TMonthSpinEdit::Offers(int yyyymm) const
{
    if (yyyymm < minimum() || yyyymm > maximum()) return false;
    if (calendar) return IsCalendarMonth(yyyymm);
    return std::binary_search(months.begin(), months.end(), yyyymm);
}

bool TMonthSpinEdit::HasGaps() const
{
    if (calendar || months.empty()) return false;
    return static_cast<int>(months.size()) < CalendarMonthsFrom(months.front(), months.back());
}

bool TMonthSpinEdit::Taken(const QString& text) const
{
    // The edit's own month (even one set by the program that it does not offer) is nothing typed.
    if (text.trimmed() == textFromValue(value())) return true;
    QString copy = text;
    int pos = 0;
    return validate(copy, pos) == QValidator::Acceptable;
}

QValidator::State TMonthSpinEdit::validate(QString& text, int&) const
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return QValidator::Intermediate;
    if (typed.size() > 6) return QValidator::Invalid;
    for (const QChar c : typed)
        if (!c.isDigit() || c.unicode() > '9') return QValidator::Invalid;
    // Every digit is kept while typing, even towards a month beyond the range: only the end of the typing
    // decides, so that 202507 is never cut to 20250.
    return typed.size() == 6 && Offers(typed.toInt()) ? QValidator::Acceptable : QValidator::Intermediate;
}

void TMonthSpinEdit::fixup(QString&) const
{
    // Nothing is made of a text that is not a month offered: the edit keeps its month.
}

int TMonthSpinEdit::Stepped(int steps) const
{
    int at = value();
    if (calendar) {
        for (; steps > 0 && NextCalendarMonth(at) <= maximum(); --steps) at = NextCalendarMonth(at);
        for (; steps < 0 && PreviousCalendarMonth(at) >= minimum(); ++steps) at = PreviousCalendarMonth(at);
        return at;
    }
    if (months.empty()) return at;
    // From a value the history lacks (set by the program), the first step lands on the neighbouring month.
    auto it = std::lower_bound(months.begin(), months.end(), at);
    std::ptrdiff_t index = it - months.begin();
    const bool held = it != months.end() && *it == at;
    if (steps > 0) index += held ? steps : steps - 1;
    else if (steps < 0) index += steps;
    index = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(months.size()) - 1);
    return months[static_cast<std::size_t>(index)];
}

void TMonthSpinEdit::stepBy(int steps)
{
    const int target = Stepped(steps);
    if (target != value()) setValue(target);
    else lineEdit()->setText(textFromValue(value()));   // a typed text gives way to the month
    selectAll();
}

QAbstractSpinBox::StepEnabled TMonthSpinEdit::stepEnabled() const
{
    if (!isEnabled() || isReadOnly()) return StepNone;
    StepEnabled enabled = StepNone;
    if (Stepped(1) != value()) enabled |= StepUpEnabled;
    if (Stepped(-1) != value()) enabled |= StepDownEnabled;
    return enabled;
}

void TMonthSpinEdit::keyPressEvent(QKeyEvent* event)
{
    const bool ending = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!ending) {
        QSpinBox::keyPressEvent(event);
        return;
    }
    const QString typed = lineEdit()->displayText();
    const bool taken = Taken(typed);
    QSpinBox::keyPressEvent(event);
    if (taken) return;
    // The Return that ended a refused month does not go on to press the window's default button.
    event->accept();
    emit monthRefused(typed.trimmed());
}

void TMonthSpinEdit::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->displayText();
    const bool taken = Taken(typed);
    QSpinBox::focusOutEvent(event);
    if (!taken) emit monthRefused(typed.trimmed());
}

bool TMonthSpinEdit::RefusePendingText()
{
    const QString typed = lineEdit()->displayText();
    if (!isEnabled() || (Taken(typed) && valueFromText(typed.trimmed()) == value())) return false;
    if (Taken(typed)) {
        // A whole month offered that the edit has not taken yet (no keyboard tracking): it is taken now.
        setValue(valueFromText(typed.trimmed()));
        return false;
    }
    lineEdit()->setText(textFromValue(value()));
    emit monthRefused(typed.trimmed());
    return true;
}

TMonthSpinEdit* NewMonthSpinEdit(QWidget* parent, const QString& name)
{
    auto* edit = new TMonthSpinEdit(parent);
    edit->setObjectName(name);
    return edit;
}

void TellRefusedMonth(const TMonthSpinEdit& edit, const QString& typed, const QString& what, const QString& keeps)
{
    const QString range = QString("%1 to %2%3")
                              .arg(edit.minimum())
                              .arg(edit.maximum())
                              .arg(edit.HasGaps() ? QString(", with gaps") : QString());
    const QString text = QString("\"%1\" is not %2 (%3). The month stays %4, and %5 with it.")
                             .arg(typed, what, range)
                             .arg(edit.value())
                             .arg(keeps);
    ShowMessageBox(text.toStdString(), "Information", MessageIcon::Information);
}

MonthChange StepMonthPart(QSpinBox& edit)
{
    const int v = edit.value();
    if (v < edit.minimum() || v > edit.maximum()) return MonthChange::OutOfRange;
    const int month = v % 100;
    int corrected = v;
    if (month == 13) corrected = v + 88;
    else if (month == 0) corrected = v - 88;
    corrected = qBound(edit.minimum(), corrected, edit.maximum());
    // A range that ends on real months always holds the corrected month; any other leaves v as it is.
    if (corrected == v) return MonthChange::Ready;
    edit.setValue(corrected);
    return MonthChange::Corrected;
}
