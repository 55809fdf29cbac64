#pragma once
// A spin box for whole numbers that takes any number typed, even one beyond its limits, and brings it
// to the nearest limit when the typing ends (Enter or leaving the box), instead of refusing the keys;
// it then says so (broughtToLimit), so that the window can tell the value used. A text that is no
// number at all when the typing ends gives way to the box's value as it was.
#include <QSpinBox>

class QLabel;

class TClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TClampingSpinBox(QWidget* parent = nullptr);

signals:
    // typed: the number as typed (blanks around it removed); used: the limit the box holds now.
    void broughtToLimit(const QString& typed, int used);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Emits broughtToLimit when typed, a whole number, is not the value the box took.
    void TellIfBrought(const QString& typed);
};

// The status line's words for a typed value brought to a limit: what the field is, what was typed and the
// value used, with the box's range.
QString BroughtToLimitText(const QString& field, const QString& typed, int used, const QSpinBox& box);

// Shows in status (made visible) the value box used when a typed one was brought to a limit; box must be
// a TClampingSpinBox (others say nothing). field names the box in the text. The words go again once box
// holds a number within its range by other means (typed, stepped) or ClearBroughtToLimit is called.
void TellBroughtToLimit(QSpinBox& box, const QString& field, QLabel& status);
// Takes away the words of TellBroughtToLimit that status still shows (the next command runs: they have
// been read); any other text of status stays.
void ClearBroughtToLimit(QLabel& status);
