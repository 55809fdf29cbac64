#pragma once
// A stand-in for the economic-data web service: a plain HTTP server on a loopback address that answers
// each GET from a responder and records what was asked. It runs on the thread that made it (the
// requests' local event loops serve it), takes at most maxRequests requests, and shuts itself down
// after lifetimeMs whatever happens.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

struct StandInAnswer {
    enum class Kind {
        Reply,   // status and body, then the connection is closed
        Drop,    // the connection is closed without a byte of answer
        Hang,    // nothing is sent until the server shuts down
        Endless, // status and body, then filler without end (no length announced) until the client leaves
        Trickle, // status, then the body one byte every trickleMs
    };
    Kind kind = Kind::Reply;
    int status = 200;
    QByteArray body;
    int trickleMs = 100;
};

class StandInServer : public QObject {
public:
    // The request's path and query in, the answer out.
    using Responder = std::function<StandInAnswer(const QUrl& request)>;

    explicit StandInServer(Responder responder, const QHostAddress& address = QHostAddress::LocalHost,
                           quint16 port = 0, int maxRequests = 100, int lifetimeMs = 120000);
    ~StandInServer() override;

    bool Listening() const;
    quint16 Port() const;
    // "http://<address>:<port>/fred/"
    QString BaseUrl() const;
    // Stops listening and closes every connection.
    void ShutDown();

    // Every request, in the order they arrived.
    std::vector<QUrl> requests;
    // The series_id of each request.
    std::vector<QString> SeriesRequested() const;

private:
    void Accept();
    void Serve(QTcpSocket* socket, QByteArray* pending);

    Responder responder;
    QHostAddress address;
    QTcpServer* server;
    QTimer* lifetime;
    int maxRequests;
    std::vector<QTcpSocket*> open;
};

// The answers copied into folder (tests/fixtures/fred_xml): each series' answer for February 2024 from
// the file named after its id, whatever month is asked; "series does not exist" with status 400 for an
// unknown id.
StandInAnswer FixtureAnswer(const QString& folder, const QString& seriesId);
QByteArray FixtureFile(const QString& folder, const QString& name);
// The series_id item of a recorded request.
QString SeriesOf(const QUrl& request);
