#pragma once
// A framed group of radio buttons, one per item, of which exactly one is selected: ItemIndex is the
// selected item's position. Clicking an item selects it and emits Click.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, const QString& name);

    int ItemIndex() const;
    // Selects item index; a change of selection emits Click, as a click does.
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int Count() const;

signals:
    void Click();

private:
    QButtonGroup* group;
};
