/*
 * Sends one HTTP request as a coroutine and turns the finished reply into an HttpResponse. Three
 * limits can end it early: a timer until the request is connected, Qt's own transfer time-out for
 * silence, and an optional timer over the whole exchange. The two timers share a flag that later
 * decides whether the result reads as a time-out.
 */
#include "core/platform/http_transport.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

// The first match wins: "content-type" finds "Content-Type". A missing name gives an empty array.
QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

NetworkHttpTransport::NetworkHttpTransport()
    : m_manager(std::make_unique<QNetworkAccessManager>()) {
    m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkHttpTransport::~NetworkHttpTransport() = default;

QCoro::Task<HttpResponse> NetworkHttpTransport::send(HttpRequest request) {
    QNetworkRequest req(request.url);
    for (const auto& [name, value] : request.headers) req.setRawHeader(name, value);
    // Measures silence only: the timer restarts with every byte that moves.
    req.setTransferTimeout(int(request.idleTimeout.count()));

    auto *buffer = new QBuffer;
    buffer->setData(request.body);
    buffer->open(QIODevice::ReadOnly);
    QPointer<QNetworkReply> reply = m_manager->sendCustomRequest(req, request.method, buffer);
    // The manager does not own the upload device. As a child of the reply, the buffer outlives the
    // upload and is deleted with it.
    buffer->setParent(reply);

    // Qt has no connect time-out of its own: the request counts as connected
    // once it was sent or anything came back.
    bool timedOut = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&timedOut, reply] {
        // Set before abort(), which emits finished and may resume the coroutine at once.
        timedOut = true;
        if (reply) reply->abort();
    });
    const auto connected = [&connectTimer] { connectTimer.stop(); };
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, connected);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, connected);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &connectTimer,
                     [connected](qint64 sent, qint64) {
                         if (sent > 0) connected();
                     });
    connectTimer.start(request.connectTimeout);

    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    if (request.deadline) {
        QObject::connect(&deadlineTimer, &QTimer::timeout, reply, [&timedOut, reply] {
            timedOut = true;
            if (reply) reply->abort();
        });
        deadlineTimer.start(*request.deadline);
    }

    // The wait itself has no limit (-1); only the time-outs set up above cut it short.
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    connectTimer.stop();
    deadlineTimer.stop();

    HttpResponse out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 404 with its body still counts as received. A deadline that passes after the headers came
    // does not: the partial body is dropped and the error is "timed out".
    if (status.isValid() && !timedOut) {
        out.received = true;
        out.status = status.toInt();
        out.body = reply->readAll();
    } else {
        out.error = timedOut ? QStringLiteral("timed out") : reply->errorString();
    }
    // Deferred, as the coroutine may be running inside the reply's own finished signal.
    reply->deleteLater();
    co_return out;
}
