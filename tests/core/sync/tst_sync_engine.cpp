/*
 * Drives the sync engine against scripted HTTP replies and checks what it sends, what it stores
 * and what state it ends in. A test builds a ClientEnv, signs in where a session is needed, puts
 * records in LocalStore, queues the server's answers on the fake transport and then waits for
 * sync(). The results are read back from the last request body, the stored records, the task
 * repository, the settings and the engine's info. Where something has to happen during a request,
 * the test holds the transport, waits until the request is parked there, changes the state and
 * releases it. Queue and hold therefore come before the sync that meets them.
 */
#include "core/api/api_exception.h"
#include "core/db/box.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/db/trusted_clock.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"

#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_sync_engine {

using namespace std::chrono_literals;

namespace {

// The creation time is fixed, so two calls with the same uuid and title give equal JSON. The tests
// rely on that when they compare a stored or sent payload with one built afresh.
Json task(const QString& uuid, const QString& title = "t") {
    TaskItem t;
    t.uuid = uuid;
    t.title = title;
    t.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    return t.toMap();
}

// Saves records from up to, but not including, from + count, as local edits that still have to be
// sent: from 5000 and count 3 give 5000, 5001 and 5002. The payload is a task's even for notes and
// expenses, because those tests look at keys and counts only.
void givenWaiting(const QString& collection, int from, int count) {
    for (int i = from; i < from + count; ++i)
        LocalStore::put(collection, uuidOf(i), task(uuidOf(i)));
}

// A sound reply unless a test spoils it. size_rejected holds bare uuids without a collection name.
// The superseded list is not part of it, so the tests that need one add it to the result.
// server_ms is a small fixed number; the trusted clock test overwrites it.
Json reply(qint64 cursor, Json pull = Json::object(), bool hasMore = false,
           Json rejected = Json::array()) {
    return Json{{"pull", std::move(pull)},
                {"next_cursor_ms", cursor},
                {"server_ms", 1'000},
                {"has_more", hasMore},
                {"size_rejected", std::move(rejected)}};
}

// One entry of a collection's list in the pull. The collection is the key the list stands under,
// so the entry does not name it.
Json pulled(const QString& uuid, qint64 stamp, Json payload, bool deleted = false) {
    return Json{{"uuid", uuid.toStdString()},
                {"payload", std::move(payload)},
                {"updated_ms", stamp},
                {"deleted", deleted}};
}

// An entry of the flat superseded list, which mixes collections, so each entry has to name its
// own. Otherwise it has the shape of a pulled record.
Json superseded(const char *collection, const QString& uuid, qint64 stamp, Json payload,
                bool deleted = false) {
    Json item = pulled(uuid, stamp, std::move(payload), deleted);
    item["collection"] = collection;
    return item;
}

// False for a missing record too, so a negated check alone does not prove that the record is still
// stored.
bool isDirty(const QString& collection, const QString& uuid) {
    const auto r = LocalStore::record(collection, uuid);
    return r && r->dirty;
}

// An unset key reads as an empty string, so comparing with QString() is how the tests check that a
// sync wrote no cursor or time.
QString setting(std::string_view key) {
    return LocalStore::getSetting(SettingsKeys::key(key)).value_or(QString());
}

// Fast timers with the same proportions as the real ones.
SyncEngine::Timings quickTimings() {
    // Only the waits of the real timers are shortened here. The checks on how long ago the last
    // sync started follow the clock that ClientEnv::advance() moves, so a test needs both: quick
    // timers to fire and an advance to let the sync through.
    SyncEngine::Timings t;
    t.debounce = 60ms;
    t.repeat = 20ms;
    t.retry = 50ms;
    return t;
}

}  // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot ending in _data
// first to fill the rows of the test with the same name. A new test has to be declared here to run
// at all. As the class lives in a source file, its moc output is included at the end.
class TestSyncEngine : public QObject {
    Q_OBJECT

  private slots:
    void withNothingWaitingSendsOnlyTheCursor();
    void sendsWaitingRecordsInCollectionOrder();
    void blockedAndMalformedKeysAreNeverSent();
    void sendsAtMost500PerCollection();
    void recordSavedWhileInFlightStaysDirty();
    void sizeRejectedStaysDirtyAndIsResent();
    void untrustworthyReplyMarksNothingClean_data();
    void untrustworthyReplyMarksNothingClean();
    void pullAppliesKnownCollectionsAndReloadsTheirRepos();
    void hostileNestingFailsTheSyncWithoutAnyRecord();
    void pulledTextIsStoredAsItsParsedTree_data();
    void pulledTextIsStoredAsItsParsedTree();
    void pulledRecordThatCannotBeStoredIsSkipped_data();
    void pulledRecordThatCannotBeStoredIsSkipped();
    void supersededPushTakesTheServersCopy_data();
    void supersededPushTakesTheServersCopy();
    void supersededRecordEditedAgainStaysDirty();
    void hasMorePullsAgainWithTheNewCursorAndNoChanges();
    void hasMoreWithoutAMovingCursorFails();
    void passesReachTheRepositoryAsOneMergeAtTheEnd();
    void failedLaterPassStillListsWhatEarlierPassesStored();
    void serverTimeReachesTheTrustedClock();
    void syncWhileRunningGivesFalseAndRepeatsAfter2s();
    void signedOutSyncDoesNothing();
    void syncIfStaleMeasuresFromTheLastStart();
    void failureWithRecordsWaitingRetriesAfter120s();
    void retryGivesWayToARecentSync();
    void failureWithNothingWaitingDoesNotRetry();
    void failureLineCarriesTheFirstValidationError();
    void unauthorisedSignsOutAndEndsIdle();
    void disabledAccountSignsOutWithTheReason();
    void signOutWhileWaitingAppliesNothing();
    void nothingStartsWhileASignOutWaits();
    void staleSyncLeavesTheNewerSyncsFlag();
    void localChangeDebouncesSixSeconds();
    void localChangeWhileSignedOutOnlyCounts();
};

void TestSyncEngine::withNothingWaitingSendsOnlyTheCursor() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(200, reply(1234));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    // The whole body is compared, not one member, so a changes member, even an empty one, would
    // fail here. The extra parentheses keep the macro from splitting the braces at their comma.
    QCOMPARE(env.fake().lastJsonBody(), (Json{{"last_pulled_ms", 0}}));
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("1234"));
    // The time is that of the environment's clock, the same env.now the info is compared with
    // below, and not the server_ms of the reply.
    QCOMPARE(setting(SettingsKeys::lastSyncAt), QString("2026-03-01T10:00:00.000"));
    const SyncInfo& info = syncEngineProvider().info();
    QVERIFY(!info.syncing && !info.lastFailed);
    QCOMPARE(info.lastSyncAt, std::optional<QDateTime>(env.now));

    // The second request has to start from the cursor the first reply gave, 1234, and not from 0
    // again.
    env.fake().enqueueJson(200, reply(1300));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(env.fake().lastJsonBody()["last_pulled_ms"], Json(1234));
}

// Task 2 is saved before client 1, so the expected order, clients and then tasks, cannot be the
// order of saving.
void TestSyncEngine::sendsWaitingRecordsInCollectionOrder() {
    ClientEnv env;
    env.givenSignedIn();
    LocalStore::put("tasks", uuidOf(2), task(uuidOf(2)));
    LocalStore::put("clients", uuidOf(1), Json{{"uuid", uuidOf(1).toStdString()}});
    LocalStore::put("tasks", uuidOf(3), task(uuidOf(3)));
    LocalStore::softDelete("tasks", uuidOf(3));
    env.fake().enqueueJson(200, reply(10));
    QVERIFY(waitForTask(syncEngineProvider().sync()));

    const Json changes = env.fake().lastJsonBody()["changes"];
    QStringList names;
    for (const auto& [name, list] : changes.items()) names << QString::fromStdString(name);
    QCOMPARE(names, (QStringList{"clients", "tasks"}));
    // Task 3 was saved and then deleted, and it follows task 2 in the list. Its tombstone goes out
    // with the stamp of the stored record and still carries the payload it had before the
    // deletion.
    const Json tomb = changes["tasks"][1];
    QCOMPARE(tomb["uuid"], Json(uuidOf(3).toStdString()));
    QCOMPARE(tomb["deleted"], Json(true));
    QCOMPARE(tomb["updated_ms"], Json(LocalStore::record("tasks", uuidOf(3))->updatedMs));
    QCOMPARE(tomb["payload"], task(uuidOf(3)));
    QVERIFY(!isDirty("tasks", uuidOf(2)) && !isDirty("tasks", uuidOf(3)));
    QCOMPARE(syncEngineProvider().info().pendingCount, 0);
}

void TestSyncEngine::blockedAndMalformedKeysAreNeverSent() {
    ClientEnv env;
    env.givenSignedIn();
    // Dirty and blocked at once. The record is encoded and written straight into the box, because
    // LocalStore::put takes no such flags.
    StoredRecord blocked{uuidOf(1), task(uuidOf(1)), 5, false, true, true};
    const std::string text = blocked.encode();
    LocalStore::box("tasks").put(uuidOf(1), QByteArray(text.data(), qsizetype(text.size())));
    LocalStore::put("tasks", "not-a-uuid", task("not-a-uuid"));
    env.fake().enqueueJson(200, reply(10));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    // Both records are dirty, yet neither may be sent, and then the changes member is left out
    // altogether instead of being sent empty.
    QVERIFY(!env.fake().lastJsonBody().contains("changes"));
    // The malformed key waits for ever; the blocked record does not count.
    QCOMPARE(syncEngineProvider().info().pendingCount, 1);
}

// The limit holds for each collection by itself: 500 of the 1200 notes go out, and all 3 expenses
// still go with them. The other 700 notes stay dirty for a later sync; they do not make this one
// go round again. Records leave in key order, so 499 is the last one sent and 500 the first one
// left.
void TestSyncEngine::sendsAtMost500PerCollection() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("notes", 0, 1200);
    givenWaiting("expenses", 5000, 3);
    env.fake().enqueueJson(200, reply(10));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    const Json changes = env.fake().lastJsonBody()["changes"];
    QCOMPARE(changes["notes"].size(), std::size_t(500));
    QCOMPARE(changes["notes"][0]["uuid"], Json(uuidOf(0).toStdString()));
    QCOMPARE(changes["expenses"].size(), std::size_t(3));
    QCOMPARE(syncEngineProvider().info().pendingCount, 700);
    QVERIFY(!isDirty("notes", uuidOf(499)));
    QVERIFY(isDirty("notes", uuidOf(500)));
}

// A reply may only acknowledge the copy that was sent. Clearing the flag by uuid alone would mark
// the newer text clean, and it would never reach the server.
void TestSyncEngine::recordSavedWhileInFlightStaysDirty() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("tasks", 1, 2);
    env.fake().enqueueJson(200, reply(10));
    env.fake().hold();
    auto running = syncEngineProvider().sync();
    // Waits until the request is parked in the transport, so its body is already built. An edit
    // made earlier would simply be part of the request and the test would prove nothing.
    QTRY_COMPARE(env.fake().waiting(), 1);
    LocalStore::put("tasks", uuidOf(1), task(uuidOf(1), "edited"));
    env.fake().release();
    QVERIFY(waitForTask(std::move(running)));
    QVERIFY(isDirty("tasks", uuidOf(1)));
    QVERIFY(!isDirty("tasks", uuidOf(2)));

    env.fake().enqueueJson(200, reply(11));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    const Json sent = env.fake().lastJsonBody()["changes"]["tasks"];
    // Only the edited record goes out again; record 2 was acknowledged by the first reply.
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0]["payload"]["title"], Json("edited"));
    QVERIFY(!isDirty("tasks", uuidOf(1)));
}

// A record the server refuses for its size does not fail the sync. It is left out of the
// acknowledgement, keeps counting as pending and goes out again next time, while record 1 from the
// same request becomes clean.
void TestSyncEngine::sizeRejectedStaysDirtyAndIsResent() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("tasks", 1, 2);
    env.fake().enqueueJson(
        200, reply(10, Json::object(), false, Json::array({uuidOf(2).toStdString()})));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(!isDirty("tasks", uuidOf(1)));
    QVERIFY(isDirty("tasks", uuidOf(2)));
    QCOMPARE(syncEngineProvider().info().pendingCount, 1);

    env.fake().enqueueJson(200, reply(11));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(env.fake().lastJsonBody()["changes"]["tasks"][0]["uuid"],
             Json(uuidOf(2).toStdString()));
}

// Replies that arrive with status 200 and still must not be believed. The first rows lack a usable
// cursor or are no JSON object; the later ones damage one sound page at a single place.
void TestSyncEngine::untrustworthyReplyMarksNothingClean_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("a list") << QByteArray("[]");
    QTest::newRow("an HTML page") << QByteArray("<html>welcome</html>");
    QTest::newRow("an empty object") << QByteArray("{}");
    QTest::newRow("no cursor") << QByteArray(R"({"pull":{},"has_more":false})");
    QTest::newRow("null cursor") << QByteArray(R"({"next_cursor_ms":null})");
    QTest::newRow("nothing") << QByteArray();

    // A page whose first records are sound and whose text breaks further on:
    // none of it may be stored, acknowledged or taken as the new cursor.
    Json pull = Json::object();
    // Record 5 stands whole before the damage in record 6, so an engine that stored records while
    // still reading would leave 5 behind and be caught by the box size.
    pull["tasks"] = Json::array({pulled(uuidOf(5), 5, task(uuidOf(5), "first")),
                                 pulled(uuidOf(6), 5, task(uuidOf(6), "BREAK"))});
    const QByteArray page = QByteArray::fromStdString(reply(90, pull).dump());
    // Works on a copy of the page, so the rows do not affect one another. The bytes go in between
    // the quotes of the second title.
    const auto broken = [&page](const QByteArray& with) {
        QByteArray body = page;
        return body.replace("BREAK", with);
    };
    QTest::newRow("cut off") << page.left(page.indexOf("BREAK"));
    // Every record in this page is complete; only the brace that closes the reply is gone. The
    // records may still not be used.
    QTest::newRow("cut off at its last brace") << page.chopped(1);
    QTest::newRow("invalid UTF-8") << broken("a\xff\xfez");
    // The bytes C0 AF are a two-byte form of the slash, which UTF-8 forbids because the slash fits
    // in one byte. The next row encodes the surrogate U+D800, which UTF-8 does not allow either.
    QTest::newRow("overlong UTF-8") << broken("\xc0\xaf");
    QTest::newRow("encoded surrogate") << broken("\xed\xa0\x80");
    // A raw line break inside a JSON string is not allowed; it has to be written as an escape.
    // Here the compiler turns \n into the real character before it enters the page.
    QTest::newRow("control character") << broken("line\none");
    // The doubled backslash puts the six characters of the escape into the page. It names the
    // first half of a surrogate pair and no second half follows.
    QTest::newRow("lone surrogate escape") << broken("\\ud800");
    QTest::newRow("unknown escape") << broken("\\q");
    QTest::newRow("quote ends the text early") << broken("a\"b");
    // The quotes are replaced along with the text, leaving a bare 01. JSON allows no leading zero,
    // so this is a syntax error and not merely a title of the wrong type.
    QTest::newRow("number where a text belongs") << QByteArray(page).replace("\"BREAK\"", "01");
    QTest::newRow("text after the object") << page + " x";
    QTest::newRow("a second object") << page + page;
    QTest::newRow("trailing comma") << page.left(page.size() - 1) + ",}";
}

void TestSyncEngine::untrustworthyReplyMarksNothingClean() {
    QFETCH(QByteArray, body);
    ClientEnv env;
    env.givenSignedIn();
    // A cursor other than the default shows the difference between one left alone and one reset to
    // 0 or replaced by the page's 90.
    LocalStore::setSetting("sync_cursor", "77");
    givenWaiting("tasks", 1, 2);
    env.fake().enqueue(HttpResponse::reply(200, body));
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(isDirty("tasks", uuidOf(1)) && isDirty("tasks", uuidOf(2)));
    // Still the two local records. Had anything of the damaged page been stored, there would be
    // three or four.
    QCOMPARE(LocalStore::box("tasks").size(), 2);
    QCOMPARE(tasksRepoProvider().count(), 2);
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("77"));
    QVERIFY(syncEngineProvider().info().lastFailed);
    QVERIFY(!syncEngineProvider().info().syncing);
    QCOMPARE(setting(SettingsKeys::lastSyncAt), QString());
}

void TestSyncEngine::pullAppliesKnownCollectionsAndReloadsTheirRepos() {
    ClientEnv env;
    env.givenSignedIn();
    // Asking the repository first makes sure it already exists with an empty list, so the title
    // found below must have come to it through the sync.
    QCOMPARE(tasksRepoProvider().count(), 0);
    Json pull = Json::object();
    // An unknown collection is passed over and does not stop the known one after it.
    pull["gadgets"] = Json::array({pulled(uuidOf(9), 5, task(uuidOf(9)))});
    pull["tasks"] = Json::array({pulled(uuidOf(1), 5, task(uuidOf(1), "from server")),
                                 Json{{"uuid", uuidOf(2).toStdString()}}});
    env.fake().enqueueJson(200, reply(10, pull));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    // The second task came with nothing but its uuid. The missing members take defaults: an empty
    // object as payload, stamp 0, not deleted. Like other pulled records it is stored clean, so it
    // is not sent back.
    const auto bare = LocalStore::record("tasks", uuidOf(2));
    QVERIFY(bare);
    QCOMPARE(bare->payload, Json::object());
    QCOMPARE(bare->updatedMs, 0);
    QVERIFY(!bare->dirty && !bare->deleted);
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->title, QString("from server"));
    QCOMPARE(LocalStore::box("tasks").size(), 2);
}

// A payload nested far beyond any record (hundreds of thousands of levels)
// fails the sync with an error; the app does not run out of stack.
void TestSyncEngine::hostileNestingFailsTheSyncWithoutAnyRecord() {
    ClientEnv env;
    env.givenSignedIn();
    LocalStore::setSetting("sync_cursor", "77");
    givenWaiting("tasks", 1, 1);
    // The text is put together by hand, since writing out a tree this deep with the JSON library
    // would itself recurse once per level. Record 5 comes first and is sound, so storing before
    // the whole reply is read would show in the box size.
    const int depth = 400'000;
    QByteArray body = R"({"pull":{"tasks":[{"uuid":")" + uuidOf(5).toUtf8() +
                      R"(","payload":{"uuid":"x"},"updated_ms":5},{"uuid":")" + uuidOf(6).toUtf8() +
                      R"(","updated_ms":5,"payload":{"deep":)";
    // As many brackets close as open, so the text is well-formed JSON and its depth is the only
    // reason to refuse it.
    body += QByteArray(depth, '[') + QByteArray(depth, ']');
    body += R"(}}]},"next_cursor_ms":90})";
    env.fake().enqueue(HttpResponse::reply(200, body));
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(syncEngineProvider().info().lastFailed);
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("77"));
    QVERIFY(isDirty("tasks", uuidOf(1)));
    QCOMPARE(LocalStore::box("tasks").size(), 1);
}

// Sound replies in unusual shapes, each with the records it must leave behind. Every row has to
// end with the cursor 9, because the test checks that value for all of them.
void TestSyncEngine::pulledTextIsStoredAsItsParsedTree_data() {
    QTest::addColumn<QByteArray>("body");
    // uuid -> the record the parsed reply gives: payload, updated_ms, deleted.
    QTest::addColumn<QByteArray>("expected");
    const std::string u1 = uuidOf(1).toStdString();
    const std::string u2 = uuidOf(2).toStdString();
    // Puts the real uuids in place of the short names U1 and U2, which keeps the bodies readable.
    // The search starts over after each replacement and ends because a uuid contains neither name.
    // A title in these bodies must not contain them either.
    const auto text = [&](std::string body) {
        for (const auto& [name, uuid] : {std::pair{"U1", u1}, std::pair{"U2", u2}}) {
            for (auto at = body.find(name); at != std::string::npos; at = body.find(name))
                body.replace(at, 2, uuid);
        }
        return QByteArray::fromStdString(body);
    };
    const auto record = [](const Json& payload, qint64 stamp, bool deleted = false) {
        return Json{{"payload", payload}, {"updated_ms", stamp}, {"deleted", deleted}};
    };
    // The expected outcome when exactly one record is stored: an object with that uuid as its
    // single key. The test also compares the number of keys with the size of the box.
    const auto only = [](const std::string& uuid, const Json& r) {
        return QByteArray::fromStdString(Json{{uuid, r}}.dump());
    };

    Json pull = Json::object();
    pull["tasks"] = Json::array({pulled(uuidOf(1), 5, task(uuidOf(1), "spaced\nout \"quoted\""))});
    QTest::newRow("spaces and line breaks everywhere")
        << QByteArray::fromStdString(reply(9, pull).dump(3))
        << only(u1, record(task(uuidOf(1), "spaced\nout \"quoted\""), 5));

    QTest::newRow("escaped member names")
        << text(R"({"pull":{"tasks":[{"uu\u0069d":"U1","upd\u0061ted_ms":5,)"
                R"("payload":{"uuid":"U1","ti\u0074le":"escaped"}}]},"next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1}, {"title", "escaped"}}, 5));
    QTest::newRow("escaped names outside the pull")
        << text(R"({"p\u0075ll":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},)"
                R"("updated_ms":5}]},"next_cursor\u005fms":9})")
        << only(u1, record(Json{{"uuid", u1}}, 5));
    QTest::newRow("escapes in the key and texts")
        << text(R"({"pull":{"tasks":[{"uuid":"\u0030)" + u1.substr(1) +
                R"(","payload":{"uuid":"U1","title":"caf\u00e9 \ud83d\ude00 \/ \"q\" \u0000"},)"
                R"("updated_ms":5}]},"next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1},
                                {"title", std::string("café 😀 / \"q\" ") + std::string(1, '\0')}},
                           5));
    // The stamp goes from 3 to 5, the title from first to last and the cursor from 1 to 9. The
    // note, named once, stays although a repeated member follows it.
    QTest::newRow("repeated members, the last counts")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","updated_ms":3,"payload":{"uuid":"U1",)"
                R"("title":"first","note":"n","title":"last"},"updated_ms":5}]},)"
                R"("next_cursor_ms":1,"next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1}, {"title", "last"}, {"note", "n"}}, 5));
    // The second tasks list replaces the first one, it is not added to it. Only U2 is stored, and
    // a reader that stored records as it met them would also have kept U1.
    QTest::newRow("a collection named twice")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},"updated_ms":5}],)"
                R"("notes":[],"tasks":[{"uuid":"U2","payload":{"uuid":"U2"},"updated_ms":6}]},)"
                R"("next_cursor_ms":9})")
        << only(u2, record(Json{{"uuid", u2}}, 6));
    QTest::newRow("the pull named twice")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},"updated_ms":5}]},)"
                R"("next_cursor_ms":9,)"
                R"("pull":{"tasks":[{"uuid":"U2","payload":{"uuid":"U2"},"updated_ms":6}]}})")
        << only(u2, record(Json{{"uuid", u2}}, 6));
    // The expected payload is parsed from the same number texts, so it holds whatever types the
    // JSON library picks. The stored bytes are those the library writes, for example 100.0 for
    // 1E2, and not a copy of the text received.
    QTest::newRow("numbers only the parser writes")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","updated_ms":5,"payload":{"uuid":"U1",)"
                R"("estimate_minutes":30.5,"big":18446744073709551615,"e":1E2,"z":-0}}]},)"
                R"("next_cursor_ms":9})")
        << only(u1, record(Json::parse(R"({"uuid":")" + u1 +
                                       R"(","estimate_minutes":30.5,)"
                                       R"("big":18446744073709551615,"e":1E2,"z":-0})"),
                           5));
    // U1 ends at stamp -5: 5.0 is not an integer and 18446744073709551615 does not fit a signed
    // 64-bit stamp, so those entries do not count, while null for deleted and payload reads as
    // false and an empty object. U2 stays the tombstone of stamp 7, because the entry with stamp 8
    // gives deleted as a number.
    QTest::newRow("stamps and flags")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","updated_ms":5.0,"payload":{}},)"
                R"({"uuid":"U1","updated_ms":18446744073709551615,"payload":{}},)"
                R"({"uuid":"U1","updated_ms":-5,"deleted":null,"payload":null},)"
                R"({"uuid":"U2","updated_ms":7,"deleted":true,"payload":{"uuid":"U2"}},)"
                R"({"uuid":"U2","updated_ms":8,"deleted":1,"payload":{"uuid":"U2"}}]},)"
                R"("next_cursor_ms":9})")
        << QByteArray::fromStdString(Json{
               {u1, record(Json::object(), -5)},
               {u2, record(Json{{"uuid", u2}}, 7,
                           true)}}.dump());
    // Eighty lists inside one another are unusual but sound, so the record has to be stored whole.
    // Only extreme depth, like the 400,000 levels above, fails a sync.
    std::string deep = "1";
    for (int i = 0; i < 80; ++i) deep = "[" + deep + "]";
    QTest::newRow("nesting deeper than the text reader goes")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","updated_ms":5,"payload":{"uuid":"U1","deep":)" +
                deep + R"(}}]},"next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1}, {"deep", Json::parse(deep)}}, 5));
    // A server time that is no integer costs the reply neither its records nor its cursor.
    QTest::newRow("server time as a fraction")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},"updated_ms":5}]},)"
                R"("server_ms":1000.5,"next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1}}, 5));
    QTest::newRow("byte order mark")
        << "\xEF\xBB\xBF" +
               text(R"({"pull":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},"updated_ms":5}]},)"
                    R"("next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1}}, 5));
    // Forty members, each with its comma in front, so the text can be appended after the last
    // member of a record or of the reply.
    std::string many;
    for (int i = 0; i < 40; ++i) many += ",\"extra" + std::to_string(i) + "\":" + std::to_string(i);
    // The extra members are dropped and do not enter the stored record. U2 follows to show that
    // reading goes on correctly behind the oversized record.
    QTest::newRow("a record with more members than the text reader holds")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},"updated_ms":5)" + many +
                R"(},{"uuid":"U2","payload":{"uuid":"U2"},"updated_ms":6}]},)"
                R"("next_cursor_ms":9})")
        << QByteArray::fromStdString(Json{
               {u1, record(Json{{"uuid", u1}}, 5)},
               {u2, record(Json{{"uuid", u2}},
                           6)}}.dump());
    QTest::newRow("a reply with more members than the text reader holds")
        << text(R"({"pull":{"tasks":[{"uuid":"U1","payload":{"uuid":"U1"},"updated_ms":5}]},)"
                R"("next_cursor_ms":9)" +
                many + "}")
        << only(u1, record(Json{{"uuid", u1}}, 5));
    // Passed over are an unknown collection, notes that is a number, and four entries of tasks
    // that are no objects. The sound record behind them still has to arrive.
    QTest::newRow("what is not a record list is passed over")
        << text(R"({"pull":{"gadgets":[{"uuid":"U2","payload":{},"updated_ms":5}],"notes":5,)"
                R"("tasks":[5,"text",null,[],{"uuid":"U1","payload":{"uuid":"U1"},)"
                R"("updated_ms":5}]},"next_cursor_ms":9})")
        << only(u1, record(Json{{"uuid", u1}}, 5));
}

// Whatever shape a sound reply's text takes, each record is stored byte for
// byte as the JSON library writes the parsed record, and listed as the
// parsed record reads.
void TestSyncEngine::pulledTextIsStoredAsItsParsedTree() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueue(HttpResponse::reply(200, body));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("9"));

    const Json records = Json::parse(expected.toStdString());
    const Box& box = LocalStore::box("tasks");
    QCOMPARE(box.size(), qsizetype(records.size()));
    int listed = 0;
    for (const auto& [key, r] : records.items()) {
        const QString uuid = QString::fromStdString(key);
        // The last two values are the dirty and blocked flags: a pulled record is neither.
        // Comparing the encoded bytes is stricter than comparing payloads, as it also catches a
        // different way of writing the same value.
        const StoredRecord want{
            uuid,  r["payload"], r["updated_ms"].get<qint64>(), r["deleted"].get<bool>(),
            false, false};
        QCOMPARE(box.get(uuid), QByteArray::fromStdString(want.encode()));
        // Not every stored record can be listed. A tombstone is not shown, and a payload that
        // fromMap refuses gives no item, so the expectation is worked out with the same conversion
        // and an exception means that the record must be absent from the list.
        std::optional<TaskItem> item;
        try {
            if (!want.deleted) item = TaskItem::fromMap(want.payload);
        } catch (const std::exception&) {
        }
        const auto shown = tasksRepoProvider().byUuid(uuid);
        QCOMPARE(shown.has_value(), item.has_value());
        if (!item) continue;
        QCOMPARE(*shown, *item);
        ++listed;
    }
    // The loop checks the expected records one by one; the count rules out additional rows.
    QCOMPARE(tasksRepoProvider().count(), listed);
    QCOMPARE(LocalStore::box("notes").size(), 0);
}

// Single pulled records that are valid JSON but cannot be kept. A uuid is the one member a record
// must have; the others may be missing but not have the wrong type.
void TestSyncEngine::pulledRecordThatCannotBeStoredIsSkipped_data() {
    QTest::addColumn<QByteArray>("bad");
    QTest::newRow("key over 255 bytes")
        << QByteArray(R"({"uuid":")" + QByteArray(300, 'a') + R"(","payload":{},"updated_ms":5})");
    QTest::newRow("payload is a list")
        << QByteArray(R"({"uuid":"x-1","payload":[1],"updated_ms":5})");
    QTest::newRow("stamp is text") << QByteArray(R"({"uuid":"x-1","payload":{},"updated_ms":"5"})");
    QTest::newRow("stamp is a fraction")
        << QByteArray(R"({"uuid":"x-1","payload":{},"updated_ms":5.5})");
    QTest::newRow("deleted is text")
        << QByteArray(R"({"uuid":"x-1","payload":{},"deleted":"yes"})");
    QTest::newRow("no uuid") << QByteArray(R"({"payload":{}})");
    QTest::newRow("uuid is a number") << QByteArray(R"({"uuid":5})");
    QTest::newRow("not an object") << QByteArray(R"("record")");
}

void TestSyncEngine::pulledRecordThatCannotBeStoredIsSkipped() {
    QFETCH(QByteArray, bad);
    ClientEnv env;
    env.givenSignedIn();
    Json pull = Json::object();
    // The bad record comes first, so the sound one is stored only if the engine goes on after
    // skipping.
    pull["notes"] =
        Json::array({Json::parse(bad.toStdString()), pulled(uuidOf(1), 5, task(uuidOf(1)))});
    env.fake().enqueueJson(200, reply(42, pull));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(LocalStore::record("notes", uuidOf(1)));
    QCOMPARE(LocalStore::box("notes").size(), 1);
    // The cursor moves past the skipped record as well. Holding it back would bring the same bad
    // record with every later pull.
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("42"));
}

// The shape picks the entry built in the test's switch; taken tells whether the device must end on
// the server's copy.
void TestSyncEngine::supersededPushTakesTheServersCopy_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("taken");
    QTest::newRow("equal stamp") << 0 << true;
    QTest::newRow("newer tombstone") << 1 << true;
    QTest::newRow("older than the copy sent") << 2 << false;
    QTest::newRow("unknown collection") << 3 << false;
    QTest::newRow("not an object") << 4 << false;
    QTest::newRow("payload not an object") << 5 << false;
    QTest::newRow("no collection") << 6 << false;
    QTest::newRow("a record never sent") << 7 << false;
    QTest::newRow("stamp not an integer") << 8 << false;
}

// The server kept its own copy of a pushed record: the device ends on it,
// even at an equal stamp; a malformed entry is skipped and fails nothing.
void TestSyncEngine::supersededPushTakesTheServersCopy() {
    QFETCH(int, shape);
    QFETCH(bool, taken);
    ClientEnv env;
    env.givenSignedIn();
    LocalStore::put("tasks", uuidOf(1), task(uuidOf(1), "mine"));
    LocalStore::put("tasks", uuidOf(2), task(uuidOf(2), "other"));
    // The store gives the stamp when the record is saved, so it is read back here. The entries
    // below are placed around it: equal, 5 newer or 1 older.
    const qint64 sent = LocalStore::record("tasks", uuidOf(1))->updatedMs;
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->title, QString("mine"));

    const Json theirs = task(uuidOf(1), "theirs");
    Json item;
    switch (shape) {
        case 0:
            item = superseded("tasks", uuidOf(1), sent, theirs);
            break;
        case 1:
            item = superseded("tasks", uuidOf(1), sent + 5, theirs, true);
            break;
        case 2:
            item = superseded("tasks", uuidOf(1), sent - 1, theirs);
            break;
        case 3:
            item = superseded("gadgets", uuidOf(1), sent, theirs);
            break;
        case 4:
            item = 5;
            break;
        case 5:
            item = superseded("tasks", uuidOf(1), sent, "theirs");
            break;
        case 6:
            item = pulled(uuidOf(1), sent, theirs);
            break;
        case 7:
            // The entry itself is well formed, but record 9 was not in the request, so it must not
            // be created.
            item = superseded("tasks", uuidOf(9), sent, theirs);
            break;
        default:
            item = superseded("tasks", uuidOf(1), sent, theirs);
            item["updated_ms"] = "x";
    }
    Json answer = reply(10);
    answer["superseded"] = Json::array({item});
    env.fake().enqueueJson(200, answer);
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(!syncEngineProvider().info().lastFailed);

    const auto stored = LocalStore::record("tasks", uuidOf(1));
    QVERIFY(stored);
    // Holds for every shape: the push was acknowledged, so the record is clean whether the
    // server's copy was taken or the entry was skipped.
    QVERIFY(!stored->dirty);
    QVERIFY(!LocalStore::record("tasks", uuidOf(9)));
    QCOMPARE(syncEngineProvider().info().pendingCount, 0);
    if (!taken) {
        QCOMPARE(stored->updatedMs, sent);
        QCOMPARE(stored->payload, task(uuidOf(1), "mine"));
        QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->title, QString("mine"));
        return;
    }
    QCOMPARE(stored->payload, theirs);
    // Only shape 1 is a tombstone. It is stored with the stamp sent + 5 and disappears from the
    // repository, while an equal stamp replaces the title and leaves the stamp as it was.
    QCOMPARE(stored->deleted, shape == 1);
    QCOMPARE(stored->updatedMs, shape == 1 ? sent + 5 : sent);
    if (shape == 1) {
        QVERIFY(!tasksRepoProvider().byUuid(uuidOf(1)));
    } else {
        QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->title, QString("theirs"));
    }
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(2))->title, QString("other"));
}

// The server's copy answers the version that was sent. An edit made since then has a higher stamp,
// so it wins over that copy, stays dirty and goes out with the next sync.
void TestSyncEngine::supersededRecordEditedAgainStaysDirty() {
    ClientEnv env;
    env.givenSignedIn();
    LocalStore::put("tasks", uuidOf(1), task(uuidOf(1), "sent"));
    const qint64 sent = LocalStore::record("tasks", uuidOf(1))->updatedMs;
    Json answer = reply(10);
    answer["superseded"] =
        Json::array({superseded("tasks", uuidOf(1), sent, task(uuidOf(1), "theirs"))});
    env.fake().enqueueJson(200, answer);
    env.fake().hold();
    auto running = syncEngineProvider().sync();
    QTRY_COMPARE(env.fake().waiting(), 1);
    // Saved through the repository, as the app would do it, so the list and the store both hold
    // the edit when the reply arrives.
    tasksRepoProvider().save(TaskItem::fromMap(task(uuidOf(1), "edited again")));
    env.fake().release();
    QVERIFY(waitForTask(std::move(running)));

    const auto stored = LocalStore::record("tasks", uuidOf(1));
    QVERIFY(stored->dirty);
    QVERIFY(stored->updatedMs > sent);
    QCOMPARE(stored->payload["title"], Json("edited again"));
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1))->title, QString("edited again"));
    QCOMPARE(syncEngineProvider().info().pendingCount, 1);

    env.fake().enqueueJson(200, reply(20));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    const Json resent = env.fake().lastJsonBody()["changes"]["tasks"][0];
    QCOMPARE(resent["updated_ms"], Json(stored->updatedMs));
    QCOMPARE(resent["payload"]["title"], Json("edited again"));
}

void TestSyncEngine::hasMorePullsAgainWithTheNewCursorAndNoChanges() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("tasks", 1, 1);
    Json first = Json::object();
    first["tasks"] = Json::array({pulled(uuidOf(5), 5, task(uuidOf(5)))});
    Json second = Json::object();
    second["tasks"] = Json::array({pulled(uuidOf(6), 5, task(uuidOf(6)))});
    env.fake().enqueueJson(200, reply(100, first, true));
    env.fake().enqueueJson(200, reply(200, second, false));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(env.fake().requests.size(), 2);
    // The second pass carries the new cursor and nothing else: the waiting record went out with
    // the first.
    QCOMPARE(FakeHttpTransport::jsonBody(env.fake().requests[1]), (Json{{"last_pulled_ms", 100}}));
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("200"));
    // The local record 1 and the pulled records 5 and 6, one from each page.
    QCOMPARE(tasksRepoProvider().count(), 3);
}

void TestSyncEngine::hasMoreWithoutAMovingCursorFails() {
    ClientEnv env;
    env.givenSignedIn();
    // Every request gets the same answer: cursor 100 and more to come. The first pass moves from 0
    // to 100, the second stays at 100, and there the engine has to give up. Otherwise it would ask
    // for ever.
    env.fake().setHandler([](const HttpRequest&) {
        return HttpResponse::reply(
            200, QByteArray::fromStdString(reply(100, Json::object(), true).dump()));
    });
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(env.fake().requests.size() <= 2);
    QVERIFY(syncEngineProvider().info().lastFailed);
}

// The pages of one sync go to the repository together when it ends; a record
// saved here between two pages keeps its saved copy in the list.
void TestSyncEngine::passesReachTheRepositoryAsOneMergeAtTheEnd() {
    ClientEnv env;
    env.givenSignedIn();
    // A clean record with stamp 1, older than the pulled copy with stamp 5, so the first page
    // replaces it in the store.
    LocalStore::applyRemote("tasks", uuidOf(3), task(uuidOf(3), "old"), 1, false);
    auto& repo = tasksRepoProvider();
    QCOMPARE(repo.count(), 1);
    // Counts the insertions a view would see. One merge of all pages gives one per block of
    // neighbouring rows, whereas merging page by page would give more.
    QSignalSpy inserted(&repo, &QAbstractItemModel::rowsInserted);

    std::vector<Json> pages;
    pages.push_back(
        Json::object({{"tasks", Json::array({pulled(uuidOf(5), 5, task(uuidOf(5))),
                                             pulled(uuidOf(3), 5, task(uuidOf(3), "pulled")),
                                             pulled(uuidOf(1), 5, task(uuidOf(1)))})}}));
    pages.push_back(
        Json::object({{"tasks", Json::array({pulled(uuidOf(2), 6, task(uuidOf(2)))})}}));
    pages.push_back(
        Json::object({{"tasks", Json::array({pulled(uuidOf(4), 7, task(uuidOf(4)))})}}));
    std::size_t page = 0;
    QList<int> listedAtEachRequest;
    env.fake().setHandler([&](const HttpRequest&) {
        listedAtEachRequest << repo.count();
        if (page == 1) {
            // At the second request the first page is already stored, but the repository still
            // lists the old copy. Saving that one with a new title makes a local edit that the
            // final merge must not overwrite with the pulled copy.
            TaskItem t = *repo.byUuid(uuidOf(3));
            t.title = "saved between pages";
            repo.save(t);
        }
        // The cursors are 100, 200 and 300. The first two replies announce more, the third ends
        // the sync.
        const Json body = reply(100 * qint64(page + 1), pages[page], page + 1 < pages.size());
        ++page;
        return HttpResponse::reply(200, QByteArray::fromStdString(body.dump()));
    });
    QVERIFY(waitForTask(syncEngineProvider().sync()));

    QCOMPARE(listedAtEachRequest, (QList<int>{1, 1, 1}));
    // 1 2 before the old row, 4 5 after it.
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(repo.count(), 5);
    QCOMPARE(repo.byUuid(uuidOf(3))->title, QString("saved between pages"));
    // Later passes send no changes, so an edit made between pages is still waiting when the sync
    // ends.
    QVERIFY(isDirty("tasks", uuidOf(3)));
    QStringList listed;
    for (const TaskItem& t : repo.items()) listed << t.uuid + " " + t.title;
    // A fresh load from the store has to give the same rows in the same order, so the merge may
    // neither misplace nor miss one.
    repo.reload();
    QStringList reloaded;
    for (const TaskItem& t : repo.items()) reloaded << t.uuid + " " + t.title;
    QCOMPARE(listed, reloaded);
}

// The first page is in the store when the second request fails. The repository has to hear of it
// all the same, or the list would lack a stored record until its next reload.
void TestSyncEngine::failedLaterPassStillListsWhatEarlierPassesStored() {
    ClientEnv env;
    env.givenSignedIn();
    Json first = Json::object();
    first["tasks"] = Json::array({pulled(uuidOf(5), 5, task(uuidOf(5)))});
    env.fake().enqueueJson(200, reply(100, first, true));
    env.fake().enqueueJson(500, Json{{"message", "error"}});
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(syncEngineProvider().info().lastFailed);
    QCOMPARE(tasksRepoProvider().count(), 1);
    QVERIFY(tasksRepoProvider().byUuid(uuidOf(5)));
}

void TestSyncEngine::serverTimeReachesTheTrustedClock() {
    ClientEnv env;
    env.givenSignedIn();
    // An hour ahead of this machine, so the trusted clock can only reach it by taking the server's
    // time.
    const qint64 ahead = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
    Json r = reply(10);
    r["server_ms"] = ahead;
    env.fake().enqueueJson(200, r);
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(TrustedClock::nowMs() >= ahead);
}

void TestSyncEngine::syncWhileRunningGivesFalseAndRepeatsAfter2s() {
    ClientEnv env;
    env.givenSignedIn();
    SyncEngine& engine = syncEngineProvider();
    QCOMPARE(engine.timings().repeat, 2'000ms);
    env.fake().enqueueJson(200, reply(10));
    env.fake().hold();
    auto running = engine.sync();
    QTRY_COMPARE(env.fake().waiting(), 1);
    // The second call neither waits for the running sync nor sends anything. It gives false at
    // once and leaves a note to sync again, which becomes a timer when the running one ends.
    QVERIFY(!waitForTask(engine.sync()));
    LocalStore::put("tasks", uuidOf(1), task(uuidOf(1)));  // arrives after the request left
    env.fake().release();
    QVERIFY(waitForTask(std::move(running)));
    QCOMPARE(env.fake().requests.size(), 1);
    QVERIFY(engine.debounceTimer().isActive());
    // The repeat uses the debounce timer but with its own shorter wait, 2 s and not the 6 s after
    // a local change.
    QCOMPARE(engine.debounceTimer().interval(), 2'000);

    engine.setTimings(quickTimings());
    engine.resetForLogout();
    env.givenSignedIn();
}

void TestSyncEngine::signedOutSyncDoesNothing() {
    ClientEnv env;
    givenWaiting("tasks", 1, 1);
    QSignalSpy changed(&syncEngineProvider(), &SyncEngine::infoChanged);
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QCOMPARE(changed.count(), 0);
    QVERIFY(env.fake().requests.isEmpty());
}

void TestSyncEngine::syncIfStaleMeasuresFromTheLastStart() {
    ClientEnv env;
    env.givenSignedIn();
    QVERIFY(waitForTask(syncEngineProvider().sync()) ==
            false);  // {} reply: a failure, still an attempt
    const int before = env.fake().requests.size();
    // The time counts from the start of the last attempt, even a failed one. After 20 s nothing is
    // sent; another 11 s make 31 s, and then it syncs.
    env.advance(20'000);
    QVERIFY(!waitForTask(syncEngineProvider().syncIfStale()));
    QCOMPARE(env.fake().requests.size(), before);
    env.advance(11'000);
    env.fake().enqueueJson(200, reply(10));
    QVERIFY(waitForTask(syncEngineProvider().syncIfStale()));
    QCOMPARE(env.fake().requests.size(), before + 1);
}

void TestSyncEngine::failureWithRecordsWaitingRetriesAfter120s() {
    ClientEnv env;
    env.givenSignedIn();
    SyncEngine& engine = syncEngineProvider();
    givenWaiting("tasks", 1, 1);
    env.fake().enqueue(HttpResponse::failure("offline"));
    QVERIFY(!waitForTask(engine.sync()));
    QVERIFY(engine.info().lastFailed);
    QVERIFY(engine.retryTimer().isActive());
    QCOMPARE(engine.retryTimer().interval(), 120'000);

    // With quick timers: the retry fires and, 11 s after the failed start, syncs.
    engine.setTimings(quickTimings());
    env.fake().enqueue(HttpResponse::failure("offline"));
    QVERIFY(!waitForTask(engine.sync()));
    // The retry timer runs in real time, but the retry also wants at least 10 s on the
    // environment's clock since the last start. The clock is moved and the answer queued before
    // the event loop runs again and the timer can fire.
    env.advance(11'000);
    env.fake().enqueueJson(200, reply(10));
    // Two failed attempts and the retry.
    QTRY_COMPARE(env.fake().requests.size(), 3);
    QTRY_VERIFY(!engine.info().lastFailed);
    QVERIFY(!engine.retryTimer().isActive());
    QVERIFY(!isDirty("tasks", uuidOf(1)));
}

void TestSyncEngine::retryGivesWayToARecentSync() {
    ClientEnv env;
    env.givenSignedIn();
    SyncEngine& engine = syncEngineProvider();
    engine.setTimings(quickTimings());
    givenWaiting("tasks", 1, 1);
    env.fake().enqueue(HttpResponse::failure("offline"));
    QVERIFY(!waitForTask(engine.sync()));
    env.advance(5'000);  // under 10 s since that attempt when the retry fires
    QTRY_VERIFY(!engine.retryTimer().isActive());
    // The timer has fired by now; the extra wait gives a sync started by mistake time to show up
    // as a second request.
    QTest::qWait(100);
    QCOMPARE(env.fake().requests.size(), 1);
}

// A failed pull with nothing to send is reported, but loses no local work, so no retry is planned.
void TestSyncEngine::failureWithNothingWaitingDoesNotRetry() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(500, Json{{"message", "server_error"}});
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(syncEngineProvider().info().lastFailed);
    QVERIFY(!syncEngineProvider().retryTimer().isActive());
}

void TestSyncEngine::failureLineCarriesTheFirstValidationError() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(422, Json{{"message", "validation"},
                                     {"errors", {{"changes", {"too many"}}, {"x", {"y"}}}}});
    // Has to be announced before the sync. Qt Test fails the test if the message does not come, so
    // this line is the actual check: the text ends with the first message of the first field and
    // leaves out the one of x.
    QTest::ignoreMessage(QtDebugMsg, "sync failed: ApiException(422, validation) — too many");
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
}

void TestSyncEngine::unauthorisedSignsOutAndEndsIdle() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("tasks", 1, 1);
    env.fake().enqueueJson(401, Json{{"message", "unauthenticated"}});
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);
    // The sign-out resets the info completely, so the refused sync does not show as failed and
    // nothing counts as pending, although a record was waiting. The record itself is removed with
    // the account's data.
    QCOMPARE(syncEngineProvider().info(), SyncInfo{});
    QVERIFY(!LocalStore::record("tasks", uuidOf(1)));
    // A forced sign-out does not tell the server.
    QVERIFY(env.fake().requestsTo("auth/logout").isEmpty());
}

void TestSyncEngine::disabledAccountSignsOutWithTheReason() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(403, Json{{"message", "account_disabled"}, {"reason", "  unpaid  "}});
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);
    // The reason from the server is shown without the spaces around it.
    QCOMPARE(sessionNoticeProvider().notice(), std::optional<QString>("unpaid"));
    QVERIFY(!syncEngineProvider().info().lastFailed);
}

void TestSyncEngine::signOutWhileWaitingAppliesNothing() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("tasks", 1, 1);
    Json pull = Json::object();
    pull["tasks"] = Json::array({pulled(uuidOf(8), 5, task(uuidOf(8)))});
    env.fake().enqueueJson(200, reply(99, pull));
    // Only requests to sync are held, and the reply is already queued. It therefore reaches the
    // engine after the sign-out and belongs to a session that no longer exists.
    env.fake().hold("sync");
    auto running = syncEngineProvider().sync();
    QTRY_COMPARE(env.fake().waiting(), 1);
    waitForTask(sessionProvider().logout(false));
    env.fake().release();
    // Given up without being a failure: the info below equals a fresh one, and neither the pulled
    // record nor the cursor 99 was written.
    QVERIFY(!waitForTask(std::move(running)));
    QVERIFY(!LocalStore::record("tasks", uuidOf(8)));
    QCOMPARE(setting(SettingsKeys::syncCursor), QString());
    QCOMPARE(setting(SettingsKeys::lastSyncAt), QString());
    QCOMPARE(syncEngineProvider().info(), SyncInfo{});
}

// From the moment a sign-out begins nothing starts under the old session, and
// the next session's generation is neither the old one nor the one in between.
void TestSyncEngine::nothingStartsWhileASignOutWaits() {
    ClientEnv env;
    env.givenSignedIn();
    givenWaiting("tasks", 1, 1);
    SessionController& session = sessionProvider();
    const quint64 before = session.generation();
    // Holding the sign-out request stretches the time between its start and its end, so the state
    // in between can be looked at.
    env.fake().hold("auth/logout");
    auto signingOut = session.logout();
    QTRY_COMPARE(env.fake().waiting(), 1);
    QVERIFY(session.signingOut());
    QVERIFY(!session.acceptsRequests());
    const quint64 during = session.generation();

    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    // The refusals differ: sync gives false, refreshing the profile returns quietly and updating
    // it throws, as its caller has to learn that the change was not saved. The single request
    // counted below is the sign-out itself.
    waitForTask(session.refreshProfile());
    QVERIFY_THROWS_EXCEPTION(ApiException,
                             waitForTask(session.updateProfile({.firstName = QString("Bo")})));
    syncEngineProvider().noteLocalChange();
    QVERIFY(!syncEngineProvider().debounceTimer().isActive());
    QCOMPARE(env.fake().requests.size(), 1);

    env.fake().release();
    waitForTask(std::move(signingOut));
    QVERIFY(!session.signingOut());
    QVERIFY(!session.signedIn());
    // Work that began earlier compares generations to find out whether its session still exists. A
    // value used again would make it take the next session for its own.
    QVERIFY(session.generation() != before);
    QVERIFY(session.generation() != during);
    QCOMPARE(env.fake().requests.size(), 1);
}

void TestSyncEngine::staleSyncLeavesTheNewerSyncsFlag() {
    ClientEnv env;
    env.givenSignedIn();
    SyncEngine& engine = syncEngineProvider();
    env.fake().hold("sync");
    auto stale = engine.sync();
    QTRY_COMPARE(env.fake().waiting(), 1);
    waitForTask(sessionProvider().logout(false));
    // The login takes this answer while the old sync stays parked, since only the sync path is
    // held. The answers for the two syncs are queued later, so the login cannot take one of them.
    env.fake().enqueueJson(200, Json{{"token", "tok-2"}, {"user", userJson(8)}});
    waitForTask(sessionProvider().login("bob@example.com", "pw"));
    QVERIFY(sessionProvider().signedIn());
    auto fresh = engine.sync();
    QTRY_COMPARE(env.fake().waiting(), 2);
    QVERIFY(engine.info().syncing);

    env.fake().enqueueJson(200, reply(5));  // the stale request's answer
    env.fake().enqueueJson(200, reply(6));
    // Lets the older request go first. It gets cursor 5, which must be dropped, and the newer
    // sync, still waiting, has to keep its syncing flag.
    env.fake().releaseOne();
    QVERIFY(!waitForTask(std::move(stale)));
    QVERIFY2(engine.info().syncing, "the stale sync cleared the running sync's flag");
    QCOMPARE(setting(SettingsKeys::syncCursor), QString());
    env.fake().release();
    QVERIFY(waitForTask(std::move(fresh)));
    QVERIFY(!engine.info().syncing);
    QCOMPARE(setting(SettingsKeys::syncCursor), QString("6"));
}

void TestSyncEngine::localChangeDebouncesSixSeconds() {
    ClientEnv env;
    env.givenSignedIn();
    SyncEngine& engine = syncEngineProvider();
    givenWaiting("tasks", 1, 2);
    engine.noteLocalChange();
    QCOMPARE(engine.info().pendingCount, 2);
    QVERIFY(engine.debounceTimer().isActive());
    QCOMPARE(engine.debounceTimer().interval(), 6'000);

    engine.setTimings(quickTimings());
    env.fake().enqueueJson(200, reply(10));
    // The second call restarts the wait instead of adding another sync. Both records then go out
    // in one request.
    engine.noteLocalChange();
    engine.noteLocalChange();
    QTRY_COMPARE(engine.info().pendingCount, 0);
    QCOMPARE(env.fake().requests.size(), 1);  // one sync for the burst
}

// Signed out, the waiting records are counted for display, but no timer starts, as there is no
// account to send them to.
void TestSyncEngine::localChangeWhileSignedOutOnlyCounts() {
    ClientEnv env;
    givenWaiting("tasks", 1, 3);
    syncEngineProvider().noteLocalChange();
    QCOMPARE(syncEngineProvider().info().pendingCount, 3);
    QVERIFY(!syncEngineProvider().debounceTimer().isActive());
}

KORVALT_TEST_GUILESS_MAIN(TestSyncEngine)

}  // namespace tst_sync_engine
#include "tst_sync_engine.moc"
