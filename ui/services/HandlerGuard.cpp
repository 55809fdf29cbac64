#include "ui/services/HandlerGuard.h"

#include "data/UiSeams.h"

#include <QCoreApplication>

#include <exception>
#include <string>

void ShowCurrentException()
{
    std::string text;
    try {
        throw;
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
    }
    ShowMessageBox(text, QCoreApplication::applicationName().toStdString(), MessageIcon::Error);
}

void RunGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        ShowCurrentException();
    }
}
