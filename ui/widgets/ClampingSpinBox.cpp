#include "ui/widgets/ClampingSpinBox.h"

#include <algorithm>

TClampingSpinBox::TClampingSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State TClampingSpinBox::validate(QString& text, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Invalid) return state;
    // A whole number outside the limits is kept while typing; the spin box corrects it to the nearest limit.
    bool number = false;
    text.trimmed().toLongLong(&number);
    return number ? QValidator::Intermediate : state;
}

void TClampingSpinBox::fixup(QString& text) const
{
    bool number = false;
    const long long typed = text.trimmed().toLongLong(&number);
    if (number) text = textFromValue(static_cast<int>(std::clamp<long long>(typed, minimum(), maximum())));
    else QSpinBox::fixup(text);
}
