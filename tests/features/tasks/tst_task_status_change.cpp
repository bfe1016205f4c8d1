// Status changes of a task: the finish time, the haptics, the next occurrence
// of a repeating task, and a double click making only one.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/shared/task_status_change.h"
#include "core/utils/device_clock.h"
#include "core/utils/haptics.h"
#include "core/utils/provider_registry.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QTest>

#include <memory>

namespace tst_task_status_change {

namespace {

// The clock stands still at this moment, so a finish time can be compared exactly and "a week
// after today" is 17 May.
const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
const QString kUuid = QStringLiteral("33333333-3333-4333-8333-333333333333");

}  // namespace

// The tests drive setTaskStatus() against a real repository on a fresh store, and read the outcome
// from the stored task, the number of tasks and the haptics collected on the way.
class TestTaskStatusChange : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init();
    void cleanup();

    void doneAtFollowsTheStatus_data();
    void doneAtFollowsTheStatus();
    void hapticsTellFinishedFromMoved_data();
    void hapticsTellFinishedFromMoved();
    void weeklyTaskTickedDoneBringsItsNextOccurrence_data();
    void weeklyTaskTickedDoneBringsItsNextOccurrence();
    void untickingAndTickingAgainMakesAnotherOccurrence();
    void aDoubleClickMakesOneOccurrence();
    void aStaleCopyIsJudgedByTheStoredRecord();

  private:
    // Saves the task and returns the same value, which plays the copy a card holds. The finish
    // time is not tied to the status, so a done task without one can be set up too.
    TaskItem given(TaskStatus status, std::optional<QDateTime> doneAt = std::nullopt) {
        TaskItem t;
        t.uuid = kUuid;
        t.title = QStringLiteral("Weekly report");
        t.status = status;
        t.doneAt = doneAt;
        t.createdAt = kNow.addDays(-10);
        tasksRepoProvider().save(t);
        return t;
    }
    // Returns a copy, so the value stays as it was read when the list changes later. The task must
    // exist, as the result of the lookup is not checked.
    [[nodiscard]] TaskItem stored() const { return *tasksRepoProvider().byUuid(kUuid); }

    std::unique_ptr<StoreFixture> m_store;
    // Kinds in the order they were played; the tests compare the whole list, so an extra haptic
    // fails as surely as a missing one.
    QList<Haptics::Kind> m_haptics;
};

// The store is opened before a test touches a repository. The haptics sink captures this object,
// so cleanup() has to take it out again.
void TestTaskStatusChange::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    DeviceClock::setSourceForTesting([] { return kNow; });
    m_haptics.clear();
    Haptics::setSinkForTesting([this](Haptics::Kind kind) { m_haptics.append(kind); });
}

// The providers are reset while the store is still there, since the repositories work on it; the
// store goes last.
void TestTaskStatusChange::cleanup() {
    Providers::resetForTesting();
    Haptics::setSinkForTesting({});
    DeviceClock::setSourceForTesting({});
    m_store.reset();
}

// Statuses travel as int and are cast back in the test. An invalid date stands for "no finish
// time" in both date columns.
void TestTaskStatusChange::doneAtFollowsTheStatus_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<QDateTime>("doneAt");
    QTest::addColumn<int>("to");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime earlier = kNow.addDays(-3);
    const QDateTime none;
    QTest::newRow("ticked: now") << int(TaskStatus::todo) << none << int(TaskStatus::done) << kNow;
    // Setting done on a done task must keep the time three days back: the finish time marks the
    // change to done, not the latest click.
    QTest::newRow("done again: kept")
        << int(TaskStatus::done) << earlier << int(TaskStatus::done) << earlier;
    QTest::newRow("unticked: cleared")
        << int(TaskStatus::done) << earlier << int(TaskStatus::todo) << none;
    QTest::newRow("blocked: cleared")
        << int(TaskStatus::done) << earlier << int(TaskStatus::blocked) << none;
}

void TestTaskStatusChange::doneAtFollowsTheStatus() {
    QFETCH(int, from);
    QFETCH(QDateTime, doneAt);
    QFETCH(int, to);
    QFETCH(QDateTime, expected);
    // Turns the invalid date of the table into an empty optional; the check below goes the other
    // way, so a cleared finish time equals an invalid date.
    const TaskItem t =
        given(TaskStatus(from), doneAt.isValid() ? std::optional(doneAt) : std::nullopt);
    waitForTask(setTaskStatus(t, TaskStatus(to)));
    QCOMPARE(stored().status, TaskStatus(to));
    QCOMPARE(stored().doneAt.value_or(QDateTime()), expected);
    // The task does not repeat, so ticking it done must not add a second one.
    QCOMPARE(tasksRepoProvider().items().size(), std::size_t(1));
}

// Reaching done gives the stronger impact, another real change gives the light click, and a status
// set to itself gives none.
void TestTaskStatusChange::hapticsTellFinishedFromMoved_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<Haptics::Kind>>("haptics");
    QTest::newRow("todo to doing")
        << int(TaskStatus::todo) << int(TaskStatus::doing) << QList{Haptics::Kind::SelectionClick};
    QTest::newRow("doing to done")
        << int(TaskStatus::doing) << int(TaskStatus::done) << QList{Haptics::Kind::MediumImpact};
    QTest::newRow("same status") << int(TaskStatus::blocked) << int(TaskStatus::blocked)
                                 << QList<Haptics::Kind>{};
    QTest::newRow("done to todo") << int(TaskStatus::done) << int(TaskStatus::todo)
                                  << QList{Haptics::Kind::SelectionClick};
}

void TestTaskStatusChange::hapticsTellFinishedFromMoved() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<Haptics::Kind>, haptics);
    const TaskItem t = given(TaskStatus(from));
    // Read before the change, as the number to beat. The device clock gives the same time for both
    // saves, so the rise checked below cannot come from it.
    const qint64 before = LocalStore::record(QStringLiteral("tasks"), kUuid)->updatedMs;
    waitForTask(setTaskStatus(t, TaskStatus(to)));
    QCOMPARE(m_haptics, haptics);
    // Even an unchanged status is saved again, to be synced.
    const auto record = LocalStore::record(QStringLiteral("tasks"), kUuid);
    QVERIFY(record->dirty);
    QVERIFY(record->updatedMs > before);
}

// A due date still ahead moves by one week and keeps its time: 14 May 9:30 gives 21 May 9:30. A
// past or empty one counts from today, 10 May, and lands on 17 May at midnight, so the 9:30 of 1
// April is dropped.
void TestTaskStatusChange::weeklyTaskTickedDoneBringsItsNextOccurrence_data() {
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QDateTime>("next");
    const QDateTime future(QDate(2024, 5, 14), QTime(9, 30));
    QTest::newRow("future due date") << future << future.addDays(7);
    QTest::newRow("past due date: a week after today")
        << QDateTime(QDate(2024, 4, 1), QTime(9, 30)) << QDateTime(QDate(2024, 5, 17), QTime(0, 0));
    QTest::newRow("no due date: a week after today")
        << QDateTime() << QDateTime(QDate(2024, 5, 17), QTime(0, 0));
}

void TestTaskStatusChange::weeklyTaskTickedDoneBringsItsNextOccurrence() {
    QFETCH(QDateTime, due);
    QFETCH(QDateTime, next);
    TaskItem t;
    t.uuid = kUuid;
    t.title = QStringLiteral("Backup");
    t.note = QStringLiteral("all boxes");
    t.projectUuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    t.priority = TaskPriority::high;
    t.estimateMinutes = 45;
    t.repeat = TaskRepeat::weekly;
    t.dueAt = due.isValid() ? std::optional(due) : std::nullopt;
    // One item is ticked and one is not, so the test can tell a cleared checklist from one copied
    // as it was.
    t.checklist = {{QStringLiteral("disk"), true}, {QStringLiteral("cloud"), false}};
    t.attachments = {{QStringLiteral("44444444-4444-4444-8444-444444444444"),
                      QStringLiteral("log.txt"), QStringLiteral("text/plain"), 10}};
    t.createdAt = kNow.addDays(-20);
    tasksRepoProvider().save(t);

    waitForTask(setTaskStatus(t, TaskStatus::done));

    const auto& items = tasksRepoProvider().items();
    QCOMPARE(items.size(), std::size_t(2));
    QCOMPARE(stored().status, TaskStatus::done);
    // The order of the list is not relied on: the occurrence is the task whose uuid is not the
    // original's.
    const TaskItem& occurrence = items[0].uuid == kUuid ? items[1] : items[0];
    QCOMPARE(occurrence.status, TaskStatus::todo);
    QCOMPARE(occurrence.dueAt.value_or(QDateTime()), next);
    QCOMPARE(occurrence.title, t.title);
    QCOMPARE(occurrence.note, t.note);
    QCOMPARE(occurrence.projectUuid, t.projectUuid);
    QCOMPARE(occurrence.priority, t.priority);
    QCOMPARE(occurrence.estimateMinutes, t.estimateMinutes);
    // The items come along, but with their ticks cleared. Files and the finish time do not come
    // along.
    QCOMPARE(occurrence.checklist, QList<ChecklistItem>({{QStringLiteral("disk"), false},
                                                         {QStringLiteral("cloud"), false}}));
    QVERIFY(occurrence.attachments.isEmpty());
    QVERIFY(!occurrence.doneAt);
    // One haptic for the click; saving the occurrence must not add another.
    QCOMPARE(m_haptics, QList{Haptics::Kind::MediumImpact});
}

void TestTaskStatusChange::untickingAndTickingAgainMakesAnotherOccurrence() {
    TaskItem t = given(TaskStatus::todo);
    t.repeat = TaskRepeat::weekly;
    tasksRepoProvider().save(t);
    waitForTask(setTaskStatus(t, TaskStatus::done));
    waitForTask(setTaskStatus(t, TaskStatus::todo));
    waitForTask(setTaskStatus(t, TaskStatus::done));
    QCOMPARE(tasksRepoProvider().items().size(), std::size_t(3));
}

void TestTaskStatusChange::aDoubleClickMakesOneOccurrence() {
    TaskItem t = given(TaskStatus::todo);
    t.repeat = TaskRepeat::daily;
    tasksRepoProvider().save(t);
    // Both clicks hand the card's value from before the first save landed.
    auto first = setTaskStatus(t, TaskStatus::done);
    auto second = setTaskStatus(t, TaskStatus::done);
    waitForTask(std::move(first));
    waitForTask(std::move(second));
    QCOMPARE(tasksRepoProvider().items().size(), std::size_t(2));
    QCOMPARE(m_haptics, QList{Haptics::Kind::MediumImpact});
    // The mark for a running change has to be gone after both calls, or later clicks on this task
    // could be taken for repeats.
    QVERIFY(!taskStatusChangeRunning(kUuid));
}

void TestTaskStatusChange::aStaleCopyIsJudgedByTheStoredRecord() {
    TaskItem stale = given(TaskStatus::todo);
    stale.repeat = TaskRepeat::weekly;
    tasksRepoProvider().save(stale);
    TaskItem current = stale;
    current.status = TaskStatus::done;
    current.doneAt = kNow.addDays(-1);
    current.title = QStringLiteral("renamed elsewhere");
    tasksRepoProvider().save(current);

    waitForTask(setTaskStatus(stale, TaskStatus::done));
    QCOMPARE(tasksRepoProvider().items().size(), std::size_t(1));
    QCOMPARE(stored().title, QStringLiteral("renamed elsewhere"));
    QCOMPARE(stored().doneAt, current.doneAt);
    QVERIFY(m_haptics.isEmpty());
}

KORVALT_TEST_MAIN(TestTaskStatusChange)

}  // namespace tst_task_status_change
#include "tst_task_status_change.moc"
