#include "ui/dialogs/QtWaitWindow.h"

#include "ui/dialogs/FormWaitMessage.h"
#include "ui/services/WindowInUse.h"

#include <memory>

QtWaitWindow::QtWaitWindow() : form(new TWaitMessageForm(WindowInUse())) { WaitMessageForm = form; }

QtWaitWindow::~QtWaitWindow()
{
    // A closed wait window stays with the window that owns it; one without an owner goes now.
    if (form && !form->parent()) delete form;
}

void QtWaitWindow::Show()
{
    if (form) form->show();
}

void QtWaitWindow::SetText(const std::string& text)
{
    if (form) form->SetMessage(text);
}

void QtWaitWindow::Close()
{
    if (form) form->close();
}

void InstallQtWaitWindows()
{
    SetWaitWindowFactory([]() -> std::unique_ptr<WaitWindowInterface> { return std::make_unique<QtWaitWindow>(); });
}
