#include "ui/services/HandlerGuard.h"

#include "data/MemoryFailure.h"
#include "data/UiSeams.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <string>

namespace {

// The title of the window that where belongs to; empty when it belongs to none.
std::string WindowTitleOf(QObject* where)
{
    for (QObject* o = where; o; o = o->parent())
        if (auto* widget = qobject_cast<QWidget*>(o)) return widget->window()->windowTitle().toStdString();
    return std::string();
}

} // namespace

void ShowCurrentException(QObject* where)
{
    std::string text;
    try {
        throw;
    } catch (const std::exception& e) {
        // The bare "std::bad_alloc" would tell the user nothing: the command's place is said instead.
        if (IsMemoryFailure(e)) {
            const std::string window = WindowTitleOf(where);
            text = "There was not enough memory to finish this command" +
                   (window.empty() ? std::string() : " in the window \"" + window + "\"") + ".";
        } else {
            text = e.what();
        }
    } catch (...) {
    }
    ShowMessageBox(text, QCoreApplication::applicationName().toStdString(), MessageIcon::Error);
}

void RunGuarded(const std::function<void()>& handler, QObject* where)
{
    // The handler may close its window: a window gone by then is named no more.
    const QPointer<QObject> place(where);
    try {
        handler();
    } catch (...) {
        ShowCurrentException(place.data());
    }
}
