// What becomes of a running timer when a new one starts, and the stop
// sheet's stop: save, discard, cancel, a timer replaced meanwhile, a failed
// stop, the note and billable switch, and the entry's announcement.
#include "core/db/box.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/shared/timer_flows.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_timer_flows {

namespace {

// A running timer's project tells which start won: kOld belongs to the timer that runs first, kNew
// to the start that asks to take its place.
const QString kOld = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kNew = QStringLiteral("22222222-2222-4222-8222-222222222222");
const QString kTask = QStringLiteral("33333333-3333-4333-8333-333333333333");
const QDateTime kStart(QDate(2026, 3, 1), QTime(9, 0));

}  // namespace

class TestTimerFlows : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init();
    void cleanup();

    void answerDecidesTheOldTimer_data();
    void answerDecidesTheOldTimer();
    void aTimerReplacedMeanwhileStartsNothing();
    void aTimerGoneMeanwhileLetsTheStartGoOn();
    void aFailedSaveStartsNothingAndKeepsTheOldTimer();
    void stopStoresTheTrimmedNoteAndTheSwitch();
    void stopWithoutTimerAnnouncesNothing();
    void barTitleFallsBackAndShowsPaused();

  private:
    // Moves only the faked clock, so a timer can run for 600 seconds without the test waiting.
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    // Waits until the start is done, so the timer is running when this returns. It carries no
    // task, which lets a later kTask be told from the old timer's state.
    void startOld() { waitForTask(timerProvider().start(kOld, std::nullopt)); }

    std::unique_ptr<StoreFixture> m_store;
    // The faked present moment. The clock source installed in init() reads it at each call, so
    // advance() works without installing the source again.
    QDateTime m_now;
};

void TestTimerFlows::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    Reminders::resetForTesting();
    FakeLocalNotifications::install();
    m_now = kStart;
    DeviceClock::setSourceForTesting([this] { return m_now; });
    // A message left by an earlier test would make isShown() true where nothing may have been
    // announced.
    toolkitSnackBarProvider().removeAll();
}

// The providers are reset while the store still stands, and the store goes last. The clock source
// is taken out because it holds a pointer to this object.
void TestTimerFlows::cleanup() {
    toolkitSnackBarProvider().removeAll();
    Providers::resetForTesting();
    DeviceClock::setSourceForTesting({});
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
    m_store.reset();
}

// The entries column counts the time entries stored afterwards, and timerProject is the project
// whose timer is then running.
void TestTimerFlows::answerDecidesTheOldTimer_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("timerProject");
    QTest::newRow("save and start") << int(RunningTimerAction::save) << 1 << kNew;
    QTest::newRow("discard and start") << int(RunningTimerAction::discard) << 0 << kNew;
    // Cancelling also leaves no entries, as discarding does, but for another reason: the old timer
    // has not ended. Only the project separates the two rows.
    QTest::newRow("cancel") << int(RunningTimerAction::none) << 0 << kOld;
}

void TestTimerFlows::answerDecidesTheOldTimer() {
    QFETCH(int, action);
    QFETCH(int, entries);
    QFETCH(QString, timerProject);
    startOld();
    advance(10);
    TimerFlows flows;
    // The start of the timer the question is about, in milliseconds since the epoch. It goes back
    // in with the answer, so the flow can tell whether that same timer is still there.
    const qint64 asked = flows.timerStartedAt();
    QVERIFY(asked >= 0);
    waitForTask(flows.answerAndStartTask(RunningTimerAction(action), asked, kNew, kTask));
    QCOMPARE(int(timeEntriesRepoProvider().items().size()), entries);
    if (entries) {
        // Ten seconds are kept as the shortest entry.
        QCOMPARE(timeEntriesRepoProvider().items().front().durationSeconds, 60);
        // The saved time belongs to the project that was running, not to the one being started.
        QCOMPARE(timeEntriesRepoProvider().items().front().projectUuid, kOld);
    }
    QCOMPARE(timerProvider().projectUuid(), timerProject);
    // Checked only where the new timer started, since the old one never had a task.
    if (timerProject == kNew) QCOMPARE(timerProvider().taskUuid(), kTask);
}

void TestTimerFlows::aTimerReplacedMeanwhileStartsNothing() {
    startOld();
    TimerFlows flows;
    const qint64 asked = flows.timerStartedAt();
    // Both timers here are for kOld, so only their starts differ: 9:00:00 against 9:00:05. Without
    // this step the replacement would look like the timer that was asked about.
    advance(5);
    // Another start while the question was open.
    waitForTask(timerProvider().start(kOld, std::nullopt));
    waitForTask(flows.answerAndStartTask(RunningTimerAction::save, asked, kNew, std::nullopt));
    // The save answer was meant for the first timer and must not be spent on its replacement. This
    // also shows that start() over a running timer stores no entry itself.
    QVERIFY(timeEntriesRepoProvider().items().empty());
    QCOMPARE(timerProvider().projectUuid(), kOld);
}

void TestTimerFlows::aTimerGoneMeanwhileLetsTheStartGoOn() {
    startOld();
    TimerFlows flows;
    const qint64 asked = flows.timerStartedAt();
    // Unlike a replaced timer, a discarded one leaves nothing that the start could overwrite, so
    // the start goes ahead. The save answer then finds nothing to store.
    waitForTask(timerProvider().discard());
    waitForTask(flows.answerAndStartTask(RunningTimerAction::save, asked, kNew, std::nullopt));
    QVERIFY(timeEntriesRepoProvider().items().empty());
    QCOMPARE(timerProvider().projectUuid(), kNew);
}

void TestTimerFlows::aFailedSaveStartsNothingAndKeepsTheOldTimer() {
    startOld();
    advance(90);
    TimerFlows flows;
    QSignalSpy failed(&flows, &TimerFlows::failed);
    const qint64 asked = flows.timerStartedAt();
    {
        // The disk is full when the old timer's entry is written.
        FileSizeLimit full(long(LocalStore::box(QStringLiteral("time_entries")).fileSize()));
        // The limit equals the box file's present size, so the file cannot grow by an entry. The
        // call and the wait for its failure both stay inside the braces, because the limit lasts
        // only as long as that block.
        flows.answerAndStart(TimerFlows::Save, asked, kNew, kTask);
        QVERIFY(QTest::qWaitFor([&failed] { return failed.count() > 0; }, 2000));
    }
    QCOMPARE(failed.count(), 1);
    // The signal carries a localization key, not translated words.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.error_failed"));
    QVERIFY(timeEntriesRepoProvider().items().empty());
    QCOMPARE(timerProvider().projectUuid(), kOld);
    // The project alone would not show that the old timer was left as it was, since a restarted
    // one would also be for kOld. An unchanged start does.
    QCOMPARE(timerProvider().timer()->startedAt.toMSecsSinceEpoch(), asked);
    QVERIFY(timerProvider().running());
}

void TestTimerFlows::stopStoresTheTrimmedNoteAndTheSwitch() {
    startOld();
    advance(600);
    waitForTask(TimerFlows::stopTask(false, QStringLiteral("   ")));
    QVERIFY(!timerProvider().hasTimer());
    const TimeEntry entry = timeEntriesRepoProvider().items().front();
    // Three spaces trim down to an empty text. QString compares empty and null as equal, so either
    // form passes.
    QCOMPARE(entry.note, QString());
    QVERIFY(!entry.billable);
    // Well above the 60 seconds a short entry is raised to, so the length is stored as it ran.
    QCOMPARE(entry.durationSeconds, 600);
    QCOMPARE(toolkitSnackBarProvider().message(), Localization::text("timer.entry_saved"));
}

void TestTimerFlows::stopWithoutTimerAnnouncesNothing() {
    waitForTask(TimerFlows::stopTask(true, QStringLiteral("note")));
    QVERIFY(!toolkitSnackBarProvider().isShown());
    QVERIFY(timeEntriesRepoProvider().items().empty());
}

void TestTimerFlows::barTitleFallsBackAndShowsPaused() {
    localizationProvider().setLanguage(QStringLiteral("en"));
    TimerFlows flows;
    waitForTask(timerProvider().start(kOld, kTask));
    // The timer names a project and a task, but neither is in the repos yet, so the bar falls back
    // to its general title.
    QCOMPARE(flows.barTitle(), Localization::text("timer.title"));
    Project project;
    project.uuid = kOld;
    project.title = QStringLiteral("Website");
    projectsRepoProvider().save(project);
    // The same TimerFlows object picks up the saved project without a new start. The task is still
    // unknown, so the project's title stands in for it.
    QCOMPARE(flows.barTitle(), QStringLiteral("Website"));
    TaskItem task;
    task.uuid = kTask;
    task.title = QStringLiteral("Header");
    tasksRepoProvider().save(task);
    // With both known, the task's title wins over the project's.
    QCOMPARE(flows.barTitle(), QStringLiteral("Header"));
    waitForTask(timerProvider().pause());
    QCOMPARE(flows.barTitle(), QStringLiteral("Header · ") + Localization::text("timer.paused"));
}

KORVALT_TEST_MAIN(TestTimerFlows)

}  // namespace tst_timer_flows
#include "tst_timer_flows.moc"
