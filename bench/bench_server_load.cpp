// Many devices at once through nginx (TLS, the deployment config): 200
// accounts with 2 devices each, every device syncing in a closed loop (push
// about 79 records over the collections, pull what its other device pushed,
// at once again) from a loopback address of its own, for 3 minutes
// (KORVALT_LOAD_SECONDS) per setup: SQLite with 1 server process, PostgreSQL
// with 1, 2 and 4 processes on one database. Counters: acknowledged pushed
// records a second, p50 and p99 of the requests, every reply other than 200
// by status, and acknowledged records missing afterwards (read back from 0
// for every account). Beside each, the database's own rate for the same
// rows in transactions of 500 (durable, as the server commits): SQLite's one
// writer, PostgreSQL from one session and from as many at once as the
// setup's pools hold, the server's share of the latter, and the megabytes of
// write-ahead log a second that the server's load made PostgreSQL write.
// nginx runs as deployed, one worker a core; when it could not pass a
// request on, the end of its error log is printed.
//
// A smoke run (KORVALT_BENCH_SMOKE) has 4 accounts for 2 seconds a setup.
// The figures and the sizing they give are in the README.
#include "core_main.h"
#include "loopback_http.h"
#include "pg_cluster.h"
#include "server/src/schema.h"
#include "smoke.h"
#include "support/test_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace std::string_literals;

namespace {

const int kAccounts = bench::smoke() ? 4
                      : qEnvironmentVariableIntValue("KORVALT_LOAD_ACCOUNTS") > 0
                          ? qEnvironmentVariableIntValue("KORVALT_LOAD_ACCOUNTS")
                          : 200;
const int kSeconds = bench::smoke() ? 2
                     : qEnvironmentVariableIntValue("KORVALT_LOAD_SECONDS") > 0
                         ? qEnvironmentVariableIntValue("KORVALT_LOAD_SECONDS")
                         : 180;
constexpr int kRecordsPerPush = 79;
// Each device writes its own records, new ones and again the same with newer
// stamps: a device's records cycle through this many uuids.
constexpr int kRecordsPerDevice = 1600;
constexpr int kRowsPerTransaction = 500;

constexpr std::array<const char *, 13> kCollections = {
    "clients",          "projects", "milestones",    "tasks",    "time_entries",   "invoices",
    "payment_records",  "notes",    "scope_changes", "expenses", "ledger_entries", "ledger_rules",
    "project_templates"};

std::string uuidFor(int device, int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%05u%07u",
                  static_cast<unsigned>(device) % 100000, static_cast<unsigned>(n) % 10000000);
    return text;
}

// A record's payload of about 300 bytes.
std::string payloadFor(const std::string& uuid, std::int64_t stamp) {
    return "{\"uuid\":\"" + uuid + "\",\"title\":\"Prepare the report, version " +
           std::to_string(stamp) + "\",\"note\":\"" + std::string(160, 'x') +
           "\",\"status\":\"todo\",\"priority\":\"medium\",\"estimate_minutes\":90}";
}

struct Totals {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::map<int, long> failures;  // status (0: no reply) → count
    long acknowledgedRecords = 0;
};

// One device: pushes a slice of its records in every request and pulls
// with its cursor; keeps every stamp a 200 acknowledged.
class Device {
  public:
    Device(int index, QString token, std::uint16_t port)
        : m_index(index)
        , m_token(token.toStdString())
        // 127.1.x.y: one address a device, so that nginx's cap per address
        // sees each as the one client it is.
        , m_http(port, true,
                 "127.1." + std::to_string(index / 250) + "." + std::to_string(index % 250 + 1)) {}

    void run(const std::chrono::steady_clock::time_point until, Totals& totals) {
        std::vector<double> latencies;
        std::map<int, long> failures;
        long acknowledged = 0;
        while (std::chrono::steady_clock::now() < until) {
            std::vector<std::pair<int, std::int64_t>> sent;
            const std::string body = nextPush(sent);
            QElapsedTimer clock;
            clock.start();
            const auto reply = m_http.post("/api/v1/sync", body, m_token);
            latencies.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
            if (reply.status != 200) {
                ++failures[reply.status];
                // As the app does: wait what the server asks, then go on.
                if (!reply.retryAfter.empty())
                    std::this_thread::sleep_for(std::chrono::seconds(std::stoi(reply.retryAfter)));
                continue;
            }
            for (const auto& [n, stamp] : sent) m_acknowledged[n] = stamp;
            acknowledged += static_cast<long>(sent.size());
            const auto at = reply.body.rfind("\"next_cursor_ms\":");
            if (at != std::string::npos) m_cursor = std::stoll(reply.body.substr(at + 17, 20));
        }
        std::lock_guard lock(totals.mutex);
        totals.latenciesMs.insert(totals.latenciesMs.end(), latencies.begin(), latencies.end());
        for (const auto& [status, count] : failures) totals.failures[status] += count;
        totals.acknowledgedRecords += acknowledged;
    }

    [[nodiscard]] const std::string& token() const { return m_token; }
    [[nodiscard]] int index() const { return m_index; }
    // uuid number → the newest stamp acknowledged for it.
    [[nodiscard]] const std::unordered_map<int, std::int64_t>& acknowledged() const {
        return m_acknowledged;
    }

  private:
    // The next kRecordsPerPush of the device's records, each in the
    // collection its number names, so that the device keeps kRecordsPerDevice
    // records in all.
    std::string nextPush(std::vector<std::pair<int, std::int64_t>>& sent) {
        std::array<std::string, kCollections.size()> lists;
        for (int i = 0; i < kRecordsPerPush; ++i) {
            const int n = static_cast<int>(m_next++ % kRecordsPerDevice);
            const std::int64_t stamp = 1'700'000'000'000LL + m_next;
            const std::string uuid = uuidFor(m_index, n);
            std::string& list = lists[static_cast<std::size_t>(n) % kCollections.size()];
            if (!list.empty()) list += ',';
            list += "{\"uuid\":\"" + uuid + "\",\"payload\":" + payloadFor(uuid, stamp) +
                    ",\"updated_ms\":" + std::to_string(stamp) + ",\"deleted\":false}";
            sent.emplace_back(n, stamp);
        }
        std::string changes;
        for (std::size_t c = 0; c < kCollections.size(); ++c) {
            if (lists[c].empty()) continue;
            changes += changes.empty() ? "\"" : ",\"";
            changes += kCollections[c];
            changes += "\":[" + lists[c] + ']';
        }
        return "{\"last_pulled_ms\":" + std::to_string(m_cursor) + ",\"changes\":{" + changes +
               "}}";
    }

    int m_index;
    std::string m_token;
    bench::LoopbackHttp m_http;
    std::int64_t m_cursor = 0;
    std::int64_t m_next = 0;
    std::unordered_map<int, std::int64_t> m_acknowledged;
};

// Acknowledged records the server no longer has at their stamp, read back
// from the start for every account straight from the server process.
long lostRecords(std::uint16_t port, const std::vector<std::unique_ptr<Device>>& devices) {
    long lost = 0;
    for (std::size_t d = 0; d < devices.size(); d += 2) {
        std::unordered_map<std::string, std::int64_t> stored;
        bench::LoopbackHttp http(port);
        std::int64_t cursor = 0;
        for (int guard = 0; guard < 100000; ++guard) {
            const auto reply =
                http.post("/api/v1/sync", "{\"last_pulled_ms\":" + std::to_string(cursor) + "}",
                          devices[d]->token());
            if (reply.status != 200) return -1;
            const Json page = Json::parse(reply.body, nullptr, false);
            for (const auto& [name, list] : page["pull"].items())
                for (const Json& item : list) stored[item["uuid"]] = item["updated_ms"];
            cursor = page["next_cursor_ms"];
            if (!page["has_more"].get<bool>()) break;
        }
        for (std::size_t own = d; own < std::min(d + 2, devices.size()); ++own) {
            for (const auto& [n, stamp] : devices[own]->acknowledged()) {
                const auto found = stored.find(uuidFor(devices[own]->index(), n));
                if (found == stored.end() || found->second < stamp) ++lost;
            }
        }
    }
    return lost;
}

// The rows go in as the server stores a push: a record replaces an older
// copy of itself, and each writer's records cycle through as many uuids as a
// device's do, so most rows replace one.
constexpr const char *kUpsertTail =
    " ON CONFLICT (user_id, collection, uuid) DO UPDATE SET payload = excluded.payload, "
    "updated_ms = excluded.updated_ms, deleted = excluded.deleted, seq = excluded.seq "
    "WHERE excluded.updated_ms > records.updated_ms";

// The same kind of rows straight into the database, kRowsPerTransaction a
// transaction, for about `seconds`: rows a second.
double sqliteRate(double seconds) {
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("rate.db")).toUtf8().constData(), &db);
    // The server's own tables, as its migrations make them.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                 nullptr);
    for (const std::string& script : schema::migrations(schema::Dialect::Sqlite))
        sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    const std::string sql =
        "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES (1, 3, ?, ?, ?, 0, ?)"s +
        kUpsertTail;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
    QElapsedTimer clock;
    clock.start();
    long rows = 0;
    while (rows == 0 || clock.elapsed() < seconds * 1000) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kRowsPerTransaction; ++i, ++rows) {
            const std::string uuid = uuidFor(0, static_cast<int>(rows % kRecordsPerDevice));
            const std::string payload = payloadFor(uuid, rows);
            sqlite3_bind_text(insert, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, payload.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, rows);
            sqlite3_bind_int64(insert, 4, rows);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double rate = static_cast<double>(rows) * 1000.0 / static_cast<double>(clock.elapsed());
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return rate;
}

// Drops a database of the cluster and lets the log it made go: the setups
// run one after the other on one disk.
void dropDatabase(const QString& cluster, const QString& name) {
    PGconn *admin = PQconnectdb((cluster + QStringLiteral("/postgres")).toUtf8().constData());
    PQclear(PQexec(admin, "SET client_min_messages = warning"));
    PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + name.toStdString()).c_str()));
    PQclear(PQexec(admin, "CHECKPOINT"));
    PQfinish(admin);
}

// The same rows into PostgreSQL from `connections` sessions at once, each in
// transactions of kRowsPerTransaction, for about `seconds`: rows a second
// over all of them. With as many sessions as the server setup's pools hold,
// this is what the database itself gives that many writers.
double postgresRate(const QString& cluster, double seconds, int connections) {
    PGconn *admin = PQconnectdb((cluster + QStringLiteral("/postgres")).toUtf8().constData());
    PQclear(PQexec(admin, "SET client_min_messages = warning"));
    PQclear(PQexec(admin, "DROP DATABASE IF EXISTS korvalt_load_rate"));
    PQclear(PQexec(admin, "CREATE DATABASE korvalt_load_rate"));
    PQfinish(admin);
    const QByteArray address = (cluster + QStringLiteral("/korvalt_load_rate")).toUtf8();
    {
        PGconn *db = PQconnectdb(address.constData());
        if (PQstatus(db) != CONNECTION_OK) {
            PQfinish(db);
            return 0;
        }
        PQclear(PQexec(db, "SET client_min_messages = warning"));
        for (const std::string& script : schema::migrations(schema::Dialect::Postgres))
            PQclear(PQexec(db, script.c_str()));
        PQfinish(db);
    }
    std::string sql =
        "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES ";
    for (int i = 0; i < kRowsPerTransaction; ++i) {
        const int p = i * 5;
        sql += (i ? ",($" : "($") + std::to_string(p + 1) + ", 3, $" + std::to_string(p + 2) +
               ", $" + std::to_string(p + 3) + ", $" + std::to_string(p + 4) + ", 0, $" +
               std::to_string(p + 5) + ")";
    }
    sql += kUpsertTail;
    std::atomic<long> total{0};
    std::atomic<bool> failed{false};
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> writers;
    for (int w = 0; w < connections; ++w) {
        writers.emplace_back([&, w] {
            PGconn *db = PQconnectdb(address.constData());
            if (PQstatus(db) != CONNECTION_OK) {
                failed = true;
                PQfinish(db);
                return;
            }
            PQclear(PQprepare(db, "insert", sql.c_str(), kRowsPerTransaction * 5, nullptr));
            std::vector<std::string> values(static_cast<std::size_t>(kRowsPerTransaction) * 5);
            std::vector<const char *> pointers(values.size());
            const std::string user = std::to_string(w + 1);
            long rows = 0;
            while (rows == 0 || std::chrono::steady_clock::now() < until) {
                for (int i = 0; i < kRowsPerTransaction; ++i) {
                    const long n = rows + i;
                    const std::string uuid = uuidFor(w, static_cast<int>(n % kRecordsPerDevice));
                    values[i * 5] = user;
                    values[i * 5 + 1] = uuid;
                    values[i * 5 + 2] = payloadFor(uuid, n);
                    values[i * 5 + 3] = std::to_string(n);
                    values[i * 5 + 4] = std::to_string(n);
                }
                for (std::size_t i = 0; i < values.size(); ++i) pointers[i] = values[i].c_str();
                PQclear(PQexec(db, "BEGIN"));
                PGresult *done = PQexecPrepared(db, "insert", static_cast<int>(pointers.size()),
                                                pointers.data(), nullptr, nullptr, 0);
                if (PQresultStatus(done) != PGRES_COMMAND_OK) failed = true;
                PQclear(done);
                PQclear(PQexec(db, "COMMIT"));
                rows += kRowsPerTransaction;
            }
            total += rows;
            PQfinish(db);
        });
    }
    for (auto& writer : writers) writer.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    dropDatabase(cluster, QStringLiteral("korvalt_load_rate"));
    return failed ? 0 : static_cast<double>(total) / elapsed;
}

// The cluster's write-ahead log position in bytes, to tell how much the
// server's writes made the database put to disk; -1 when unknown.
std::int64_t walPosition(const QString& cluster) {
    PGconn *db = PQconnectdb((cluster + QStringLiteral("/postgres")).toUtf8().constData());
    std::int64_t position = -1;
    PGresult *result = PQexec(db, "SELECT pg_current_wal_lsn() - '0/0'");
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
        position = std::stoll(PQgetvalue(result, 0, 0));
    PQclear(result);
    PQfinish(db);
    return position;
}

// Runs the closed loop against `server` (behind nginx) and sets the counters.
void runLoad(benchmark::State& state, TestServer& server, double databaseRate,
             const std::function<std::int64_t()>& walAt = {}) {
    if (!server.isRunning() || !server.baseUrl().startsWith(QLatin1String("https"))) {
        state.SkipWithError("server or nginx not available");
        return;
    }
    const auto port = static_cast<std::uint16_t>(QUrl(server.baseUrl()).port());
    std::vector<std::unique_ptr<Device>> devices;
    for (int a = 0; a < kAccounts; ++a) {
        const QString token = server.createUser(QStringLiteral("load%1@example.com").arg(a));
        if (token.isEmpty()) {
            state.SkipWithError("cannot create the accounts");
            return;
        }
        devices.push_back(std::make_unique<Device>(2 * a, token, port));
        devices.push_back(std::make_unique<Device>(2 * a + 1, token, port));
    }
    Totals totals;
    const std::int64_t walBefore = walAt ? walAt() : -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::seconds(kSeconds);
        std::vector<std::thread> threads;
        threads.reserve(devices.size());
        for (auto& device : devices) threads.emplace_back([&] { device->run(until, totals); });
        for (auto& thread : threads) thread.join();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double seconds = kSeconds;
    const std::int64_t walAfter = walAt ? walAt() : -1;
    if (walBefore >= 0 && walAfter >= walBefore)
        state.counters["wal_MB_per_s"] = static_cast<double>(walAfter - walBefore) / 1e6 / seconds;
    std::sort(totals.latenciesMs.begin(), totals.latenciesMs.end());
    const auto quantile = [&](double q) {
        if (totals.latenciesMs.empty()) return 0.0;
        return totals.latenciesMs[static_cast<std::size_t>(
            q * static_cast<double>(totals.latenciesMs.size() - 1))];
    };
    const double pushRate = static_cast<double>(totals.acknowledgedRecords) / seconds;
    state.counters["push_rec_per_s"] = pushRate;
    state.counters["requests"] = static_cast<double>(totals.latenciesMs.size());
    state.counters["p50_ms"] = quantile(0.5);
    state.counters["p99_ms"] = quantile(0.99);
    long errors = 0;
    for (const auto& [status, count] : totals.failures) {
        state.counters["status_" + std::to_string(status)] = static_cast<double>(count);
        errors += count;
    }
    state.counters["errors"] = static_cast<double>(errors);
    state.counters["lost"] = static_cast<double>(lostRecords(server.port(), devices));
    state.counters["db_rows_per_s"] = databaseRate;
    state.counters["share_of_db"] = databaseRate > 0 ? pushRate / databaseRate : 0;
    // What nginx said of every request it could not pass on.
    if (totals.failures.count(502) || totals.failures.count(504) || totals.failures.count(0)) {
        const QStringList lines = server.proxyLog().split(QLatin1Char('\n'));
        std::fprintf(stderr, "nginx error log, %lld lines; the last ones:\n",
                     static_cast<long long>(lines.size()));
        for (qsizetype i = std::max<qsizetype>(0, lines.size() - 20); i < lines.size(); ++i)
            std::fprintf(stderr, "  %s\n", qPrintable(lines[i]));
    }
}

// Servers made for a setup, stopped with their nginx before the program ends.
std::vector<std::unique_ptr<TestServer>>& madeServers() {
    static std::vector<std::unique_ptr<TestServer>> made;
    return made;
}

// nginx as deployed, one worker a core, not the tests' single one.
void throughDeployedNginx() {
    qputenv("KORVALT_TEST_THROUGH_NGINX", "1");
    qputenv("KORVALT_NGINX_WORKERS", "auto");
}

void BM_LoadSqlite(benchmark::State& state) {
    const double rate = sqliteRate(bench::smoke() ? 0.1 : 5);
    throughDeployedNginx();
    TestServer& server = *madeServers().emplace_back(std::make_unique<TestServer>(
        QStringList{"--threads", "32", "--max-connections-per-ip", "0"}));
    qunsetenv("KORVALT_TEST_THROUGH_NGINX");
    runLoad(state, server, rate);
    madeServers().clear();
}

constexpr int kThreadsPerProcess = 16;

void BM_LoadPostgres(benchmark::State& state) {
    const QString cluster = bench::postgresCluster();
    if (cluster.isEmpty()) {
        state.SkipWithError("PostgreSQL not available");
        return;
    }
    const int processes = static_cast<int>(state.range(0));
    const double rateSeconds = bench::smoke() ? 0.1 : 10;
    // One session, and as many as the setup's pools hold at most.
    const double oneSession = postgresRate(cluster, rateSeconds, 1);
    const double rate = postgresRate(cluster, rateSeconds, processes * kThreadsPerProcess);
    state.counters["db_rows_per_s_1_session"] = oneSession;
    qputenv("KORVALT_TEST_DATABASE_URL", cluster.toUtf8());
    qputenv("KORVALT_TEST_SERVER_PROCESSES", QByteArray::number(processes));
    throughDeployedNginx();
    // 16 workers a process, and as many connections: 4 processes stay
    // within the cluster's max_connections with room to spare.
    TestServer& server = *madeServers().emplace_back(std::make_unique<TestServer>(QStringList{
        "--threads", QString::number(kThreadsPerProcess), "--max-connections-per-ip", "0"}));
    qunsetenv("KORVALT_TEST_DATABASE_URL");
    qunsetenv("KORVALT_TEST_SERVER_PROCESSES");
    qunsetenv("KORVALT_TEST_THROUGH_NGINX");
    runLoad(state, server, rate, [&] { return walPosition(cluster); });
    const QString database = server.databaseUrl().section(QLatin1Char('/'), -1);
    madeServers().clear();
    dropDatabase(cluster, database);
}

}  // namespace

BENCHMARK(BM_LoadSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LoadPostgres)
    ->ArgName("processes")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

KORVALT_CORE_BENCHMARK_MAIN()
