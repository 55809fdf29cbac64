#include "ui/services/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

HttpGetOutcome SynchronousGet(QNetworkAccessManager& manager, const QUrl& url, int transferTimeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    HttpGetOutcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        outcome.answered = true;
        outcome.status = status.toInt();
        outcome.body = reply->readAll();
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Nothing else cancels the request: the time-out did, and Qt's own text does not say so.
        outcome.errorText = QStringLiteral("No answer from %1 within %2 seconds.")
                                .arg(url.host())
                                .arg(transferTimeoutMs / 1000.0);
    } else {
        outcome.errorText = reply->errorString();
    }
    return outcome;
}
