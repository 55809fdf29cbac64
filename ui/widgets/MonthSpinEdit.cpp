#include "ui/widgets/MonthSpinEdit.h"

#include <QSpinBox>

QSpinBox* NewMonthSpinEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(name);
    edit->setRange(0, 999912);
    // A typed month outside the range is brought into it when the field loses the focus.
    edit->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return edit;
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
