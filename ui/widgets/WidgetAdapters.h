#pragma once
// The progress bars and status labels that windows hand to the models, seen through the engine's interfaces.
#include "data/UiSeams.h"

#include <QPointer>

class QLabel;
class QProgressBar;

class QProgressBarAdapter : public ProgressBarInterface {
public:
    explicit QProgressBarAdapter(QProgressBar* bar) : bar(bar) {}
    void SetMax(int max) override;
    int Max() const override;
    void SetPosition(int position) override;
    int Position() const override;
    void SetVisible(bool visible) override;

private:
    QPointer<QProgressBar> bar;
};

class QLabelStatusAdapter : public StatusLabelInterface {
public:
    explicit QLabelStatusAdapter(QLabel* label) : label(label) {}
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetVisible(bool visible) override;

private:
    QPointer<QLabel> label;
};
