#pragma once

#include "core/models/stored_record.h"
#include "core/platform/http_transport.h"

#include <QList>
#include <QObject>

#include <QDateTime>

#include <deque>
#include <functional>
#include <memory>

class StoreFixture;

// A scripted server: answers from a queue of canned replies, then from a
// handler (200 with {} by default). Every request is recorded. While held,
// requests wait until release() lets them through, as a slow server would.
class FakeHttpTransport final : public QObject, public HttpTransport {
    Q_OBJECT

  public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    QCoro::Task<HttpResponse> send(HttpRequest request) override;

    void enqueue(HttpResponse response) { m_queue.push_back(std::move(response)); }
    void enqueueJson(int status, const Json& body) {
        enqueue(HttpResponse::reply(status, QByteArray::fromStdString(body.dump())));
    }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    [[nodiscard]] const Handler& handler() const { return m_handler; }

    // Holds requests whose path ends with `path` (every request when empty).
    void hold(const QString& path = {}) {
        m_holding = true;
        m_holdPath = path;
    }
    // Lets every waiting request through and stops holding.
    void release();
    // Lets the oldest waiting request through; holding goes on.
    void releaseOne();
    [[nodiscard]] int waiting() const { return m_waiting; }

    [[nodiscard]] Json lastJsonBody() const;
    [[nodiscard]] static Json jsonBody(const HttpRequest& request);
    // Requests whose URL ends with the path.
    [[nodiscard]] QList<HttpRequest> requestsTo(const QString& path) const;

    QList<HttpRequest> requests;

  signals:
    void requestArrived();
    // -1 lets every waiting request go.
    void released(int ticket);

  private:
    std::deque<HttpResponse> m_queue;
    Handler m_handler;
    bool m_holding = false;
    QString m_holdPath;
    int m_waiting = 0;
    int m_nextTicket = 0;
    QList<int> m_tickets;
};

// One fresh installation for a client-side test: an open store in a temporary
// directory, fresh state holders, the API client over `transport`, and a
// device clock that moves only when the test says so.
class ClientEnv {
  public:
    // An empty transport means a new FakeHttpTransport (see fake()).
    explicit ClientEnv(std::shared_ptr<HttpTransport> transport = {});
    ~ClientEnv();

    [[nodiscard]] FakeHttpTransport& fake() const { return *m_fake; }
    // Stores a token and a user, then drops the state holders so the
    // session restores as signed in at its next read.
    void givenSignedIn(const QString& token = QStringLiteral("tok-1"), qint64 userId = 7);
    // Drops the state holders (as a restart would) and keeps the store.
    void dropHolders();

    void advance(qint64 ms) { now = now.addMSecs(ms); }
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0));

    std::unique_ptr<StoreFixture> store;

  private:
    std::shared_ptr<HttpTransport> m_transport;
    FakeHttpTransport *m_fake = nullptr;
};

// A user map as the server sends it.
[[nodiscard]] Json userJson(qint64 id = 7,
                            const QString& email = QStringLiteral("ann@example.com"));
