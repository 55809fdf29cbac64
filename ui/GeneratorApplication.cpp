#include "ui/GeneratorApplication.h"

#include "ui/services/HandlerGuard.h"

#include <QLocale>

#include <clocale>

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

void PinNumberLocale()
{
    // The C library's number functions follow LC_NUMERIC; the windows' spin boxes follow Qt's default.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}
