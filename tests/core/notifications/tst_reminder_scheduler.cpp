/*
 * Checks when reminders are re-planned and what then stands in the plan of a fake notification
 * service. rebuild() starts or restarts a wait of about a second, and planning happens when it
 * ends or when flush() is called. While reminders are off or nobody is signed in, rebuild() leaves
 * no wait and flush() plans nothing. The first tests feed a scheduler from Inputs; later ones use
 * the app's providers, where a saved task or a new reminder time leads to a rebuild. init() and
 * cleanup() set up and drop the shared state around each test.
 */
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/notifications/reminder_scheduler.h"
#include "core/notifications/reminder_time_controller.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"

#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QElapsedTimer>
#include <QtTest>

namespace tst_reminder_scheduler {

namespace {

// The clock source returns this one time throughout, so planned times do not come due during a
// test. The waits themselves run on real timers.
const QDateTime kNow(QDate(2026, 3, 10), QTime(10, 0));

// The uuid comes from n, so a test can find or remove the task again through uuidOf(n).
TaskItem task(int n, int daysAhead) {
    TaskItem item;
    item.uuid = uuidOf(n);
    item.title = QStringLiteral("Task %1").arg(n);
    item.dueAt = QDateTime(kNow.date().addDays(daysAhead), QTime(12, 0));
    item.createdAt = kNow;
    return item;
}

QString setting(std::string_view key) {
    return SettingsKeys::key(key);
}

// The values a test scheduler reads; tests change them and call rebuild().
struct Inputs {
    ReminderInputs values{true, ReminderTime{}, true};
    std::vector<TaskItem> tasks;

    // Copies the tasks anew at each call, so a later push_back() does not alter a list that was
    // already handed out.
    ReminderInputs operator()() const {
        ReminderInputs in = values;
        in.tasks = std::make_shared<const std::vector<TaskItem>>(tasks);
        return in;
    }
};

}  // namespace

class TestReminderScheduler : public QObject {
    Q_OBJECT

  private:
    FakeLocalNotifications *fake = nullptr;
    std::unique_ptr<StoreFixture> store;

    // Writes the token and the user profile that make up a session. Tests call it before they
    // first fetch the scheduler, which otherwise starts as a guest's.
    void givenSignedIn() {
        LocalStore::setSetting(setting(SettingsKeys::token), QStringLiteral("t0k"));
        UserProfile user;
        user.id = 7;
        user.email = QStringLiteral("sara@example.com");
        LocalStore::setSetting(setting(SettingsKeys::user),
                               QString::fromStdString(user.toMap().dump()));
    }

  private slots:
    void init() {
        store = std::make_unique<StoreFixture>();
        store->open();
        fake = &FakeLocalNotifications::install();
        Reminders::resetForTesting();
        DeviceClock::setSourceForTesting([] { return kNow; });
    }

    void cleanup() {
        // The providers go first, while the clock, the notifications and the store are still in
        // place; the store goes last.
        Providers::resetForTesting();
        DeviceClock::setSourceForTesting({});
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
        store.reset();
    }

    void aBurstOfChangesGivesOneReplanASecondAfterTheLast() {
        Inputs inputs;
        inputs.tasks = {task(1, 1)};
        // std::cref makes the scheduler read this very object; a copy would miss the task added
        // below. It also means that inputs must outlive the scheduler.
        ReminderScheduler scheduler(std::cref(inputs));
        QSignalSpy runs(&scheduler, &ReminderScheduler::runsChanged);

        scheduler.rebuild();
        QTest::qWait(600);
        inputs.tasks.push_back(task(2, 2));
        scheduler.rebuild();
        // runs() counts the rebuilds, not the plans made: it is 2 here while nothing has been
        // scheduled yet.
        QCOMPARE(scheduler.runs(), 2);
        QCOMPARE(runs.count(), 2);

        QElapsedTimer since;
        since.start();
        QTest::qWait(600);
        // About 1.2 seconds have passed since the first rebuild, whose own wait would have ended
        // after one.
        QCOMPARE(fake->scheduleCalls, 0);  // the first wait was restarted
        QTRY_COMPARE_WITH_TIMEOUT(fake->plan.size(), size_t(2), 2000);
        QVERIFY(since.elapsed() >= ReminderScheduler::kDelayMs - 50);
        // Two tasks give one call each. Planning after both rebuilds would have made 1 + 2 = 3
        // calls.
        QCOMPARE(fake->scheduleCalls, 2);  // one re-plan, from the latest values
    }

    void flushReplansAtOnceAndAgainEachTime() {
        Inputs inputs;
        inputs.tasks = {task(1, 1)};
        ReminderScheduler scheduler(std::cref(inputs));
        scheduler.rebuild();
        QVERIFY(scheduler.waiting());

        waitForTask(scheduler.flush());
        QVERIFY(!scheduler.waiting());
        QCOMPARE(fake->scheduleCalls, 1);
        // Nothing is waiting any more, yet flush() plans again.
        waitForTask(scheduler.flush());
        QCOMPARE(fake->scheduleCalls, 2);
        QTest::qWait(1200);
        QCOMPARE(fake->scheduleCalls, 2);  // the timer was cancelled by the flush
    }

    void nothingIsPlannedWhileOffOrSignedOut_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("off") << false << true;
        QTest::newRow("signed out") << true << false;
    }
    void nothingIsPlannedWhileOffOrSignedOut() {
        QFETCH(bool, enabled);
        QFETCH(bool, signedIn);
        Inputs inputs;
        inputs.tasks = {task(1, 1)};
        ReminderScheduler scheduler(std::cref(inputs));
        // This wait starts while both inputs are on, so the second rebuild() has a pending job to
        // drop. That second call must not count as a run.
        scheduler.rebuild();
        QCOMPARE(scheduler.runs(), 1);

        inputs.values.enabled = enabled;
        inputs.values.signedIn = signedIn;
        scheduler.rebuild();
        QVERIFY(!scheduler.waiting());
        QVERIFY(!scheduler.hasPendingJob());
        QCOMPARE(scheduler.runs(), 1);
        waitForTask(scheduler.flush());
        QTest::qWait(1200);
        QCOMPARE(fake->scheduleCalls, 0);
    }

    // The match is exact: lower-case "false" turns the switch off, while "False", "0" and a
    // missing value read as on.
    void switchReadsOnUnlessFalse_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << std::optional<QString>() << true;
        QTest::newRow("true") << std::optional<QString>("true") << true;
        QTest::newRow("false") << std::optional<QString>("false") << false;
        QTest::newRow("False") << std::optional<QString>("False") << true;
        QTest::newRow("0") << std::optional<QString>("0") << true;
    }
    void switchReadsOnUnlessFalse() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, on);
        LocalStore::setSetting(setting(SettingsKeys::remindersEnabled), stored);
        QCOMPARE(remindersEnabledProvider().enabled(), on);
    }

    void theQuestionIsAskedOnce() {
        QVERIFY(RemindersEnabled::shouldPrompt());
        RemindersEnabled::markPrompted();
        QVERIFY(!RemindersEnabled::shouldPrompt());
        QCOMPARE(LocalStore::getSetting(setting(SettingsKeys::remindersPermissionAsked)),
                 std::optional<QString>("true"));
    }

    void reminderTimeIsStoredAndNotifiesOnlyOnChange() {
        // Parts without a leading zero are accepted, so "7:5" reads as hour 7, minute 5.
        LocalStore::setSetting(setting(SettingsKeys::remindersTime), QStringLiteral("7:5"));
        auto& controller = reminderTimeProvider();
        QCOMPARE(controller.time(), (ReminderTime{7, 5}));
        QSignalSpy changed(&controller, &ReminderTimeController::timeChanged);
        controller.setTime(18, 30);
        // The same time again must send no second signal.
        controller.setTime(18, 30);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(LocalStore::getSetting(setting(SettingsKeys::remindersTime)),
                 std::optional<QString>("18:30"));
    }

    // The app's scheduler, over the real switch, session and repositories.
    void switchingOffCancelsEverythingAndOnReplansTheDueDates() {
        givenSignedIn();
        tasksRepoProvider().save(task(1, 2));
        auto& scheduler = reminderSchedulerProvider();
        waitForTask(Reminders::scheduleTimerCheck(std::chrono::hours(1), QStringLiteral("Logo")));
        waitForTask(scheduler.flush());
        // One entry is the reminder for task 1, the other the timer check.
        QCOMPARE(fake->plan.size(), size_t(2));

        waitForTask(remindersEnabledProvider().set(false));
        // Switching off empties the whole plan, the timer check included.
        QCOMPARE(fake->plan.size(), size_t(0));
        QCOMPARE(LocalStore::getSetting(setting(SettingsKeys::remindersEnabled)),
                 std::optional<QString>("false"));
        QVERIFY(!scheduler.hasPendingJob());
        tasksRepoProvider().save(task(2, 3));
        QVERIFY(!scheduler.waiting());

        waitForTask(remindersEnabledProvider().set(true));
        QVERIFY(scheduler.waiting());
        // The size is 2 again but the content differs: tasks 1 and 2, the latter saved while the
        // switch was off.
        QTRY_COMPARE_WITH_TIMEOUT(fake->plan.size(), size_t(2), 2500);
        // The forgotten-timer check is the running timer's to plan, not a re-plan's.
        QVERIFY(!fake->find(Reminders::kTimerCheckId));
        QVERIFY(fake->find(Reminders::idFor(uuidOf(2))));
    }

    void repositoryChangesRestartTheWait() {
        givenSignedIn();
        auto& scheduler = reminderSchedulerProvider();
        // Counted from here because the scheduler may already have run when it was created.
        const int before = scheduler.runs();
        tasksRepoProvider().save(task(1, 1));
        QCOMPARE(scheduler.runs(), before + 1);
        tasksRepoProvider().remove(uuidOf(1));
        QCOMPARE(scheduler.runs(), before + 2);
        // Longer than the wait, so the re-plan has happened when the empty plan is checked.
        QTest::qWait(1300);
        QCOMPARE(fake->plan.size(), size_t(0));  // planned from the list without the task

        reminderTimeProvider().setTime(8, 15);
        QCOMPARE(scheduler.runs(), before + 3);
        reminderTimeProvider().setTime(8, 15);
        QCOMPARE(scheduler.runs(), before + 3);
    }

    void signedOutSchedulerLeavesPlannedRemindersAlone() {
        ReminderScheduler& scheduler = reminderSchedulerProvider();  // guest
        // Put straight into the fake. A flush that cancelled would leave 0 entries and one that
        // added task 1 would leave 2, so a size of 1 shows that it did neither.
        fake->plan[42] = {42, "", "", kNow.addDays(1).toUTC()};
        tasksRepoProvider().save(task(1, 1));
        QVERIFY(!scheduler.waiting());
        waitForTask(scheduler.flush());
        QCOMPARE(fake->plan.size(), size_t(1));
    }
};

KORVALT_TEST_GUILESS_MAIN(TestReminderScheduler)

}  // namespace tst_reminder_scheduler
#include "tst_reminder_scheduler.moc"
