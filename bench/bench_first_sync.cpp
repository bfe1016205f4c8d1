// First sync of a new installation: 10,000, 20,000 and 50,000 records
// waiting on the local server, pulled in pages of 500. Reports the time spent
// waiting for the network (server included), parsing the replies, in the
// repositories, and in the store with the rest of the engine. Then one save
// with 50,000 records stored: stamp, write, repository change and counts.
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/platform/http_transport.h"
#include "core/providers/provider_registry.h"
#include "core/repos/repos.h"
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

#include <algorithm>
#include <map>

namespace {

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

TestServer& sharedServer() {
    static TestServer server{QStringList{"--page-size", QString::number(kPage)}};
    return server;
}

// One account on the shared server holding `count` tasks.
struct Fixture {
    TestServer& server = sharedServer();
    QString email;
    QString token;
    int records = 0;
    bool ready = false;

    explicit Fixture(int count)
        : email(QStringLiteral("bench%1@example.com").arg(count)), records(count) {
        if (!server.isRunning()) return;
        token = server.createUser(email);
        if (token.isEmpty()) return;
        // Pushed in a scattered key order, as the devices of a real account would.
        for (int start = 0; start < records; start += kPage) {
            Json list = Json::array();
            for (int k = start; k < std::min(records, start + kPage); ++k) {
                const int i = int((k * 7919LL) % records);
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

Fixture& sharedFixture(int records) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& slot = fixtures[records];
    if (!slot) slot = std::make_unique<Fixture>(records);
    return *slot;
}

// A new installation signed in to the fixture's account, nothing synced yet.
void freshInstallation(const QTemporaryDir& dir, const Fixture& fixture,
                       std::shared_ptr<HttpTransport> transport) {
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    TrustedClock::resetForTesting();
    LocalStore::configure(dir.path(), std::make_shared<FakeSecureStorage>());
    waitForTask(LocalStore::init());
    TrustedClock::init();
    setApiClient(std::make_unique<ApiClient>(std::move(transport)));
    waitForTask(sessionProvider().login(fixture.email, QStringLiteral("password123")));
}

// The same pages fetched with a plain blocking client: the server's and the
// wire's share alone.
void BM_RawPull(benchmark::State& state) {
    Fixture& fixture = sharedFixture(int(state.range(0)));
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
        if (records != fixture.records) state.SkipWithError("the pull did not bring every record");
    }
}

// The pulled tasks of each reply, as the engine hands them to the repository.
std::vector<std::vector<StoredRecord>> pagesOf(const std::vector<QByteArray>& bodies) {
    std::vector<std::vector<StoredRecord>> pages;
    for (const QByteArray& body : bodies) {
        const Json reply = Json::parse(body.constData(), body.constData() + body.size());
        std::vector<StoredRecord> page;
        if (reply.contains("pull") && reply["pull"].contains("tasks")) {
            for (const Json& r : reply["pull"]["tasks"]) {
                page.push_back(StoredRecord{QString::fromStdString(r["uuid"].get<std::string>()),
                                            r["payload"], r["updated_ms"].get<std::int64_t>(),
                                            r["deleted"].get<bool>(), false, false});
            }
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

void BM_FirstSync(benchmark::State& state) {
    Fixture& fixture = sharedFixture(int(state.range(0)));
    if (!fixture.ready) {
        state.SkipWithError("the server could not be prepared");
        return;
    }
    double network = 0, json = 0, repos = 0, total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto transport = std::make_shared<TimingTransport>();
        freshInstallation(dir, fixture, transport);
        transport->networkNs = 0;
        transport->bodies.clear();
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const bool ok = waitForTask(syncEngineProvider().sync());
        const qint64 elapsed = clock.nsecsElapsed();

        state.PauseTiming();
        if (!ok || tasksRepoProvider().count() != fixture.records ||
            LocalStore::records(QStringLiteral("tasks")).size() != std::size_t(fixture.records)) {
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
        // Handing the same pages to an empty repository again gives its share.
        const auto pages = pagesOf(transport->bodies);
        LocalStore::clearAllData();
        tasksRepoProvider().reload();
        QElapsedTimer apply;
        apply.start();
        for (const auto& page : pages) tasksRepoProvider().applyStored(page);
        repos += double(apply.nsecsElapsed()) / 1e6;
        if (tasksRepoProvider().count() != fixture.records)
            state.SkipWithError("the repository replay lost records");

        network += double(transport->networkNs) / 1e6;
        total += double(elapsed) / 1e6;
        state.counters["passes"] = double(transport->bodies.size());
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["total_ms"] = total / n;
    state.counters["network_ms"] = network / n;
    state.counters["json_ms"] = json / n;
    state.counters["repos_ms"] = repos / n;
    state.counters["store_and_rest_ms"] = (total - network - json - repos) / n;
}

// One save of an existing task with 50,000 stored and listed: the median of
// single saves, each timed alone.
void BM_SaveWith50k(benchmark::State& state) {
    Fixture& fixture = sharedFixture(50'000);
    if (!fixture.ready) {
        state.SkipWithError("the server could not be prepared");
        return;
    }
    QTemporaryDir dir;
    freshInstallation(dir, fixture, std::make_shared<NetworkHttpTransport>());
    if (!waitForTask(syncEngineProvider().sync()) || tasksRepoProvider().count() != 50'000) {
        state.SkipWithError("the sync did not bring every record");
        return;
    }
    auto& repo = tasksRepoProvider();
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        TaskItem item = repo.items()[std::size_t((n * 104729LL) % 50'000)];
        item.title = QStringLiteral("edited %1").arg(n++);
        QElapsedTimer clock;
        clock.start();
        repo.save(item);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0.0 : times[times.size() / 2];
    state.counters["pending"] = syncEngineProvider().info().pendingCount;
}

}  // namespace

BENCHMARK(BM_RawPull)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_FirstSync)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(50'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_SaveWith50k)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    return 0;
}
