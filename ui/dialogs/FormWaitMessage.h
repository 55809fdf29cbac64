#pragma once
// A modeless window with one line of status text, shown while long file operations run.
#include <QWidget>

#include <string>

class QLabel;

class TWaitMessageForm : public QWidget {
    Q_OBJECT
public:
    explicit TWaitMessageForm(QWidget* owner);
    ~TWaitMessageForm() override;

    // Shows text and draws it at once, before the caller's next unit of work.
    void SetMessage(const std::string& text);

    QLabel* MessageLabel;
};

// The newest wait window.
extern TWaitMessageForm* WaitMessageForm;
