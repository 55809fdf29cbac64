/*
 * A group box whose radio buttons are numbered by position in a QButtonGroup, the ids that
 * ItemIndex, Item and SetItemIndex use.
 */
#include "ui/widgets/RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, const QString& name)
    : QGroupBox(caption, parent), group(new QButtonGroup(this))
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    for (qsizetype k = 0; k < items.size(); ++k) {
        auto* button = new QRadioButton(items[k], this);
        button->setObjectName(name + QString::number(k));
        group->addButton(button, static_cast<int>(k));
        layout->addWidget(button);
    }
    layout->addStretch();
    // Nothing can be connected to Click yet; with no items no button is checked and ItemIndex
    // gives -1.
    SetItemIndex(0);
    // Only user clicks reach idClicked; SetItemIndex emits Click itself for a change it makes.
    connect(group, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
}

int TRadioGroup::ItemIndex() const { return group->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    QAbstractButton* button = group->button(index);
    // A missing index or the item already selected changes nothing and emits nothing.
    if (!button || button->isChecked()) return;
    button->setChecked(true);
    emit Click();
}

QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group->button(index)); }

int TRadioGroup::Count() const { return static_cast<int>(group->buttons().size()); }
