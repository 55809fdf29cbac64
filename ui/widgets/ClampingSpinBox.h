#pragma once
// A spin box for whole numbers that takes any number typed, even one beyond its limits, and brings it
// to the nearest limit when the typing ends (Enter or leaving the box), instead of refusing the keys.
#include <QSpinBox>

class TClampingSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};
