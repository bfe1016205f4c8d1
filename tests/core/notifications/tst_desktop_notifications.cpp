/*
 * Plans notifications with DesktopNotifications and checks that they are shown once their time has
 * come by DeviceClock. The first tests read the time from s_now and collect what is shown through
 * a callback, so time moves when a test assigns s_now and no desktop is involved. The D-Bus tests
 * use the default presenter, with NotificationServer taking the service name where no real server
 * has it. The tests that go through Reminders install the facility as the shared
 * LocalNotifications instance and take it out again at their end.
 */
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/platform/local_notifications.h"
#include "core/utils/device_clock.h"

#include "support/test_main.h"
#include "support/wait_for.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

namespace tst_desktop_notifications {

namespace {

QDateTime s_now;

// Stands in for the desktop's notification server on a private session bus.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    QStringList summaries;
    QStringList bodies;
    QStringList appNames;

  public slots:
    // The parameter types and their order form the D-Bus signature that a call must match, so the
    // unused ones have to stay. The summary is added first, so the returned ids count from 1; 0 is
    // not a valid id.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap&, int) {
        appNames << appName;
        summaries << summary;
        bodies << body;
        return uint(summaries.size());
    }
};

}  // namespace

class TestDesktopNotifications : public QObject {
    Q_OBJECT

  private:
    // Declared before facility and so destroyed after it, because the facility's callback appends
    // here.
    QList<PlannedNotification> shown;
    std::unique_ptr<DesktopNotifications> facility;

    // longestWaitMs caps a single wait between two looks at the clock; a test that wants to see
    // several such steps passes a small value.
    void makeFacility(int longestWaitMs = 60'000) {
        facility = std::make_unique<DesktopNotifications>(
            [this](const PlannedNotification& n) { shown << n; }, longestWaitMs);
    }

  private slots:
    void init() {
        s_now = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
        // The lambda reads s_now at each call, so assigning to it moves the clock. Timers still
        // run in real time.
        DeviceClock::setSourceForTesting([] { return s_now; });
        shown.clear();
    }
    void cleanup() {
        // The facility goes while the clock is still the test's own; the empty source then brings
        // back the real one.
        facility.reset();
        DeviceClock::setSourceForTesting({});
    }

    void planIsKeptByIdAndReplaced() {
        makeFacility();
        waitForTask(facility->schedule({7, "a", "", s_now.addSecs(60)}));
        waitForTask(facility->schedule({7, "b", "", s_now.addSecs(120)}));
        waitForTask(facility->schedule({8, "c", "", s_now.addSecs(30)}));
        auto pending = waitForTask(facility->pending());
        QCOMPARE(pending.size(), 2);
        // Id 7 was planned twice and keeps the later text and time. It comes first although id 8
        // is due sooner, so pending() is not sorted by due time.
        QCOMPARE(pending[0].title, QStringLiteral("b"));
        QCOMPARE(pending[0].at, s_now.addSecs(120).toUTC());

        waitForTask(facility->cancel(8));
        QCOMPARE(waitForTask(facility->pending()).size(), 1);
        waitForTask(facility->cancelAll());
        QCOMPARE(waitForTask(facility->pending()).size(), 0);
        QCOMPARE(facility->msUntilNextCheck(), -1);
    }

    void dueNotificationsAreShownOnceInTimeOrder() {
        makeFacility();
        waitForTask(facility->schedule({5, "later", "", s_now.addSecs(20)}));
        waitForTask(facility->schedule({6, "sooner", "", s_now.addSecs(10)}));
        waitForTask(facility->schedule({9, "tomorrow", "", s_now.addDays(1)}));

        // 25 seconds pass the plans at 10 and 20 seconds but not tomorrow's. Id 6 is due before id
        // 5, so showing them in id order would fail here.
        s_now = s_now.addSecs(25);
        facility->showDue();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].title, QStringLiteral("sooner"));
        QCOMPARE(shown[1].title, QStringLiteral("later"));
        QCOMPARE(waitForTask(facility->pending()).size(), 1);

        // What has been shown has left the plan, so a second check adds nothing.
        facility->showDue();
        QCOMPARE(shown.size(), 2);
    }

    void longWaitsAreCheckedAgainstTheClockInSteps() {
        makeFacility();
        // 30 days: more than a single timer could count in milliseconds.
        waitForTask(facility->schedule({3, "far", "", s_now.addDays(30)}));
        // 30 days are 2,592,000,000 ms, above the 2,147,483,647 an int can hold, so the wait is
        // cut to at most the 60,000 ms from makeFacility().
        QVERIFY(facility->msUntilNextCheck() <= 60'000);
        QVERIFY(facility->msUntilNextCheck() > 0);

        // A suspend that outlasts the wait: the next check finds it due.
        s_now = s_now.addDays(31);
        facility->showDue();
        QCOMPARE(shown.size(), 1);
    }

    void dueTimeIsReachedWithoutHelp() {
        makeFacility(/*longestWaitMs*/ 40);
        waitForTask(facility->schedule({4, "soon", "", s_now.addMSecs(100)}));
        // A 40 ms step ends within these 60 ms, but s_now stands still, so the check finds nothing
        // due and has to wait again.
        QTest::qWait(60);
        QVERIFY(shown.isEmpty());  // a step passed; not due yet by the clock
        // Now the clock reaches the due time, and the next step must notice it without a call to
        // showDue().
        s_now = s_now.addMSecs(100);
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 1000);
        QCOMPARE(facility->msUntilNextCheck(), -1);
    }

    void pastInstantsShowAtOnce() {
        makeFacility();
        waitForTask(facility->schedule({4, "late", "", s_now.addSecs(-5)}));
        // The plan is five seconds late when made. The facility must show it by itself once the
        // event loop runs.
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 1000);
    }

    void permissionIsGrantedAndSettingsAreUnavailable() {
        makeFacility();
        QCOMPARE(waitForTask(facility->requestPermission()), std::optional<bool>(true));
        QVERIFY(!facility->openSystemSettings());
    }

    void notificationReachesTheSessionNotificationServer() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) QSKIP("no D-Bus session bus (run under dbus-run-session)");
        if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
            QSKIP("a real notification server owns the name");
        NotificationServer server;
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots));

        DesktopNotifications desktop;  // the real presenter
        waitForTask(desktop.initialise());
        waitForTask(desktop.schedule(
            {2, "Test notification", "Reminders are working.", s_now.addMSecs(50)}));
        s_now = s_now.addSecs(1);
        desktop.showDue();
        // The call crosses the bus and reaches the server only when the event loop runs, hence the
        // retrying compare.
        QTRY_COMPARE_WITH_TIMEOUT(server.summaries.size(), 1, 3000);
        QCOMPARE(server.summaries[0], QStringLiteral("Test notification"));
        QCOMPARE(server.bodies[0], QStringLiteral("Reminders are working."));
        QCOMPARE(server.appNames[0], QStringLiteral("Korvalt"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // End to end on the real clock: the test notification planned through
    // Reminders shows up on the bus five seconds later.
    void testReminderArrivesOnTheBusWhenDue() {
        // init() set the clock to s_now, which would stand still during the waits below.
        DeviceClock::setSourceForTesting({});
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) QSKIP("no D-Bus session bus (run under dbus-run-session)");
        // With a real server on the bus the test still runs, but it can check only the plan, not
        // the text that arrived.
        const bool ownServer =
            !bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications"));
        NotificationServer server;
        if (ownServer) {
            QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
            QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                       QDBusConnection::ExportAllSlots));
        }
        LocalNotifications::setInstance(std::make_unique<DesktopNotifications>());
        Reminders::resetForTesting();

        QVERIFY(waitForTask(Reminders::sendTest()));
        QCOMPARE(waitForTask(Reminders::pendingCount()), 1);
        QTest::qWait(3000);
        QCOMPARE(waitForTask(Reminders::pendingCount()), 1);  // not yet due
        // Three seconds have gone, so five more reach to eight, past the due time at five.
        QTRY_COMPARE_WITH_TIMEOUT(waitForTask(Reminders::pendingCount()), 0, 5000);
        if (ownServer) {
            QTRY_COMPARE_WITH_TIMEOUT(server.summaries.size(), 1, 3000);
            // The expected summary is the text key itself; unlike the manual test below, this one
            // does not call localizationProvider().init().
            QCOMPARE(server.summaries[0], QStringLiteral("reminders.test_title"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        }
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
    }

    // With no notification server on the bus the test reminder is not
    // reported as sent, and nothing is planned for it.
    void testReminderFailsWithoutANotificationServer() {
        DeviceClock::setSourceForTesting({});
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) QSKIP("no D-Bus session bus (run under dbus-run-session)");
        const QString service = QStringLiteral("org.freedesktop.Notifications");
        // A service that can be activated counts too, because the bus may start it on demand even
        // though it is not running yet.
        if (bus.interface()->isServiceRegistered(service).value() ||
            bus.interface()->activatableServiceNames().value().contains(service))
            QSKIP("a notification server runs on this bus");
        LocalNotifications::setInstance(std::make_unique<DesktopNotifications>());
        Reminders::resetForTesting();
        QVERIFY(!localNotificationsProvider().canShowNow());
        // Has to come before sendTest(). Qt Test also fails the test if the announced message does
        // not arrive.
        QTest::ignoreMessage(QtDebugMsg, "test reminder: no notification service answers");
        QCOMPARE(waitForTask(Reminders::sendTest()), false);
        QCOMPARE(waitForTask(Reminders::pendingCount()), 0);

        NotificationServer server;
        QVERIFY(bus.registerService(service));
        // The name alone is enough, with no object behind it. The answer differs from the one
        // above, so canShowNow() must not keep its first result.
        QVERIFY(localNotificationsProvider().canShowNow());
        bus.unregisterService(service);
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
    }

    // A manual check against the desktop's own notification server: takes a
    // minute, so it runs only when KORVALT_LIVE_NOTIFY is set.
    void aReminderDueInAMinuteAppears() {
        if (qEnvironmentVariableIsEmpty("KORVALT_LIVE_NOTIFY"))
            QSKIP("set KORVALT_LIVE_NOTIFY to watch a reminder arrive on the desktop");
        DeviceClock::setSourceForTesting({});
        localizationProvider().init();
        LocalNotifications::setInstance(std::make_unique<DesktopNotifications>());
        Reminders::resetForTesting();
        waitForTask(Reminders::scheduleTimerCheck(std::chrono::minutes(1), QStringLiteral("Logo")));
        QCOMPARE(waitForTask(Reminders::pendingCount()), 1);
        QTRY_COMPARE_WITH_TIMEOUT(waitForTask(Reminders::pendingCount()), 0, 75'000);
        QTest::qWait(500);
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
    }
};

KORVALT_TEST_GUILESS_MAIN(TestDesktopNotifications)

}  // namespace tst_desktop_notifications
#include "tst_desktop_notifications.moc"
