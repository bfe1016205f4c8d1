// The real server's limits on what one account may do: parallel guessing,
// deletion while uploads run, pushes too large or not storable as sent, and
// images per ticket message.
#include "support/server_probe.h"
#include "support/test_main.h"
#include "support/test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <memory>

namespace tst_server_limits {

// Starts a server of its own for each case, drives it over HTTP up to or past a limit, and checks
// the answers together with what the server kept. Cases that need overlap send their calls through
// inParallel or one shared QNetworkAccessManager; the others go call by call through TestServer.
// Several cases do not stop at a refusal's status but look again, by a pull, in the files
// directory or with the admin command. The class has no fields, so no case depends on one that ran
// before it.
class TstServerLimits : public QObject {
    Q_OBJECT

  private slots:
    // Forty tries against a limit of ten must split into exactly 10 and 30. If the server checked
    // the count first and raised it only after the slow hash, overlapping tries would all see a
    // low count and more than ten would get 422.
    void parallelWrongPasswordsCountExactly() {
        // A hash slow enough for the tries to overlap.
        TestServer server({"--login-attempts", "10", "--threads", "8", "--pwhash-mem", "16777216"});
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        std::vector<std::pair<QString, Json>> calls(
            40, {"auth/login", Json{{"email", "ann@example.com"}, {"password", "wrong-one"}}});
        const auto statuses = inParallel(server, calls);
        QCOMPARE(countOf(statuses, 422), 10);
        QCOMPARE(countOf(statuses, 429), 30);
        // Once the limit is spent, the right password gets the same 429 as a wrong one, so the
        // answer does not tell which it was.
        const auto right = server.post(
            "auth/login", Json{{"email", "ann@example.com"}, {"password", "password123"}});
        QCOMPARE(right.status, 429);
        QCOMPARE(message(right.json), "too_many_requests");
    }

    // A code dies after exactly five wrong tries, however many run at once.
    void parallelWrongCodesCountExactly_data() {
        QTest::addColumn<int>("wrong");
        QTest::addColumn<bool>("rightStillWorks");
        // The rows sit on both sides of the edge: four wrong tries leave the code alive, the fifth
        // ends it, and thirty check that a crowd of tries ends it as well.
        QTest::newRow("4 wrong") << 4 << true;
        QTest::newRow("5 wrong") << 5 << false;
        QTest::newRow("30 wrong") << 30 << false;
    }
    void parallelWrongCodesCountExactly() {
        QFETCH(int, wrong);
        QFETCH(bool, rightStillWorks);
        // Kept above the 30 tries of the largest row, because the test expects 422 for each wrong
        // code and a 429 would spoil the count.
        TestServer server({"--login-attempts", "100"});
        const auto registered = server.post("auth/register", Json{{"first_name", "Ann"},
                                                                  {"last_name", "Lee"},
                                                                  {"mobile", "09120000001"},
                                                                  {"email", "ann@example.com"},
                                                                  {"password", "password123"}});
        QCOMPARE(registered.status, 201);
        const QString code = server.latestCode("ann@example.com");
        // The wrong code must differ from the real one, which could happen to be 000000; then
        // 111111 is sent instead.
        const std::string bad = code == "000000" ? "111111" : "000000";
        std::vector<std::pair<QString, Json>> calls(
            static_cast<std::size_t>(wrong),
            {"auth/verify", Json{{"email", "ann@example.com"}, {"code", bad}}});
        const auto statuses = inParallel(server, calls);
        // Tries after the code's death also get 422, so these answers do not show when it died.
        // Only the right code, sent after them, does.
        QCOMPARE(countOf(statuses, 422), wrong);
        const auto right = server.post(
            "auth/verify", Json{{"email", "ann@example.com"}, {"code", code.toStdString()}});
        QCOMPARE(right.status, rightStillWorks ? 200 : 422);
    }

    // New codes do not renew the guesses: twenty wrong codes a day per purpose.
    void wrongCodesHaveADailyBudget() {
        // Both limits are far above what the test sends, so the 429 at the end can only come from
        // the budget of wrong codes.
        TestServer server({"--login-attempts", "1000", "--code-requests", "1000"});
        QVERIFY(!server.createUser("ann@example.com").isEmpty());
        // The new password differs from password123, so the login at the end also shows that no
        // reset went through.
        auto reset = [&](const std::string& code) {
            return server.post(
                "auth/reset",
                Json{{"email", "ann@example.com"}, {"code", code}, {"password", "new-password-1"}});
        };
        // Four codes with five wrong tries each make the 20 of the budget. Five is also where a
        // single code dies, so every round needs a new one.
        for (int round = 0; round < 4; ++round) {
            QCOMPARE(server.post("auth/forgot", Json{{"email", "ann@example.com"}}).status, 200);
            const QString code = server.latestCode("ann@example.com", "reset");
            const std::string bad = code == "000000" ? "111111" : "000000";
            for (int i = 0; i < 5; ++i) QCOMPARE(reset(bad).status, 422);
        }
        // A spent budget does not stop new codes from being sent; it is the next guess that is
        // refused, even though it is right.
        QCOMPARE(server.post("auth/forgot", Json{{"email", "ann@example.com"}}).status, 200);
        const QString fresh = server.latestCode("ann@example.com", "reset");
        const auto refused = reset(fresh.toStdString());
        QCOMPARE(refused.status, 429);
        QCOMPARE(message(refused.json), "too_many_requests");
        // The other purposes keep their own budget.
        QCOMPARE(
            server
                .post("auth/login", Json{{"email", "ann@example.com"}, {"password", "password123"}})
                .status,
            200);
    }

    // Whatever order the deletion and the uploads run in, nothing of the
    // account is left: no file, no ticket.
    void deletionDuringUploadsLeavesNothing() {
        TestServer server;
        // Each round uses a new address, so the ticket list can be searched for this round's
        // account alone.
        for (int round = 0; round < 3; ++round) {
            const QString email = QStringLiteral("ann%1@example.com").arg(round);
            const QString token = server.createUser(email);
            QVERIFY(!token.isEmpty());
            QNetworkAccessManager network;
            std::vector<QNetworkReply *> replies;
            // Starts an upload and returns without waiting for it, so that uploads and the
            // deletion can overlap. The reply is kept in replies, in the order of sending.
            auto startUpload = [&](const QString& path, const QList<TestServer::FormPart>& parts) {
                auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
                for (const auto& part : parts) {
                    QHttpPart http;
                    QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(part.name);
                    if (!part.fileName.isEmpty())
                        disposition += QStringLiteral("; filename=\"%1\"").arg(part.fileName);
                    http.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
                    http.setBody(part.data);
                    form->append(http);
                }
                QNetworkRequest request(QUrl(server.baseUrl() + "/api/v1/" + path));
                request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
                QNetworkReply *reply = network.post(request, form);
                // The form must live until the request has been sent. As a child of the reply it
                // goes when qDeleteAll deletes the replies.
                form->setParent(reply);
                replies.push_back(reply);
            };
            // Six turns start twelve uploads, an attachment and a ticket with an image in each, so
            // both ways of storing a file meet the deletion.
            for (int i = 0; i < 6; ++i) {
                startUpload("attachments",
                            {{"uuid", QByteArray::fromStdString(uuidFor(i)), {}},
                             {"owner_uuid", QByteArray::fromStdString(uuidFor(99)), {}},
                             {"file", png(200000), "a.png"}});
                auto form = ticketForm();
                form.append({"images[0]", png(100000), "shot.png"});
                startUpload("tickets", form);
            }
            QNetworkRequest request(QUrl(server.baseUrl() + "/api/v1/me"));
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            // Waits 0, 20 and 40 ms in the three rounds while the event loop moves the uploads on,
            // so the deletion meets them at different stages.
            QTest::qWait(round * 20);
            // Added last, because the status check below takes replies.back() for the deletion's
            // answer.
            replies.push_back(
                network.sendCustomRequest(request, "DELETE", R"({"password":"password123"})"));
            // One clock serves all the replies: the 30 seconds are for the whole round, not for
            // each reply.
            QElapsedTimer clock;
            clock.start();
            for (QNetworkReply *reply : replies) {
                while (!reply->isFinished() && clock.elapsed() < 30000) QTest::qWait(5);
            }
            // Only the deletion has a required status; an upload may win or lose the race. A
            // deletion that never finished has no status attribute and counts as 0 here.
            QCOMPARE(replies.back()->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     200);
            qDeleteAll(replies);
            QTest::qWait(100);
            // This counts the files of the whole server, which works because the accounts of
            // earlier rounds were deleted too.
            QCOMPARE(QDir(server.dataDir() + "/files").entryList(QDir::Files).size(), 0);
            const auto tickets = server.admin({"list-tickets"});
            QCOMPARE(tickets.exitCode, 0);
            QVERIFY2(!tickets.output.contains(email), qPrintable(tickets.output));
        }
    }

    void pushesAreCappedInRecords_data() {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("status");
        QTest::newRow("13 x 500") << 6500 << 200;
        QTest::newRow("one more") << 6501 << 413;
    }
    void pushesAreCappedInRecords() {
        QFETCH(int, records);
        QFETCH(int, status);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        Json changes = Json::object();
        for (int i = 0; i < records; ++i) {
            // The first 6000 records are notes and the remaining 500 or 501 are tasks, so the cap
            // has to count over all collections of a push and not for each one.
            const char *collection = i < 6000 ? "notes" : "tasks";
            changes[collection].push_back(Json{{"uuid", uuidFor(i)},
                                               {"payload", {{"n", i}}},
                                               {"updated_ms", 1000},
                                               {"deleted", false}});
        }
        const auto reply =
            server.post("sync", Json{{"last_pulled_ms", 0}, {"changes", changes}}, token);
        QCOMPARE(reply.status, status);
        if (status == 413) QCOMPARE(message(reply.json), "too_many_records");
        // What was stored, seen from a second device.
        int stored = 0;
        // Pulls page by page from cursor 0, passing each reply's next_cursor_ms to the next call
        // until has_more is false. One page need not hold 6500 records.
        std::int64_t cursor = 0;
        for (bool more = true; more;) {
            const auto page = server.post("sync", Json{{"last_pulled_ms", cursor}}, token);
            QCOMPARE(page.status, 200);
            for (const auto& [name, list] : page.json["pull"].items())
                stored += static_cast<int>(list.size());
            cursor = page.json["next_cursor_ms"];
            more = page.json["has_more"];
        }
        // A push over the cap stores none of its records, not the first 6500 of them.
        QCOMPARE(stored, status == 200 ? records : 0);
    }

    // A record the storage cannot keep as sent comes back in size_rejected;
    // the rest of the push is stored.
    void badRecordsAreRejectedAlone_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("rejected");
        // The records are written as raw text because a Json object could not carry a lone
        // surrogate, 1e400 or broken UTF-8 to the server.
        const QByteArray uuid = "\"00000000-0000-4000-8000-000000000002\"";
        QTest::newRow("lone surrogate")
            << "{\"uuid\":" + uuid + ",\"payload\":{\"t\":\"\\ud800\"},\"updated_ms\":5}" << true;
        QTest::newRow("number beyond a double")
            << "{\"uuid\":" + uuid + ",\"payload\":{\"n\":1e400},\"updated_ms\":5}" << true;
        QTest::newRow("bytes that are not UTF-8")
            << "{\"uuid\":" + uuid + ",\"payload\":{\"t\":\"\xff\xfe\"},\"updated_ms\":5}" << true;
        // The three stamps surround the edge of a signed 64-bit integer: 2^64-1 fits only an
        // unsigned one, 2^63 is the first value too large, and 2^63-1 is the largest that must be
        // kept.
        QTest::newRow("stamp 2^64-1")
            << "{\"uuid\":" + uuid + ",\"payload\":{},\"updated_ms\":18446744073709551615}" << true;
        QTest::newRow("stamp 2^63")
            << "{\"uuid\":" + uuid + ",\"payload\":{},\"updated_ms\":9223372036854775808}" << true;
        QTest::newRow("stamp 2^63-1")
            << "{\"uuid\":" + uuid + ",\"payload\":{},\"updated_ms\":9223372036854775807}" << false;
    }
    void badRecordsAreRejectedAlone() {
        QFETCH(QByteArray, record);
        QFETCH(bool, rejected);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        const QByteArray good = "{\"uuid\":\"" + QByteArray::fromStdString(uuidFor(1)) +
                                "\",\"payload\":{\"t\":\"ok\"},\"updated_ms\":5}";
        const QByteArray body =
            "{\"last_pulled_ms\":0,\"changes\":{\"notes\":[" + good + "," + record + "]}}";
        const auto reply = server.request("POST", "sync", body, token);
        QCOMPARE(reply.status, 200);
        const Json expected =
            rejected ? Json::array({"00000000-0000-4000-8000-000000000002"}) : Json::array();
        QCOMPARE(reply.json["size_rejected"], expected);

        const auto pulled = server.post("sync", Json{{"last_pulled_ms", 0}}, token);
        QCOMPARE(pulled.status, 200);
        const Json& notes = pulled.json["pull"]["notes"];
        QCOMPARE(notes.size(), rejected ? 1u : 2u);
        // The good record is expected first in the pull, as it was first in the push.
        QCOMPARE(notes[0]["uuid"], uuidFor(1));
        // The stamp must come back exact. Passed through a double, 2^63-1 would be rounded up to
        // 2^63.
        if (!rejected)
            QCOMPARE(notes[1]["updated_ms"].get<std::int64_t>(),
                     std::numeric_limits<std::int64_t>::max());
    }

    // Here the JSON itself is broken, by missing closing brackets, a trailing comma or an unknown
    // escape. No single record can be named as the bad one, so the whole push gets 400.
    void malformedPushesStillFailWhole() {
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        for (const QByteArray& body :
             {QByteArray("{\"changes\":{\"notes\":[{\"uuid\":\"a\"}]"),
              QByteArray("{\"changes\":{\"notes\":[{\"uuid\":\"a\",}]}}"),
              QByteArray("{\"changes\":{\"notes\":[{\"payload\":\"\\q\"}]}}")}) {
            const auto reply = server.request("POST", "sync", body, token);
            QCOMPARE(reply.status, 400);
            QCOMPARE(message(reply.json), "invalid_json");
        }
    }

    void replyPagesAreBoundedInBytes() {
        // Raised above the one million characters of each record, so the records are accepted and
        // only the size of the reply is under test.
        TestServer server({"--max-record-bytes", "2000000"});
        const QString token = server.createUser("ann@example.com");
        Json notes = Json::array();
        for (int i = 0; i < 10; ++i)
            notes.push_back(Json{{"uuid", uuidFor(i)},
                                 {"payload", {{"text", std::string(1'000'000, 'a' + i)}}},
                                 {"updated_ms", 10}});
        QCOMPARE(server.post("sync", Json{{"changes", {{"notes", notes}}}}, token).status, 200);
        const auto first = server.post("sync", Json{{"last_pulled_ms", 0}}, token);
        QCOMPARE(first.status, 200);
        // 8 MiB is 8388608 bytes, with 4096 more allowed for what surrounds the records. Ten
        // records of a million characters cannot fit; eight at most can, so a second page is
        // needed.
        QVERIFY(first.body.size() <= 8 * 1024 * 1024 + 4096);
        QCOMPARE(first.json["has_more"], true);
        const auto firstCount = first.json["pull"]["notes"].size();
        // At least one record must come, or a client would never get further; fewer than ten shows
        // that the page was cut.
        QVERIFY(firstCount >= 1 && firstCount < 10);
        const auto second =
            server.post("sync", Json{{"last_pulled_ms", first.json["next_cursor_ms"]}}, token);
        // All ten records share updated_ms 10, so a cursor taken from that stamp would skip or
        // repeat records at the page break. The sum of ten shows that neither happened.
        QCOMPARE(first.json["pull"]["notes"].size() + second.json["pull"]["notes"].size(), 10u);
        QCOMPARE(second.json["has_more"], false);
    }

    void ticketMessagesTakeThreeImagesWhateverTheirNames_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("status");
        // Repeating a name is no error in itself: three parts called images[0] are three images,
        // and all are accepted.
        QTest::newRow("three of one name")
            << QStringList{"images[0]", "images[0]", "images[0]"} << 201;
        // Six parts under one name, and below four parts under three names, are refused because
        // the images are counted and not their distinct names.
        QTest::newRow("six of one name") << QStringList(6, "images[0]") << 422;
        QTest::newRow("a fourth under a used name")
            << QStringList{"images[0]", "images[1]", "images[2]", "images[1]"} << 422;
    }
    void ticketMessagesTakeThreeImagesWhateverTheirNames() {
        QFETCH(QStringList, names);
        QFETCH(int, status);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        auto form = ticketForm();
        for (const QString& name : names) form.append({name, png(), "shot.png"});
        const auto reply = server.upload("tickets", form, token);
        QCOMPARE(reply.status, status);
        if (status != 201) {
            QVERIFY(reply.json["errors"].contains("images"));
            // The refusal comes for the message as a whole, so not even the first three images may
            // stay on disk.
            QCOMPARE(QDir(server.dataDir() + "/files").entryList(QDir::Files).size(), 0);
            return;
        }
        const auto thread =
            server.get("tickets/" + QString::number(reply.json["ticket"]["id"].get<int>()), token);
        // Each image must be kept as an attachment of its own; parts of the same name must not
        // replace one another.
        QCOMPARE(thread.json["messages"][0]["attachments"].size(), std::size_t(names.size()));
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerLimits)

}  // namespace tst_server_limits
#include "tst_server_limits.moc"
