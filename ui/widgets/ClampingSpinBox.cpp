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

namespace {

// The brought-to-limit words that a status line shows and the box they are about, kept beside the line.
class LimitNote : public QObject {
public:
    explicit LimitNote(QLabel& status) : QObject(&status) { setObjectName(kName); }
    static constexpr char kName[] = "BroughtToLimitNote";
    const QSpinBox* box = nullptr;
    QString text;
};

LimitNote* FindNote(QLabel& status)
{
    return dynamic_cast<LimitNote*>(status.findChild<QObject*>(LimitNote::kName, Qt::FindDirectChildrenOnly));
}

// Takes the words away when status still shows them: those about box, or about any box when box is null.
void TakeNote(QLabel& status, const QSpinBox* box)
{
    LimitNote* note = FindNote(status);
    if (!note || note->text.isEmpty() || (box && note->box != box)) return;
    if (status.text() == note->text) {
        status.clear();
        status.hide();
    }
    note->text.clear();
    note->box = nullptr;
}

} // namespace

void TellBroughtToLimit(QSpinBox& box, const QString& field, QLabel& status)
{
    auto* clamping = qobject_cast<TClampingSpinBox*>(&box);
    if (!clamping) return;
    LimitNote* note = FindNote(status);
    if (!note) note = new LimitNote(status);
    QObject::connect(clamping, &TClampingSpinBox::broughtToLimit, note,
                     [&box, field, &status, note](const QString& typed, int used) {
                         note->box = &box;
                         note->text = BroughtToLimitText(field, typed, used, box);
                         status.setText(note->text);
                         status.show();
                     });
    // The box brings a number to its limit by setting it, so that text is within the range too; the words
    // come right after it.
    QObject::connect(&box, &QSpinBox::textChanged, note, [&box, &status](const QString& text) {
        bool number = false;
        const long long held = text.trimmed().toLongLong(&number);
        if (number && held >= box.minimum() && held <= box.maximum()) TakeNote(status, &box);
    });
}

void ClearBroughtToLimit(QLabel& status) { TakeNote(status, nullptr); }
