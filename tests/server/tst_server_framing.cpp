// The real server against requests whose framing an attacker chose: bodies
// on methods that take none, lengths that disagree, broken chunks, and
// requests that are no requests at all. Whatever one client sends, another
// client's requests on the same upstream connection stay its own.
#include "support/raw_http.h"
#include "support/server_probe.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QTest>

#include <random>
#include <set>

namespace tst_server_framing {

namespace {

QByteArray pushBody(int n) {
    const Json body{{"last_pulled_ms", 0},
                    {"changes",
                     {{"tasks",
                       {{{"uuid", uuidFor(n)},
                         {"payload", {{"uuid", uuidFor(n)}, {"title", "victim"}}},
                         {"updated_ms", 1700000000000 + n},
                         {"deleted", false}}}}}}};
    return QByteArray::fromStdString(body.dump());
}

QByteArray pushRequest(int n, const QString& token) {
    const QByteArray body = pushBody(n);
    return "POST /api/v1/sync HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           token.toUtf8() + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The start of a request left for the next one on the connection to
// complete: the victim's request line becomes a header's value, and its own
// Authorization comes after the attacker's.
QByteArray smuggledHead(const QByteArray& target, const QString& token) {
    QByteArray head = target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.isEmpty()) head += "Authorization: Bearer " + token.toUtf8() + "\r\n";
    return head + "X-Swallowed: ";
}

// The attacker's request carrying `payload` after what a lenient parser
// would take as its end.
QByteArray attack(const QString& kind, const QByteArray& payload) {
    const QByteArray host = "Host: 127.0.0.1\r\n";
    auto withLength = [&](const QByteArray& method, const QByteArray& path,
                          const QByteArray& body) {
        return method + " /api/v1/" + path + " HTTP/1.1\r\n" + host +
               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    if (kind == "GET with a body") return withLength("GET", "app/meta", payload);
    if (kind == "HEAD with a body") return withLength("HEAD", "app/meta", payload);
    if (kind == "OPTIONS with a body") return withLength("OPTIONS", "app/meta", payload);
    if (kind == "DELETE with a body")
        return withLength("DELETE", "attachments/00000000-0000-4000-8000-000000000001", payload);
    const QByteArray post =
        "POST /api/v1/auth/forgot HTTP/1.1\r\n" + host + "Content-Type: application/json\r\n";
    if (kind == "length and chunked") {
        const QByteArray body = "0\r\n\r\n" + payload;
        return post + "Content-Length: " + QByteArray::number(body.size()) +
               "\r\nTransfer-Encoding: chunked\r\n\r\n" + body;
    }
    if (kind == "chunked and length") {
        const QByteArray body = "2\r\n{}\r\n0\r\n\r\n";
        return post + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n" + body + payload;
    }
    if (kind == "two lengths") {
        const QByteArray body = "{}" + payload;
        return post + "Content-Length: 2\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    }
    if (kind == "chunk size past 64 bits")
        return post + "Transfer-Encoding: chunked\r\n\r\n10000000000000002\r\n{}\r\n0\r\n\r\n" +
               payload;
    if (kind == "chunk size with a sign")
        return post + "Transfer-Encoding: chunked\r\n\r\n+2\r\n{}\r\n0\r\n\r\n" + payload;
    if (kind == "length with a space before the colon")
        return withLength("GET", "app/meta", {}).replace("Content-Length:", "Content-Length :") +
               payload;
    // Complete requests, one after the other in one write.
    return withLength("POST", "auth/forgot", "{}") + "GET /api/v1/app/meta HTTP/1.1\r\n" + host +
           "\r\n";
}

std::set<std::string> pulledUuids(TestServer& server, const QString& token) {
    std::set<std::string> uuids;
    const auto reply = server.post("sync", Json{{"last_pulled_ms", 0}}, token);
    for (const auto& [name, list] : reply.json["pull"].items()) {
        for (const Json& item : list) uuids.insert(item["uuid"]);
    }
    return uuids;
}

bool isSyncReply(const RawHttp::Reply& reply) {
    return reply.status == 200 && reply.json.is_object() && reply.json.contains("next_cursor_ms") &&
           !reply.json.contains("latest_version");
}

}  // namespace

class TstServerFraming : public QObject {
    Q_OBJECT

  private slots:
    // An attacker's request whose body holds the start of another request
    // (its own token, or another route), then a victim's pushes on the same
    // upstream connection: through nginx the victim comes on a connection
    // of its own and nginx may hand it the attacker's upstream connection;
    // straight to the server the victim's pushes follow on the attacker's
    // connection, as a proxy's would. Every push lands in the victim's own
    // account and is answered by sync itself.
    void smuggledRequestsReachNoOtherClient_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("sameConnection");
        const char *kinds[] = {"GET with a body",
                               "HEAD with a body",
                               "OPTIONS with a body",
                               "DELETE with a body",
                               "length and chunked",
                               "chunked and length",
                               "two lengths",
                               "chunk size past 64 bits",
                               "chunk size with a sign",
                               "length with a space before the colon",
                               "pipelined"};
        for (const char *kind : kinds) {
            QTest::newRow(qPrintable(QStringLiteral("%1, shared connection").arg(kind)))
                << QString(kind) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, the run's own route").arg(kind)))
                << QString(kind) << false;
        }
    }
    void smuggledRequestsReachNoOtherClient() {
        QFETCH(QString, kind);
        QFETCH(bool, sameConnection);
        TestServer server;
        QVERIFY(server.isRunning());
        const QString attacker = server.createUser("mallory@example.com");
        const QString victim = server.createUser("ann@example.com");
        QVERIFY(!attacker.isEmpty() && !victim.isEmpty());

        const int rounds = 12;
        std::vector<std::string> pushed;
        for (int round = 0; round < rounds; ++round) {
            // Half the rounds steal the push into the attacker's account,
            // half answer it with another route.
            const QByteArray payload = round % 2 ? smuggledHead("GET /api/v1/app/meta", {})
                                                 : smuggledHead("POST /api/v1/sync", attacker);
            auto open = [&] { return sameConnection ? RawHttp::direct(server) : RawHttp(server); };
            RawHttp attacking = open();
            QVERIFY(attacking.connected());
            QVERIFY(attacking.send(attack(kind, payload)));
            // Each of the attacker's own requests is answered first.
            for (int replies = kind == "pipelined" ? 2 : 1; replies > 0; --replies) {
                const auto refused = attacking.reply(3000, !kind.startsWith("HEAD"));
                QVERIFY2(refused.status == 0 || refused.status < 500,
                         qPrintable(QString::number(refused.status)));
            }

            const int n = round + 1;
            RawHttp::Reply answered;
            if (sameConnection) {
                // A proxy sends the next request on the same connection while
                // it is open; once the server closed it, on a new one.
                if (!attacking.closedWithin(50) && attacking.send(pushRequest(n, victim)))
                    answered = attacking.reply(3000);
                if (answered.status == 0) {
                    RawHttp fresh = RawHttp::direct(server);
                    QVERIFY(fresh.send(pushRequest(n, victim)));
                    answered = fresh.reply(3000);
                }
            } else {
                RawHttp pushing(server);
                QVERIFY(pushing.send(pushRequest(n, victim)));
                answered = pushing.reply(3000);
            }
            QVERIFY2(isSyncReply(answered),
                     qPrintable(QStringLiteral("round %1: %2 %3")
                                    .arg(round)
                                    .arg(answered.status)
                                    .arg(QString::fromUtf8(answered.body.left(200)))));
            pushed.push_back(uuidFor(n));
        }

        const auto own = pulledUuids(server, victim);
        const auto stolen = pulledUuids(server, attacker);
        for (const std::string& uuid : pushed) {
            QVERIFY2(own.count(uuid), uuid.c_str());
            QVERIFY2(!stolen.count(uuid), uuid.c_str());
        }
        QVERIFY(server.get("app/meta").status == 200);
    }

    // What the framing rules refuse straight at the server: 400, or 413 for
    // a body over the limit, and the connection closes, so nothing after
    // the refusal is read as a request.
    void ambiguousFramingIsRefusedAndCloses_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: 127.0.0.1\r\n";
        const QByteArray post = "POST /api/v1/auth/forgot HTTP/1.1\r\n" + host;
        QTest::newRow("GET with a body")
            << "GET /api/v1/app/meta HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}" << 400;
        QTest::newRow("GET chunked") << "GET /api/v1/app/meta HTTP/1.1\r\n" + host +
                                            "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                     << 400;
        QTest::newRow("DELETE with a body on a route that reads none")
            << "DELETE /api/v1/attachments/x HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}"
            << 400;
        QTest::newRow("OPTIONS with a body")
            << "OPTIONS /api/v1/app/meta HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\n{}"
            << 400;
        QTest::newRow("length and chunked")
            << post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("two equal lengths")
            << post + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}" << 400;
        QTest::newRow("chunked twice")
            << post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("a coding before chunked")
            << post + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("length with letters") << post + "Content-Length: 2x\r\n\r\n{}" << 400;
        QTest::newRow("length with a sign") << post + "Content-Length: +2\r\n\r\n{}" << 400;
        QTest::newRow("length past 64 bits")
            << post + "Content-Length: 99999999999999999999999\r\n\r\n{}" << 413;
        QTest::newRow("a space before the colon") << post + "Content-Length : 2\r\n\r\n{}" << 400;
        QTest::newRow("chunk size not hex")
            << post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("chunk without its line end")
            << post + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}XX0\r\n\r\n"
            << 400;
    }
    void ambiguousFramingIsRefusedAndCloses() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        TestServer server;
        RawHttp client = RawHttp::direct(server);
        QVERIFY(client.send(request + "GET /api/v1/app/meta HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const auto reply = client.reply(3000);
        QCOMPARE(reply.status, status);
        // Nothing after the refusal was taken for the next request.
        QCOMPARE(client.reply(500).status, 0);
        QVERIFY(client.closedWithin(3000));
        QCOMPARE(server.get("app/meta").status, 200);
    }

    // A POST or PUT with neither a length nor chunks has an empty body; the
    // server never waits for the client to close to find its end.
    void aPostWithoutLengthHasAnEmptyBody() {
        TestServer server;
        RawHttp client = RawHttp::direct(server);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(client.send("POST /api/v1/auth/forgot HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        const auto reply = client.reply(3000);
        QCOMPARE(reply.status, 422);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        // The connection stays usable for the next request.
        QVERIFY(client.send("GET /api/v1/app/meta HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        QCOMPARE(client.reply(3000).status, 200);
    }

    // 64 bodiless POSTs held open from 8 addresses take no worker: a GET
    // from a ninth address still answers at once.
    void bodilessPostsDoNotStallOthers() {
        TestServer server;
        QVERIFY(server.isRunning());
        std::vector<RawHttp> holding;
        for (int address = 2; address < 10; ++address) {
            for (int i = 0; i < 8; ++i) {
                RawHttp client(server, QStringLiteral("127.0.0.%1").arg(address));
                QVERIFY(client.connected());
                QVERIFY(
                    client.send("POST /api/v1/auth/forgot HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Content-Type: application/json\r\n\r\n"));
                holding.push_back(std::move(client));
            }
        }
        QElapsedTimer clock;
        clock.start();
        const auto meta = server.get("app/meta");
        QCOMPARE(meta.status, 200);
        // Far below the half minute a read to the end would hold a worker.
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        for (RawHttp& client : holding) QCOMPARE(client.reply(3000).status, 422);
    }

    // Requests of random framing, a few thousand with fixed seeds, straight
    // to the server and in front of another client's pushes: the server
    // stays up, blames no fault of the client's on itself (no 5xx), and
    // every push of the other client stays in that client's account.
    void randomFramingNeverHurtsTheServerOrAnotherClient_data() {
        QTest::addColumn<unsigned>("seed");
        for (unsigned seed : {1u, 7u, 53u})
            QTest::newRow(qPrintable(QString::number(seed))) << seed;
    }
    void randomFramingNeverHurtsTheServerOrAnotherClient() {
        QFETCH(unsigned, seed);
        // Straight to the server only: nginx in front changes nothing here.
        if (qEnvironmentVariableIntValue("KORVALT_TEST_THROUGH_NGINX") == 1)
            QSKIP("runs straight to the server in the other rounds");
        TestServer server({"--max-body-bytes", "65536"});
        const QString attacker = server.createUser("mallory@example.com");
        const QString victim = server.createUser("ann@example.com");
        QVERIFY(!attacker.isEmpty() && !victim.isEmpty());
        std::mt19937 random(seed);
        auto pick = [&](std::size_t count) { return static_cast<int>(random() % count); };

        const QByteArray methods[] = {"GET",     "HEAD",  "POST", "PUT",   "DELETE",
                                      "OPTIONS", "PATCH", "get",  "POST ", "\x01"};
        const QByteArray paths[] = {"/api/v1/app/meta",
                                    "/api/v1/sync",
                                    "/api/v1/auth/forgot",
                                    "/api/v1/me",
                                    "/api/v1/attachments/%ff%fe",
                                    "/api/v1/tickets/1/messages",
                                    "/",
                                    "*",
                                    "/api/v1/../v1/me",
                                    "/api/v1/sync?x=1"};
        const QByteArray versions[] = {"HTTP/1.1", "HTTP/1.0", "HTTP/1.2",
                                       "HTTP/2.0", "",         "http/1.1"};
        auto lengthHeader = [&](qsizetype real) -> QByteArray {
            switch (pick(9)) {
                case 0:
                    return "Content-Length: " + QByteArray::number(real) + "\r\n";
                case 1:
                    return "Content-Length: " + QByteArray::number(real + pick(40) - 20) + "\r\n";
                case 2:
                    return "Content-Length: -1\r\n";
                case 3:
                    return "Content-Length: 1e3\r\n";
                case 4:
                    return "Content-Length: " + QByteArray::number(real) +
                           "\r\nContent-Length: 0\r\n";
                case 5:
                    return "Transfer-Encoding: chunked\r\n";
                case 6:
                    return "Transfer-Encoding: chunked\r\nContent-Length: " +
                           QByteArray::number(real) + "\r\n";
                case 7:
                    return "Transfer-Encoding: identity\r\n";
                default:
                    return {};
            }
        };
        auto body = [&]() -> QByteArray {
            switch (pick(6)) {
                case 0:
                    return {};
                case 1:
                    return "{}";
                case 2:
                    return smuggledHead("POST /api/v1/sync", attacker);
                case 3:
                    return "0\r\n\r\n" + smuggledHead("GET /api/v1/app/meta", {});
                case 4:
                    return QByteArray::number(pick(1 << 20), 16) + "\r\n{}\r\n0\r\n\r\n";
                default: {
                    QByteArray bytes(pick(300), '\0');
                    for (char& c : bytes) c = static_cast<char>(random());
                    return bytes;
                }
            }
        };
        auto request = [&]() {
            const QByteArray content = body();
            QByteArray text = methods[pick(std::size(methods))] + " " +
                              paths[pick(std::size(paths))] + " " +
                              versions[pick(std::size(versions))] + "\r\n";
            if (pick(8)) text += "Host: 127.0.0.1\r\n";
            if (pick(2)) text += "Authorization: Bearer " + attacker.toUtf8() + "\r\n";
            if (pick(3) == 0) text += "Expect: 100-continue\r\n";
            if (pick(4) == 0) text += "Connection: close\r\n";
            if (pick(6) == 0) text += "X-Folded: a\r\n b\r\n";
            text += lengthHeader(content.size()) + "\r\n" + content;
            if (pick(5) == 0) text.replace("\r\n", "\n");
            // A byte or two flipped anywhere.
            for (int flips = pick(3) == 0 ? pick(3) : 0; flips > 0; --flips)
                text[pick(static_cast<std::size_t>(text.size()))] = static_cast<char>(random());
            return text;
        };

        const int count = 1000;
        int victimNumber = 0;
        for (int i = 0; i < count; ++i) {
            RawHttp client = RawHttp::direct(server);
            QVERIFY2(client.connected(), qPrintable(QStringLiteral("request %1").arg(i)));
            QByteArray bytes = request();
            while (pick(4) == 0) bytes += request();
            // Every fourth connection is then shared with the victim's push.
            if (pick(4) == 0) bytes += pushRequest(1000000 + ++victimNumber, victim);
            client.send(bytes);
            client.endSending();
            for (;;) {
                const auto reply = client.reply(3000);
                if (reply.status == 0) break;
                // 505 is the one answer for a version it does not speak.
                QVERIFY2(reply.status < 500 || reply.status == 505,
                         qPrintable(QStringLiteral("request %1: %2 %3 for %4")
                                        .arg(i)
                                        .arg(reply.status)
                                        .arg(QString::fromUtf8(reply.body.left(100)),
                                             QString::fromLatin1(
                                                 bytes.left(300).toPercentEncoding(" /:")))));
            }
        }
        QVERIFY(server.isRunning());
        QCOMPARE(server.get("app/meta").status, 200);
        QCOMPARE(server.post("sync", Json::parse(pushBody(1).toStdString()), victim).status, 200);
        const auto stolen = pulledUuids(server, attacker);
        for (int n = 1000001; n <= 1000000 + victimNumber; ++n)
            QVERIFY2(!stolen.count(uuidFor(n)), uuidFor(n).c_str());
        QVERIFY(pulledUuids(server, victim).count(uuidFor(1)));
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerFraming)

}  // namespace tst_server_framing
#include "tst_server_framing.moc"
