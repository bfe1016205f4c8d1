// Sync throughput of the real server over loopback: 10,000 records of about
// 600 bytes pushed in batches of 500, then pulled page by page by a second
// device of the same account; beside it, SQLite's own rate for inserting the
// same rows in one transaction (the floor under the server's storage). The
// same push and pull through nginx (TLS, the deployment config), and how long
// another account's one-record push waits while the largest allowed push
// (13 x 500 records, near the body limit) is stored.
//
// Then PostgreSQL (a throwaway cluster of scripts/pg-test-cluster, or the one
// KORVALT_TEST_DATABASE_URL names): 8 accounts pushing and pulling at once
// through nginx (TLS) in front of 1, 2 and 4 server processes on one
// database, beside PostgreSQL's own rate for the same rows in one
// transaction of multi-row inserts.
#include "loopback_http.h"
#include "pg_cluster.h"
#include "run_benchmarks.h"
#include "server/src/schema.h"
#include "smoke.h"
#include "support/test_server.h"
#include "test_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int kRecords = bench::scaled(10000);
// The minimum covers runs scaled below 500 records: 200 records make one batch of 200. The loops
// here step in whole batches and never shorten the last one, so kRecords has to stay a multiple of
// kBatch; 10,000 gives 20 batches.
const int kBatch = std::min(500, kRecords);

std::string uuidFor(int n) {
    char text[37];
    // Zero-padding to 12 digits makes exactly 36 characters, which with the terminating NUL fill
    // the buffer. Equal n gives an equal uuid, for example 42 ends in 000000000042.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

// A task-like payload of about 600 bytes.
Json payloadFor(int n) {
    // The 97 project uuids repeat across records, so record 100 refers to uuidFor(3). The long
    // note supplies most of the size, and the maximal push below swaps it for a longer one.
    return Json{{"uuid", uuidFor(n)},
                {"title", "Prepare the quarterly report for client " + std::to_string(n)},
                {"note", std::string(380, 'x')},
                {"project_uuid", uuidFor(n % 97)},
                {"status", "todo"},
                {"priority", "medium"},
                {"due_at", "2026-12-31T17:00:00.000"},
                {"estimate_minutes", 90},
                {"checklist", Json::array()},
                {"attachments", Json::array()},
                {"created_at", "2026-12-01T09:30:00.000Z"},
                {"done_at", nullptr},
                {"repeat", "none"}};
}

// Each batch's "changes" object as text, made once: the client's own JSON
// work stays out of the push figures.
const std::vector<std::string>& batchTexts();

// The text is spliced in without escaping or checking, so changes must already be a serialized
// JSON object. Cursor 0 with {"tasks":[]} gives {"last_pulled_ms":0,"changes":{"tasks":[]}}.
std::string pushBody(std::int64_t cursor, const std::string& changes) {
    return "{\"last_pulled_ms\":" + std::to_string(cursor) + ",\"changes\":" + changes + "}";
}

// Built once and then only read, so the returned reference stays valid for the whole run. Each
// record gets its own uuid and its own updated_ms, one millisecond after the record before it.
const std::vector<Json>& batches() {
    static const std::vector<Json> all = [] {
        std::vector<Json> out;
        for (int start = 0; start < kRecords; start += kBatch) {
            Json tasks = Json::array();
            for (int n = start; n < start + kBatch; ++n)
                tasks.push_back(Json{{"uuid", uuidFor(n)},
                                     {"payload", payloadFor(n)},
                                     {"updated_ms", 1'700'000'000'000LL + n},
                                     {"deleted", false}});
            out.push_back(std::move(tasks));
        }
        return out;
    }();
    return all;
}

// Several client threads may ask for this at once. Initialization of a function-local static lets
// one of them build the texts while the others wait, and afterwards all of them read the same
// strings without a lock.
const std::vector<std::string>& batchTexts() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        for (const Json& tasks : batches()) out.push_back(Json{{"tasks", tasks}}.dump());
        return out;
    }();
    return all;
}

// Every loopback sync request's time, for the p99 beside each rate.
std::mutex g_latencyMutex;
std::vector<double> g_latenciesMs;

// The lock is needed because the threads started by together() and the pusher thread of the
// waiting-time benchmark append to the same vector.
void recordLatency(double ms) {
    const std::lock_guard lock(g_latencyMutex);
    g_latenciesMs.push_back(ms);
}

void resetLatencies() {
    const std::lock_guard lock(g_latencyMutex);
    g_latenciesMs.clear();
}

// Sets the p99 of the requests since the last call (and their count).
void reportP99(benchmark::State& state) {
    const std::lock_guard lock(g_latencyMutex);
    // Without this return an empty vector would make size() - 1 wrap around to a huge unsigned
    // number, and the index below would lie far outside the data.
    if (g_latenciesMs.empty()) return;
    std::sort(g_latenciesMs.begin(), g_latenciesMs.end());
    // The index is rounded down, with no interpolation between neighbours. For 60 requests it is
    // 0.99 x 59 = 58.41, so entry 58, the second slowest, is reported.
    const auto at = static_cast<std::size_t>(0.99 * static_cast<double>(g_latenciesMs.size() - 1));
    state.counters["p99_ms"] = g_latenciesMs[at];
    state.counters["requests"] = static_cast<double>(g_latenciesMs.size());
    g_latenciesMs.clear();
}

// The bare client of loopback_http.h, timing every request for the p99.
class LoopbackClient {
  public:
    explicit LoopbackClient(quint16 port, bool tls = false) : m_http(port, tls) {}

    // POST /api/v1/sync; the reply body parsed, or null on any failure.
    Json sync(const Json& body, const QString& token) { return sync(body.dump(), token); }
    // The clock covers the HTTP exchange alone. The Json overload serializes its body before
    // calling this one, and the reply is parsed after the time is recorded. Failed requests are
    // recorded as well.
    Json sync(const std::string& payload, const QString& token) {
        QElapsedTimer clock;
        clock.start();
        const auto reply = m_http.post("/api/v1/sync", payload, token.toStdString());
        recordLatency(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        if (reply.status != 200) return nullptr;
        // With exceptions switched off, malformed JSON comes back as a discarded value. Turning
        // that into null lets callers detect a bad status and a bad body with the same is_object()
        // test.
        Json parsed = Json::parse(reply.body, nullptr, false);
        return parsed.is_discarded() ? Json(nullptr) : parsed;
    }

  private:
    bench::LoopbackHttp m_http;
};

// The plain server, without the proxy variable set, is constructed on the first call and shared by
// the direct loopback benchmarks. Their accounts therefore pile up in one server, which is why
// each round asks for a new one.
TestServer& server() {
    static TestServer instance;
    return instance;
}

// Returns the token of the new user. The counter keeps addresses distinct over the whole run; it
// has no lock, so accounts must be made from the benchmark's own thread.
QString newAccount() {
    static int count = 0;
    return server().createUser(QStringLiteral("bench%1@example.com").arg(++count));
}

// Pushes all records; returns false on any failed request.
bool pushAll(const QString& token) {
    LoopbackClient client(server().port());
    std::int64_t cursor = 0;
    for (const std::string& changes : batchTexts()) {
        const Json reply = client.sync(pushBody(cursor, changes), token);
        // A reply that arrives can still list records refused for their size, and those would
        // inflate the rate. The reply is const, so operator[] cannot add a missing key: the server
        // has to send size_rejected even when it is empty.
        if (!reply.is_object() || !reply["size_rejected"].empty()) return false;
        cursor = reply["next_cursor_ms"];
    }
    return true;
}

void BM_ServerPush(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Every round pushes the same uuids, so it needs an account of its own to store them as
        // new records instead of meeting those of the round before. Creating the account is kept
        // off the clock.
        const QString token = newAccount();
        state.ResumeTiming();
        if (!pushAll(token)) {
            state.SkipWithError("push failed");
            return;
        }
    }
    reportP99(state);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ServerPull(benchmark::State& state) {
    const QString token = newAccount();
    if (!pushAll(token)) {
        state.SkipWithError("push failed");
        return;
    }
    // The setup push went through the same client and left its times in the shared list. Dropping
    // them keeps the p99 to pull requests.
    resetLatencies();
    for (auto _ : state) {
        // A second device starts from nothing and follows has_more.
        LoopbackClient client(server().port());
        std::int64_t cursor = 0;
        int received = 0;
        for (;;) {
            const Json reply = client.sync(Json{{"last_pulled_ms", cursor}}, token);
            if (!reply.is_object()) {
                state.SkipWithError("pull failed");
                return;
            }
            // The pull object maps a collection name to a list of records, so the count is summed
            // over whichever collections the page holds.
            for (const auto& [name, list] : reply["pull"].items())
                received += static_cast<int>(list.size());
            // The cursor moves on before has_more is looked at, so the next pass asks for what
            // follows this page instead of fetching it again.
            cursor = reply["next_cursor_ms"];
            if (!reply["has_more"].get<bool>()) break;
        }
        // A pull that lost or repeated records would still yield a rate, but a meaningless one, so
        // the exact count is required.
        if (received != kRecords) {
            state.SkipWithError("records missing");
            return;
        }
    }
    reportP99(state);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Servers made on first use, stopped with their nginx and its workers (and
// their folders removed) before the program ends.
std::vector<std::unique_ptr<TestServer>>& madeServers() {
    static std::vector<std::unique_ptr<TestServer>> made;
    return made;
}

TestServer& proxiedServer() {
    static TestServer *instance = [] {
        // The variable is present only while this TestServer is constructed. It is removed again
        // so that a server made later, such as the plain one, does not inherit it.
        qputenv("KORVALT_TEST_THROUGH_NGINX", "1");
        auto *made = madeServers().emplace_back(std::make_unique<TestServer>()).get();
        qunsetenv("KORVALT_TEST_THROUGH_NGINX");
        return made;
    }();
    return *instance;
}

bool pushAllProxied(const QString& token) {
    std::int64_t cursor = 0;
    for (const Json& tasks : batches()) {
        // Unlike pushAll(), this hands over a Json value, so copying the batch into the request is
        // part of the measured time. These requests bypass LoopbackClient and leave nothing in the
        // latency list.
        const auto reply = proxiedServer().post(
            "sync", Json{{"last_pulled_ms", cursor}, {"changes", {{"tasks", tasks}}}}, token);
        if (reply.status != 200) return false;
        cursor = reply.json["next_cursor_ms"];
    }
    return true;
}

// Through nginx with Qt's client, as the app talks to a deployed server.
void BM_ServerPushThroughNginx(benchmark::State& state) {
    TestServer& proxied = proxiedServer();
    // The https address shows that the TLS front is really in place. Without this test a plain
    // server could be measured under the name of the proxied one.
    if (!proxied.isRunning() || !proxied.baseUrl().startsWith(QLatin1String("https"))) {
        state.SkipWithError("nginx not available");
        return;
    }
    // Static, so the numbering goes on if the library calls this function more than once, and no
    // address is registered twice.
    static int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString token = proxied.createUser(QStringLiteral("tls%1@example.com").arg(++count));
        state.ResumeTiming();
        if (!pushAllProxied(token)) {
            state.SkipWithError("push failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ServerPullThroughNginx(benchmark::State& state) {
    TestServer& proxied = proxiedServer();
    if (!proxied.isRunning() || !proxied.baseUrl().startsWith(QLatin1String("https"))) {
        state.SkipWithError("nginx not available");
        return;
    }
    const QString token = proxied.createUser(QStringLiteral("tlspull@example.com"));
    if (!pushAllProxied(token)) {
        state.SkipWithError("push failed");
        return;
    }
    for (auto _ : state) {
        // Starting from zero in each round makes every round read the whole account again, so the
        // records pushed once above serve all rounds.
        std::int64_t from = 0;
        int received = 0;
        for (;;) {
            const auto reply = proxied.post("sync", Json{{"last_pulled_ms", from}}, token);
            if (reply.status != 200) {
                state.SkipWithError("pull failed");
                return;
            }
            for (const auto& [name, list] : reply.json["pull"].items())
                received += static_cast<int>(list.size());
            from = reply.json["next_cursor_ms"];
            if (!reply.json["has_more"].get<bool>()) break;
        }
        if (received != kRecords) {
            state.SkipWithError("records missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// One account pushes 13 x 500 records of about 9 KB (some 60 MB, under the
// 64 MiB body limit) while another pushes one record after another; the
// counters are the other account's longest and mean wait.
void BM_OtherAccountWaitDuringMaximalPush(benchmark::State& state) {
    // Built once, before the timed loop. The counter n runs on across the collections, so the
    // 6,500 records have the uuids 0 to 6499 without a repeat.
    static const Json maximal = [] {
        Json changes = Json::object();
        const char *names[] = {"clients",          "projects", "milestones",      "tasks",
                               "time_entries",     "invoices", "payment_records", "notes",
                               "scope_changes",    "expenses", "ledger_entries",  "ledger_rules",
                               "project_templates"};
        int n = 0;
        for (const char *name : names) {
            Json list = Json::array();
            for (int i = 0; i < 500; ++i, ++n) {
                Json payload = payloadFor(n);
                payload["note"] = std::string(8600, 'y');
                list.push_back(Json{{"uuid", uuidFor(n)},
                                    {"payload", payload},
                                    {"updated_ms", 1'700'000'000'000LL + n},
                                    {"deleted", false}});
            }
            changes[name] = std::move(list);
        }
        return Json{{"last_pulled_ms", 0}, {"changes", changes}};
    }();
    double longest = 0;
    double total = 0;
    int samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString big = newAccount();
        const QString small = newAccount();
        state.ResumeTiming();
        std::atomic<bool> done{false};
        // A plain bool is enough here: the pusher writes it before it ends, and it is read only
        // after join(). The flag polled while the pusher still runs has to be atomic.
        bool bigOk = false;
        std::thread pusher([&] {
            LoopbackClient client(server().port());
            const Json reply = client.sync(maximal, big);
            bigOk = reply.is_object() && reply["size_rejected"].empty();
            done = true;
        });
        LoopbackClient client(server().port());
        int n = 0;
        while (!done) {
            // The uuids start at 900000, away from those of the big push, and repeat after 1,000
            // pushes: push 1000 writes uuid 900000 again, with an updated_ms 1,000 higher than the
            // first time. The explicit array keeps the single record inside a list.
            const Json one = Json::array({Json{{"uuid", uuidFor(900000 + n % 1000)},
                                               {"payload", payloadFor(n)},
                                               {"updated_ms", 1'700'000'000'000LL + n},
                                               {"deleted", false}}});
            ++n;
            QElapsedTimer clock;
            // This wait is wider than the time recorded by LoopbackClient, since it also takes in
            // building and serializing the request and parsing the reply.
            clock.start();
            const Json reply =
                client.sync(Json{{"last_pulled_ms", 0}, {"changes", {{"notes", one}}}}, small);
            const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            // Leaves only the loop, not the function, because the pusher must still be joined.
            // Destroying a std::thread that is still joinable ends the program.
            if (!reply.is_object()) break;
            longest = std::max(longest, ms);
            total += ms;
            ++samples;
        }
        pusher.join();
        if (!bigOk) {
            state.SkipWithError("maximal push failed");
            return;
        }
    }
    state.counters["other_max_ms"] = longest;
    // The samples of all rounds are pooled, so this is a mean over pushes and not over rounds. The
    // test avoids a division by zero when the big push ended before any small one was made.
    state.counters["other_mean_ms"] = samples ? total / samples : 0;
    state.counters["other_pushes"] = samples;
}

// SQLite, loaded at run time so the benchmark needs no link to it: the same
// rows into the server's own tables, one prepared statement, one
// transaction, WAL and full sync as the server uses.
void BM_SqliteInsertOneTransaction(benchmark::State& state) {
    QLibrary sqlite(QStringLiteral("sqlite3"), 0);
    using Open = int (*)(const char *, void **);
    using Exec = int (*)(void *, const char *, void *, void *, char **);
    using Prepare = int (*)(void *, const char *, int, void **, const char **);
    using BindInt = int (*)(void *, int, long long);
    using BindText = int (*)(void *, int, const char *, int, void (*)(void *));
    using Stmt = int (*)(void *);
    // The casts check nothing, so the aliases above must match the C API by hand, with SQLite's
    // handles passed as void pointers. A library that cannot be loaded resolves every name to
    // null, and the test below catches that too.
    auto open = reinterpret_cast<Open>(sqlite.resolve("sqlite3_open"));
    auto exec = reinterpret_cast<Exec>(sqlite.resolve("sqlite3_exec"));
    auto prepare = reinterpret_cast<Prepare>(sqlite.resolve("sqlite3_prepare_v2"));
    auto bindInt = reinterpret_cast<BindInt>(sqlite.resolve("sqlite3_bind_int64"));
    auto bindText = reinterpret_cast<BindText>(sqlite.resolve("sqlite3_bind_text"));
    auto step = reinterpret_cast<Stmt>(sqlite.resolve("sqlite3_step"));
    auto reset = reinterpret_cast<Stmt>(sqlite.resolve("sqlite3_reset"));
    auto finalize = reinterpret_cast<Stmt>(sqlite.resolve("sqlite3_finalize"));
    auto close = reinterpret_cast<Stmt>(sqlite.resolve("sqlite3_close"));
    if (!open || !exec || !prepare || !bindInt || !bindText || !step || !reset || !finalize ||
        !close) {
        state.SkipWithError("libsqlite3 not found");
        return;
    }
    // This is the value of SQLITE_TRANSIENT, which tells SQLite to copy bound text at once. The
    // uuid string dies at the end of each pass, while a binding outlives sqlite3_reset.
    auto *const transient = reinterpret_cast<void (*)(void *)>(-1);

    // Serialized ahead of the loop, so the JSON work does not count towards the insert rate.
    std::vector<std::string> payloads;
    for (int n = 0; n < kRecords; ++n) payloads.push_back(payloadFor(n).dump());

    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        void *db = nullptr;
        open(dir.filePath(QStringLiteral("bench.db")).toUtf8().constData(), &db);
        // The journal mode is set before the migrations run, since SQLite cannot switch to WAL
        // inside a transaction.
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        for (const std::string& script : schema::migrations(schema::Dialect::Sqlite))
            exec(db, script.c_str(), nullptr, nullptr, nullptr);
        state.ResumeTiming();

        // IMMEDIATE takes the write lock here and not at the first insert. With a single
        // transaction, the log is synced for one commit instead of for each row.
        exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        void *insert = nullptr;
        prepare(db,
                "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, "
                "seq) VALUES (1, 3, ?, ?, ?, 0, ?)",
                -1, &insert, nullptr);
        for (int n = 0; n < kRecords; ++n) {
            const std::string uuid = uuidFor(n);
            // Parameters count from 1 and follow the question marks: uuid, payload, updated_ms,
            // seq. The deleted column is a literal 0 in the statement and has no parameter. A
            // length of -1 means up to the NUL.
            bindText(insert, 1, uuid.c_str(), -1, transient);
            bindText(insert, 2, payloads[static_cast<std::size_t>(n)].c_str(), -1, transient);
            bindInt(insert, 3, 1'700'000'000'000LL + n);
            bindInt(insert, 4, 1'800'000'000'000LL + n);
            step(insert);
            // A statement that has been stepped must be reset before it takes new bindings. The
            // old values stay bound, but the next pass replaces all four.
            reset(insert);
        }
        // sqlite3_close refuses to close a connection with an unfinalized statement, so this has
        // to come before it.
        finalize(insert);
        // The commit stays inside the timed part because it carries the cost of syncing to disk.
        exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// ---- PostgreSQL ----

constexpr int kClients = 8;

// N server processes on one new database behind nginx, kept for the run.
TestServer *postgresServers(int processes) {
    // Keyed by process count, so the pull benchmark with 2 processes reuses the servers and
    // database that the push benchmark with 2 set up. Only a server that came up behind https is
    // entered; after a failure the next call tries again.
    static std::map<int, TestServer *> made;
    if (made.count(processes)) return made[processes];
    const QString cluster = bench::postgresCluster();
    if (cluster.isEmpty()) return nullptr;
    // The three settings are in the environment only during the construction below, and are
    // removed so that servers made later do not start with them.
    qputenv("KORVALT_TEST_DATABASE_URL", cluster.toUtf8());
    qputenv("KORVALT_TEST_SERVER_PROCESSES", QByteArray::number(processes));
    qputenv("KORVALT_TEST_THROUGH_NGINX", "1");
    // All clients connect from the same loopback address, so any limit per address counts them
    // together.
    auto *server = madeServers()
                       .emplace_back(std::make_unique<TestServer>(
                           QStringList{"--threads", "16", "--max-connections-per-ip", "0"}))
                       .get();
    qunsetenv("KORVALT_TEST_DATABASE_URL");
    qunsetenv("KORVALT_TEST_SERVER_PROCESSES");
    qunsetenv("KORVALT_TEST_THROUGH_NGINX");
    if (!server->isRunning() || !server->baseUrl().startsWith(QLatin1String("https")))
        return nullptr;
    made[processes] = server;
    return server;
}

quint16 portOf(const TestServer& server) {
    // QUrl::port() gives -1 for an address without an explicit port, so the base URL has to name
    // one.
    return static_cast<quint16>(QUrl(server.baseUrl()).port());
}

// Each call opens its own client and keeps its own cursor, so calls can run in parallel. They
// share only the prepared batch texts and the locked latency list.
bool pushAllTo(quint16 port, bool tls, const QString& token) {
    LoopbackClient client(port, tls);
    std::int64_t cursor = 0;
    for (const std::string& changes : batchTexts()) {
        const Json reply = client.sync(pushBody(cursor, changes), token);
        if (!reply.is_object() || !reply["size_rejected"].empty()) return false;
        cursor = reply["next_cursor_ms"];
    }
    return true;
}

// Returns the number of records received, or -1 on a failed request, which no real count can
// equal. Callers therefore need just one comparison with kRecords.
int pullAllFrom(quint16 port, bool tls, const QString& token) {
    LoopbackClient client(port, tls);
    std::int64_t cursor = 0;
    int received = 0;
    for (;;) {
        const Json reply = client.sync(Json{{"last_pulled_ms", cursor}}, token);
        if (!reply.is_object()) return -1;
        for (const auto& [name, list] : reply["pull"].items())
            received += static_cast<int>(list.size());
        cursor = reply["next_cursor_ms"];
        if (!reply["has_more"].get<bool>()) return received;
    }
}

// Runs `work(i)` for each client at once; whether every one succeeded.
template <typename Work>
bool together(Work work) {
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run. The rest
    // is captured by reference, which holds because all threads are joined before this function
    // returns.
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            if (!work(i)) ++failed;
        });
    // Every client is waited for even after one has failed, so a timed round lasts as long as its
    // slowest client.
    for (auto& thread : threads) thread.join();
    return failed == 0;
}

void BM_PostgresPushThroughNginx(benchmark::State& state) {
    // The argument given at registration, 1, 2 or 4, is the number of server processes.
    TestServer *server = postgresServers(static_cast<int>(state.range(0)));
    if (!server) {
        state.SkipWithError("PostgreSQL or nginx not available");
        return;
    }
    static int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QStringList tokens;
        for (int i = 0; i < kClients; ++i)
            tokens << server->createUser(QStringLiteral("pgpush%1@example.com").arg(++count));
        state.ResumeTiming();
        if (!together([&](int i) { return pushAllTo(portOf(*server), true, tokens[i]); })) {
            state.SkipWithError("push failed");
            return;
        }
    }
    reportP99(state);
    // Each client pushes the full set to its own account, so with 10,000 records and 8 clients a
    // round counts 80,000 items.
    state.SetItemsProcessed(state.iterations() * kRecords * kClients);
}

void BM_PostgresPullThroughNginx(benchmark::State& state) {
    TestServer *server = postgresServers(static_cast<int>(state.range(0)));
    if (!server) {
        state.SkipWithError("PostgreSQL or nginx not available");
        return;
    }
    static int count = 0;
    QStringList tokens;
    for (int i = 0; i < kClients; ++i)
        tokens << server->createUser(QStringLiteral("pgpull%1@example.com").arg(++count));
    // The accounts are filled once, outside the timed loop, and each round then pulls them from
    // the start.
    if (!together([&](int i) { return pushAllTo(portOf(*server), true, tokens[i]); })) {
        state.SkipWithError("push failed");
        return;
    }
    resetLatencies();
    for (auto _ : state) {
        if (!together(
                [&](int i) { return pullAllFrom(portOf(*server), true, tokens[i]) == kRecords; })) {
            state.SkipWithError("pull failed");
            return;
        }
    }
    reportP99(state);
    state.SetItemsProcessed(state.iterations() * kRecords * kClients);
}

// PostgreSQL's own rate: the same rows into the server's records table, 500
// rows a multi-row INSERT, one transaction, over loopback.
void BM_PostgresMultiRowInsertOneTransaction(benchmark::State& state) {
    const QString cluster = bench::postgresCluster();
    if (cluster.isEmpty()) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    // A database cannot be created or dropped from a connection to itself, so the standard
    // postgres database serves for this step. Dropping first removes what an earlier run left
    // behind.
    PGconn *admin = PQconnectdb((cluster + QStringLiteral("/postgres")).toUtf8().constData());
    PQclear(PQexec(admin, "DROP DATABASE IF EXISTS korvalt_bench_insert"));
    PQclear(PQexec(admin, "CREATE DATABASE korvalt_bench_insert"));
    PQfinish(admin);
    PGconn *db =
        PQconnectdb((cluster + QStringLiteral("/korvalt_bench_insert")).toUtf8().constData());
    if (PQstatus(db) != CONNECTION_OK) {
        // libpq requires PQfinish even for a connection that failed, to free its memory.
        PQfinish(db);
        state.SkipWithError("cannot connect");
        return;
    }
    std::vector<std::string> payloads;
    for (int n = 0; n < kRecords; ++n) payloads.push_back(payloadFor(n).dump());
    std::string sql =
        "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES ";
    // Row i uses parameters 4i + 1 to 4i + 4: row 0 has $1 to $4, row 1 has $5 to $8. With 500
    // rows that makes 2,000 parameters, well under the protocol's limit of 65,535. The statement
    // fits only batches of exactly kBatch rows.
    for (int i = 0; i < kBatch; ++i) {
        const int p = i * 4;
        sql += (i ? ", " : "") + std::string("(1, 3, $") + std::to_string(p + 1) + ", $" +
               std::to_string(p + 2) + ", $" + std::to_string(p + 3) + ", 0, $" +
               std::to_string(p + 4) + ")";
    }
    // The server's own tables, made anew for each round.
    std::string freshTables = "SET client_min_messages = warning; DROP TABLE IF EXISTS";
    // A space before the first name and commas before the others give one DROP for all tables, so
    // foreign keys among them do not dictate an order. In the first round none exist yet; IF
    // EXISTS turns that into a notice, which the raised message level hides.
    const char *separator = " ";
    for (const schema::Table& table : schema::tables()) {
        freshTables += separator + std::string(table.name);
        separator = ", ";
    }
    freshTables += ";";
    for (const std::string& script : schema::migrations(schema::Dialect::Postgres))
        freshTables += script;
    for (auto _ : state) {
        state.PauseTiming();
        // The text holds many statements, which PQexec accepts in one call and PQexecParams does
        // not. Recreating the tables lets each round insert the same uuids again, off the clock.
        PQclear(PQexec(db, freshTables.c_str()));
        state.ResumeTiming();
        PQclear(PQexec(db, "BEGIN"));
        std::vector<std::string> values(static_cast<std::size_t>(kBatch) * 4);
        std::vector<const char *> pointers(values.size());
        for (int start = 0; start < kRecords; start += kBatch) {
            for (int i = 0; i < kBatch; ++i) {
                const int n = start + i;
                const auto at = static_cast<std::size_t>(i) * 4;
                values[at] = uuidFor(n);
                values[at + 1] = payloads[static_cast<std::size_t>(n)];
                values[at + 2] = std::to_string(1'700'000'000'000LL + n);
                values[at + 3] = std::to_string(1'800'000'000'000LL + n);
            }
            // Assigning to a string can move its buffer, so the pointers are taken again for each
            // batch, after all values are in place.
            for (std::size_t i = 0; i < values.size(); ++i) pointers[i] = values[i].c_str();
            // Null types let the server infer them from the columns, and null lengths and formats
            // mean NUL-terminated text. That is why the numbers are passed as decimal strings.
            PGresult *result = PQexecParams(db, sql.c_str(), static_cast<int>(values.size()),
                                            nullptr, pointers.data(), nullptr, nullptr, 0);
            // The status is read before PQclear, which frees the result.
            const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
            PQclear(result);
            if (!ok) {
                // Closing the connection inside the open transaction makes the server roll back
                // the batches already inserted.
                PQfinish(db);
                state.SkipWithError("insert failed");
                return;
            }
        }
        PQclear(PQexec(db, "COMMIT"));
    }
    PQfinish(db);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

}  // namespace

// Wall time is used here and below because much of the work happens in servers and other threads,
// which this thread's CPU time would miss. The iteration counts are fixed, so the library does not
// pick its own.
BENCHMARK(BM_ServerPush)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServerPull)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ServerPushThroughNginx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ServerPullThroughNginx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_OtherAccountWaitDuringMaximalPush)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_SqliteInsertOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

BENCHMARK(BM_PostgresMultiRowInsertOneTransaction)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);
BENCHMARK(BM_PostgresPushThroughNginx)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_PostgresPullThroughNginx)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever is left is a mistake. Returning here
    // is early enough that no benchmark has started a server.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int status = bench::runBenchmarks();
    // Done while the QCoreApplication still exists and not left to the destruction of statics
    // after main. The raw pointers to these servers are invalid from here on, so no benchmark may
    // run afterwards.
    madeServers().clear();
    return status;
}
