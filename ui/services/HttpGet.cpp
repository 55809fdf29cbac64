#include "ui/services/HttpGet.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

QString Seconds(int ms) { return QString::number(ms / 1000.0); }

QString Size(qint64 bytes)
{
    constexpr qint64 kMiB = qint64{1} << 20;
    return bytes % kMiB == 0 ? QStringLiteral("%1 MiB").arg(bytes / kMiB) : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

HttpGetOutcome SynchronousGet(QNetworkAccessManager& manager, const QUrl& url, const HttpGetLimits& limits)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(limits.silenceMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));

    enum class Stop { None, Deadline, TooLarge } stop = Stop::None;
    QByteArray body;
    auto stopWith = [&](Stop why) {
        if (stop != Stop::None || reply->isFinished()) return;
        stop = why;
        reply->abort();
    };
    // The body is taken as it arrives, so that the reply never holds more than the limit.
    auto take = [&] {
        body += reply->readAll();
        if (body.size() > limits.maxBodyBytes) stopWith(Stop::TooLarge);
    };
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { stopWith(Stop::Deadline); });
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
            // An announced length above the limit is refused before a byte of it is held.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limits.maxBodyBytes) stopWith(Stop::TooLarge);
        });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        deadline.start(limits.deadlineMs);
        // A quit before exec would be lost: the loop only runs while the reply is unfinished.
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (stop == Stop::None) {
        body += reply->readAll();
        if (body.size() > limits.maxBodyBytes) stop = Stop::TooLarge;
    }

    HttpGetOutcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (stop == Stop::TooLarge) {
        outcome.errorText = QStringLiteral("The answer from %1 is longer than %2, far more than an answer of one "
                                           "month; it was not read.")
                                .arg(url.host(), Size(limits.maxBodyBytes));
    } else if (stop == Stop::Deadline) {
        outcome.errorText = QStringLiteral("No complete answer from %1 within %2 seconds.")
                                .arg(url.host(), Seconds(limits.deadlineMs));
    } else if (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError) {
        outcome.answered = true;
        outcome.status = status.toInt();
        outcome.body = body;
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Nothing else cancels the request: the silence limit did, and Qt's own text does not say so.
        outcome.errorText = QStringLiteral("No answer from %1 within %2 seconds.").arg(url.host(), Seconds(limits.silenceMs));
    } else {
        outcome.errorText = reply->errorString();
    }
    return outcome;
}
