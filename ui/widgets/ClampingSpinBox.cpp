#include "ui/widgets/ClampingSpinBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

TClampingSpinBox::TClampingSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // A number is brought to the nearest limit by fixup; anything else goes back to the value as it was,
    // never to the minimum.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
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

void TClampingSpinBox::TellIfBrought(const QString& typed)
{
    bool number = false;
    const long long value = typed.trimmed().toLongLong(&number);
    if (number && value != this->value()) emit broughtToLimit(typed.trimmed(), this->value());
}

void TClampingSpinBox::keyPressEvent(QKeyEvent* event)
{
    const bool ending = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineEdit()->displayText();
    QSpinBox::keyPressEvent(event);
    if (ending) TellIfBrought(typed);
}

void TClampingSpinBox::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->displayText();
    QSpinBox::focusOutEvent(event);
    TellIfBrought(typed);
}

QString BroughtToLimitText(const QString& field, const QString& typed, int used, const QSpinBox& box)
{
    return QString("%1: %2 is outside %3 to %4, so %5 is used.")
        .arg(field, typed)
        .arg(box.minimum())
        .arg(box.maximum())
        .arg(used);
}

void TellBroughtToLimit(QSpinBox& box, const QString& field, QLabel& status)
{
    auto* clamping = qobject_cast<TClampingSpinBox*>(&box);
    if (!clamping) return;
    QObject::connect(clamping, &TClampingSpinBox::broughtToLimit, &status, [&box, field, &status](const QString& typed, int used) {
        status.setText(BroughtToLimitText(field, typed, used, box));
        status.show();
    });
}
