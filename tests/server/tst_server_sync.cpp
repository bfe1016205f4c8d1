// The sync endpoint of the real server: cursor, paging, stamps, refusals.
#include "support/test_main.h"
#include "support/test_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <set>
#include <thread>

namespace tst_server_sync {

namespace {

std::string uuidFor(int n) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return text;
}

Json record(int n, std::int64_t stamp, Json payload = nullptr, bool deleted = false) {
    if (payload.is_null())
        payload = Json{{"uuid", uuidFor(n)}, {"title", "record " + std::to_string(n)}};
    return Json{
        {"uuid", uuidFor(n)}, {"payload", payload}, {"updated_ms", stamp}, {"deleted", deleted}};
}

Json push(const std::string& collection, const Json& records, std::int64_t cursor = 0) {
    return Json{{"last_pulled_ms", cursor}, {"changes", {{collection, records}}}};
}

// Pulls from `cursor` until has_more is false; every record's uuid, in order.
std::vector<std::string> pullAll(TestServer& server, const QString& token, std::int64_t cursor = 0,
                                 int *pages = nullptr) {
    std::vector<std::string> uuids;
    for (int guard = 0; guard < 1000; ++guard) {
        const auto reply = server.post("sync", Json{{"last_pulled_ms", cursor}}, token);
        if (reply.status != 200) return {};
        for (const auto& [name, list] : reply.json["pull"].items()) {
            for (const Json& item : list) uuids.push_back(item["uuid"]);
        }
        const std::int64_t next = reply.json["next_cursor_ms"];
        if (next < cursor) return {};
        cursor = next;
        if (pages) ++*pages;
        if (!reply.json["has_more"].get<bool>()) break;
    }
    return uuids;
}

Json pulled(const TestServer::Reply& reply, const std::string& collection,
            const std::string& uuid) {
    if (!reply.json["pull"].contains(collection)) return nullptr;
    for (const Json& item : reply.json["pull"][collection]) {
        if (item["uuid"] == uuid) return item;
    }
    return nullptr;
}

}  // namespace

class TstServerSync : public QObject {
    Q_OBJECT

  private slots:
    void payloadComesBackByteForByte() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        // Key order, number forms and escapes that a re-encoding would change.
        const QByteArray payload =
            "{\"z\":1.0,\"a\":1e2,\"n\":-0.50,\"s\":\"caf\\u00e9 "
            "\\\"x\\\"\",\"list\":[3,2,1],\"o\":{}}";
        const QByteArray body = "{\"last_pulled_ms\":0,\"changes\":{\"invoices\":[{\"uuid\":\"" +
                                QByteArray::fromStdString(uuidFor(1)) +
                                "\",\"payload\":" + payload +
                                ",\"updated_ms\":1700000000123,\"deleted\":false}]}}";
        const auto pushed = server.request("POST", "sync", body, a);
        QCOMPARE(pushed.status, 200);
        QVERIFY(pushed.json["size_rejected"].empty());

        // A second device of the same account, from the start.
        const auto second = server.post("sync", Json{{"last_pulled_ms", 0}}, a);
        QVERIFY2(second.body.contains("\"payload\":" + payload + ","), second.body.constData());
        const Json item = pulled(second, "invoices", uuidFor(1));
        QCOMPARE(item["updated_ms"], 1700000000123);
        QVERIFY(item["updated_ms"].is_number_integer());
        QVERIFY(second.json["server_ms"].is_number_integer());
        QVERIFY(second.json["next_cursor_ms"].is_number_integer());
    }

    void onlyStrictlyNewerStampsReplaceARecord() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        QCOMPARE(
            server.post("sync", push("tasks", Json::array({record(1, 100, {{"v", "first"}})})), a)
                .status,
            200);
        QCOMPARE(server
                     .post("sync",
                           push("tasks", Json::array({record(1, 100, {{"v", "same stamp"}})})), a)
                     .status,
                 200);
        QCOMPARE(
            server.post("sync", push("tasks", Json::array({record(1, 99, {{"v", "older"}})})), a)
                .status,
            200);
        QCOMPARE(pulled(server.post("sync", Json{{"last_pulled_ms", 0}}, a), "tasks",
                        uuidFor(1))["payload"]["v"],
                 "first");

        const auto before = server.post("sync", Json{{"last_pulled_ms", 0}}, a);
        const std::int64_t cursor = before.json["next_cursor_ms"];
        QCOMPARE(server
                     .post("sync",
                           push("tasks", Json::array({record(1, 101, {{"v", "gone"}}, true)})), a)
                     .status,
                 200);
        const auto after = server.post("sync", Json{{"last_pulled_ms", cursor}}, a);
        const Json tombstone = pulled(after, "tasks", uuidFor(1));
        QCOMPARE(tombstone["deleted"], true);
        QCOMPARE(tombstone["updated_ms"], 101);
        QVERIFY(after.json["next_cursor_ms"].get<std::int64_t>() > cursor);
        // The same uuid in another collection is another record.
        QCOMPARE(server.post("sync", push("notes", Json::array({record(1, 5)})), a).status, 200);
        QCOMPARE(pullAll(server, a).size(), 2u);
    }

    // A pushed record that the server did not store comes back in
    // `superseded` as the server's own copy; a stored one does not.
    void notStoredPushesComeBackAsTheServersCopy() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        QCOMPARE(server
                     .post("sync",
                           push("tasks", Json::array({record(1, 100, {{"v", "first"}}),
                                                      record(2, 50, {{"v", "gone"}}, true)})),
                           a)
                     .json["superseded"],
                 Json::array());

        const auto reply = server.post(
            "sync",
            push(
                "tasks",
                Json::array({record(1, 100, {{"v", "same stamp"}}), record(2, 40, {{"v", "older"}}),
                             record(3, 1, {{"v", "new"}}), record(1, 99, {{"v", "older still"}})})),
            a);
        QCOMPARE(reply.status, 200);
        const Json expected = Json::array({Json{{"uuid", uuidFor(1)},
                                                {"collection", "tasks"},
                                                {"payload", {{"v", "first"}}},
                                                {"updated_ms", 100},
                                                {"deleted", false}},
                                           Json{{"uuid", uuidFor(2)},
                                                {"collection", "tasks"},
                                                {"payload", {{"v", "gone"}}},
                                                {"updated_ms", 50},
                                                {"deleted", true}},
                                           Json{{"uuid", uuidFor(1)},
                                                {"collection", "tasks"},
                                                {"payload", {{"v", "first"}}},
                                                {"updated_ms", 100},
                                                {"deleted", false}}});
        QCOMPARE(reply.json["superseded"], expected);
        QCOMPARE(pulled(server.post("sync", Json{{"last_pulled_ms", 0}}, a), "tasks",
                        uuidFor(3))["payload"]["v"],
                 "new");
    }

    void pagesDeliverEveryRecordStoredInOneMillisecond() {
        TestServer server({"--page-size", "500"});
        const QString a = server.createUser("ann@example.com");
        Json tasks = Json::array();
        Json notes = Json::array();
        for (int i = 0; i < 1200; ++i) (i % 2 ? tasks : notes).push_back(record(i, 1000));
        const auto pushed = server.post(
            "sync", Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", tasks}, {"notes", notes}}}},
            a);
        QCOMPARE(pushed.status, 200);
        // The pushing device is not sent back what it just sent.
        QCOMPARE(pushed.json["has_more"], false);
        QVERIFY(pushed.json["pull"].empty());

        int pages = 0;
        const std::vector<std::string> uuids = pullAll(server, a, 0, &pages);
        QCOMPARE(uuids.size(), 1200u);
        QCOMPARE(std::set<std::string>(uuids.begin(), uuids.end()).size(), 1200u);
        QCOMPARE(pages, 3);
    }

    void pullListsCollectionsInTheFixedOrder() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const Json changes = {{"project_templates", Json::array({record(1, 5)})},
                              {"notes", Json::array({record(2, 5)})},
                              {"clients", Json::array({record(3, 5)})}};
        QCOMPARE(server.post("sync", Json{{"last_pulled_ms", 0}, {"changes", changes}}, a).status,
                 200);
        const auto reply = server.post("sync", Json{{"last_pulled_ms", 0}}, a);
        std::vector<std::string> names;
        for (const auto& [name, list] : reply.json["pull"].items()) names.push_back(name);
        QCOMPARE(names, (std::vector<std::string>{"clients", "notes", "project_templates"}));
    }

    void aPushReplyCarriesOtherDevicesChangesOnly() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const auto first = server.post("sync", push("notes", Json::array({record(1, 5)})), a);
        const std::int64_t firstCursor = first.json["next_cursor_ms"];
        // A second device, still at 0, pushes its own note.
        const auto second = server.post("sync", push("notes", Json::array({record(2, 5)})), a);
        QCOMPARE(second.json["pull"]["notes"].size(), 1u);
        QCOMPARE(second.json["pull"]["notes"][0]["uuid"], uuidFor(1));
        const std::int64_t secondCursor = second.json["next_cursor_ms"];
        QVERIFY(secondCursor > firstCursor);
        QVERIFY(
            server.post("sync", Json{{"last_pulled_ms", secondCursor}}, a).json["pull"].empty());
        const auto back = server.post("sync", Json{{"last_pulled_ms", firstCursor}}, a);
        QCOMPARE(back.json["pull"]["notes"].size(), 1u);
        QCOMPARE(back.json["pull"]["notes"][0]["uuid"], uuidFor(2));
    }

    void cursorBeyondTheServersMaximumStartsOver() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        QCOMPARE(
            server.post("sync", push("clients", Json::array({record(1, 10), record(2, 10)})), a)
                .status,
            200);
        const auto reset = server.post("sync", Json{{"last_pulled_ms", 9000000000000LL}}, a);
        QCOMPARE(reset.json["pull"]["clients"].size(), 2u);

        const std::int64_t cursor = reset.json["next_cursor_ms"];
        const auto idle = server.post("sync", Json{{"last_pulled_ms", cursor}}, a);
        QVERIFY(idle.json["pull"].empty());
        QCOMPARE(idle.json["next_cursor_ms"], cursor);
        QCOMPARE(idle.json["has_more"], false);
    }

    void badRecordsAreRefusedOneByOne_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("uuid");
        QTest::newRow("oversize")
            << QByteArray(
                   "{\"uuid\":\"00000000-0000-4000-8000-000000000009\",\"payload\":{\"x\":\"" +
                   QByteArray(3000, 'x') + "\"},\"updated_ms\":5,\"deleted\":false}")
            << QByteArray("00000000-0000-4000-8000-000000000009");
        QTest::newRow("bad uuid")
            << QByteArray(
                   "{\"uuid\":\"not-a-uuid\",\"payload\":{},\"updated_ms\":5,\"deleted\":false}")
            << QByteArray("not-a-uuid");
        QTest::newRow("payload list") << QByteArray(
                                             "{\"uuid\":\"00000000-0000-4000-8000-000000000009\","
                                             "\"payload\":[1],\"updated_ms\":5,\"deleted\":false}")
                                      << QByteArray("00000000-0000-4000-8000-000000000009");
        QTest::newRow("no payload") << QByteArray(
                                           "{\"uuid\":\"00000000-0000-4000-8000-000000000009\","
                                           "\"updated_ms\":5,\"deleted\":false}")
                                    << QByteArray("00000000-0000-4000-8000-000000000009");
        QTest::newRow("fractional stamp")
            << QByteArray(
                   "{\"uuid\":\"00000000-0000-4000-8000-000000000009\",\"payload\":{},\"updated_"
                   "ms\":5.0,\"deleted\":false}")
            << QByteArray("00000000-0000-4000-8000-000000000009");
        QTest::newRow("stamp as text")
            << QByteArray(
                   "{\"uuid\":\"00000000-0000-4000-8000-000000000009\",\"payload\":{},\"updated_"
                   "ms\":\"5\",\"deleted\":false}")
            << QByteArray("00000000-0000-4000-8000-000000000009");
        QTest::newRow("deleted as text")
            << QByteArray(
                   "{\"uuid\":\"00000000-0000-4000-8000-000000000009\",\"payload\":{},\"updated_"
                   "ms\":5,\"deleted\":\"no\"}")
            << QByteArray("00000000-0000-4000-8000-000000000009");
    }
    void badRecordsAreRefusedOneByOne() {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, uuid);
        TestServer server({"--max-record-bytes", "2048"});
        const QString a = server.createUser("ann@example.com");
        const QByteArray good = QByteArray::fromStdString(record(1, 5).dump());
        const QByteArray body =
            "{\"last_pulled_ms\":0,\"changes\":{\"tasks\":[" + good + "," + item + "]}}";
        const auto reply = server.request("POST", "sync", body, a);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json["size_rejected"], Json::array({uuid.toStdString()}));
        const std::vector<std::string> stored = pullAll(server, a);
        QCOMPARE(stored, std::vector<std::string>{uuidFor(1)});
    }

    void unknownCollectionIsRefusedNotStored() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const auto reply = server.post(
            "sync",
            Json{{"last_pulled_ms", 0}, {"changes", {{"widgets", Json::array({record(1, 5)})}}}},
            a);
        QCOMPARE(reply.json["size_rejected"], Json::array({uuidFor(1)}));
        QVERIFY(pullAll(server, a).empty());
    }

    void malformedRequestsFailAsJson() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const auto broken = server.request("POST", "sync", "{not json", a);
        QCOMPARE(broken.status, 400);
        QVERIFY(broken.json.is_object() && broken.json.contains("message"));
        QCOMPARE(server.post("sync", Json{{"last_pulled_ms", "soon"}}, a).status, 422);
        QCOMPARE(server.post("sync", Json{{"last_pulled_ms", 0}}).status, 401);
    }

    // Client libraries call a body without a Content-Type a form; a sync
    // push must still be read as JSON, however large.
    void aLargePushLabelledAsAFormIsStillRead() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        Json batch = Json::array();
        for (int i = 0; i < 200; ++i) batch.push_back(record(i, 5));
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server.baseUrl() + "/api/v1/sync"));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("Authorization", "Bearer " + a.toUtf8());
        QNetworkReply *reply =
            network.post(request, QByteArray::fromStdString(push("tasks", batch).dump()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        reply->deleteLater();
        QCOMPARE(pullAll(server, a).size(), 200u);
    }

    void accountsSeeOnlyTheirOwnRecords() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const QString b = server.createUser("bob@example.com");
        QCOMPARE(server.post("sync", push("tasks", Json::array({record(1, 5)})), a).status, 200);
        // Bob pushing the same uuid makes his own record; Ann's stays hers.
        QCOMPARE(
            server.post("sync", push("tasks", Json::array({record(1, 9, {{"owner", "bob"}})})), b)
                .status,
            200);
        const auto annView = server.post("sync", Json{{"last_pulled_ms", 0}}, a);
        QCOMPARE(annView.json["pull"]["tasks"].size(), 1u);
        QCOMPARE(annView.json["pull"]["tasks"][0]["updated_ms"], 5);
        QCOMPARE(pullAll(server, b).size(), 1u);
    }

    void acknowledgedChangesSurviveACrash() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        Json batch = Json::array();
        for (int i = 0; i < 300; ++i) batch.push_back(record(i, 50));
        const auto pushed = server.post("sync", push("expenses", batch), a);
        QCOMPARE(pushed.status, 200);
        const std::int64_t cursor = pushed.json["next_cursor_ms"];

        QVERIFY(server.restart(TestServer::Stop::Crash));
        QCOMPARE(pullAll(server, a).size(), 300u);
        // The change sequence carries on after the restart.
        QCOMPARE(server.post("sync", push("expenses", Json::array({record(1000, 50)})), a).status,
                 200);
        const auto after = server.post("sync", Json{{"last_pulled_ms", cursor}}, a);
        QCOMPARE(after.json["pull"]["expenses"].size(), 1u);
        QCOMPARE(after.json["pull"]["expenses"][0]["uuid"], uuidFor(1000));
    }

    // A push over every collection is stored whole or not at all: a fault
    // while the 7th collection is written leaves none of the 6 before it
    // (the reply said the push failed, so the device sends it all again),
    // and nothing it replaced; the same push once the fault is gone stores
    // every record.
    void aFailedPushOverEveryCollectionStoresNothing() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const std::vector<std::string> collections = {
            "clients",          "projects", "milestones",      "tasks",
            "time_entries",     "invoices", "payment_records", "notes",
            "scope_changes",    "expenses", "ledger_entries",  "ledger_rules",
            "project_templates"};
        // One record stored before, which the failed push tries to replace.
        QCOMPARE(server.post("sync", push("clients", Json::array({record(0, 10)})), a).status, 200);
        Json changes = Json::object();
        int n = 0;
        for (const std::string& name : collections) {
            Json list = Json::array();
            for (int i = 0; i < 3; ++i, ++n) list.push_back(record(n, 20));
            changes[name] = list;
        }
        const Json body{{"last_pulled_ms", 0}, {"changes", changes}};
        const bool sqlite = server.databaseUrl().isEmpty();
        // Refuses to store a payment record (index 6 of the collections).
        const QString fault =
            sqlite ? QStringLiteral(
                         "CREATE TRIGGER fault BEFORE INSERT ON records WHEN NEW.collection = 6 "
                         "BEGIN SELECT RAISE(ABORT, 'fault'); END")
                   : QStringLiteral(
                         "CREATE FUNCTION fault() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$ BEGIN RAISE EXCEPTION 'fault'; END $$; "
                         "CREATE TRIGGER fault BEFORE INSERT ON records FOR EACH ROW "
                         "WHEN (NEW.collection = 6) EXECUTE FUNCTION fault()");
        QVERIFY(server.sql(fault));

        const auto failed = server.post("sync", body, a);
        QCOMPARE(failed.status, 500);
        QCOMPARE(server.sql("SELECT COUNT(*), MAX(updated_ms) FROM records"),
                 QStringLiteral("1|10"));
        const auto unchanged = server.post("sync", Json{{"last_pulled_ms", 0}}, a);
        QCOMPARE(unchanged.json["pull"].size(), 1u);
        QCOMPARE(unchanged.json["pull"]["clients"][0]["updated_ms"], 10);

        QVERIFY(server.sql(QStringLiteral("DROP TRIGGER fault") +
                           (sqlite ? QString() : QStringLiteral(" ON records"))));
        const auto stored = server.post("sync", body, a);
        QCOMPARE(stored.status, 200);
        QVERIFY(stored.json["superseded"].empty());
        QCOMPARE(pullAll(server, a).size(), collections.size() * 3);
        QCOMPARE(server.sql("SELECT COUNT(*), MIN(updated_ms) FROM records"),
                 QStringLiteral("39|20"));
    }

    // Two accounts push at once, every push of one of them into a fault:
    // the other's pushes are all stored (on SQLite they may share a commit
    // with the failing ones) and the failing account's none.
    void aFailingPushBesideOthersLeavesTheirsStored() {
        TestServer server;
        const QString ann = server.createUser("ann@example.com");
        const QString bob = server.createUser("bob@example.com");
        const auto bobId = server.sql("SELECT id FROM users WHERE email = 'bob@example.com'");
        QVERIFY(bobId);
        const bool sqlite = server.databaseUrl().isEmpty();
        const QString when = QStringLiteral("NEW.user_id = %1").arg(*bobId);
        QVERIFY(server.sql(
            sqlite ? QStringLiteral("CREATE TRIGGER fault BEFORE INSERT ON records WHEN %1 "
                                    "BEGIN SELECT RAISE(ABORT, 'fault'); END")
                         .arg(when)
                   : QStringLiteral("CREATE FUNCTION fault() RETURNS trigger LANGUAGE plpgsql AS "
                                    "$$ BEGIN RAISE EXCEPTION 'fault'; END $$; "
                                    "CREATE TRIGGER fault BEFORE INSERT ON records FOR EACH ROW "
                                    "WHEN (%1) EXECUTE FUNCTION fault()")
                         .arg(when)));
        constexpr int kPushes = 15, kRecords = 10;
        std::atomic<int> annStored{0}, bobFailed{0}, other{0};
        std::vector<std::thread> devices;
        for (int d = 0; d < 6; ++d)
            devices.emplace_back([&, d] {
                const bool isAnn = d % 2 == 0;
                for (int p = 0; p < kPushes; ++p) {
                    Json batch = Json::array();
                    for (int r = 0; r < kRecords; ++r)
                        batch.push_back(record((d * kPushes + p) * kRecords + r, 10));
                    const auto reply = server.postFrom(QStringLiteral("127.0.0.%1").arg(60 + d),
                                                       QStringLiteral("sync"), push("notes", batch),
                                                       isAnn ? ann : bob);
                    if (isAnn && reply.status == 200)
                        ++annStored;
                    else if (!isAnn && reply.status == 500)
                        ++bobFailed;
                    else
                        ++other;
                }
            });
        for (auto& device : devices) device.join();
        QCOMPARE(other.load(), 0);
        QCOMPARE(annStored.load(), 3 * kPushes);
        QCOMPARE(bobFailed.load(), 3 * kPushes);
        QCOMPARE(pullAll(server, ann).size(), std::size_t(3 * kPushes * kRecords));
        QCOMPARE(server.sql("SELECT COUNT(*) FROM records WHERE " + when.mid(4)),
                 QStringLiteral("0"));
    }

    // The same record several times in one push: the newest stamp wins
    // wherever it stands, and for a copy that lost the reply gives the
    // server's copy as the push left it (not an older one in between).
    void aRecordPushedTwiceInOneRequestKeepsTheNewer() {
        TestServer server;
        const QString a = server.createUser("ann@example.com");
        const auto reply = server.post(
            "sync",
            push("notes",
                 Json::array({record(1, 30, {{"v", "newer"}}), record(2, 5),
                              record(1, 20, {{"v", "older"}}), record(1, 40, {{"v", "newest"}})})),
            a);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.json["superseded"].size(), 1u);
        QCOMPARE(reply.json["superseded"][0]["payload"]["v"], "newest");
        QCOMPARE(reply.json["superseded"][0]["updated_ms"], 40);
        const auto view = server.post("sync", Json{{"last_pulled_ms", 0}}, a);
        QCOMPARE(view.json["pull"]["notes"].size(), 2u);
        QCOMPARE(pulled(view, "notes", uuidFor(1))["payload"]["v"], "newest");
    }

    // One device pushes batch after batch while another pulls from its
    // cursor all along: once both are done, the puller has seen everything.
    void aPullerRunningBesideAPusherMissesNothing() {
        TestServer server({"--page-size", "70"});
        const QString token = server.createUser("ann@example.com");
        QNetworkAccessManager network;
        const QUrl url(server.baseUrl() + "/api/v1/sync");
        auto send = [&](const Json& body) {
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
            return network.post(request, QByteArray::fromStdString(body.dump()));
        };

        constexpr int kBatches = 30;
        constexpr int kPerBatch = 100;
        int batchesSent = 0;
        bool pusherDone = false;
        bool finalPullAfterPusher = false;
        bool failed = false;
        std::int64_t cursor = 0;
        std::set<std::string> seen;
        QEventLoop loop;

        std::function<void()> pushNext = [&] {
            if (batchesSent == kBatches) {
                pusherDone = true;
                return;
            }
            Json batch = Json::array();
            for (int i = 0; i < kPerBatch; ++i)
                batch.push_back(record(batchesSent * kPerBatch + i, 10));
            ++batchesSent;
            QNetworkReply *reply = send(push("time_entries", batch, 0));
            QObject::connect(reply, &QNetworkReply::finished, [&, reply] {
                reply->deleteLater();
                failed = failed || reply->error() != QNetworkReply::NoError;
                pushNext();
            });
        };
        std::function<void()> pullNext = [&] {
            const bool pusherWasDone = pusherDone;
            QNetworkReply *reply = send(Json{{"last_pulled_ms", cursor}});
            QObject::connect(reply, &QNetworkReply::finished, [&, reply, pusherWasDone] {
                reply->deleteLater();
                const QByteArray data = reply->readAll();
                const Json body =
                    Json::parse(data.constData(), data.constData() + data.size(), nullptr, false);
                if (reply->error() != QNetworkReply::NoError || !body.is_object()) {
                    failed = true;
                    loop.quit();
                    return;
                }
                for (const auto& [name, list] : body["pull"].items()) {
                    for (const Json& item : list) seen.insert(item["uuid"].get<std::string>());
                }
                const std::int64_t next = body["next_cursor_ms"];
                failed = failed || next < cursor;
                cursor = next;
                if (pusherWasDone && !body["has_more"].get<bool>()) {
                    finalPullAfterPusher = true;
                    loop.quit();
                    return;
                }
                pullNext();
            });
        };
        pushNext();
        pullNext();
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();

        QVERIFY(!failed);
        QVERIFY(finalPullAfterPusher);
        QCOMPARE(seen.size(), static_cast<std::size_t>(kBatches * kPerBatch));
    }
};

KORVALT_TEST_GUILESS_MAIN(TstServerSync)

}  // namespace tst_server_sync
#include "tst_server_sync.moc"
