#include "ui/widgets/WidgetAdapters.h"

#include <QLabel>
#include <QProgressBar>

// A model may outlive the window that handed it these widgets: once they are gone, calls do nothing.

void QProgressBarAdapter::SetMax(int max)
{
    if (bar) bar->setMaximum(max);
}

int QProgressBarAdapter::Max() const { return bar ? bar->maximum() : 0; }

void QProgressBarAdapter::SetPosition(int position)
{
    if (bar) bar->setValue(position);
}

int QProgressBarAdapter::Position() const { return bar ? bar->value() : 0; }

void QProgressBarAdapter::SetVisible(bool visible)
{
    if (bar) bar->setVisible(visible);
}

void QLabelStatusAdapter::SetText(const std::string& text)
{
    if (label) label->setText(QString::fromStdString(text));
}

std::string QLabelStatusAdapter::Text() const { return label ? label->text().toStdString() : std::string(); }

void QLabelStatusAdapter::SetVisible(bool visible)
{
    if (label) label->setVisible(visible);
}
