#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Aborts when the connection is not up within this time.
    std::chrono::milliseconds connectTimeout{12'000};
    // Aborts after this long without any byte moving either way. A slow but
    // live transfer is never cut.
    std::chrono::milliseconds idleTimeout{60'000};
    // Aborts when the whole exchange takes longer than this.
    std::optional<std::chrono::milliseconds> deadline;

    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    // False when no reply arrived (refused, timed out, aborted).
    bool received = false;
    int status = 0;
    QByteArray body;
    // Why nothing arrived; for debug lines only.
    QString error;

    static HttpResponse reply(int status, QByteArray body) {
        return {true, status, std::move(body), {}};
    }
    static HttpResponse failure(QString error) { return {false, 0, {}, std::move(error)}; }
};

// The one way out to the network. Never throws for network trouble: a
// failure is a response with received == false.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
};

// HTTP over QNetworkAccessManager.
class NetworkHttpTransport final : public HttpTransport {
  public:
    NetworkHttpTransport();
    ~NetworkHttpTransport() override;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

  private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
