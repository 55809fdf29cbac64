#pragma once
// The engine's wait window (data/UiSeams.h) as a TWaitMessageForm shown over the window in use.
#include "data/UiSeams.h"

#include <QPointer>

class TWaitMessageForm;

class QtWaitWindow : public WaitWindowInterface {
public:
    // A new wait window, owned by the window in use (none when no window has been in use), stored in
    // WaitMessageForm.
    QtWaitWindow();
    ~QtWaitWindow() override;
    void Show() override;
    void SetText(const std::string& text) override;
    void Close() override;

private:
    QPointer<TWaitMessageForm> form;
};

// Makes every wait window the engine asks for a QtWaitWindow.
void InstallQtWaitWindows();
