#pragma once
// One HTTP GET that returns only when its answer has arrived or it has failed: the request runs in a
// local event loop that leaves out user input, so the windows repaint but nothing the user does starts
// meanwhile.
#include <QByteArray>
#include <QString>

class QNetworkAccessManager;
class QUrl;

struct HttpGetOutcome {
    // An answer with an HTTP status arrived (whatever the status); body holds it.
    bool answered = false;
    int status = 0;
    QByteArray body;
    // Without an answer (no connection, a TLS failure, a limit below reached): the reason, which for the
    // network layer's own failures may quote the request's address.
    QString errorText;
};

// What one request may take. A server that sends without end, or a byte now and then, must not hold the
// window or fill the memory.
struct HttpGetLimits {
    int silenceMs = 30000;                      // no byte has moved for this long
    int deadlineMs = 60000;                     // the whole request, from sending to the answer's last byte
    qint64 maxBodyBytes = qint64{1} << 20;      // the answer's body, as it arrives (after decompression)
};

// Gives up at the first limit reached. Redirects are not followed: the answer of the address asked is
// the answer.
HttpGetOutcome SynchronousGet(QNetworkAccessManager& manager, const QUrl& url, const HttpGetLimits& limits);
