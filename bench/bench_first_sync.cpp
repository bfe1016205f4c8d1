// First sync of a new installation: 10,000, 20,000, 50,000 and 100,000 records
// waiting on the local server, pulled in pages of 500. Reports the time spent
// waiting for the network (server included), and the processor time of the
// app's thread split, as the engine itself counted it during the sync, into
// the requests (sending them, receiving the replies), reading the replies'
// text, the store, the repositories and the rest; processor time, because
// wall time on a busy machine says more about the machine. BM_RawPull beside
// it fetches the same pages with a plain client. Then one save with 50,000
// records stored: stamp, write, repository change and counts.
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/db/trusted_clock.h"
#include "core/platform/http_transport.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/shared/core_wiring.h"
#include "core/sync/sync_engine.h"
#include "core/utils/provider_registry.h"

#include "run_benchmarks.h"
#include "smoke.h"
#include "support/fake_secure_storage.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>

namespace {

// Processor time of the calling thread, in ms.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int kPage = 500;
// The store a single save is timed against.
const int kSaveRecords = bench::scaled(50'000);

// A run that lost a record fails the whole program, not just its line.
bool g_recordsMissing = false;

void failMissing(benchmark::State& state, const char *what) {
    g_recordsMissing = true;
    state.SkipWithError(what);
}

// The tasks' repository holds exactly `count` records, each once, in key order.
bool repoComplete(int count) {
    const auto& items = tasksRepoProvider().items();
    if (tasksRepoProvider().count() != count || int(items.size()) != count) return false;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (!(items[i - 1].uuid < items[i].uuid)) return false;
    }
    return true;
}

// Counts the time requests spend on the wire.
class TimingTransport final : public HttpTransport {
  public:
    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        QElapsedTimer clock;
        clock.start();
        HttpResponse r = co_await m_inner.send(std::move(request));
        networkNs += clock.nsecsElapsed();
        ++passes;
        co_return r;
    }
    qint64 networkNs = 0;
    int passes = 0;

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
    // The repositories take what the sync stores, and local time is read
    // from the zone named once, as at start-up.
    LocalZone::pin();
    wireCore();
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
        if (records != fixture.records) failMissing(state, "the pull did not bring every record");
    }
}

void BM_FirstSync(benchmark::State& state) {
    Fixture& fixture = sharedFixture(int(state.range(0)));
    if (!fixture.ready) {
        state.SkipWithError("the server could not be prepared");
        return;
    }
    double network = 0, requests = 0, read = 0, store = 0, repos = 0, total = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto transport = std::make_shared<TimingTransport>();
        freshInstallation(dir, fixture, transport);
        transport->networkNs = 0;
        transport->passes = 0;
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        const bool ok = waitForTask(syncEngineProvider().sync());
        const qint64 elapsed = clock.nsecsElapsed();
        cpu += threadCpuMs() - cpuStart;

        state.PauseTiming();
        if (!ok || !repoComplete(fixture.records) ||
            LocalStore::records(QStringLiteral("tasks")).size() != std::size_t(fixture.records)) {
            failMissing(state, "the sync did not bring every record");
            return;
        }
        const SyncSpent& spent = syncEngineProvider().lastSpent();
        requests += spent.requestsMs;
        read += spent.readMs;
        store += spent.storeMs;
        repos += spent.reposMs;
        network += double(transport->networkNs) / 1e6;
        total += double(elapsed) / 1e6;
        state.counters["passes"] = double(transport->passes);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["total_ms"] = total / n;
    state.counters["network_ms"] = network / n;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["pull_cpu_ms"] = requests / n;
    state.counters["read_cpu_ms"] = read / n;
    state.counters["store_cpu_ms"] = store / n;
    state.counters["repos_cpu_ms"] = repos / n;
    state.counters["rest_cpu_ms"] = (cpu - requests - read - store - repos) / n;
}

// One save of an existing task with 50,000 stored and listed: the median of
// single saves, each timed alone.
void BM_SaveWith50k(benchmark::State& state) {
    Fixture& fixture = sharedFixture(kSaveRecords);
    if (!fixture.ready) {
        state.SkipWithError("the server could not be prepared");
        return;
    }
    QTemporaryDir dir;
    freshInstallation(dir, fixture, std::make_shared<NetworkHttpTransport>());
    if (!waitForTask(syncEngineProvider().sync()) || !repoComplete(kSaveRecords)) {
        failMissing(state, "the sync did not bring every record");
        return;
    }
    auto& repo = tasksRepoProvider();
    std::vector<double> times, cpuTimes;
    int n = 0;
    for (auto _ : state) {
        TaskItem item = repo.items()[std::size_t((n * 104729LL) % kSaveRecords)];
        item.title = QStringLiteral("edited %1").arg(n++);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = threadCpuMs();
        repo.save(item);
        cpuTimes.push_back(threadCpuMs() - cpuStart);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["median_ms"] = median(times);
    state.counters["median_cpu_ms"] = median(cpuTimes);
    state.counters["pending"] = syncEngineProvider().info().pendingCount;
}

}  // namespace

BENCHMARK(BM_RawPull)
    ->Arg(bench::scaled(10'000))
    ->Arg(bench::scaled(20'000))
    ->Arg(bench::scaled(50'000))
    ->Arg(bench::scaled(100'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_FirstSync)
    ->Arg(bench::scaled(10'000))
    ->Arg(bench::scaled(20'000))
    ->Arg(bench::scaled(50'000))
    ->Arg(bench::scaled(100'000))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_SaveWith50k)->Unit(benchmark::kMillisecond)->Iterations(bench::rounds(200));

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int status = bench::runBenchmarks();
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    return g_recordsMissing ? 1 : status;
}
