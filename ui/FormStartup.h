#pragma once
// The introduction shown at start-up while "Show startup screen" is "Yes", and from Help | Show startup
// message: how the program is operated, a way to the user guide, and a box to stop showing it.
#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TStartupForm;
extern TStartupForm* StartupForm;

class TStartupForm : public QWidget {
    Q_OBJECT
public:
    // A window of its own (no owner: it belongs to the application, not to the control panel).
    explicit TStartupForm(QWidget* owner = nullptr);
    ~TStartupForm() override { if (StartupForm == this) StartupForm = nullptr; }

    void CloseButtonClick();
    void UserGuideButtonClick();

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QPushButton* UserGuideButton;
    QPushButton* CloseButton;
    QCheckBox* DoNotShowCheckBox;

protected:
    // Writes the flag however the window is closed.
    void closeEvent(QCloseEvent* event) override;
};

