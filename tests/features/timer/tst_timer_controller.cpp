/*
 * Drives the shared timer through start, pause, resume, stop and discard, and checks the entry it
 * records, the text it stores, the reminder it plans and the haptics it gives. Time is a value the
 * tests move by hand, so hours of running cost nothing; the waits for notifications and the tick
 * test use real time. A timer lives both in the provider and in a stored setting, and tests that
 * start from a stored text write it before they first ask for the timer. init() installs the
 * clock, the notification fake and the haptics sink for each test, and cleanup() takes them away
 * again.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/shared/timer_controller.h"
#include "core/utils/device_clock.h"
#include "core/utils/haptics.h"
#include "core/utils/provider_registry.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_timer_controller {

namespace {

const QString kSetting = QStringLiteral("active_timer");
const QString kProject = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kTask = QStringLiteral("22222222-2222-4222-8222-222222222222");
// Local time without an offset, which is also how the stored text writes it:
// 2026-03-01T09:00:00.000.
const QDateTime kStart(QDate(2026, 3, 1), QTime(9, 0));

}  // namespace

class TestTimerController : public QObject {
    Q_OBJECT

  private slots:
    // No language is chosen here, so the tests look for project and task titles in the reminder,
    // not for its wording.
    void initTestCase() { localizationProvider().init(); }
    void init();
    void cleanup();

    void shortRunIsRecordedAsOneMinuteFromTheStart();
    void pausedTimeIsNotCountedAndTheEntryStartsAtTheFirstStart();
    void storedFormKeepsItsKeysAndOrder();
    void restoresFromTheStoredForm_data();
    void restoresFromTheStoredForm();
    void runningTimerCountsTheTimeTheAppWasClosed();
    void pauseAndResumeOnlyFromTheRightState();
    void stopWithoutTimerDoesNothing();
    void discardRemovesTheSettingAndCancelsTheReminder();
    void forgottenTimerReminderIsPlanned_data();
    void forgottenTimerReminderIsPlanned();
    void remindersOffPlanNothingButPauseStillCancels();
    void reminderTitleFallsBackToProjectThenNothing();
    void signOutDiscardsTheTimer();
    void tickRunsOnlyWhileWatched();

  private:
    // Asks the provider at each call and keeps no reference, because a test may reset the
    // providers and then needs the timer that is built anew.
    TimerController& timer() { return timerProvider(); }
    // Moves only the test clock. Nothing fires because of it; the timer sees the new time when it
    // next reads the clock.
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void seedProjectAndTask();

    std::unique_ptr<StoreFixture> m_store;
    // Points to the fake that init() installs for each test. This class does not delete it.
    FakeLocalNotifications *m_notifications = nullptr;
    QDateTime m_now;
    // Haptics in the order they were given; tests clear the list to look at one step alone.
    QList<Haptics::Kind> m_haptics;
};

void TestTimerController::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    Reminders::resetForTesting();
    m_notifications = &FakeLocalNotifications::install();
    m_now = kStart;
    // m_now already holds kStart at this point, so the first reading of the clock is 09:00.
    DeviceClock::setSourceForTesting([this] { return m_now; });
    m_haptics.clear();
    Haptics::setSinkForTesting([this](Haptics::Kind kind) { m_haptics.append(kind); });
}

void TestTimerController::cleanup() {
    // The providers go first, while the clock, the notification fake and the store they may use
    // are still in place. The sink and the clock source are emptied because their lambdas point
    // into this object.
    Providers::resetForTesting();
    Haptics::setSinkForTesting({});
    DeviceClock::setSourceForTesting({});
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
    m_store.reset();
}

// Only the reminder's title needs real records. The other tests start the timer with uuids that
// have no project or task behind them.
void TestTimerController::seedProjectAndTask() {
    Project project;
    project.uuid = kProject;
    project.title = QStringLiteral("Website");
    projectsRepoProvider().save(project);
    TaskItem task;
    task.uuid = kTask;
    task.title = QStringLiteral("Hero banner");
    task.projectUuid = kProject;
    task.createdAt = kStart;
    tasksRepoProvider().save(task);
}

// A run shorter than a minute is recorded as 60 seconds. The start stays at 09:00:00 and is not
// moved back to fit, so after 10 seconds the entry's end lies 50 seconds ahead of the clock.
void TestTimerController::shortRunIsRecordedAsOneMinuteFromTheStart() {
    waitForTask(timer().start(kProject, kTask));
    advance(10);
    // The first argument becomes the entry's billable flag and the second its note. Without
    // arguments the entry is billable with an empty note, as the next test shows.
    const auto entry = waitForTask(timer().stop(false, QStringLiteral("quick fix")));
    QVERIFY(entry);
    QCOMPARE(entry->durationSeconds, 60);
    QCOMPARE(entry->startedAt, kStart);
    QCOMPARE(entry->projectUuid, kProject);
    QCOMPARE(entry->taskUuid, std::optional<QString>(kTask));
    QCOMPARE(entry->note, QStringLiteral("quick fix"));
    QCOMPARE(entry->billable, false);
    QVERIFY(LocalStore::isSyncableUuid(entry->uuid));

    QCOMPARE(timeEntriesRepoProvider().items().size(), std::size_t(1));
    QCOMPARE(timeEntriesRepoProvider().items().front(), *entry);
    QVERIFY(!timer().hasTimer());
    // The stored setting goes with the timer; left behind, it would bring the stopped timer back
    // at the next start of the app.
    QVERIFY(!LocalStore::getSetting(kSetting));
    QCOMPARE(m_haptics,
             (QList<Haptics::Kind>{Haptics::Kind::LightImpact, Haptics::Kind::MediumImpact}));
}

// 30 minutes, an hour's pause and 10 more minutes give 1800 + 600 = 2400 seconds. The entry still
// starts at 09:00, so its start plus its duration is 09:40 although the timer was stopped at
// 10:40.
void TestTimerController::pausedTimeIsNotCountedAndTheEntryStartsAtTheFirstStart() {
    waitForTask(timer().start(kProject, std::nullopt));
    advance(30 * 60);
    waitForTask(timer().pause());
    QCOMPARE(timer().elapsedSeconds(), 1800);
    advance(3600);
    QCOMPARE(timer().elapsedSeconds(), 1800);
    waitForTask(timer().resume());
    advance(10 * 60);
    const auto entry = waitForTask(timer().stop());
    QCOMPARE(entry->durationSeconds, 2400);
    QCOMPARE(entry->startedAt, kStart);
    QCOMPARE(entry->taskUuid, std::nullopt);
    QVERIFY(entry->billable);
    QCOMPARE(entry->note, QString());
}

// The text is compared character for character, so a renamed key, another order or another time
// format fails here. Timers already stored on a device are read back from this form.
void TestTimerController::storedFormKeepsItsKeysAndOrder() {
    waitForTask(timer().start(kProject, std::nullopt));
    QCOMPARE(LocalStore::getSetting(kSetting).value(),
             QStringLiteral("{\"project_uuid\":\"%1\",\"task_uuid\":null,"
                            "\"started_at\":\"2026-03-01T09:00:00.000\",\"accumulated_seconds\":0,"
                            "\"resumed_at\":\"2026-03-01T09:00:00.000\"}")
                 .arg(kProject));
    // On pause the 75 seconds since resumed_at move into accumulated_seconds and resumed_at
    // becomes null. While the timer runs, the stored text need not change, since the elapsed time
    // follows from resumed_at and the clock.
    advance(75);
    waitForTask(timer().pause());
    QCOMPARE(LocalStore::getSetting(kSetting).value(),
             QStringLiteral("{\"project_uuid\":\"%1\",\"task_uuid\":null,"
                            "\"started_at\":\"2026-03-01T09:00:00.000\",\"accumulated_seconds\":75,"
                            "\"resumed_at\":null}")
                 .arg(kProject));
}

void TestTimerController::restoresFromTheStoredForm_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("elapsed");  // 100 s after 09:00
    // Left without its closing brace, so that each row can add its own fields and close the
    // object.
    const QString head =
        QStringLiteral("{\"project_uuid\":\"p\",\"started_at\":\"2026-03-01T09:00:00.000\"");
    // A missing resumed_at is not the same as null: it means running since started_at. From
    // 09:00:00 to 09:01:40 is 100 seconds, and the stored 5 make 105.
    QTest::newRow("no resumed_at: running since the start")
        << head + QStringLiteral(",\"accumulated_seconds\":5}") << true << true << qint64(105);
    QTest::newRow("resumed_at null: paused")
        << head + QStringLiteral(",\"accumulated_seconds\":5,\"resumed_at\":null}") << true << false
        << qint64(5);
    // 12.7 reads as 12; rounding would give 13.
    QTest::newRow("fractional seconds truncate")
        << head + QStringLiteral(",\"accumulated_seconds\":12.7,\"resumed_at\":null}") << true
        << false << qint64(12);
    QTest::newRow("null seconds read as 0")
        << head + QStringLiteral(",\"accumulated_seconds\":null,\"resumed_at\":null}") << true
        << false << qint64(0);
    QTest::newRow("missing seconds read as 0")
        << head + QStringLiteral(",\"resumed_at\":null}") << true << false << qint64(0);
    // Counting begins at resumed_at, not at started_at: 40 seconds from 09:01:00 to 09:01:40, plus
    // the stored 7, give 47.
    QTest::newRow("resumed later")
        << head + QStringLiteral(
                      ",\"accumulated_seconds\":7,\"resumed_at\":\"2026-03-01T09:01:00.000\"}")
        << true << true << qint64(47);
    // From here on the text yields no timer at all: not running, and 0 seconds elapsed.
    QTest::newRow("not JSON") << QStringLiteral("{oops") << false << false << qint64(0);
    QTest::newRow("not an object") << QStringLiteral("[1,2]") << false << false << qint64(0);
    QTest::newRow("no started_at")
        << QStringLiteral("{\"project_uuid\":\"p\"}") << false << false << qint64(0);
    QTest::newRow("unreadable started_at")
        << QStringLiteral("{\"project_uuid\":\"p\",\"started_at\":\"yesterday\"}") << false << false
        << qint64(0);
    QTest::newRow("project not text")
        << QStringLiteral("{\"project_uuid\":5,\"started_at\":\"2026-03-01T09:00:00.000\"}")
        << false << false << qint64(0);
    // Seconds of the wrong type reject the whole timer, while null or missing seconds only count
    // as 0.
    QTest::newRow("seconds as text")
        << head + QStringLiteral(",\"accumulated_seconds\":\"5\"}") << false << false << qint64(0);
}

void TestTimerController::restoresFromTheStoredForm() {
    QFETCH(QString, stored);
    QFETCH(bool, exists);
    QFETCH(bool, running);
    QFETCH(qint64, elapsed);
    // Written before the first call of timer() in this test, so that the provider finds it when it
    // loads.
    LocalStore::setSetting(kSetting, stored);
    advance(100);
    QCOMPARE(timer().hasTimer(), exists);
    QCOMPARE(timer().running(), running);
    QCOMPARE(timer().elapsedSeconds(), elapsed);
    // An unreadable text stays where it was.
    QCOMPARE(LocalStore::getSetting(kSetting), std::optional<QString>(stored));
}

void TestTimerController::runningTimerCountsTheTimeTheAppWasClosed() {
    waitForTask(timer().start(kProject, kTask));
    advance(120);
    // Stands in for closing the app: the timer in memory is dropped and the store reopened, so
    // what follows can only come from the stored setting. The 120 seconds before and the 3600
    // while closed add up to 3720.
    Providers::resetForTesting();
    m_store->reopen();
    advance(3600);  // closed for an hour
    QVERIFY(timer().running());
    QCOMPARE(timer().elapsedSeconds(), 3720);
    QCOMPARE(timer().timer()->taskUuid, std::optional<QString>(kTask));
    QCOMPARE(timer().timer()->startedAt, kStart);
}

void TestTimerController::pauseAndResumeOnlyFromTheRightState() {
    // Attached before there is any timer, so the final count covers the whole test.
    QSignalSpy changed(&timer(), &TimerController::timerChanged);
    waitForTask(timer().pause());
    waitForTask(timer().resume());
    QVERIFY(m_haptics.isEmpty());
    QCOMPARE(changed.count(), 0);

    waitForTask(timer().start(kProject, std::nullopt));
    // Drops the haptic of start(), so the check after the next resume sees that call alone.
    m_haptics.clear();
    waitForTask(timer().resume());  // already running
    QVERIFY(m_haptics.isEmpty());
    waitForTask(timer().pause());
    waitForTask(timer().pause());  // already paused
    // Two calls of pause() but one haptic: the second finds the timer already paused and does
    // nothing.
    QCOMPARE(m_haptics, QList<Haptics::Kind>{Haptics::Kind::SelectionClick});
    waitForTask(timer().resume());
    QCOMPARE(m_haptics.last(), Haptics::Kind::LightImpact);
    // One signal each for start, pause and resume. The calls made in the wrong state add none.
    QCOMPARE(changed.count(), 3);
}

void TestTimerController::stopWithoutTimerDoesNothing() {
    // With no timer, stop() gives back no entry instead of an empty one, and neither the repo nor
    // the haptics see anything.
    QCOMPARE(waitForTask(timer().stop()), std::nullopt);
    QVERIFY(timeEntriesRepoProvider().items().empty());
    QVERIFY(m_haptics.isEmpty());
}

void TestTimerController::discardRemovesTheSettingAndCancelsTheReminder() {
    waitForTask(timer().start(kProject, std::nullopt));
    // The reminder may be planned a little after start() has finished, so the check polls. It must
    // be there before the discard, or its absence afterwards would prove nothing.
    QTRY_VERIFY(m_notifications->find(Reminders::kTimerCheckId));
    m_haptics.clear();
    // Unlike stop(), a discard records no entry and gives no haptic.
    waitForTask(timer().discard());
    QVERIFY(!timer().hasTimer());
    QVERIFY(!LocalStore::getSetting(kSetting));
    QTRY_VERIFY(!m_notifications->find(Reminders::kTimerCheckId));
    QVERIFY(timeEntriesRepoProvider().items().empty());
    QVERIFY(m_haptics.isEmpty());
}

// The reminder is due when the counted time reaches 4 hours, so the delay is 4 hours less what has
// been counted: after 3 h 50 min it is 10 minutes.
void TestTimerController::forgottenTimerReminderIsPlanned_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("countedSeconds");
    QTest::addColumn<qint64>("expectedDelaySeconds");
    QTest::newRow("fresh start: 4 h") << "start" << qint64(0) << qint64(4 * 3600);
    QTest::newRow("resume after 3 h 50 min: 10 min")
        << "resume" << qint64(3 * 3600 + 50 * 60) << qint64(10 * 60);
    QTest::newRow("rearm after 3 h 59 min: 1 min")
        << "rearm" << qint64(4 * 3600 - 60) << qint64(60);
    // The 4 hours passed an hour ago, so the difference is negative and the delay is held at 60
    // seconds.
    QTest::newRow("rearm after 5 h: 60 s") << "rearm" << qint64(5 * 3600) << qint64(60);
}

void TestTimerController::forgottenTimerReminderIsPlanned() {
    QFETCH(QString, how);
    QFETCH(qint64, countedSeconds);
    QFETCH(qint64, expectedDelaySeconds);
    if (how == QLatin1String("start")) {
        waitForTask(timer().start(kProject, std::nullopt));
    } else if (how == QLatin1String("resume")) {
        // Stored as paused, so the hours since 05:00 do not count, only accumulated_seconds.
        // resume() then has 13800 seconds behind it and 600 left.
        LocalStore::setSetting(
            kSetting, QStringLiteral("{\"project_uuid\":\"p\",\"started_at\":"
                                     "\"2026-03-01T05:00:00.000\",\"accumulated_seconds\":%1,"
                                     "\"resumed_at\":null}")
                          .arg(countedSeconds));
        waitForTask(timer().resume());
    } else {
        // With no resumed_at this timer has been running since midnight, which at 09:00 already
        // makes 32400 seconds. The stored seconds are set lower by that much and may be negative:
        // for 3 h 59 min, 14340 - 32400 = -18060, and the sum is 14340 again.
        LocalStore::setSetting(
            kSetting, QStringLiteral("{\"project_uuid\":\"p\",\"started_at\":"
                                     "\"2026-03-01T00:00:00.000\",\"accumulated_seconds\":%1}")
                          .arg(countedSeconds - 9 * 3600));
        QCOMPARE(timer().elapsedSeconds(), countedSeconds);
        timer().rearmReminder();
    }
    QTRY_VERIFY(m_notifications->find(Reminders::kTimerCheckId));
    const auto *planned = m_notifications->find(Reminders::kTimerCheckId);
    // The test clock has not moved since the planning, so the difference is exactly the delay that
    // was asked for.
    QCOMPARE(m_now.secsTo(planned->at), expectedDelaySeconds);
}

void TestTimerController::remindersOffPlanNothingButPauseStillCancels() {
    waitForTask(remindersEnabledProvider().set(false));
    // Switching reminders off may itself cancel something, so the count is taken after it and
    // compared as a difference.
    const int cancelsBefore = m_notifications->cancelCalls;
    waitForTask(timer().start(kProject, std::nullopt));
    timer().rearmReminder();
    // Gives a reminder planned late the chance to show up before the count is checked.
    QTest::qWait(20);
    QCOMPARE(m_notifications->scheduleCalls, 0);
    waitForTask(timer().pause());
    // Pausing cancels even with reminders off, so one planned before they were switched off cannot
    // outlive the pause.
    QTRY_COMPARE(m_notifications->cancelCalls, cancelsBefore + 1);
}

void TestTimerController::reminderTitleFallsBackToProjectThenNothing() {
    seedProjectAndTask();
    // Plans the reminder again and returns its new body, so each check sees the titles as they are
    // in the repos at that moment. The short wait lets the planning finish.
    const auto bodyOf = [this] {
        timer().rearmReminder();
        QTest::qWait(10);
        const auto *planned = m_notifications->find(Reminders::kTimerCheckId);
        return planned ? planned->body : QStringLiteral("<none>");
    };
    waitForTask(timer().start(kProject, kTask));
    QTRY_VERIFY(m_notifications->find(Reminders::kTimerCheckId));
    QVERIFY(bodyOf().contains(QLatin1String("Hero banner")));
    // The timer still holds the task's uuid, but the record is gone, so the text falls back to the
    // project's title.
    tasksRepoProvider().remove(kTask);
    QVERIFY(bodyOf().contains(QLatin1String("Website")));
    projectsRepoProvider().remove(kProject);
    // Kept in a variable because each call of bodyOf() plans the reminder again, and both checks
    // should look at the same text.
    const QString body = bodyOf();
    QVERIFY(!body.contains(QLatin1String("Website")) && !body.contains(QLatin1String("Hero")));
}

void TestTimerController::signOutDiscardsTheTimer() {
    waitForTask(timer().start(kProject, std::nullopt));
    QTRY_VERIFY(m_notifications->find(Reminders::kTimerCheckId));
    // Signing out has to leave what discard() leaves: no timer, no stored setting and no planned
    // reminder, so the next account does not inherit a running timer.
    waitForTask(sessionProvider().logout(false));
    QVERIFY(!timer().hasTimer());
    QVERIFY(!LocalStore::getSetting(kSetting));
    QTRY_VERIFY(!m_notifications->find(Reminders::kTimerCheckId));
}

// The tick is active while at least one TimerTickWatch exists: the first one starts it, and the
// end of the last one stops it and sets its value back to 0.
void TestTimerController::tickRunsOnlyWhileWatched() {
    auto& tick = timerTickProvider();
    // A beat of 5 ms lets the test see several beats without waiting seconds for them.
    tick.setIntervalForTesting(std::chrono::milliseconds(5));
    QVERIFY(!tick.active());
    {
        TimerTickWatch first;
        // Held by pointer so that it can end before the first one, inside the same scope.
        auto second = std::make_unique<TimerTickWatch>();
        QVERIFY(tick.active());
        QSignalSpy beats(&first, &TimerTickWatch::valueChanged);
        QTRY_VERIFY(beats.count() >= 3);
        QCOMPARE(first.value(), tick.value());
        second.reset();
        QVERIFY(tick.active());  // one watcher still holds it
    }
    QVERIFY(!tick.active());
    QCOMPARE(tick.value(), 0);
    // Back to one second before the new watch starts the tick, so the last checks measure the
    // normal beat.
    tick.setIntervalForTesting(std::chrono::milliseconds(1000));
    // The beat itself is one second.
    TimerTickWatch watch;
    QSignalSpy beats(&watch, &TimerTickWatch::valueChanged);
    // No beat within 900 ms and then one within 400 ms more puts the first beat between about 0.9
    // and 1.3 seconds, which leaves room for a slow machine.
    QVERIFY(!beats.wait(900));
    QVERIFY(beats.wait(400));
}

KORVALT_TEST_GUILESS_MAIN(TestTimerController)

}  // namespace tst_timer_controller
#include "tst_timer_controller.moc"
