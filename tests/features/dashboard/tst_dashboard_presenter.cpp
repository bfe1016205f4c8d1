/*
 * Checks what DashboardPresenter shows and signals when records change in the store. A test saves
 * records through the repository providers, builds a presenter on top of them and reads its
 * getters, its deadline model or its dataChanged signal. The clock stands still at kNow, so due
 * dates and the greeting timer come out as exact values. Store and clock have to be in place
 * before a presenter is built, and init sees to that.
 */
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "features/dashboard/dashboard_presenter.h"
#include "support/finance_records.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <memory>

namespace tst_dashboard_presenter {

namespace {

const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

Project activeProject(int n, int dueInDays) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("P%1").arg(n);
    // Counted from kNow: 0 is due at that very moment, 5 falls on 10 October.
    p.dueDate = kNow.addDays(dueInDays);
    return p;
}

}  // namespace

class TestDashboardPresenter : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        localizationProvider().init();
        Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
    }
    void init() {
        localizationProvider().setLanguage(QStringLiteral("en"));
        m_store = std::make_unique<StoreFixture>();
        m_store->open();
        DeviceClock::setSourceForTesting([] { return kNow; });
    }
    void cleanup() {
        // Providers are reset while the store still exists, and the store goes last.
        Providers::resetForTesting();
        DeviceClock::setSourceForTesting({});
        m_store.reset();
    }

    void wideFromSevenHundred();
    void showsTheFirstFiveDeadlines();
    void aGoneRecordOpensNothing();
    void changesInOneTurnRecomputeOnce();
    void syncLineWithoutSyncOrPending();
    void turnTimerIsArmedForTheNextGreeting();

  private:
    std::unique_ptr<StoreFixture> m_store;
};

void TestDashboardPresenter::wideFromSevenHundred() {
    QVERIFY(DashboardPresenter::isWide(700));
    QVERIFY(!DashboardPresenter::isWide(699));
}

void TestDashboardPresenter::showsTheFirstFiveDeadlines() {
    // Due in 0 to 5 days, so P1 is the nearest deadline and P6 the one that gets cut.
    for (int n = 1; n <= 6; ++n) projectsRepoProvider().save(activeProject(n, n - 1));
    DashboardPresenter dash;
    QAbstractItemModelTester tester(dash.deadlines());
    // The data keeps all six; the limit of five applies to the row model.
    QCOMPARE(dash.data().deadlines.size(), std::size_t(6));
    QCOMPARE(dash.deadlines()->count(), 5);
    QCOMPARE(dash.deadlines()->value(0, QStringLiteral("title")), QVariant(QStringLiteral("P1")));
    QCOMPARE(dash.deadlines()->value(0, QStringLiteral("iconName")),
             QVariant(QStringLiteral("folder_open")));
}

void TestDashboardPresenter::aGoneRecordOpensNothing() {
    Invoice invoice = testInvoice(21, 1000, InvoiceStatus::sent);
    // Due a day earlier than the project, which puts the invoice in row 0.
    invoice.dueDate = kNow.addDays(1);
    invoicesRepoProvider().save(invoice);
    projectsRepoProvider().save(activeProject(1, 2));
    DashboardPresenter dash;
    QCOMPARE(dash.deadlineTarget(0).value(QStringLiteral("kind")),
             QVariant(QStringLiteral("invoice")));
    QCOMPARE(dash.deadlineTarget(0).value(QStringLiteral("uuid")), QVariant(invoice.uuid));
    QCOMPARE(dash.deadlineTarget(1).value(QStringLiteral("kind")),
             QVariant(QStringLiteral("project")));
    // Deleted elsewhere before the row was rebuilt: the tap finds nothing.
    QSignalSpy changed(&dash, &DashboardPresenter::dataChanged);
    invoicesRepoProvider().remove(invoice.uuid);
    QVERIFY(dash.deadlineTarget(0).isEmpty());
    // An index past the last row gives an empty map too.
    QVERIFY(dash.deadlineTarget(9).isEmpty());
    QTRY_COMPARE(changed.count(), 1);
}

void TestDashboardPresenter::changesInOneTurnRecomputeOnce() {
    DashboardPresenter dash;
    QSignalSpy changed(&dash, &DashboardPresenter::dataChanged);
    for (int n = 1; n <= 3; ++n) projectsRepoProvider().save(activeProject(n, 1));
    // No event loop has run since the saves, so the recompute is still pending.
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE(changed.count(), 1);
    // QTRY_COMPARE stops at the first signal; the extra wait would let a second one show up.
    QTest::qWait(20);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dash.activeText(), QStringLiteral("3"));
}

void TestDashboardPresenter::syncLineWithoutSyncOrPending() {
    DashboardPresenter dash;
    QCOMPARE(dash.syncLine(), QStringLiteral("Not synced yet"));
    QVERIFY(!dash.syncPending());
}

void TestDashboardPresenter::turnTimerIsArmedForTheNextGreeting() {
    DashboardPresenter dash;
    // interval() is the armed length and does not count down, so it can be compared exactly.
    QVERIFY(dash.turnTimer().isActive());
    // 10:00 to 12:00, plus its second of margin.
    QCOMPARE(dash.turnTimer().interval(), 2 * 3600 * 1000 + 1000);
}

KORVALT_TEST_OWN_MAIN(tst_dashboard_presenter, int argc, char *argv[]) {
    // Set before the application object exists; tzset makes the C library read the new TZ.
    qputenv("TZ", "Asia/Tehran");
    tzset();
    QGuiApplication app(argc, argv);
    TestDashboardPresenter test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tst_dashboard_presenter
#include "tst_dashboard_presenter.moc"
