/*
 * Checks how a pull on the dashboard behaves next to the sync engine: alone, while another sync
 * runs, and while an earlier pull runs. A fake transport hands out queued replies, and hold()
 * parks requests until release(), which gives a test time to look at the state midway. The outcome
 * is then read from the task result and the presenter's signals.
 */
#include "core/l10n/localization.h"
#include "core/sync/sync_engine.h"
#include "features/dashboard/dashboard_presenter.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace tst_dashboard_sync {

namespace {

// A successful answer with nothing pulled and no further page; the cursor is the one part that
// differs.
Json reply(qint64 cursor) {
    return Json{{"pull", Json::object()},
                {"next_cursor_ms", cursor},
                {"server_ms", 1'000},
                {"has_more", false},
                {"size_rejected", Json::array()}};
}

}  // namespace

class TestDashboardSync : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }

    void aPullDuringARunningSyncWaitsForIt_data();
    void aPullDuringARunningSyncWaitsForIt();
    void aPullAloneReportsItsOwnSync();
    void aSecondPullWhileOneRunsIsIgnored();
};

void TestDashboardSync::aPullDuringARunningSyncWaitsForIt_data() {
    // status is what the running sync gets, ok is what the pull must return.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::newRow("the running sync succeeds") << 200 << true;
    QTest::newRow("the running sync fails") << 500 << false;
}

void TestDashboardSync::aPullDuringARunningSyncWaitsForIt() {
    QFETCH(int, status);
    QFETCH(bool, ok);
    ClientEnv env;
    env.givenSignedIn();
    if (status == 200)
        env.fake().enqueueJson(200, reply(10));
    else
        env.fake().enqueueJson(status, Json{{"error", "down"}});
    // Spare reply for a pull that starts a sync of its own: in the 500 row it would then succeed
    // and not match ok.
    env.fake().enqueueJson(200, reply(11));
    env.fake().hold();
    auto running = syncEngineProvider().sync();
    // The request has to reach the transport first, or the pull below might find no sync running.
    QTRY_COMPARE(env.fake().waiting(), 1);
    QVERIFY(syncEngineProvider().syncing());

    DashboardPresenter dash;
    QSignalSpy done(&dash, &DashboardPresenter::done);
    QSignalSpy failed(&dash, &DashboardPresenter::failed);
    auto pull = dash.syncTask();
    // It waits for the running sync instead of calling it a failure.
    QTest::qWait(50);
    QVERIFY(dash.refreshing());
    env.fake().release();
    QCOMPARE(waitForTask(std::move(pull)), ok);
    QVERIFY(!dash.refreshing());
    // Exactly one outcome is reported, under its own key.
    QCOMPARE(done.count(), ok ? 1 : 0);
    QCOMPARE(failed.count(), ok ? 0 : 1);
    // Both spies are lvalues of one type, so the reference binds to the chosen one without copying
    // it.
    const QSignalSpy& reported = ok ? done : failed;
    QCOMPARE(reported.at(0).at(0).toString(),
             ok ? QStringLiteral("dashboard.sync_done") : QStringLiteral("dashboard.sync_failed"));
    // The first task is finished here too, before env goes out of scope.
    waitForTask(std::move(running));
}

void TestDashboardSync::aPullAloneReportsItsOwnSync() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(200, reply(10));
    DashboardPresenter dash;
    QSignalSpy refreshing(&dash, &DashboardPresenter::refreshingChanged);
    QVERIFY(waitForTask(dash.syncTask()));
    // Once when it turns on, once when it turns off.
    QCOMPARE(refreshing.count(), 2);
}

void TestDashboardSync::aSecondPullWhileOneRunsIsIgnored() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(200, reply(10));
    // A second sync would find this reply and show up as a second done.
    env.fake().enqueueJson(200, reply(11));
    env.fake().hold();
    DashboardPresenter dash;
    QSignalSpy refreshing(&dash, &DashboardPresenter::refreshingChanged);
    QSignalSpy done(&dash, &DashboardPresenter::done);
    dash.pull();
    QTRY_COMPARE(env.fake().waiting(), 1);
    QVERIFY(dash.refreshing());
    dash.pull();
    env.fake().release();
    QTRY_VERIFY(!dash.refreshing());
    // Leaves time for a second sync that was merely put off.
    QTest::qWait(50);
    QCOMPARE(refreshing.count(), 2);
    QCOMPARE(done.count(), 1);
}

KORVALT_TEST_OWN_MAIN(tst_dashboard_sync, int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    TestDashboardSync test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tst_dashboard_sync
#include "tst_dashboard_sync.moc"
