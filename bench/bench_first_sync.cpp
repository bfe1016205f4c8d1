// First sync of a new installation: 10,000 records waiting on the local
// server, pulled in 20 pages of 500. Reports the time spent waiting for the
// network (server included), parsing the replies, and in the store.
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/platform/http_transport.h"
#include "core/providers/provider_registry.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/trusted_clock.h"

#include "support/fake_secure_storage.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 10'000;
constexpr int kPage = 500;

// Counts the time requests spend on the wire and keeps the reply bodies.
class TimingTransport final : public HttpTransport {
  public:
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        QElapsedTimer clock;
        clock.start();
        HttpResponse r = co_await m_inner.send(std::move(request));
        networkNs += clock.nsecsElapsed();
        bodies.push_back(r.body);
        co_return r;
    }
    qint64 networkNs = 0;
    std::vector<QByteArray> bodies;

  private:
    NetworkHttpTransport m_inner;
};

Json payloadFor(int i) {
    // About 600 bytes, like a task with a note.
    return Json{{"uuid", ""},
                {"title", "Task number " + std::to_string(i)},
                {"note", std::string(480, char('a' + i % 26))},
                {"status", "todo"},
                {"priority", "medium"},
                {"estimate_minutes", 30},
                {"created_at", "2026-01-01T09:00:00.000"}};
}

struct Fixture {
    TestServer server{QStringList{"--page-size", QString::number(kPage)}};
    QString email = QStringLiteral("bench@example.com");
    QString token;
    bool ready = false;

    Fixture() {
        if (!server.isRunning()) return;
        token = server.createUser(email);
        if (token.isEmpty()) return;
        for (int start = 0; start < kRecords; start += kPage) {
            Json list = Json::array();
            for (int i = start; i < start + kPage; ++i) {
                char uuid[37];
                std::snprintf(uuid, sizeof uuid, "00000000-0000-4000-8000-%012d", i);
                Json p = payloadFor(i);
                p["uuid"] = uuid;
                list.push_back(Json{
                    {"uuid", uuid}, {"payload", p}, {"updated_ms", 1'000 + i}, {"deleted", false}});
            }
            const auto reply =
                server.post(QStringLiteral("sync"),
                            Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", list}}}}, token);
            if (reply.status != 200) return;
        }
        qputenv("KORVALT_API_URL", server.baseUrl().toUtf8());
        ready = true;
    }
};

Fixture& sharedFixture() {
    static Fixture fixture;
    return fixture;
}

// The same 20 pages fetched with a plain blocking client: the server's and
// the wire's share alone.
void BM_RawPull10k(benchmark::State& state) {
    Fixture& fixture = sharedFixture();
    if (!fixture.ready) {
        state.SkipWithError("the server could not be prepared");
        return;
    }
    for (auto _ : state) {
        Json cursor = 0;
        int records = 0;
        for (;;) {
            const auto reply = fixture.server.post(QStringLiteral("sync"),
                                                   Json{{"last_pulled_ms", cursor}}, fixture.token);
            for (const auto& [name, list] : reply.json["pull"].items()) records += int(list.size());
            cursor = reply.json["next_cursor_ms"];
            if (!reply.json.value("has_more", false)) break;
        }
        if (records != kRecords) state.SkipWithError("the pull did not bring every record");
    }
}

void BM_FirstSync10k(benchmark::State& state) {
    Fixture& fixture = sharedFixture();
    if (!fixture.ready) {
        state.SkipWithError("the server could not be prepared");
        return;
    }
    double network = 0, json = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Providers::resetForTesting();
        LocalStore::shutdownForTesting();
        TrustedClock::resetForTesting();
        LocalStore::configure(dir.path(), std::make_shared<FakeSecureStorage>());
        waitForTask(LocalStore::init());
        TrustedClock::init();
        auto transport = std::make_shared<TimingTransport>();
        setApiClient(std::make_unique<ApiClient>(transport));
        waitForTask(sessionProvider().login(fixture.email, QStringLiteral("password123")));
        transport->networkNs = 0;
        transport->bodies.clear();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const bool ok = waitForTask(syncEngineProvider().sync());
        const qint64 elapsed = clock.nsecsElapsed();

        state.PauseTiming();
        if (!ok || LocalStore::records(QStringLiteral("tasks")).size() != std::size_t(kRecords)) {
            state.SkipWithError("the sync did not bring every record");
            return;
        }
        // Parsing the same replies again gives the JSON share.
        QElapsedTimer parse;
        parse.start();
        for (const QByteArray& body : transport->bodies) {
            benchmark::DoNotOptimize(Json::parse(body.constData(), body.constData() + body.size()));
        }
        json += double(parse.nsecsElapsed()) / 1e6;
        network += double(transport->networkNs) / 1e6;
        total += double(elapsed) / 1e6;
        state.counters["passes"] = double(transport->bodies.size());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["total_ms"] = total / n;
    state.counters["network_ms"] = network / n;
    state.counters["json_ms"] = json / n;
    state.counters["store_and_rest_ms"] = (total - network - json) / n;
}

}  // namespace

BENCHMARK(BM_RawPull10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstSync10k)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    return 0;
}
