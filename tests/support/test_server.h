#pragma once

#include "core/models/stored_record.h"

#include <QByteArray>
#include <QFloat16>  // complete, so QCOMPARE on Json values can rule out its overloads
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

class QNetworkReply;

// The real korvalt-server for a test: started on a free loopback port with
// a fresh temporary data directory, stopped (and the directory removed) when
// the object goes. Passwords are hashed at libsodium's lowest cost so that
// account tests stay fast.
//
//     TestServer server;                       // QVERIFY(server.isRunning())
//     const QString token = server.createUser("ann@example.com");
//     auto reply = server.post("sync", Json{{"last_pulled_ms", 0}}, token);
//     QCOMPARE(reply.status, 200);
//
// Point the app's ApiClient at server.baseUrl() (e.g. through KORVALT_API_URL).
// With KORVALT_TEST_THROUGH_NGINX=1 in the environment, baseUrl() is an
// https address of nginx (scripts/nginx-test-proxy with the deployment
// config and a certificate made for the run) in front of the server.
// With KORVALT_TEST_DATABASE_URL=postgresql://USER@HOST:PORT (a cluster the
// test may create databases in), the server keeps its data in a new
// PostgreSQL database of its own instead of SQLite; with
// KORVALT_TEST_SERVER_PROCESSES=N as well, N server processes share that
// database and data directory behind nginx's upstream.
// No mail leaves the server: latestCode() reads the codes it "sent".
//
// The blocking request helpers spin a local event loop; use them to set up
// and inspect server state, not from inside a running coroutine under test.
class TestServer {
  public:
    // Extra server flags, e.g. {"--page-size", "100"} or
    // {"--storage-limit-bytes", "1000"}; they override the defaults.
    explicit TestServer(QStringList extraArgs = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // A server on SQLite, even where KORVALT_TEST_DATABASE_URL names a cluster.
    static std::unique_ptr<TestServer> onSqlite(QStringList extraArgs = {});

    [[nodiscard]] bool isRunning() const;
    // "http://127.0.0.1:PORT" (or nginx's "https://127.0.0.1:PORT"),
    // without the API path.
    [[nodiscard]] QString baseUrl() const;
    // The server's own port, never nginx's.
    [[nodiscard]] quint16 port() const { return m_port; }
    // The ports of the further processes (KORVALT_TEST_SERVER_PROCESSES).
    [[nodiscard]] QList<quint16> otherPorts() const { return m_otherPorts; }
    // The server process's id, e.g. to read its memory from /proc.
    [[nodiscard]] qint64 pid() const { return m_process ? m_process->processId() : 0; }
    // The server's data directory (database, files, outbox.jsonl).
    [[nodiscard]] QString dataDir() const;
    // Everything the server printed so far (standard output and error).
    [[nodiscard]] QString log() const;
    // What nginx in front of it logged as errors; empty without nginx.
    [[nodiscard]] QString proxyLog() const;
    // The --database address the server was given; empty for SQLite.
    [[nodiscard]] QString databaseUrl() const { return m_databaseUrl; }

    // The newest code e-mailed to the address, optionally of one purpose
    // ("verify", "login", "reset"); empty when none was sent.
    [[nodiscard]] QString latestCode(const QString& email, const QString& purpose = {}) const;
    // How many codes have been e-mailed to the address.
    [[nodiscard]] int codesSentTo(const QString& email) const;

    struct AdminResult {
        int exitCode = -1;
        QString output;  // standard output and error together
    };
    // Runs `korvalt-server --data DIR admin <arguments>`, e.g.
    // {"disable-user", "ann@example.com", "--reason", "unpaid"} or
    // {"reply-ticket", "1", "We are on it"} or {"set-meta", "--latest-version", "2.0.0"}.
    AdminResult admin(const QStringList& arguments) const;

    // Sends the server process a signal (SIGTERM, SIGINT) and leaves it to
    // stop by itself.
    void signal(int number) const;
    // Waits for the server process to end; its exit status, or none when
    // it is still running or was ended by a signal.
    std::optional<int> waitForExit(int timeoutMs);

    enum class Stop { Graceful, Crash };
    // Stops the server (SIGTERM, or SIGKILL for Crash) and starts it again on
    // the same data directory and port. Returns whether it came back.
    bool restart(Stop how = Stop::Graceful);

    // ---- a small blocking HTTP client ----
    struct Reply {
        int status = 0;   // 0 when no reply came
        QByteArray body;  // raw bytes
        Json json;        // the body parsed, or null when it is not JSON
        QByteArray contentType;
        QString error;  // why no reply came, when status is 0
        // The reply's headers, names in lower case ("retry-after").
        QHash<QByteArray, QByteArray> headers;
    };
    struct FormPart {
        QString name;
        QByteArray data;
        QString fileName;  // empty for a text field
    };
    // A finished reply's status, body and type, for requests a test sends
    // through a network manager of its own.
    static Reply replyOf(QNetworkReply& reply);
    // `path` is relative to /api/v1/ ("auth/login", "sync").
    Reply request(const QByteArray& method, const QString& path, const QByteArray& body = {},
                  const QString& token = {});
    Reply get(const QString& path, const QString& token = {}) {
        return request("GET", path, {}, token);
    }
    Reply post(const QString& path, const Json& body, const QString& token = {});
    Reply put(const QString& path, const Json& body, const QString& token = {});
    Reply del(const QString& path, const Json& body, const QString& token = {});
    Reply upload(const QString& path, const QList<FormPart>& parts, const QString& token = {});
    // A request from another client address: the connection is made from
    // `source`, a loopback address such as "127.0.0.42" (Linux answers the
    // whole 127/8 block), so that the server, or nginx in front of it,
    // sees a client of its own. One request a connection; `extraHeaders`
    // are whole header lines ("X-Forwarded-For: 10.0.0.1").
    Reply postFrom(const QString& source, const QString& path, const Json& body,
                   const QString& token = {}, const QByteArrayList& extraHeaders = {});

    // Runs one SQL statement on the server's database (sqlite3 on the SQLite
    // file, psql on the PostgreSQL one) and gives its output, rows one a
    // line, columns split by "|"; none when it failed. For what no request
    // can set up, such as a session last used months ago.
    [[nodiscard]] std::optional<QString> sql(const QString& statement) const;

    // Registers an account, verifies it with the e-mailed code and returns its
    // token; empty (with a QWARN of the reply) on failure.
    QString createUser(const QString& email,
                       const QString& password = QStringLiteral("password123"),
                       const QString& mobile = {});

  private:
    bool start();
    bool startProxy();
    QString m_proxyDir;
    void stop(Stop how);
    bool createDatabase();
    // Starts one server process on `port` (0: any), logging into `logPath`;
    // its port, or 0.
    quint16 launch(std::unique_ptr<QProcess>& process, quint16 port, const QString& logPath);

    QStringList m_extraArgs;
    QTemporaryDir m_dir;
    QString m_databaseUrl;
    std::unique_ptr<QProcess> m_process;
    // The further processes on the same database, behind nginx with the first.
    std::vector<std::unique_ptr<QProcess>> m_others;
    QList<quint16> m_otherPorts;
    std::unique_ptr<QNetworkAccessManager> m_network;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_proxy;
    quint16 m_proxyPort = 0;
    int m_usersMade = 0;
};
