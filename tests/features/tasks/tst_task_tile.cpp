// What a task card shows, and the shared time-entry sums it watches.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/platform/local_notifications.h"
#include "core/repos/repos.h"
#include "core/shared/task_tile_presenter.h"
#include "core/shared/time_entry_sums.h"
#include "core/shared/timer_controller.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace tst_task_tile {

namespace {

// The start value of the test clock. Times in this file are counted from it, so three beats of one
// second give exactly three seconds.
const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
const QString kTask = QStringLiteral("55555555-5555-4555-8555-555555555555");
const QString kOther = QStringLiteral("66666666-6666-4666-8666-666666666666");
const QString kProject = QStringLiteral("77777777-7777-4777-8777-777777777777");

// The start time is the same for each entry and unrelated to the duration, because the sums go by
// the stored seconds.
TimeEntry entry(const QString& uuid, const QString& task, qint64 seconds) {
    TimeEntry e;
    e.uuid = uuid;
    e.projectUuid = kProject;
    e.taskUuid = task;
    e.startedAt = kNow;
    e.durationSeconds = seconds;
    return e;
}

// Pads the number to 12 decimal digits, so 7 ends in 000000000007 and 20 in 000000000020. The text
// order of the uuids thus follows the numbers, which the tests on list order depend on.
QString entryUuid(int n) {
    return QStringLiteral("88888888-8888-4888-8888-%1").arg(n, 12, 10, QLatin1Char('0'));
}

}  // namespace

// Two kinds of test share this class: those that call deriveTaskCard() on plain values and need no
// store, and those that call openStore() first and then watch what the sums and the tiles signal.
class TestTaskTile : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("en"));
    }
    void init() {
        // The source reads m_now at each call, so a test moves time on by assigning to it.
        DeviceClock::setSourceForTesting([this] { return m_now; });
        Reminders::resetForTesting();
        // Starting a timer in a test must not reach the notifications of the system.
        FakeLocalNotifications::install();
    }
    // Providers are reset before the store they work on is closed. The language goes back to
    // English because one test switches it and may stop at a failed check before its end.
    void cleanup() {
        Providers::resetForTesting();
        LocalNotifications::setInstance(nullptr);
        Reminders::resetForTesting();
        m_store.reset();
        DeviceClock::setSourceForTesting({});
        localizationProvider().setLanguage(QStringLiteral("en"));
    }

    void estimateShowsTimeToneAndBar_data();
    void estimateShowsTimeToneAndBar();
    void buttonDependsOnTimerDoneAndProject_data();
    void buttonDependsOnTimerDoneAndProject();
    void checklistProgressUsesPersianDigitsUnderFa();
    void hugeTrackedTimesSaturate();
    void sumsSignalOnlyTheChangedTask();
    void sumsFollowChangesToAListOutOfKeyOrder_data();
    void sumsFollowChangesToAListOutOfKeyOrder();
    void sumsKeepEveryFormOfTaskKeyApart();
    void tileRederivesOnlyForItsOwnChanges();
    void onlyTheTimedTasksCardFollowsTheBeat();

  private:
    // To be called before a test uses a repository or the timer.
    void openStore() {
        m_store = std::make_unique<StoreFixture>();
        m_store->open();
    }
    std::unique_ptr<StoreFixture> m_store;
    QDateTime m_now = kNow;
};

// The estimate is in minutes and the tracked time in seconds. 1800 of 3600 seconds fill half the
// bar; 3660 are over, so the tone turns to error and the bar stops at 1.0. Exactly 3600 is not
// over yet. With an estimate of zero there is no bar, and so nothing to divide by.
void TestTaskTile::estimateShowsTimeToneAndBar_data() {
    QTest::addColumn<qint64>("estimate");
    QTest::addColumn<qint64>("tracked");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("tone");
    QTest::addColumn<bool>("bar");
    QTest::addColumn<qreal>("progress");

    const int faded = int(TaskCard::Tone::Faded);
    const int error = int(TaskCard::Tone::Error);
    QTest::newRow("30 of 60 min") << qint64(60) << qint64(1800) << false << faded << true << 0.5;
    QTest::newRow("61 of 60 min") << qint64(60) << qint64(3660) << false << error << true << 1.0;
    QTest::newRow("exactly 60") << qint64(60) << qint64(3600) << false << faded << true << 1.0;
    QTest::newRow("done: no bar") << qint64(60) << qint64(1800) << true << faded << false << 0.0;
    QTest::newRow("no estimate") << qint64(0) << qint64(1800) << false << faded << false << 0.0;
}

void TestTaskTile::estimateShowsTimeToneAndBar() {
    QFETCH(qint64, estimate);
    QFETCH(qint64, tracked);
    QFETCH(bool, done);
    QFETCH(int, tone);
    QFETCH(bool, bar);
    QFETCH(qreal, progress);
    TaskItem task;
    task.estimateMinutes = estimate;
    task.status = done ? TaskStatus::done : TaskStatus::todo;
    const TaskCard card = deriveTaskCard(task, std::nullopt, tracked, std::nullopt);
    QVERIFY(card.showTime);
    QString text = Formats::duration(tracked);
    // The estimate stays in the text even for a done task, which loses just its bar.
    if (estimate) text += QStringLiteral(" / ") + Formats::duration(estimate * 60);
    QCOMPARE(card.timeText, text);
    QCOMPARE(int(card.timeTone), tone);
    QCOMPARE(card.showProgress, bar);
    QCOMPARE(card.progress, progress);
}

// The timer is looked at first: a task with one gets the stop button even when done, or the timer
// could not be stopped from its card. Without a timer, the start button needs an open task with a
// project.
void TestTaskTile::buttonDependsOnTimerDoneAndProject_data() {
    QTest::addColumn<bool>("hasProject");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<int>("button");
    QTest::newRow("open with project: start")
        << true << false << false << int(TaskCard::Button::Start);
    QTest::newRow("no project: none") << false << false << false << int(TaskCard::Button::None);
    QTest::newRow("done: none") << true << true << false << int(TaskCard::Button::None);
    QTest::newRow("timer, even done: stop") << true << true << true << int(TaskCard::Button::Stop);
}

void TestTaskTile::buttonDependsOnTimerDoneAndProject() {
    QFETCH(bool, hasProject);
    QFETCH(bool, done);
    QFETCH(bool, timer);
    QFETCH(int, button);
    TaskItem task;
    task.uuid = kTask;
    // The project need not exist: a gone project keeps the start button.
    if (hasProject) task.projectUuid = kProject;
    task.status = done ? TaskStatus::done : TaskStatus::todo;
    std::optional<ActiveTimer> active;
    // The timer is on this very task, and the checks below expect the card to show it as paused.
    if (timer) active = ActiveTimer{kProject, kTask, kNow, 30, std::nullopt};
    const TaskCard card = deriveTaskCard(task, std::nullopt, 0, active);
    QCOMPARE(int(card.button), button);
    // No project is handed to deriveTaskCard(), so the title is empty even in the rows where the
    // task names one.
    QVERIFY(card.projectTitle.isEmpty());
    if (timer) {
        QCOMPARE(card.timeIcon, TaskCard::TimeIcon::Paused);
        QCOMPARE(card.timeTone, TaskCard::Tone::Primary);
    }
}

// One of three items is ticked, which gives 1/3. The language is read when the card is derived, so
// the same task gives Persian digits right after the switch.
void TestTaskTile::checklistProgressUsesPersianDigitsUnderFa() {
    TaskItem task;
    task.checklist = {
        {QStringLiteral("a"), true}, {QStringLiteral("b"), false}, {QStringLiteral("c"), false}};
    QCOMPARE(deriveTaskCard(task, std::nullopt, 0, std::nullopt).checklistText,
             QStringLiteral("1/3 \u2713"));
    localizationProvider().setLanguage(QStringLiteral("fa"));
    QCOMPARE(deriveTaskCard(task, std::nullopt, 0, std::nullopt).checklistText,
             QStringLiteral("\u06F1/\u06F3 \u2713"));
    // An empty checklist gives no text at all rather than 0/0.
    task.checklist.clear();
    QVERIFY(deriveTaskCard(task, std::nullopt, 0, std::nullopt).checklistText.isEmpty());
}

// Overflow of signed integers is undefined in C++, so sums and products have to stop at the ends
// of the range instead. Plain addition of 5 to max - 1 would already go past it.
void TestTaskTile::hugeTrackedTimesSaturate() {
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    QCOMPARE(saturatingAdd(max - 1, 5), max);
    QCOMPARE(saturatingAdd(std::numeric_limits<qint64>::min() + 1, -5),
             std::numeric_limits<qint64>::min());
    QCOMPARE(saturatingMul(max / 2, 60), max);
    TaskItem task;
    task.estimateMinutes = max;  // a synced record may hold anything
    // The estimate in seconds would be max times 60 and stops at max, the same as the tracked
    // time. The task is therefore exactly on its estimate and not over it, so the tone stays
    // faded.
    const TaskCard card = deriveTaskCard(task, std::nullopt, max, std::nullopt);
    QVERIFY(card.showProgress);
    QVERIFY(card.progress >= 0 && card.progress <= 1);
    QCOMPARE(card.timeTone, TaskCard::Tone::Faded);

    openStore();
    timeEntriesRepoProvider().save(entry(entryUuid(1), kTask, max));
    timeEntriesRepoProvider().save(entry(entryUuid(2), kTask, 100));
    QCOMPARE(timeEntrySumsProvider().sum(kTask), max);
    // A total that has stopped at max no longer knows what went into it: taking max away again
    // would leave 0. The 100 expected here needs a sum made from the entries that remain.
    timeEntriesRepoProvider().remove(entryUuid(1));
    QCOMPARE(timeEntrySumsProvider().sum(kTask), 100);
}

void TestTaskTile::sumsSignalOnlyTheChangedTask() {
    openStore();
    // Even numbers go to kTask and odd ones to kOther, three entries of 60 seconds each, hence 180
    // on both sides.
    for (int i = 0; i < 6; ++i)
        timeEntriesRepoProvider().save(entry(entryUuid(i), i % 2 ? kOther : kTask, 60));
    auto& sums = timeEntrySumsProvider();
    QCOMPARE(sums.sum(kTask), 180);
    QCOMPARE(sums.sum(kOther), 180);
    // Set up after the first sums have been read, so making them is not counted as a change.
    QSignalSpy changed(&sums, &TimeEntrySums::sumChanged);

    // 60 seconds become 600, so the sum rises by 540 from 180 to 720, and the other task gets no
    // signal.
    timeEntriesRepoProvider().save(entry(entryUuid(0), kTask, 600));  // edited
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.takeFirst().first().toString(), kTask);
    QCOMPARE(sums.sum(kTask), 720);

    // Entry 1 belonged to kOther. The move changes two sums, and each is signalled: 720 + 60 = 780
    // and 180 - 60 = 120.
    timeEntriesRepoProvider().save(entry(entryUuid(1), kTask, 60));  // moved to the other task
    QCOMPARE(changed.count(), 2);
    QCOMPARE(sums.sum(kTask), 780);
    QCOMPARE(sums.sum(kOther), 120);
    changed.clear();

    timeEntriesRepoProvider().save(entry(entryUuid(2), kTask, 60));  // saved unchanged
    QCOMPARE(changed.count(), 0);
    timeEntriesRepoProvider().remove(entryUuid(3));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(sums.sum(kOther), 60);

    // A reload (a sync pass) signals only the sums that differ.
    changed.clear();
    // The list is read anew, but the sums come out the same, so cards that watch them have no
    // reason to derive again.
    timeEntriesRepoProvider().reload();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(sums.sum(kTask), 780);

    // A sync's merge in place: one entry changed, one removed.
    const TimeEntry longer = entry(entryUuid(2), kTask, 120);
    const TimeEntry gone = entry(entryUuid(5), kOther, 60);
    // The two records differ in one flag, which marks the second as deleted. Entry 2 grows by 60
    // to give 840, and entry 5 was the last one of kOther, whose sum falls to 0 and is still
    // signalled.
    timeEntriesRepoProvider().applyStored(
        {StoredRecord{longer.uuid, longer.toMap(), 1, false, false, false},
         StoredRecord{gone.uuid, gone.toMap(), 1, true, false, false}});
    QCOMPARE(sums.sum(kTask), 840);
    QCOMPARE(sums.sum(kOther), 0);
    QCOMPARE(changed.count(), 2);
}

void TestTaskTile::sumsFollowChangesToAListOutOfKeyOrder_data() {
    QTest::addColumn<bool>("reloaded");
    QTest::newRow("saved newest key first") << false;
    QTest::newRow("the same list read again in key order") << true;
}

// Sums made over a list first, then the list changed: each sum stays what a
// count over the list gives.
void TestTaskTile::sumsFollowChangesToAListOutOfKeyOrder() {
    QFETCH(bool, reloaded);
    openStore();
    auto& repo = timeEntriesRepoProvider();
    // Saving from 9 down to 0 puts the list out of key order unless it is reloaded. Entries 0, 3,
    // 6 and 9 go to kTask (258 seconds), the rest to kOther (387). The durations all differ, so
    // mixing up two entries shows in the sums.
    for (int i = 9; i >= 0; --i) repo.save(entry(entryUuid(i), i % 3 ? kOther : kTask, 60 + i));
    if (reloaded) repo.reload();
    // An object of its own instead of the shared one, so that it is certainly made over the list
    // in the order this row asks for.
    TimeEntrySums sums(repo);
    // The plain count that the sums are held against; it reads the list anew at each call and so
    // follows the changes below.
    const auto counted = [&repo](const QString& task) {
        qint64 total = 0;
        for (const TimeEntry& e : repo.items())
            if (e.taskUuid == task) total += e.durationSeconds;
        return total;
    };
    QSignalSpy changed(&sums, &TimeEntrySums::sumChanged);
    QCOMPARE(sums.sum(kTask), counted(kTask));
    QCOMPARE(sums.sum(kOther), counted(kOther));

    // Entry 3 takes its 63 seconds away from kTask and brings 1000 to kOther.
    repo.save(entry(entryUuid(3), kOther, 1000));  // moved to the other task
    QCOMPARE(changed.count(), 2);
    QCOMPARE(sums.sum(kTask), counted(kTask));
    QCOMPARE(sums.sum(kOther), counted(kOther));
    repo.remove(entryUuid(4));
    repo.save(entry(entryUuid(20), kTask, 5));
    TimeEntry untasked = entry(entryUuid(6), kTask, 7);
    // An entry without a task leaves kTask and joins no other sum, so this save signals once. With
    // the move (2), the removal (1) and the new entry (1) that makes the 5 signals checked below.
    untasked.taskUuid.reset();
    repo.save(untasked);
    QCOMPARE(sums.sum(kTask), counted(kTask));
    QCOMPARE(sums.sum(kOther), counted(kOther));
    QCOMPARE(changed.count(), 5);
}

// Synced entries may name their task in any text: a uuid in capitals, one
// a digit short, one with a letter past f, a plus or braces, or no uuid at all.
// Each is its own task, summed as a count over the list sums it, also
// among hundreds of tasks and with an entry uuid kept twice.
void TestTaskTile::sumsKeepEveryFormOfTaskKeyApart() {
    openStore();
    // The keys with the letter g, the plus and the braces are 36 characters long like a real uuid,
    // so a check of the length alone would take them for one.
    const QStringList keys{kTask,
                           kTask.toUpper(),
                           kTask.left(35),
                           QStringLiteral("55555555-5555-4555-8555-55555555555g"),
                           QStringLiteral("55555555+5555-4555-8555-555555555555"),
                           u'{' + kTask.left(34) + u'}',
                           QStringLiteral("task one")};
    for (int i = 0; i < 600; ++i) {
        // The first 400 entries go round the listed keys. The last 200 get a task each, with a
        // hexadecimal number in front: entry 400 gives 00000000 and entry 599 gives 000000c7.
        const QString task = i < 400 ? keys[i % keys.size()]
                                     : QStringLiteral("%1-0000-4000-8000-000000000000")
                                           .arg(i - 400, 8, 16, QLatin1Char('0'));
        // Written straight to the store and not through the repository, which is why the
        // repository has to reload before it is used.
        LocalStore::put(QString::fromLatin1(TimeEntry::kCollection), entryUuid(i),
                        entry(entryUuid(i), task, 60 + i).toMap());
    }
    auto& repo = timeEntriesRepoProvider();
    repo.reload();
    // One uuid twice, out of key order: counted once.
    repo.save(entry(entryUuid(7), keys[1], 5));
    // Remembers the entry uuids it has added, so an entry that is in the list twice for one task
    // counts once, with the value that comes first.
    const auto counted = [&repo](const QString& task) {
        qint64 total = 0;
        QSet<QString> seen;
        for (const TimeEntry& e : repo.items()) {
            if (e.taskUuid != task || seen.contains(e.uuid)) continue;
            seen.insert(e.uuid);
            total += e.durationSeconds;
        }
        return total;
    };
    // The first pass takes the list as the last save left it, the second after a reload. New sums
    // are made in both, as the order at that moment is what matters.
    for (const bool inKeyOrder : {false, true}) {
        if (inKeyOrder) repo.reload();
        TimeEntrySums sums(repo);
        for (const QString& key : keys) QCOMPARE(sums.sum(key), counted(key));
        // Samples the numbered tasks at 0, 37, 74, 111, 148 and 185 instead of going through the
        // 200.
        for (int t = 0; t < 200; t += 37) {
            const QString key =
                QStringLiteral("%1-0000-4000-8000-000000000000").arg(t, 8, 16, QLatin1Char('0'));
            // Guards the comparison that follows: with a wrongly built key both sides would be 0
            // and agree.
            QVERIFY(counted(key) > 0);
            QCOMPARE(sums.sum(key), counted(key));
        }
        // Each task named in the list apart, the 200 uuids among them.
        QSet<QString> named;
        for (const TimeEntry& e : repo.items())
            if (e.taskUuid) named.insert(*e.taskUuid);
        QVERIFY(named.size() >= 200 + 4);
        // Catches keys that were merged or split even where the sums sampled above happen to
        // agree.
        QCOMPARE(sums.taskCount(), named.size());
    }
}

// Both tasks are in the same project and differ in their uuid, so a tile that reacted to the whole
// list would be caught by the changes to the other one.
void TestTaskTile::tileRederivesOnlyForItsOwnChanges() {
    openStore();
    Project project;
    project.uuid = kProject;
    project.title = QStringLiteral("Site");
    projectsRepoProvider().save(project);
    TaskItem task;
    task.uuid = kTask;
    task.title = QStringLiteral("Hero");
    task.projectUuid = kProject;
    task.createdAt = kNow;
    tasksRepoProvider().save(task);
    TaskItem other = task;
    other.uuid = kOther;
    tasksRepoProvider().save(other);

    TaskTilePresenter tile;
    tile.setUuid(kTask);
    QCOMPARE(tile.title(), QStringLiteral("Hero"));
    QCOMPARE(tile.projectTitle(), QStringLiteral("Site"));
    // Counts from here on, after setUuid() has derived the first card.
    QSignalSpy cardChanges(&tile, &TaskTilePresenter::cardChanged);

    other.title = QStringLiteral("changed");
    tasksRepoProvider().save(other);
    timeEntriesRepoProvider().save(entry(entryUuid(1), kOther, 60));
    QCOMPARE(cardChanges.count(), 0);

    timeEntriesRepoProvider().save(entry(entryUuid(2), kTask, 90));
    QCOMPARE(cardChanges.count(), 1);
    QCOMPARE(tile.timeText(), Formats::duration(90));

    // Its project goes: no name, but the start button stays.
    projectsRepoProvider().remove(kProject);
    QCOMPARE(cardChanges.count(), 2);
    QVERIFY(tile.projectTitle().isEmpty());
    // The task still names the project that was removed, and the start button goes by that and not
    // by the project's record.
    QVERIFY(tile.canStartTimer());

    tasksRepoProvider().remove(kTask);
    QVERIFY(!tile.exists());
}

void TestTaskTile::onlyTheTimedTasksCardFollowsTheBeat() {
    openStore();
    TaskItem task;
    task.uuid = kTask;
    task.projectUuid = kProject;
    task.createdAt = kNow;
    tasksRepoProvider().save(task);
    // The same value is saved again under another uuid, which makes a second task with the same
    // project.
    task.uuid = kOther;
    tasksRepoProvider().save(task);

    TaskTilePresenter timed;
    timed.setUuid(kTask);
    TaskTilePresenter idle;
    idle.setUuid(kOther);
    // The clock still stands at kNow, so the timer starts there and the elapsed time equals the
    // seconds added below.
    waitForTask(timerProvider().start(kProject, kTask));
    QVERIFY(timed.canStopTimer());
    QCOMPARE(timed.timeIcon(), QStringLiteral("play_arrow"));
    QVERIFY(idle.canStartTimer());

    // Taken after the start, because starting the timer changes the timed card as well; from here
    // the difference comes from the beats.
    const int timedBefore = timed.derivations();
    const int idleBefore = idle.derivations();
    for (int i = 1; i <= 3; ++i) {
        // The clock has to move before the beat, as the card reads the time when the beat makes it
        // derive. Beats are sent by hand, so the test does not wait for real seconds.
        m_now = kNow.addSecs(i);
        timerTickProvider().beatForTesting();
    }
    QCOMPARE(timed.derivations() - timedBefore, 3);
    QCOMPARE(idle.derivations(), idleBefore);
    QCOMPARE(timed.timeText(), Formats::duration(3));

    // The icon shows the state and not what a click would do: play_arrow while running, pause
    // while paused. A paused timer does not grow, so the next beat must not derive the card again.
    waitForTask(timerProvider().pause());
    QCOMPARE(timed.timeIcon(), QStringLiteral("pause"));
    const int paused = timed.derivations();
    timerTickProvider().beatForTesting();
    QCOMPARE(timed.derivations(), paused);
    // With the timer gone the card falls back to the start button, since the task is open and
    // names a project.
    waitForTask(timerProvider().discard());
    QVERIFY(timed.canStartTimer());
}

KORVALT_TEST_MAIN(TestTaskTile)

}  // namespace tst_task_tile
#include "tst_task_tile.moc"
