// Sync between installations through the real korvalt-server on loopback.
#include "core/db/settings_keys.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"

#include "support/test_main.h"
#include "support/test_uuid.h"
#include "sync_device.h"

#include <QtTest>

namespace tst_sync_server {

namespace {

// The number alone fixes the uuid, so note(1, ...) made on two devices is the same record with a
// different title. The fields not set here keep their defaults.
NoteItem note(int n, const QString& title) {
    NoteItem item;
    item.uuid = uuidOf(n);
    item.title = title;
    return item;
}

// The creation time is a constant, so the saved task does not depend on when the test runs.
TaskItem task(int n, const QString& title) {
    TaskItem item;
    item.uuid = uuidOf(n);
    item.title = title;
    item.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    return item;
}

// Stamps come from the clock in whole milliseconds: let it move on so two
// devices' edits of one record never share a stamp.
void nextMillisecond() {
    QTest::qWait(3);
}

// Wraps a sync as a Task<void>, the type refreshProfile() also gives, so a test can hold either
// one in the same variable. The bool must outlive the task. Callers start it at true, so a false
// afterwards shows that the sync really ended, and ended without success.
QCoro::Task<void> syncInto(bool *result) {
    *result = co_await syncEngineProvider().sync();
}

}  // namespace

// One server serves all the tests here, and each test stays apart from the others by making its
// own account. The providers and LocalStore act for the device activated last, so a block of steps
// for a device has to begin with its activate().
class TestSyncServer : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();
    void twoInstallationsConverge();
    void replyLostAfterCommitLosesNothing();
    void failedServerLosesNothing_data();
    void failedServerLosesNothing();
    void signOutWhileWaitingAppliesNothing();
    void equalStampsEndOnTheServersCopy_data();
    void equalStampsEndOnTheServersCopy();
    void oldTokenRefusedAfterSignInAgainKeepsTheNewSession_data();
    void oldTokenRefusedAfterSignInAgainKeepsTheNewSession();
    void requestsInASlowSignOutLeaveTheNextSessionAlone_data();
    void requestsInASlowSignOutLeaveTheNextSessionAlone();
    void aNewPasswordSignsTheOtherDevicesOut_data();
    void aNewPasswordSignsTheOtherDevicesOut();

  private:
    QString newAccount();
    void signIn(const QString& email);
    void verifyEqualToServer(const QString& email);

    std::unique_ptr<TestServer> m_server;
    // Counts up over the whole run and is not reset between tests or data rows, so no two accounts
    // get the same address.
    int m_accounts = 0;
    // The token createUser gave for each account, by email. It is separate from the devices' own
    // sessions, so the server's records can still be read after a device has signed out.
    QHash<QString, QString> m_tokens;
};

void TestSyncServer::initTestCase() {
    m_server = std::make_unique<TestServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->log()));
    qputenv("KORVALT_API_URL", m_server->baseUrl().toUtf8());
}

// Qt Test runs this after each test and each data row, also when a check ended the test early. The
// test's local devices are already destroyed by then, and the process-wide clock, providers and
// store are put back for the next one.
void TestSyncServer::cleanup() {
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    LocalStore::shutdownForTesting();
    TrustedClock::resetForTesting();
}

QString TestSyncServer::newAccount() {
    const QString email = QString("user%1@example.com").arg(++m_accounts);
    const QString token = m_server->createUser(email);
    // QVERIFY returns without a value, so it cannot be used in a function returning QString. A
    // failure is logged here with the server's output.
    if (token.isEmpty()) qWarning() << "could not create" << email << m_server->log();
    m_tokens.insert(email, token);
    return email;
}

// Signs in on the active device. A failed check ends only this helper: it marks the test as
// failed, but the caller runs on to its next line.
void TestSyncServer::signIn(const QString& email) {
    waitForTask(sessionProvider().login(email, "password123"));
    QVERIFY(sessionProvider().signedIn());
}

// Compares the active device's whole store with the account's records on the server, so that
// device must have synced just before. The count of unsent records starts at -1, so a dump that
// left it unset could not pass for zero.
void TestSyncServer::verifyEqualToServer(const QString& email) {
    int dirty = -1;
    const StoreDump local = dumpStore(&dirty);
    const StoreDump remote = dumpServer(*m_server, m_tokens.value(email));
    QCOMPARE(dirty, 0);
    QVERIFY2(local == remote,
             qPrintable("local:\n" + describe(local) + "\nserver:\n" + describe(remote)));
}

// Note 1 is edited on both devices, note 2 is deleted on a, task 3 is deleted on b and note 4 is
// made on b. Both stores must end equal to the server and to each other.
void TestSyncServer::twoInstallationsConverge() {
    const QString email = newAccount();
    Device a, b;

    a.activate();
    signIn(email);
    notesRepoProvider().save(note(1, "first"));
    notesRepoProvider().save(note(2, "second"));
    tasksRepoProvider().save(task(3, "call"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(syncEngineProvider().info().pendingCount, 0);

    b.activate();
    signIn(email);
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    // The second installation sees the first one's records.
    QCOMPARE(notesRepoProvider().count(), 2);
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(3))->title, QString("call"));
    // The three changes that follow stay unsent until b is activated again. By then a has already
    // pushed its own later edit of note 1, so b's older edit reaches the server last and must
    // still lose.
    nextMillisecond();
    notesRepoProvider().save(note(1, "edited on b"));
    tasksRepoProvider().remove(uuidOf(3));
    notesRepoProvider().save(note(4, "made on b"));

    nextMillisecond();
    a.activate();  // a restart of the first installation: still signed in
    QVERIFY(sessionProvider().signedIn());
    notesRepoProvider().save(note(1, "edited on a, later"));
    notesRepoProvider().remove(uuidOf(2));
    QVERIFY(waitForTask(syncEngineProvider().sync()));

    b.activate();
    // This sync sends b's older edit of note 1 and must come back with a's. It also brings the
    // deletion of note 2 and delivers b's deletion of task 3 and its new note 4.
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(notesRepoProvider().byUuid(uuidOf(1))->title, QString("edited on a, later"));
    QVERIFY(!notesRepoProvider().byUuid(uuidOf(2)));
    verifyEqualToServer(email);
    // Everything from both devices has reached the server by now, so a's next sync must end on
    // exactly this state.
    const StoreDump onB = dumpStore();

    a.activate();
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(!tasksRepoProvider().byUuid(uuidOf(3)));
    QCOMPARE(notesRepoProvider().byUuid(uuidOf(4))->title, QString("made on b"));
    verifyEqualToServer(email);
    QVERIFY(dumpStore() == onB);
}

// The server stores the push but the device never hears of it. The device has to send the same two
// records again, and the repeat must neither fail nor change what the server holds.
void TestSyncServer::replyLostAfterCommitLosesNothing() {
    const QString email = newAccount();
    auto faulty = std::make_shared<FaultyTransport>();
    Device a(faulty), b;
    a.activate();
    signIn(email);
    notesRepoProvider().save(note(1, "one"));
    notesRepoProvider().save(note(2, "two"));

    faulty->fault = FaultyTransport::Fault::DropReplyAfterCommit;
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(syncEngineProvider().info().lastFailed);
    // Without a reply the device cannot know that the server stored the notes, so both must still
    // count as unsent. This was its first sync, so a cursor present now could only come from the
    // failed one.
    QCOMPARE(syncEngineProvider().info().pendingCount, 2);
    QVERIFY(!LocalStore::getSetting("sync_cursor"));

    faulty->fault = FaultyTransport::Fault::None;
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    verifyEqualToServer(email);
    const StoreDump onA = dumpStore();

    b.activate();
    signIn(email);
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(dumpStore() == onA);
}

void TestSyncServer::failedServerLosesNothing_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("500 with a page") << int(FaultyTransport::Fault::Answer500Html);
    QTest::newRow("garbage") << int(FaultyTransport::Fault::AnswerGarbage);
}

void TestSyncServer::failedServerLosesNothing() {
    QFETCH(int, fault);
    const QString email = newAccount();
    auto faulty = std::make_shared<FaultyTransport>();
    Device a(faulty);
    a.activate();
    signIn(email);
    notesRepoProvider().save(note(1, "one"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    // The good sync before this gives a real cursor to compare with. If a failed answer moved it,
    // a later pull could start past records the device never received.
    const auto cursor = LocalStore::getSetting("sync_cursor");
    notesRepoProvider().save(note(2, "two"));

    faulty->fault = FaultyTransport::Fault(fault);
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    QVERIFY(syncEngineProvider().info().lastFailed);
    QCOMPARE(LocalStore::getSetting("sync_cursor"), cursor);
    QVERIFY(LocalStore::record("notes", uuidOf(2))->dirty);

    faulty->fault = FaultyTransport::Fault::None;
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(!syncEngineProvider().info().lastFailed);
    verifyEqualToServer(email);
}

// The first user's reply is already on its way when that user signs out of device b. If it were
// applied, the next user of the same installation would find the first user's note.
void TestSyncServer::signOutWhileWaitingAppliesNothing() {
    const QString first = newAccount();
    const QString second = newAccount();
    auto faulty = std::make_shared<FaultyTransport>();
    Device a, b(faulty);

    a.activate();
    signIn(first);
    notesRepoProvider().save(note(1, "first user's"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));

    b.activate();
    signIn(first);
    faulty->fault = FaultyTransport::Fault::HoldReply;
    // The task is kept rather than waited for, as it cannot finish before release(). The sign-out
    // below must happen while the reply is still held, which the check on the holding count makes
    // sure of.
    auto waiting = syncEngineProvider().sync();
    QTRY_COMPARE(faulty->holding, 1);
    waitForTask(sessionProvider().logout());
    faulty->release();
    QVERIFY(!waitForTask(std::move(waiting)));
    QVERIFY(dumpStore().empty());
    // A cursor left behind would belong to the first account, and the second user's first pull
    // would start from it instead of from the beginning.
    QVERIFY(!LocalStore::getSetting("sync_cursor"));
    QVERIFY(!LocalStore::getSetting("last_sync_at"));
    QVERIFY(!syncEngineProvider().info().syncing);

    faulty->fault = FaultyTransport::Fault::None;
    signIn(second);
    notesRepoProvider().save(note(9, "second user's"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(notesRepoProvider().count(), 1);
    QCOMPARE(notesRepoProvider().items()[0].uuid, uuidOf(9));
    verifyEqualToServer(second);
    // And the first user's account never saw the second's record.
    QCOMPARE(dumpServer(*m_server, m_tokens.value(first)).size(), std::size_t(1));
}

void TestSyncServer::equalStampsEndOnTheServersCopy_data() {
    QTest::addColumn<bool>("behindFirst");
    QTest::newRow("the device behind arrives first") << true;
    QTest::newRow("the device on time arrives first") << false;
}

// A record written by a device whose clock runs hours ahead is edited by two
// devices behind it: both stamp one past it. The server keeps the first; the
// second must end on that copy, not keep its own for ever.
void TestSyncServer::equalStampsEndOnTheServersCopy() {
    QFETCH(bool, behindFirst);
    constexpr qint64 kHour = 3'600'000;
    const QString email = newAccount();
    Device ahead, behind, onTime;
    // Say the time is 12:00. The device ahead stamps its note 15:00, while the other two read
    // 10:00 and 12:00. Both clocks are below the stamp they pulled, so a save takes 15:00 plus one
    // millisecond instead of the clock's time.
    ahead.clockOffsetMs = 3 * kHour;
    behind.clockOffsetMs = -2 * kHour;

    ahead.activate();
    signIn(email);
    notesRepoProvider().save(note(1, "from the future"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    const qint64 aheadStamp = LocalStore::record("notes", uuidOf(1))->updatedMs;

    // Each device pulls the note before editing it and does not sync the edit. That way both edits
    // build on the same stamp and the server has seen neither of them yet.
    for (Device *d : {&behind, &onTime}) {
        d->activate();
        signIn(email);
        QVERIFY(waitForTask(syncEngineProvider().sync()));
        notesRepoProvider().save(note(1, d == &behind ? "edited behind" : "edited on time"));
        QCOMPARE(LocalStore::record("notes", uuidOf(1))->updatedMs, aheadStamp + 1);
    }
    Device *first = behindFirst ? &behind : &onTime;
    Device *second = behindFirst ? &onTime : &behind;
    // The first device's edit is accepted, and the second's arrives with the same stamp and is
    // turned down. The first then syncs once more, to show that the second's attempt changed
    // nothing for it.
    for (Device *d : {first, second, first}) {
        d->activate();
        QVERIFY(waitForTask(syncEngineProvider().sync()));
    }
    const QString kept = behindFirst ? "edited behind" : "edited on time";
    // The device ahead still holds its original note, so it checks that a copy only one
    // millisecond newer is taken even by the device whose clock made the stamp.
    for (Device *d : {first, second, &ahead}) {
        d->activate();
        QVERIFY(waitForTask(syncEngineProvider().sync()));
        verifyEqualToServer(email);
        QCOMPARE(notesRepoProvider().byUuid(uuidOf(1))->title, kept);
    }
}

void TestSyncServer::oldTokenRefusedAfterSignInAgainKeepsTheNewSession_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("sync") << "sync";
    QTest::newRow("profile refresh") << "me";
}

// A request held by the network reaches the server only after the user signed
// out and in again; its old token is refused with 401.
void TestSyncServer::oldTokenRefusedAfterSignInAgainKeepsTheNewSession() {
    QFETCH(QString, path);
    const QString email = newAccount();
    auto faulty = std::make_shared<FaultyTransport>();
    // Chooses which request gets held: the sync or the profile refresh named by the data row.
    faulty->faultPath = path;
    Device a(faulty);
    a.activate();
    signIn(email);
    // Never synced, so the sign-out drops it. This is why one note is counted later, and why two
    // records are pending: note 2 and task 3.
    notesRepoProvider().save(note(1, "before"));

    faulty->fault = FaultyTransport::Fault::HoldRequest;
    bool synced = true;
    auto held = path == "sync" ? syncInto(&synced) : sessionProvider().refreshProfile();
    QTRY_COMPARE(faulty->holding, 1);
    // Turned off before the sign-out so that the requests of the sign-out and the new sign-in
    // pass, while the one already held stays held.
    faulty->fault = FaultyTransport::Fault::None;
    waitForTask(sessionProvider().logout());
    signIn(email);
    nextMillisecond();
    notesRepoProvider().save(note(2, "after signing in again"));
    tasksRepoProvider().save(task(3, "also after"));

    faulty->release();
    waitForTask(std::move(held));
    QTRY_COMPARE(faulty->holding, 0);
    if (path == "sync") QVERIFY(!synced);
    // The 401 answers the old token only. Taking it as a refusal of the current session would sign
    // the user out and drop the two unsent records.
    QVERIFY(sessionProvider().signedIn());
    QCOMPARE(notesRepoProvider().count(), 1);
    QCOMPARE(syncEngineProvider().info().pendingCount, 2);
    QVERIFY(LocalStore::record("notes", uuidOf(2))->dirty);

    QVERIFY(waitForTask(syncEngineProvider().sync()));
    verifyEqualToServer(email);
    const StoreDump remote = dumpServer(*m_server, m_tokens.value(email));
    // Note 1 must not be among them: in the sync row the held request was the one carrying it, and
    // the server refused that request.
    QCOMPARE(remote.size(), std::size_t(2));
    QCOMPARE(remote.at({"notes", uuidOf(2)}).payload.value("title", ""), "after signing in again");
}

void TestSyncServer::aNewPasswordSignsTheOtherDevicesOut_data() {
    QTest::addColumn<bool>("byReset");
    QTest::newRow("changed in the profile on device a") << false;
    QTest::newRow("reset by e-mail code") << true;
}

// Device b was signed in when the password changed: its next request is
// refused with 401 and it signs out locally, its records gone. Device a,
// which changed the password in its profile, goes on; after a reset, which
// no device made, both are out.
void TestSyncServer::aNewPasswordSignsTheOtherDevicesOut() {
    QFETCH(bool, byReset);
    const QString email = newAccount();
    Device a, b;
    a.activate();
    signIn(email);
    notesRepoProvider().save(note(1, "from a"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    b.activate();
    signIn(email);
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(notesRepoProvider().count(), 1);

    // The reset talks to the server directly, so no device takes part in it and none can receive a
    // new session from it.
    if (byReset) {
        QCOMPARE(m_server->post("auth/forgot", Json{{"email", email.toStdString()}}).status, 200);
        QCOMPARE(m_server
                     ->post("auth/reset",
                            Json{{"email", email.toStdString()},
                                 {"code", m_server->latestCode(email, "reset").toStdString()},
                                 {"password", "new-password"}})
                     .status,
                 200);
    } else {
        a.activate();
        waitForTask(sessionProvider().changePassword("password123", "new-password"));
        QVERIFY(sessionProvider().signedIn());
    }

    b.activate();
    // Nothing tells b about the new password. It counts as signed in until the server refuses its
    // next request.
    QVERIFY(sessionProvider().signedIn());
    QVERIFY(!waitForTask(syncEngineProvider().sync()));
    // The sign-out may finish only after the failed sync has returned, so this check is retried.
    QTRY_VERIFY(!sessionProvider().signedIn());
    QCOMPARE(notesRepoProvider().count(), 0);
    QVERIFY(!LocalStore::getSetting(SettingsKeys::key(SettingsKeys::token)));

    a.activate();
    if (byReset) {
        QVERIFY(!waitForTask(syncEngineProvider().sync()));
        QTRY_VERIFY(!sessionProvider().signedIn());
        return;
    }
    // Saving and syncing again proves that a's session still works with the server and is not
    // merely marked as signed in locally.
    notesRepoProvider().save(note(2, "after the change"));
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QVERIFY(sessionProvider().signedIn());
    QCOMPARE(notesRepoProvider().count(), 2);
}

void TestSyncServer::requestsInASlowSignOutLeaveTheNextSessionAlone_data() {
    QTest::addColumn<QString>("path");
    // The server takes the sign-out before the held request (which then
    // meets the dead token: 401), or after it (200 with the old cursor).
    QTest::addColumn<bool>("tokenDiesFirst");
    QTest::newRow("sync answered 401") << "sync" << true;
    QTest::newRow("profile refresh answered 401") << "me" << true;
    QTest::newRow("sync answered 200") << "sync" << false;
    QTest::newRow("profile refresh answered 200") << "me" << false;
}

// The sign-out waits for the server; a sync or profile refresh asked for in
// that wait is answered only after the user signed in again.
void TestSyncServer::requestsInASlowSignOutLeaveTheNextSessionAlone() {
    QFETCH(QString, path);
    QFETCH(bool, tokenDiesFirst);
    const QString email = newAccount();
    Device other;
    other.activate();
    signIn(email);
    // These notes come from another device, so device a holds them only by pulling. After its
    // sign-out it has to pull all four again.
    for (int n = 1; n <= 4; ++n) notesRepoProvider().save(note(n, QString("note %1").arg(n)));
    QVERIFY(waitForTask(syncEngineProvider().sync()));

    auto net = std::make_shared<GatedTransport>();
    Device a(net);
    a.activate();
    signIn(email);
    // Moves a's cursor past the four notes. A late 200 reply to that cursor brings none of them,
    // so if the next session took over its cursor, they would stay missing on a.
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    QCOMPARE(notesRepoProvider().count(), 4);

    using When = GatedTransport::When;
    // The two gates are set as opposites. With tokenDiesFirst the server handles the sign-out at
    // once and only its answer waits, while the other request is stopped before sending. Otherwise
    // the sign-out is stopped before sending, so a request sent meanwhile still has a live token
    // and only its answer waits.
    net->hold("auth/logout", tokenDiesFirst ? When::AfterReply : When::BeforeSending);
    net->hold(path, tokenDiesFirst ? When::BeforeSending : When::AfterReply);
    auto signingOut = sessionProvider().logout();
    QTRY_COMPARE(net->holding("auth/logout"), 1);
    bool synced = true;
    auto inside = path == "sync" ? syncInto(&synced) : sessionProvider().refreshProfile();
    // A fixed wait, not a check of the holding count, because the test does not demand that the
    // request is sent at all during a sign-out. The checks below hold either way.
    QTest::qWait(20);
    net->release("auth/logout");
    waitForTask(std::move(signingOut));
    QVERIFY(!sessionProvider().signedIn());

    signIn(email);
    nextMillisecond();
    notesRepoProvider().save(note(9, "after signing in again"));
    net->release(path);
    waitForTask(std::move(inside));
    QTRY_COMPARE(net->holding(path), 0);
    if (path == "sync") QVERIFY(!synced);
    QVERIFY(sessionProvider().signedIn());
    // The late answer must not mark the new session's note as sent, or the next sync would leave
    // it out.
    QVERIFY(LocalStore::record("notes", uuidOf(9))->dirty);

    // The next sync sends the edit and brings every record of the account.
    QVERIFY(waitForTask(syncEngineProvider().sync()));
    verifyEqualToServer(email);
    // The four notes of the other device and note 9. Fewer here would mean that the pull did not
    // start from the beginning.
    QCOMPARE(notesRepoProvider().count(), 5);
    QCOMPARE(dumpServer(*m_server, m_tokens.value(email)).size(), std::size_t(5));
}

KORVALT_TEST_GUILESS_MAIN(TestSyncServer)

}  // namespace tst_sync_server
#include "tst_sync_server.moc"
