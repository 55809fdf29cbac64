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
    // Without an answer (no connection, a TLS failure, the time-out): the network layer's reason, which
    // may quote the request's address.
    QString errorText;
};

// Gives up when no byte has moved for transferTimeoutMs. Redirects are not followed: the answer of the
// address asked is the answer.
HttpGetOutcome SynchronousGet(QNetworkAccessManager& manager, const QUrl& url, int transferTimeoutMs);
