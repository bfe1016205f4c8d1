// The server through nginx on a PostgreSQL cluster of this test's own that
// misbehaves: fewer connections than the processes would open, and a restart
// while devices push. Every request answers 200 or 503 busy (with
// Retry-After, so that a device comes again), never 500, and nothing a 200
// acknowledged is lost.
#include "support/test_main.h"
#include "support/test_server.h"
#include "test_paths.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <unistd.h>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace tst_server_database_faults {

namespace {

const QString kClusterScript =
    QStringLiteral(KORVALT_TEST_DATA_DIR "/../../scripts/pg-test-cluster");

// A throwaway cluster, removed when the object goes.
class Cluster {
  public:
    explicit Cluster(int maxConnections)
        : m_dir(QDir::temp().filePath(
              QStringLiteral("korvalt-pg-faults.%1.%2").arg(getpid()).arg(maxConnections))) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVALT_PG_MAX_CONNECTIONS"), QString::number(maxConnections));
        QProcess start;
        start.setProcessEnvironment(env);
        start.start(kClusterScript, {QStringLiteral("start"), m_dir});
        start.waitForFinished(120000);
        if (start.exitCode() == 0)
            m_url = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
        else
            qWarning("cluster: %s", start.readAllStandardError().constData());
    }
    ~Cluster() { QProcess::execute(kClusterScript, {QStringLiteral("stop"), m_dir}); }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;

    [[nodiscard]] QString url() const { return m_url; }
    bool restart() const {
        return QProcess::execute(kClusterScript, {QStringLiteral("restart"), m_dir}) == 0;
    }

  private:
    QString m_dir;
    QString m_url;
};

// `processes` servers on a new database of the cluster, behind nginx.
std::unique_ptr<TestServer> serversOn(const QString& cluster, int processes, QStringList args) {
    const QByteArray names[] = {"KORVALT_TEST_DATABASE_URL", "KORVALT_TEST_SERVER_PROCESSES",
                                "KORVALT_TEST_THROUGH_NGINX"};
    const QByteArray values[] = {cluster.toUtf8(), QByteArray::number(processes), "1"};
    QByteArray before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = qgetenv(names[i].constData());
        qputenv(names[i].constData(), values[i]);
    }
    auto server = std::make_unique<TestServer>(std::move(args));
    for (int i = 0; i < 3; ++i) {
        if (before[i].isNull())
            qunsetenv(names[i].constData());
        else
            qputenv(names[i].constData(), before[i]);
    }
    return server;
}

std::string uuidFor(int device, int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%04u%08u",
                  static_cast<unsigned>(device) % 10000, static_cast<unsigned>(n) % 100000000);
    return text;
}

// What the devices saw: each reply's status, and every record a 200
// acknowledged with the stamp it was sent with.
struct Outcome {
    std::mutex mutex;
    std::map<int, int> statuses;
    QStringList unexpected;
    std::map<std::string, std::int64_t> acknowledged;
    std::map<int, int> okAfter;  // per device: 200s once the fault was over
};

// One device: pushes `records` records a request, each time to new uuids
// and some earlier ones again with newer stamps, until `stop`; from its
// own loopback address, as nginx limits connections per address.
void runDevice(TestServer& server, const QString& token, int device, int records,
               const std::atomic<bool>& stop, const std::atomic<bool>& faultOver,
               Outcome& outcome) {
    const QString from = QStringLiteral("127.0.8.%1").arg(device + 1);
    for (int round = 0; !stop; ++round) {
        Json tasks = Json::array();
        std::vector<std::pair<std::string, std::int64_t>> sent;
        for (int i = 0; i < records; ++i) {
            const int n = (round * records + i) % (records * 7);
            const std::string uuid = uuidFor(device, n);
            const std::int64_t stamp = 1'700'000'000'000LL + round * 1000 + i;
            tasks.push_back(
                Json{{"uuid", uuid},
                     {"payload", {{"uuid", uuid}, {"title", "round " + std::to_string(round)}}},
                     {"updated_ms", stamp},
                     {"deleted", false}});
            sent.emplace_back(uuid, stamp);
        }
        const bool after = faultOver.load();
        const auto reply = server.postFrom(
            from, QStringLiteral("sync"),
            Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", tasks}, {"notes", Json::array()}}}},
            token);
        std::lock_guard lock(outcome.mutex);
        ++outcome.statuses[reply.status];
        if (reply.status == 200) {
            for (const auto& [uuid, stamp] : sent) outcome.acknowledged[uuid] = stamp;
            if (after) ++outcome.okAfter[device];
        } else if (reply.status != 503 || reply.json.value("message", "") != "busy" ||
                   reply.headers.value("retry-after").isEmpty()) {
            outcome.unexpected << QStringLiteral("%1 %2 %3")
                                      .arg(reply.status)
                                      .arg(QString::fromUtf8(reply.body.left(200)), reply.error);
        } else if (after) {
            outcome.unexpected << QStringLiteral("503 once the database was back");
        }
    }
}

// Every acknowledged record is stored with at least the stamp acknowledged.
void requireKept(TestServer& server, const QStringList& tokens, const Outcome& outcome) {
    std::map<std::string, std::int64_t> stored;
    for (const QString& token : tokens) {
        std::int64_t cursor = 0;
        for (int guard = 0; guard < 1000; ++guard) {
            const auto reply = server.post("sync", Json{{"last_pulled_ms", cursor}}, token);
            QCOMPARE(reply.status, 200);
            for (const auto& [name, list] : reply.json["pull"].items())
                for (const Json& item : list) stored[item["uuid"]] = item["updated_ms"];
            cursor = reply.json["next_cursor_ms"];
            if (!reply.json["has_more"].get<bool>()) break;
        }
    }
    int lost = 0;
    for (const auto& [uuid, stamp] : outcome.acknowledged) {
        const auto found = stored.find(uuid);
        if (found == stored.end() || found->second < stamp) ++lost;
    }
    QVERIFY(!outcome.acknowledged.empty());
    QCOMPARE(lost, 0);
}

QString describe(const Outcome& outcome) {
    QStringList parts;
    for (const auto& [status, count] : outcome.statuses)
        parts << QStringLiteral("%1 x %2").arg(count).arg(status);
    return parts.join(QStringLiteral(", ")) + QStringLiteral("; ") +
           outcome.unexpected.mid(0, 5).join(QStringLiteral(" | "));
}

}  // namespace

class TestServerDatabaseFaults : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        if (qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL"))
            QSKIP("needs PostgreSQL (scripts/test runs this in its PostgreSQL round)");
    }

    // 4 processes of 6 threads would open 24 connections; the database takes
    // 10. Requests that find none answer 503 busy instead of failing.
    void fewerConnectionsThanProcessesNeed() {
        Cluster cluster(10);
        QVERIFY(!cluster.url().isEmpty());
        auto server = serversOn(cluster.url(), 4, {"--threads", "6"});
        QVERIFY(server->isRunning());
        QCOMPARE(server->otherPorts().size(), 3);
        constexpr int kDevices = 16;
        QStringList tokens;
        for (int i = 0; i < kDevices; ++i)
            tokens << server->createUser(QStringLiteral("few%1@example.com").arg(i));
        QVERIFY(!tokens.contains(QString()));

        Outcome outcome;
        std::atomic<bool> stop{false};
        const std::atomic<bool> never{false};
        std::vector<std::thread> devices;
        for (int i = 0; i < kDevices; ++i)
            devices.emplace_back(
                [&, i] { runDevice(*server, tokens[i], i, 40, stop, never, outcome); });
        QTest::qWait(6000);
        stop = true;
        for (auto& device : devices) device.join();

        qInfo("%s", qPrintable(describe(outcome)));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(describe(outcome)));
        QVERIFY2(outcome.statuses[200] > kDevices, qPrintable(describe(outcome)));
        requireKept(*server, tokens, outcome);
    }

    // PostgreSQL restarts (a fast shutdown ends every session) while
    // devices push to two processes: during the restart a request may answer
    // 503 busy; once the database is back every device's next request
    // succeeds, on connections the pool made before the restart too.
    void restartWhileDevicesPush() {
        Cluster cluster(100);
        QVERIFY(!cluster.url().isEmpty());
        auto server = serversOn(cluster.url(), 2, {"--threads", "4"});
        QVERIFY(server->isRunning());
        constexpr int kDevices = 6;
        QStringList tokens;
        for (int i = 0; i < kDevices; ++i)
            tokens << server->createUser(QStringLiteral("restart%1@example.com").arg(i));
        QVERIFY(!tokens.contains(QString()));

        Outcome outcome;
        std::atomic<bool> stop{false};
        std::atomic<bool> back{false};
        std::vector<std::thread> devices;
        for (int i = 0; i < kDevices; ++i)
            devices.emplace_back(
                [&, i] { runDevice(*server, tokens[i], i, 20, stop, back, outcome); });
        QTest::qWait(1500);
        QVERIFY(cluster.restart());
        back = true;
        QTest::qWait(2500);
        stop = true;
        for (auto& device : devices) device.join();

        qInfo("%s", qPrintable(describe(outcome)));
        QVERIFY2(outcome.unexpected.isEmpty(), qPrintable(describe(outcome)));
        for (int i = 0; i < kDevices; ++i)
            QVERIFY2(outcome.okAfter[i] > 0, qPrintable(describe(outcome)));
        requireKept(*server, tokens, outcome);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestServerDatabaseFaults)

}  // namespace tst_server_database_faults
#include "tst_server_database_faults.moc"
