#include "StandInServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A request line and headers longer than this are not a request of the window's.
constexpr int kMaxRequestBytes = 64 * 1024;

// Gives the reason phrase for the status line; any other status gets the generic "Status".
QByteArray Reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

StandInServer::StandInServer(Responder responder, const QHostAddress& address, quint16 port, int maxRequests,
                             int lifetimeMs)
    : responder(std::move(responder)), address(address), server(new QTcpServer(this)), lifetime(new QTimer(this)),
      maxRequests(maxRequests)
{
    // The result of listen is not kept; callers learn of a failure through Listening().
    server->listen(address, port);
    connect(server, &QTcpServer::newConnection, this, [this] { Accept(); });
    lifetime->setSingleShot(true);
    connect(lifetime, &QTimer::timeout, this, [this] { ShutDown(); });
    lifetime->start(lifetimeMs);
}

StandInServer::~StandInServer() { ShutDown(); }

bool StandInServer::Listening() const { return server->isListening(); }

quint16 StandInServer::Port() const { return server->serverPort(); }

QString StandInServer::BaseUrl() const
{
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol ? "[" + address.toString() + "]"
                                                                             : address.toString();
    return QStringLiteral("http://%1:%2/fred/").arg(host).arg(Port());
}

void StandInServer::ShutDown()
{
    server->close();
    for (QTcpSocket* socket : open) {
        // Disconnecting this object's slots first keeps the disconnected handler from erasing from
        // open during the loop.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    open.clear();
}

std::vector<QString> StandInServer::SeriesRequested() const
{
    std::vector<QString> series;
    for (const QUrl& request : requests) series.push_back(SeriesOf(request));
    return series;
}

void StandInServer::Accept()
{
    // Takes every queued connection, since one newConnection signal may stand for several.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        open.push_back(socket);
        auto* pending = new QByteArray;
        // Only these lambdas hold the pending buffer, and it is freed when its socket is
        // destroyed.
        connect(socket, &QObject::destroyed, [pending] { delete pending; });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] { Serve(socket, pending); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            std::erase(open, socket);
            socket->deleteLater();
        });
    }
}

void StandInServer::Serve(QTcpSocket* socket, QByteArray* pending)
{
    // Bytes may arrive in pieces, so they gather until the blank line that ends the headers.
    pending->append(socket->readAll());
    const qsizetype end = pending->indexOf("\r\n\r\n");
    if (end < 0) {
        // If no blank line arrives within 64 KiB the connection is cut, which bounds the buffer.
        if (pending->size() > kMaxRequestBytes) socket->abort();
        return;
    }
    // Only the request line is read, so "GET /fred/...?series_id=X HTTP/1.1" splits into three
    // parts; headers and any body are ignored.
    const QList<QByteArray> requestLine = pending->left(pending->indexOf("\r\n")).split(' ');
    pending->clear();
    if (requestLine.size() != 3 || requestLine[0] != "GET" || static_cast<int>(requests.size()) >= maxRequests) {
        socket->abort();
        return;
    }
    const QUrl request = QUrl::fromEncoded(requestLine[1]);
    requests.push_back(request);
    // Reaching the limit stops new connections while the open ones carry on.
    if (static_cast<int>(requests.size()) >= maxRequests) server->close();
    const StandInAnswer answer = responder(request);
    switch (answer.kind) {
    case StandInAnswer::Kind::Drop: socket->abort(); return;
    // A hung socket stays in open until ShutDown aborts it.
    case StandInAnswer::Kind::Hang: return;
    case StandInAnswer::Kind::Reply:
    case StandInAnswer::Kind::Endless:
    case StandInAnswer::Kind::Trickle: break;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + Reason(answer.status) + "\r\n";
    reply += "Content-Type: text/xml; charset=utf-8\r\n";
    // Endless announces no length, so the client cannot tell where the body ends.
    if (answer.kind != StandInAnswer::Kind::Endless)
        reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    reply += "Connection: close\r\n\r\n";
    if (answer.kind == StandInAnswer::Kind::Trickle) {
        socket->write(reply);
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body = answer.body, sent = qsizetype{0}]() mutable {
            if (sent == body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            // Each tick sends one byte, so a 3-byte body takes three ticks, and the fourth tick
            // stops the timer and closes the connection.
            socket->write(body.mid(sent++, 1));
        });
        timer->start(answer.trickleMs);
        return;
    }
    reply += answer.body;
    socket->write(reply);
    if (answer.kind == StandInAnswer::Kind::Endless) {
        // More filler whenever the client has taken most of what was sent; a bound far beyond any limit of
        // the client's keeps a broken test from filling the disk or the memory.
        const QByteArray filler(64 * 1024, ' ');
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket, filler, sent = qint64{0}]() mutable {
            constexpr qint64 kBound = qint64{1} << 30;
            // Tops the queue up while fewer than four fillers (256 KiB) are waiting, and stops
            // once 1 GiB has been sent in total.
            while (socket->bytesToWrite() < 4 * filler.size() && sent < kBound) {
                socket->write(filler);
                sent += filler.size();
            }
        });
        return;
    }
    // disconnectFromHost closes the connection after the queued reply has been written.
    socket->disconnectFromHost();
}

QByteArray FixtureFile(const QString& folder, const QString& name)
{
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

StandInAnswer FixtureAnswer(const QString& folder, const QString& seriesId)
{
    const QStringList names = QDir(folder).entryList({seriesId + "_2024-02_*.xml"}, QDir::Files);
    // Exactly one file must match; an empty id, no match or several matches all get the 400 error
    // fixture.
    if (seriesId.isEmpty() || names.size() != 1)
        return {StandInAnswer::Kind::Reply, 400, FixtureFile(folder, "error_series_does_not_exist_http400.xml")};
    return {StandInAnswer::Kind::Reply, 200, FixtureFile(folder, names.first())};
}

// A request without series_id gives an empty id, which FixtureAnswer answers with status 400.
QString SeriesOf(const QUrl& request) { return QUrlQuery(request).queryItemValue("series_id"); }
