#pragma once

#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/db/trusted_clock.h"
#include "core/platform/http_transport.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"

#include "support/fake_secure_storage.h"
#include "support/store_fixture.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QCoroTimer>
#include <QHash>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>

// The real network with faults on demand, for the requests to `faultPath` only.
class FaultyTransport final : public HttpTransport {
  public:
    enum class Fault {
        None,
        // The server gets the request and commits; its reply is lost.
        DropReplyAfterCommit,
        Answer500Html,
        AnswerGarbage,
        // The server answers; the reply waits until release().
        HoldReply,
        // The request waits until release(), then goes to the server.
        HoldRequest,
    };

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        const bool isSync = request.url.path().endsWith(QStringLiteral("/api/v1/") + faultPath);
        const Fault now = isSync ? fault : Fault::None;
        if (now == Fault::Answer500Html)
            co_return HttpResponse::reply(500, "<html><body>Internal error</body></html>");
        if (now == Fault::AnswerGarbage) co_return HttpResponse::reply(200, "{\"pull\": [tru");
        if (now == Fault::HoldRequest) co_await waitForRelease();
        HttpResponse response = co_await m_inner.send(std::move(request));
        if (now == Fault::DropReplyAfterCommit) co_return HttpResponse::failure("connection reset");
        if (now == Fault::HoldReply) co_await waitForRelease();
        co_return response;
    }

    void release() { m_released = true; }
    // Holds again from the next fault on.
    void rearm() { m_released = false; }

    Fault fault = Fault::None;
    QString faultPath = QStringLiteral("sync");
    int holding = 0;

  private:
    QCoro::Task<void> waitForRelease() {
        ++holding;
        while (!m_released) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --holding;
    }

    NetworkHttpTransport m_inner;
    bool m_released = false;
};

// The real network with the requests to chosen paths held: before they are
// sent or after the server answered, until released or for a time. A held
// request stays held by its gate even when the path is held anew or let go.
class GatedTransport final : public HttpTransport {
  public:
    enum class When { BeforeSending, AfterReply };

    explicit GatedTransport(
        std::shared_ptr<HttpTransport> inner = std::make_shared<NetworkHttpTransport>())
        : m_inner(std::move(inner)) {}

    // From the next request to `path` ("sync", "auth/logout") on; without a
    // time, until release(path).
    void hold(const QString& path, When when,
              std::optional<std::chrono::milliseconds> time = std::nullopt) {
        m_gates[path] = std::make_shared<Gate>(Gate{when, time});
    }
    // Lets the held requests to `path` go on and holds no more of them.
    void release(const QString& path) {
        if (const auto it = m_gates.find(path); it != m_gates.end()) {
            it->second->open = true;
            m_gates.erase(it);
        }
    }
    [[nodiscard]] int holding(const QString& path) const { return m_holding.value(path); }
    // Requests to `path` that reached the server.
    [[nodiscard]] int sent(const QString& path) const { return m_sent.value(path); }

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        const QString marker = QStringLiteral("/api/v1/");
        const QString urlPath = request.url.path();
        const QString path = urlPath.mid(urlPath.indexOf(marker) + marker.size());
        const auto it = m_gates.find(path);
        const std::shared_ptr<Gate> gate = it == m_gates.end() ? nullptr : it->second;
        if (gate && gate->when == When::BeforeSending) co_await wait(path, gate);
        ++m_sent[path];
        HttpResponse response = co_await m_inner->send(std::move(request));
        if (gate && gate->when == When::AfterReply) co_await wait(path, gate);
        co_return response;
    }

  private:
    struct Gate {
        When when = When::AfterReply;
        std::optional<std::chrono::milliseconds> time;
        bool open = false;
    };

    QCoro::Task<void> wait(QString path, std::shared_ptr<Gate> gate) {
        ++m_holding[path];
        if (gate->time) {
            co_await QCoro::sleepFor(*gate->time);
        } else {
            while (!gate->open) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        --m_holding[path];
    }

    std::map<QString, std::shared_ptr<Gate>> m_gates;
    QHash<QString, int> m_holding;
    QHash<QString, int> m_sent;
    std::shared_ptr<HttpTransport> m_inner;
};

// One installation: its own data directory, keychain and device clock
// (`clockOffsetMs` from the real time). The store is process-wide, so one
// device is open at a time; activate() switches to it as a restart of that
// installation would (the session restores from its settings).
class Device {
  public:
    explicit Device(
        std::shared_ptr<HttpTransport> transport = std::make_shared<NetworkHttpTransport>())
        : transport(std::move(transport)) {}

    void activate() {
        if (clockOffsetMs == 0) {
            DeviceClock::setSourceForTesting({});
        } else {
            DeviceClock::setSourceForTesting(
                [offset = clockOffsetMs] { return QDateTime::currentDateTime().addMSecs(offset); });
        }
        wireForTests();
        Providers::resetForTesting();
        LocalStore::shutdownForTesting();
        TrustedClock::resetForTesting();
        LocalStore::configure(dir.path(), keychain);
        waitForTask(LocalStore::init());
        TrustedClock::init();
        setApiClient(std::make_unique<ApiClient>(transport));
    }

    QTemporaryDir dir;
    std::shared_ptr<FakeSecureStorage> keychain = std::make_shared<FakeSecureStorage>();
    std::shared_ptr<HttpTransport> transport;
    qint64 clockOffsetMs = 0;
};

struct RecordState {
    Json payload;
    std::int64_t stamp = 0;
    bool deleted = false;
    bool operator==(const RecordState&) const = default;
};

// (collection, uuid) -> state
using StoreDump = std::map<std::pair<QString, QString>, RecordState>;

// Every record of the open store, tombstones included.
inline StoreDump dumpStore(int *dirty = nullptr) {
    StoreDump out;
    if (dirty) *dirty = 0;
    for (const QString& c : LocalStore::collections()) {
        for (const StoredRecord& r : LocalStore::records(c, true)) {
            out[{c, r.uuid}] = {r.payload, r.updatedMs, r.deleted};
            if (dirty && r.dirty) ++*dirty;
        }
    }
    return out;
}

// Everything the server holds for the token's account, pulled from cursor 0.
inline StoreDump dumpServer(TestServer& server, const QString& token) {
    StoreDump out;
    Json cursor = 0;
    for (int page = 0; page < 1000; ++page) {
        const auto reply =
            server.post(QStringLiteral("sync"), Json{{"last_pulled_ms", cursor}}, token);
        if (reply.status != 200 || !reply.json.is_object()) break;
        for (const auto& [name, list] : reply.json["pull"].items()) {
            for (const Json& r : list) {
                out[{QString::fromStdString(name),
                     QString::fromStdString(r["uuid"].get<std::string>())}] = {
                    r.value("payload", Json::object()), r.value("updated_ms", std::int64_t(0)),
                    r.value("deleted", false)};
            }
        }
        cursor = reply.json["next_cursor_ms"];
        if (!reply.json.value("has_more", false)) break;
    }
    return out;
}

inline QString describe(const StoreDump& dump) {
    QStringList lines;
    for (const auto& [key, state] : dump) {
        lines << QStringLiteral("%1/%2 @%3%4 %5")
                     .arg(key.first, key.second)
                     .arg(state.stamp)
                     .arg(state.deleted ? QStringLiteral(" deleted") : QString())
                     .arg(QString::fromStdString(state.payload.dump()));
    }
    return lines.join(u'\n');
}
