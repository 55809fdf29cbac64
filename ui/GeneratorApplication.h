#pragma once
// The application object: it shows an exception that escapes an event handler in an error box and lets
// the program go on. (Handlers connected to signals catch their own: ui/services/HandlerGuard.h.)
#include "ui/services/HandlerGuard.h"

#include <QApplication>

class GeneratorApplication : public QApplication {
    Q_OBJECT
public:
    GeneratorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};


// QApplication adopts the user's locale for the C library; the engine's numbers must read and write
// with "." whatever the user's decimal mark is.
void PinNumberLocale();
