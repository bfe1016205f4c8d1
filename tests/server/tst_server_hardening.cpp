// The real server against clients that do not play fair at the connection:
// slow and silent ones, many from one address, oversized heads and bodies.
#include "support/server_probe.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <memory>
#include <thread>

namespace tst_server_hardening {

class TstServerHardening : public QObject {
    Q_OBJECT

  private slots:
    // Connections that never finish their head hold no worker: a normal
    // request still answers at once, and the server drops them on time.
    void slowClientsDoNotStallOthers_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("silent") << "silent";
        QTest::newRow("one header byte every 250 ms") << "drip";
        QTest::newRow("idle after a request") << "idle";
    }
    void slowClientsDoNotStallOthers() {
        QFETCH(QString, kind);
        const int threads = 4;
        TestServer server({"--threads", QString::number(threads), "--max-connections-per-ip", "0"});
        QVERIFY(server.isRunning());
        QVERIFY(server.get("app/meta").status == 200);

        std::vector<std::unique_ptr<RawClient>> slow;
        const QByteArray drip = head("GET", "app/meta") + QByteArray(4000, 'x');
        for (int i = 0; i < 2 * threads; ++i) {
            slow.push_back(std::make_unique<RawClient>(server.port()));
            QVERIFY(slow.back()->connected());
            if (kind == "idle") {
                QVERIFY(slow.back()->send(head("GET", "app/meta")));
                QCOMPARE(slow.back()->reply().status, 200);
            }
        }
        int sent = 0;
        QTimer dripping;
        QObject::connect(&dripping, &QTimer::timeout, [&] {
            for (auto& client : slow) client->send(drip.mid(sent, 1));
            ++sent;
        });
        if (kind == "drip") dripping.start(250);
        QTest::qWait(300);

        QElapsedTimer clock;
        clock.start();
        const auto reply = server.get("app/meta");
        QCOMPARE(reply.status, 200);
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));

        // Head and keep-alive time are 5 s each.
        QElapsedTimer waited;
        waited.start();
        for (auto& client : slow) {
            const int left = 7000 - static_cast<int>(waited.elapsed());
            QVERIFY(client->closedWithin(std::max(left, 0)));
        }
        QVERIFY(waited.elapsed() > 3500);
    }

    // A body's time grows with its size: slow but steady completes, a
    // trickle is cut off once its time is up and reaches no handler.
    void slowBodiesAreBoundedBySize_data() {
        QTest::addColumn<int>("padding");
        QTest::addColumn<int>("bytesPerTick");
        QTest::addColumn<bool>("completes");
        QTest::newRow("4 KiB at 4 KiB/s") << 4096 << 512 << true;
        QTest::newRow("2 KB at 2 bytes/s") << 2000 << 1 << false;
    }
    void slowBodiesAreBoundedBySize() {
        QFETCH(int, padding);
        QFETCH(int, bytesPerTick);
        QFETCH(bool, completes);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        const QByteArray body = R"({"first_name":"Slow"})" + QByteArray(padding, ' ');
        RawClient client(server.port());
        QVERIFY(client.send(head("PUT", "me", token,
                                 "Content-Type: application/json\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\n")));
        qsizetype sent = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&] {
            if (sent < body.size()) client.send(body.mid(sent, bytesPerTick));
            sent += bytesPerTick;
        });
        ticking.start(bytesPerTick > 1 ? 125 : 500);
        if (completes) {
            QTRY_VERIFY_WITH_TIMEOUT(sent >= body.size(), 5000);
            QCOMPARE(client.reply().status, 200);
        } else {
            QElapsedTimer clock;
            clock.start();
            bool closed = false;
            while (!closed && clock.elapsed() < 12000) {
                QTest::qWait(100);
                closed = client.closedWithin(1);
            }
            QVERIFY(closed);
            QVERIFY(clock.elapsed() > 4000);
        }
        ticking.stop();
        const auto me = server.get("me", token);
        QCOMPARE(me.json["user"]["first_name"], completes ? "Slow" : "Test");
    }

    void connectionsPerAddressAreCapped() {
        TestServer server({"--max-connections-per-ip", "3"});
        std::vector<std::unique_ptr<RawClient>> open;
        for (int i = 0; i < 3; ++i) open.push_back(std::make_unique<RawClient>(server.port()));
        QTest::qWait(200);
        RawClient extra(server.port());
        QVERIFY(extra.send(head("GET", "app/meta")));
        const auto refused = extra.reply();
        QCOMPARE(refused.status, 503);
        QCOMPARE(message(Json::parse(refused.body.toStdString(), nullptr, false)),
                 "too_many_connections");

        open.pop_back();
        QTest::qWait(200);
        RawClient next(server.port());
        QVERIFY(next.send(head("GET", "app/meta")));
        QCOMPARE(next.reply().status, 200);
    }

    // Clients that use all their address's places, each connection for one
    // request that ends it, opening the next as soon as the reply is in:
    // never refused, as a connection's place is free before its client can
    // see it end.
    void aClientAtItsCapThatReconnectsIsNotRefused_data() {
        QTest::addColumn<QByteArray>("extra");
        QTest::newRow("client asks to close") << QByteArray("Connection: close\r\n");
        QTest::newRow("server closes after a refusal") << QByteArray("Content-Length: x\r\n");
    }
    void aClientAtItsCapThatReconnectsIsNotRefused() {
        QFETCH(QByteArray, extra);
        constexpr int kClients = 3;
        TestServer server({"--max-connections-per-ip", QString::number(kClients)});
        std::atomic<int> tooMany{0};
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&] {
                for (int i = 0; i < 150; ++i) {
                    RawClient client(server.port());
                    if (!client.send(head("GET", "app/meta", {}, extra))) continue;
                    const auto reply = client.reply();
                    if (reply.status == 503) ++tooMany;
                    if (reply.status != 0) ++answered;
                }
            });
        for (auto& client : clients) client.join();
        QCOMPARE(answered.load(), kClients * 150);
        QCOMPARE(tooMany.load(), 0);
    }

    // A second server on a port in use fails to start instead of sharing
    // the port and taking some of the first one's connections.
    void aPortInUseIsNotShared() {
        TestServer first;
        QVERIFY(first.isRunning());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("the server did not start")));
        TestServer second({"--port", QString::number(first.port())});
        QVERIFY(!second.isRunning());
        QVERIFY(second.log().contains(QStringLiteral("cannot listen")));
        for (int i = 0; i < 8; ++i) {
            RawClient client(first.port());
            QVERIFY(client.send(head("GET", "app/meta")));
            QCOMPARE(client.reply().status, 200);
        }
    }

    // A head over the caps is refused with 431 and costs no memory.
    void headerFloodsAreRefused_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("lineBytes");
        QTest::addColumn<bool>("refused");
        QTest::newRow("100 lines") << 100 << 20 << false;
        QTest::newRow("101 lines") << 101 << 20 << true;
        QTest::newRow("one line of 20 KiB") << 1 << 20 * 1024 << true;
        QTest::newRow("1,000,000 lines") << 1'000'000 << 8 << true;
    }
    void headerFloodsAreRefused() {
        QFETCH(int, lines);
        QFETCH(int, lineBytes);
        QFETCH(bool, refused);
        TestServer server;
        QVERIFY(server.get("app/meta").status == 200);
        const long before = residentKiB(server.pid());
        QVERIFY(before > 0);

        RawClient client(server.port());
        QByteArray request = "GET /api/v1/app/meta HTTP/1.1\r\n";
        const QByteArray line = "X-" + QByteArray(std::max(lineBytes - 6, 1), 'a') + ": b\r\n";
        const int chunkLines = 10000;
        bool stillTaking = true;
        for (int i = 0; i < lines && stillTaking; i += chunkLines) {
            for (int k = i; k < std::min(lines, i + chunkLines); ++k) request += line;
            stillTaking = client.send(request);
            request.clear();
        }
        if (stillTaking) client.send("\r\n");
        const auto reply = client.reply();
        if (lines < 1000) {
            QCOMPARE(reply.status, refused ? 431 : 200);
            if (refused)
                QCOMPARE(message(Json::parse(reply.body.toStdString(), nullptr, false)),
                         "headers_too_large");
        }
        QVERIFY(server.get("app/meta").status == 200);
        const long after = residentKiB(server.pid());
        QVERIFY2(after - before < 4096,
                 qPrintable(QStringLiteral("%1 -> %2 KiB").arg(before).arg(after)));
    }

    // A declared body over the limit is refused before any route runs.
    void overLimitBodiesReachNoHandler_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        const std::pair<const char *, const char *> routes[] = {
            {"POST", "auth/login"},
            {"POST", "auth/login/verify"},
            {"POST", "auth/register"},
            {"POST", "auth/verify"},
            {"POST", "auth/resend"},
            {"POST", "auth/forgot"},
            {"POST", "auth/reset"},
            {"POST", "auth/logout"},
            {"GET", "me"},
            {"PUT", "me"},
            {"DELETE", "me"},
            {"POST", "me/password"},
            {"POST", "me/two-factor"},
            {"POST", "sync"},
            {"GET", "attachments"},
            {"POST", "attachments"},
            {"DELETE", "attachments/x"},
            {"GET", "tickets"},
            {"POST", "tickets"},
            {"POST", "tickets/1/messages"},
            {"POST", "tickets/1/close"},
            {"GET", "app/meta"},
        };
        for (const auto& [method, path] : routes)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(method, path)))
                << QByteArray(method) << QByteArray(path);
    }
    void overLimitBodiesReachNoHandler() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        TestServer server({"--max-body-bytes", "4096"});
        const QString token = server.createUser("ann@example.com");
        QVERIFY(!token.isEmpty());

        // Only the head is sent: the refusal must not wait for the body.
        RawClient client(server.port());
        QVERIFY(client.send(head(method, path, token,
                                 "Content-Type: application/json\r\nContent-Length: 5000\r\n")));
        const auto reply = client.reply(3000);
        QCOMPARE(reply.status, 413);
        QCOMPARE(message(Json::parse(reply.body.toStdString(), nullptr, false)),
                 "payload_too_large");
        QVERIFY(client.closedWithin(3000));

        const auto me = server.get("me", token);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json["user"]["first_name"], "Test");
    }

    // Bodies without a declared length, or cut short, do not run the handler.
    void bodiesThatStopEarlyReachNoHandler_data() {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("chunked over the limit")
            << QByteArray("Transfer-Encoding: chunked\r\n")
            << QByteArray("1400\r\n" + QByteArray(0x1400, 'x') + "\r\n0\r\n\r\n") << 413;
        QTest::newRow("cut short")
            << QByteArray("Content-Length: 3000\r\n") << QByteArray(100, ' ') << 0;
    }
    void bodiesThatStopEarlyReachNoHandler() {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        TestServer server({"--max-body-bytes", "4096"});
        const QString token = server.createUser("ann@example.com");
        {
            RawClient client(server.port());
            QVERIFY(client.send(head("POST", "auth/logout", token, headers) + body));
            // A cut-off body ends with the client going away.
            if (status) QCOMPARE(client.reply(3000).status, status);
        }
        QTest::qWait(300);
        QCOMPARE(server.get("me", token).status, 200);
    }

    // A path as long as a head may be is refused before any route is
    // matched against it, and the server goes on; a path of a usual length
    // goes to its route.
    void longPathsAreRefusedBeforeAnyRoute_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("status");
        QTest::newRow("a uuid") << 36 << 404;
        QTest::newRow("2,000 bytes") << 2000 << 404;
        QTest::newRow("3,000 bytes") << 3000 << 414;
        QTest::newRow("15,000 bytes") << 15000 << 414;
    }
    void longPathsAreRefusedBeforeAnyRoute() {
        QFETCH(int, length);
        QFETCH(int, status);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        RawClient client(server.port());
        QVERIFY(client.send(head("GET", "attachments/" + QByteArray(length, 'a'), token)));
        const RawClient::Reply reply = client.reply();
        QCOMPARE(reply.status, status);
        if (status == 414) QVERIFY2(reply.body.contains("uri_too_long"), reply.body.constData());
        QVERIFY(server.isRunning());
        QCOMPARE(server.get("me", token).status, 200);
    }

    // A stop signal while a request waits for the database: the server stops
    // listening at once and refuses a kept-alive connection's next request
    // as not run, the waiting request still finishes and is stored, and the
    // server leaves through its normal exit with status 0. Under
    // AddressSanitizer its exit handlers run, the leak check among them,
    // and find nothing.
    void aStopSignalLetsTheRunningRequestFinish_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void aStopSignalLetsTheRunningRequestFinish() {
        QFETCH(int, signal);
        // The sanitizer's own exit report shows that the exit handlers ran.
        const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":") + "atexit=1");
        const auto server = TestServer::onSqlite();
        qputenv("ASAN_OPTIONS", asanOptions);
        QVERIFY(server->isRunning());
        const QString token = server->createUser("ann@example.com");
        QVERIFY(!token.isEmpty());

        RawClient idle(server->port());
        QVERIFY(idle.send(head("GET", "app/meta")));
        QCOMPARE(idle.reply().status, 200);

        // Another process holds the database's write lock, as an admin
        // command in a long transaction would.
        QProcess holder;
        holder.start(QStringLiteral("sqlite3"),
                     {server->dataDir() + QStringLiteral("/korvalt.db")});
        QVERIFY(holder.waitForStarted());
        holder.write("BEGIN IMMEDIATE;\nSELECT 'held';\n");
        QByteArray held;
        QTRY_VERIFY((held += holder.readAllStandardOutput()).contains("held"));

        const std::string uuid = "00000000-0000-4000-8000-000000000042";
        const QByteArray body = QByteArray::fromStdString(Json{
            {"last_pulled_ms", 0},
            {"changes",
             {{"tasks",
               Json::array({Json{{"uuid", uuid},
                                 {"payload", {{"uuid", uuid}, {"title", "Logo"}}},
                                 {"updated_ms", 100},
                                 {"deleted", false}}})}}}}.dump());
        RawClient writer(server->port());
        QVERIFY(writer.send(head("POST", "sync", token,
                                 "Content-Type: application/json\r\nContent-Length: " +
                                     QByteArray::number(body.size()) + "\r\n") +
                            body));
        // Time for the request to reach its route and wait there for the lock.
        QTest::qWait(500);

        server->signal(signal);
        QTRY_VERIFY(!RawClient(server->port()).connected());
        QVERIFY(server->isRunning());
        QVERIFY(idle.send(head("GET", "app/meta")));
        const RawClient::Reply refused = idle.reply();
        QCOMPARE(refused.status, 503);
        QVERIFY2(refused.body.contains("server_stopping"), refused.body.constData());

        holder.write("COMMIT;\n.quit\n");
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        const RawClient::Reply stored = writer.reply(15000);
        QVERIFY2(stored.status == 200, stored.body.constData());
        QCOMPARE(server->waitForExit(20000), std::optional<int>(0));

        const QString log = server->log();
        QVERIFY2(log.contains(QStringLiteral("korvalt-server stopped")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("Sanitizer:")) &&
                     !log.contains(QStringLiteral("runtime error:")),
                 qPrintable(log));
#ifdef KORVALT_SERVER_SANITIZED
        QVERIFY2(log.contains(QStringLiteral("AddressSanitizer exit stats")), qPrintable(log));
#endif

        // What the request stored is there after a start.
        QVERIFY(server->restart());
        const TestServer::Reply pulled =
            server->post(QStringLiteral("sync"), Json{{"last_pulled_ms", 0}}, token);
        QCOMPARE(pulled.status, 200);
        QVERIFY2(pulled.json["pull"].contains("tasks") &&
                     pulled.json["pull"]["tasks"].size() == 1 &&
                     pulled.json["pull"]["tasks"][0]["uuid"] == uuid,
                 pulled.body.constData());
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerHardening)

}  // namespace tst_server_hardening
#include "tst_server_hardening.moc"
