#include "ui/GeneratorApplication.h"

#include "data/UiSeams.h"

#include <QLocale>

#include <clocale>
#include <exception>

GeneratorApplication::GeneratorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GeneratorApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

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

void PinNumberLocale()
{
    // The C library's number functions follow LC_NUMERIC; the windows' spin boxes follow Qt's default.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}
