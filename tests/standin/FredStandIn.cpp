// Serves the service answers of tests/fixtures/fred_xml on 127.0.0.1 so that the update window can be
// tried by hand without the real service: set "FRED base URL" to the address it prints and any
// 32-digit key. It stops by itself after ten minutes or 200 requests.
//     fred_stand_in [port]
#include "StandInServer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const quint16 port = argc > 1 ? static_cast<quint16>(QString(argv[1]).toUInt()) : 0;
    const QString folder = QStringLiteral(GEN_FIXTURES_DIR "/fred_xml");
    const int lifetimeMs = 10 * 60 * 1000;
    StandInServer server([&folder](const QUrl& request) { return FixtureAnswer(folder, SeriesOf(request)); },
                         QHostAddress::LocalHost, port, 200, lifetimeMs);
    if (!server.Listening()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 1;
    }
    std::printf("FRED base URL: %s\n", server.BaseUrl().toUtf8().constData());
    std::fflush(stdout);
    QTimer::singleShot(lifetimeMs, &application, &QCoreApplication::quit);
    QObject::connect(&server, &QObject::destroyed, &application, &QCoreApplication::quit);
    const int status = application.exec();
    std::printf("%zu requests served\n", server.requests.size());
    return status;
}
