#include "ui/GeneratorApplication.h"

#include "ui/services/HandlerGuard.h"

#include <QLocale>
#include <QPointer>

#include <clocale>

GeneratorApplication::GeneratorApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GeneratorApplication::notify(QObject* receiver, QEvent* event)
{
    // The receiver's window is named when memory ran out, unless the event took it away.
    const QPointer<QObject> place(receiver);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException(place.data());
    }
    return false;
}

void PinNumberLocale()
{
    // The C library's number functions follow LC_NUMERIC; the windows' spin boxes follow Qt's default.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}
