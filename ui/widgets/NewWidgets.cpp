/*
 * Factory functions that create a Qt control under parent, give it the object name passed in and
 * return it.
 */
#include "ui/widgets/NewWidgets.h"

#include "ui/widgets/ClampingSpinBox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

QLabel* NewLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QPlainTextEdit* NewMemo(QWidget* parent, const char* name, const QStringList& lines)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setPlainText(lines.join('\n'));
    return memo;
}

QSpinBox* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int step, int value)
{
    // A number typed beyond the range is brought to the nearest limit (and said so), never to the minimum.
    auto* edit = new TClampingSpinBox(parent);
    edit->setObjectName(name);
    // The range is set before the value, because a spin box starts at 0 to 99 and would hold a
    // value of 500 at 99.
    edit->setRange(min, max);
    edit->setSingleStep(step);
    edit->setValue(value);
    return edit;
}

QWidget* NewTabSheet(QTabWidget* pages, const char* name, const QString& caption)
{
    // Made without a parent; addTab gives the page to the tab widget.
    auto* page = new QWidget;
    page->setObjectName(name);
    pages->addTab(page, caption);
    return page;
}
