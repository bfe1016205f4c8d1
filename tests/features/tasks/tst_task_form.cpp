// The task form's working state and save: defaults, checks, the next
// occurrence of a repeating task, presets, offered projects, a second tap,
// a write that fails, the estimate that must not overflow, checklist text
// typed but not added, the time card that follows only its own timer, the
// page the body shows, and the choices the chips and pickers repeat.
#include "core/db/box.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/labels/task_labels.h"
#include "core/notifications/reminders.h"
#include "core/platform/local_notifications.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "features/tasks/task_form_controller.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_task_form {

namespace {

// DeviceClock returns this moment in each test, so createdAt and doneAt stamps can be compared
// exactly.
const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
const QString kTask = QStringLiteral("33333333-3333-4333-8333-333333333333");
// init() saves this project as active and the next one as done. Tests use the pair to tell the
// projects a form offers freely from one it offers only because the task already has it.
const QString kOpen = QStringLiteral("44444444-4444-4444-8444-444444444444");
const QString kClosed = QStringLiteral("55555555-5555-4555-8555-555555555555");

Project project(const QString& uuid, const QString& title, ProjectStatus status) {
    Project p;
    p.uuid = uuid;
    p.title = title;
    p.status = status;
    return p;
}

}  // namespace

// Drives TaskFormController as the sheet does: open() with a task id, a preset project and a
// preset due date, then setters, then save(). The result is read back through tasksRepoProvider(),
// and QSignalSpy counts what the form emits. Each test and each data row gets a fresh store, clock
// and pair of projects from init(), so record counts can be exact.
class TestTaskForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init();
    void cleanup();

    void newTaskWithOnlyATitleHasTheDefaults();
    void blankTitleSavesNothingAndShowsTheTaskTab();
    void saveCases_data();
    void saveCases();
    void presetsFillOnlyWhatTheTaskLacks_data();
    void presetsFillOnlyWhatTheTaskLacks();
    void closedProjectIsOfferedAndMissingOneCleared();
    void aSecondTapMakesOneOccurrence();
    void aFailedWriteKeepsTheFormOpenWithItsState();
    void aTaskDeletedWhileTheSheetIsOpenStaysDeleted();
    void estimateIsCappedAndChecked_data();
    void estimateIsCappedAndChecked();
    void estimateIsWrittenInTheInterfacesDigits();
    void quietCounterShowsFromEightyPercent_data();
    void quietCounterShowsFromEightyPercent();
    void checklistAddsTrimmedAndCopiesAsLines();
    void checklistTextNotAddedOutlivesTabsAndIsNotSaved();
    void theTimeCardFollowsOnlyThisTasksTimer();
    void thePageFollowsTheTabUnderTheOverview();
    void aNewTaskHasNoOverviewPage();
    void choicesListEveryValueOnceInOrder_data();
    void choicesListEveryValueOnceInOrder();
    void theProjectPickerOffersNoProjectFirst();

  private:
    // Writes a task straight to the repository, past the form, as the state found when a form
    // opens. Call it before open(). It reuses kTask, so a test that needs a second task has to
    // change the uuid itself.
    TaskItem given(TaskStatus status, TaskRepeat repeat = TaskRepeat::none) {
        TaskItem t;
        t.uuid = kTask;
        t.title = QStringLiteral("Weekly report");
        t.status = status;
        t.repeat = repeat;
        // Due on 11 May at 10:00. Tests about missing fields have to clear this date themselves.
        t.dueAt = kNow.addDays(1);
        t.createdAt = kNow.addDays(-10);
        // 8 May, deliberately not kNow, so a doneAt that was kept can be told from one stamped by
        // save().
        if (status == TaskStatus::done) t.doneAt = kNow.addDays(-2);
        tasksRepoProvider().save(t);
        return t;
    }
    std::unique_ptr<StoreFixture> m_store;
};

// The store has to be open before the projects are saved through their repository.
void TestTaskForm::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    DeviceClock::setSourceForTesting([] { return kNow; });
    projectsRepoProvider().save(project(kOpen, QStringLiteral("Site"), ProjectStatus::active));
    projectsRepoProvider().save(project(kClosed, QStringLiteral("Old site"), ProjectStatus::done));
}

void TestTaskForm::cleanup() {
    // The providers are reset before the store goes, so that no repository is left working on a
    // closed one.
    Providers::resetForTesting();
    DeviceClock::setSourceForTesting({});
    m_store.reset();
}

void TestTaskForm::newTaskWithOnlyATitleHasTheDefaults() {
    TaskFormController form;
    // An empty task id opens a new task; the other two arguments are the preset project and due
    // date, both absent here.
    form.open({}, {}, {});
    QVERIFY(form.isNew());
    // A new task has its id as soon as the form opens, which is what lets the tests find the
    // record after save().
    QVERIFY(!form.taskUuid().isEmpty());
    form.setTitle(QStringLiteral("  Call the client  "));
    QVERIFY(form.save());
    const auto saved = tasksRepoProvider().byUuid(form.taskUuid());
    QVERIFY(saved);
    // The title is stored without the blanks typed around it.
    QCOMPARE(saved->title, QStringLiteral("Call the client"));
    QCOMPARE(saved->status, TaskStatus::todo);
    QCOMPARE(saved->priority, TaskPriority::medium);
    QCOMPARE(saved->projectUuid, std::nullopt);
    QCOMPARE(saved->dueAt, std::nullopt);
    QCOMPARE(saved->estimateMinutes, 0);
    QCOMPARE(saved->repeat, TaskRepeat::none);
    QVERIFY(saved->checklist.isEmpty());
    QVERIFY(saved->attachments.isEmpty());
    // The creation time comes from DeviceClock, otherwise it could not equal kNow.
    QCOMPARE(saved->createdAt, kNow);
    QCOMPARE(saved->doneAt, std::nullopt);
}

void TestTaskForm::blankTitleSavesNothingAndShowsTheTaskTab() {
    TaskFormController form;
    form.open({}, {}, {});
    // Starts on another tab, so the return to tab 0, where the title is, can be seen.
    form.setSelectedTab(2);
    form.setTitle(QStringLiteral("   "));
    QVERIFY(!form.save());
    QCOMPARE(form.selectedTab(), 0);
    QVERIFY(tasksRepoProvider().items().empty());
    // A refused save must release the busy state, or the user could not correct the title and try
    // again.
    QVERIFY(!form.busy());
}

// Columns from, repeat and to hold enumeration values as ints. The records column counts the tasks
// in the store after one save: two means that a next occurrence was created as well.
void TestTaskForm::saveCases_data() {
    QTest::addColumn<int>("from");  // -1: a new task
    QTest::addColumn<int>("repeat");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("doneAtKept");

    QTest::newRow("new, done and weekly: two records")
        << -1 << int(TaskRepeat::weekly) << int(TaskStatus::done) << 2 << false;
    QTest::newRow("open, done and daily: two records")
        << int(TaskStatus::doing) << int(TaskRepeat::daily) << int(TaskStatus::done) << 2 << false;
    QTest::newRow("done without repeat: one")
        << int(TaskStatus::todo) << int(TaskRepeat::none) << int(TaskStatus::done) << 1 << false;
    // Only the step into done creates an occurrence. Saving a task that was done before must
    // neither repeat it again nor move its doneAt.
    QTest::newRow("already done and weekly: one, doneAt kept")
        << int(TaskStatus::done) << int(TaskRepeat::weekly) << int(TaskStatus::done) << 1 << true;
    QTest::newRow("done to doing: doneAt cleared")
        << int(TaskStatus::done) << int(TaskRepeat::weekly) << int(TaskStatus::doing) << 1 << false;
}

void TestTaskForm::saveCases() {
    QFETCH(int, from);
    QFETCH(int, repeat);
    QFETCH(int, to);
    QFETCH(int, records);
    QFETCH(bool, doneAtKept);

    std::optional<TaskItem> before;
    // The stored task is kept in a local copy, so that its original doneAt is still there to
    // compare with after the save.
    if (from >= 0) before = given(TaskStatus(from), TaskRepeat(repeat));
    TaskFormController form;
    form.open(before ? before->uuid : QString(), {}, {});
    // A new task starts without a title and would be refused; a stored one already has this same
    // title.
    form.setTitle(QStringLiteral("Weekly report"));
    form.setRepeat(repeat);
    form.setStatus(to);
    QVERIFY(form.save());
    QCOMPARE(int(tasksRepoProvider().items().size()), records);
    const auto saved = *tasksRepoProvider().byUuid(form.taskUuid());
    // Three outcomes: a task not done has no doneAt, one that was done before keeps 8 May, and one
    // that has just become done gets kNow.
    if (TaskStatus(to) != TaskStatus::done)
        QCOMPARE(saved.doneAt, std::nullopt);
    else if (doneAtKept)
        QCOMPARE(saved.doneAt, before->doneAt);
    else
        QCOMPARE(saved.doneAt, std::optional(kNow));
    if (records == 2) {
        const auto& items = tasksRepoProvider().items();
        // With exactly two records, the one whose id differs from the form's is the next
        // occurrence, so the search cannot run off the end.
        const auto next = std::find_if(items.begin(), items.end(),
                                       [&](const TaskItem& t) { return t.uuid != saved.uuid; });
        // The occurrence starts open again, even though it was made from a task saved as done.
        QCOMPARE(next->status, TaskStatus::todo);
        QCOMPARE(next->title, saved.title);
    }
}

// Presets are what the caller proposes when it opens the sheet. They apply to a new task and to
// empty fields of a saved one, but never replace a stored value.
void TestTaskForm::presetsFillOnlyWhatTheTaskLacks_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("taskHasFields");
    QTest::addColumn<bool>("presetUsed");
    QTest::newRow("new task") << false << false << true;
    QTest::newRow("saved task lacking both") << true << false << true;
    QTest::newRow("saved task with both") << true << true << false;
}

void TestTaskForm::presetsFillOnlyWhatTheTaskLacks() {
    QFETCH(bool, existing);
    QFETCH(bool, taskHasFields);
    QFETCH(bool, presetUsed);
    // 1 June differs from both dates a task can have here, 11 May from given() and 13 May from
    // this test, so the source of the form's value is never in doubt.
    const QDateTime presetDue(QDate(2024, 6, 1), QTime(0, 0));
    const QString other = QStringLiteral("66666666-6666-4666-8666-666666666666");
    projectsRepoProvider().save(project(other, QStringLiteral("Other"), ProjectStatus::active));
    if (existing) {
        TaskItem t = given(TaskStatus::todo);
        // given() always sets a due date, so the row for a lacking task has to remove it and save
        // once more.
        t.dueAt = taskHasFields ? std::optional(kNow.addDays(3)) : std::nullopt;
        t.projectUuid = taskHasFields ? std::optional(other) : std::nullopt;
        tasksRepoProvider().save(t);
    }
    TaskFormController form;
    form.open(existing ? kTask : QString(), kOpen, QVariant(presetDue));
    QCOMPARE(form.projectUuid(), presetUsed ? kOpen : other);
    QCOMPARE(*form.dueAt(), presetUsed ? presetDue : kNow.addDays(3));
}

// The form offers active projects plus the one the task already has, even if that one is closed.
// Without this the picker could not show the current value. A project that no longer exists is
// cleared instead.
void TestTaskForm::closedProjectIsOfferedAndMissingOneCleared() {
    TaskItem t = given(TaskStatus::todo);
    t.projectUuid = kClosed;
    tasksRepoProvider().save(t);
    TaskFormController form;
    form.open(kTask, {}, {});
    QCOMPARE(form.projectUuid(), kClosed);
    const QVariantList options = form.projectOptions();
    QCOMPARE(options.size(), 2);
    // The active project comes first and the closed one follows.
    QCOMPARE(options[0].toMap().value("value").toString(), kOpen);
    QCOMPARE(options[1].toMap().value("value").toString(), kClosed);

    // No project has this id. The change goes to the repository, so a second form is opened to
    // read it.
    t.projectUuid = QStringLiteral("77777777-7777-4777-8777-777777777777");
    tasksRepoProvider().save(t);
    TaskFormController gone;
    gone.open(kTask, {}, {});
    QCOMPARE(gone.projectUuid(), QString());
    // Only the active project is left: the closed one was offered just because the task held it.
    QCOMPARE(gone.projectOptions().size(), 1);
}

void TestTaskForm::aSecondTapMakesOneOccurrence() {
    given(TaskStatus::todo, TaskRepeat::weekly);
    TaskFormController form;
    form.open(kTask, {}, {});
    form.setStatus(int(TaskStatus::done));
    QVERIFY(form.save());
    // The form is finished after a successful save. A second one has to be refused, or a double
    // tap would create another weekly task: two records are right, the done task and its
    // successor, and three would be wrong.
    QVERIFY(!form.save());
    QCOMPARE(int(tasksRepoProvider().items().size()), 2);
}

// The form holds a full copy of the task, so writing it would bring the deleted record back.
// save() has to notice the deletion, report it and ask the sheet to close.
void TestTaskForm::aTaskDeletedWhileTheSheetIsOpenStaysDeleted() {
    given(TaskStatus::todo);
    TaskFormController form;
    form.open(kTask, {}, {});
    form.setTitle(QStringLiteral("Weekly report, edited"));
    tasksRepoProvider().remove(kTask);
    // The spies are made after the removal, so they count only what save() itself emits.
    QSignalSpy failed(&form, &TaskFormController::failed);
    QSignalSpy saved(&form, &TaskFormController::saved);
    QSignalSpy closing(&form, &TaskFormController::closeRequested);

    QVERIFY(!form.save());

    QVERIFY(!tasksRepoProvider().byUuid(kTask));
    QVERIFY(tasksRepoProvider().items().empty());
    QCOMPARE(failed.count(), 1);
    // The signal carries a text key, not a translated sentence.
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("common.deleted_meanwhile"));
    QCOMPARE(saved.count(), 0);
    // The sheet closes although nothing was saved, because there is no task left to edit. After a
    // failed write it stays open.
    QCOMPARE(closing.count(), 1);
    QVERIFY(!form.busy());
}

void TestTaskForm::aFailedWriteKeepsTheFormOpenWithItsState() {
    TaskFormController form;
    form.open({}, kOpen, {});
    form.setTitle(QStringLiteral("Invoice layout"));
    form.setNote(QStringLiteral("two columns"));
    // This spy listens to saved, which must stay silent while the write fails and fire once on the
    // retry.
    QSignalSpy closing(&form, &TaskFormController::saved);
    {
        // The disk is full when the task is written.
        FileSizeLimit full(long(LocalStore::box(QStringLiteral("tasks")).fileSize()));
        QVERIFY(!form.save());
    }
    QCOMPARE(closing.count(), 0);
    QVERIFY(!form.busy());
    QVERIFY(tasksRepoProvider().items().empty());
    QCOMPARE(form.title(), QStringLiteral("Invoice layout"));
    QCOMPARE(form.note(), QStringLiteral("two columns"));
    // With room again the same sheet saves its task, once.
    QVERIFY(form.save());
    QCOMPARE(closing.count(), 1);
    QCOMPARE(int(tasksRepoProvider().items().size()), 1);
    // The preset project survived the failed attempt along with the typed text.
    QCOMPARE(tasksRepoProvider().items().front().projectUuid, kOpen);
}

// Six digits are the most an estimate may have. The toast column holds the key that failed must
// carry, and is not used for rows that save.
void TestTaskForm::estimateIsCappedAndChecked_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QString>("toast");
    const QString invalid = QStringLiteral("validation.estimate_invalid");
    // An estimate is optional: an empty or blank field is stored as 0 minutes.
    QTest::newRow("empty") << "" << true << qint64(0) << QString();
    QTest::newRow("blanks") << "  " << true << qint64(0) << QString();
    QTest::newRow("six digits") << "999999" << true << qint64(999999) << QString();
    // One digit over the limit is refused, not cut down to 999999.
    QTest::newRow("seven digits") << "1000000" << false << qint64(0) << invalid;
    // Twenty digits are more than a 64-bit integer can hold, since its largest value has nineteen.
    // The text must be refused before it can wrap to some other number.
    QTest::newRow("a long digit string") << "99999999999999999999" << false << qint64(0) << invalid;
    QTest::newRow("not digits") << "12a" << false << qint64(0) << invalid;
    // A fraction gets a message of its own, because the user typed a number but not a whole one.
    QTest::newRow("a fraction") << "2.5" << false << qint64(0)
                                << QStringLiteral("common.whole_number_only");
}

void TestTaskForm::estimateIsCappedAndChecked() {
    QFETCH(QString, text);
    QFETCH(bool, saves);
    QFETCH(qint64, minutes);
    QFETCH(QString, toast);
    TaskFormController form;
    form.open({}, {}, {});
    form.setTitle(QStringLiteral("Estimate"));
    form.setEstimateText(text);
    QSignalSpy failed(&form, &TaskFormController::failed);
    QCOMPARE(form.save(), saves);
    if (saves) {
        QCOMPARE(tasksRepoProvider().byUuid(form.taskUuid())->estimateMinutes, minutes);
    } else {
        // A refused estimate stops the whole save; the task is not stored with the estimate left
        // out.
        QVERIFY(tasksRepoProvider().items().empty());
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), toast);
    }
}

// Under fa the estimate opens in Persian digits, as the other whole-number
// fields, and what is typed in them is read back.
void TestTaskForm::estimateIsWrittenInTheInterfacesDigits() {
    localizationProvider().setLanguage(QStringLiteral("fa"));
    // The language is shared by the whole process. The guard restores it even when a failed check
    // returns early, which a plain call at the end would not do.
    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    TaskFormController form;
    form.open({}, {}, {});
    form.setTitle(QStringLiteral("Estimate"));
    // These are the Persian digits four and five, so the stored number is 45.
    form.setEstimateText(QStringLiteral("۴۵"));
    QVERIFY(form.save());
    const QString uuid = form.taskUuid();
    QCOMPARE(tasksRepoProvider().byUuid(uuid)->estimateMinutes, qint64(45));
    // A second form reads the task from the store, which shows that the digits are made from the
    // number again and not kept from the typed text.
    TaskFormController again;
    again.open(uuid, {}, {});
    QCOMPARE(again.estimateText(), QStringLiteral("۴۵"));
}

// The limit is 2000 characters and 80 percent of it is 1600, so 1599 shows nothing and 1600 is the
// first length with a counter.
void TestTaskForm::quietCounterShowsFromEightyPercent_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::newRow("1599") << 1599 << "";
    QTest::newRow("1600") << 1600 << "1600/2000";
    QTest::newRow("2000") << 2000 << "2000/2000";
}

void TestTaskForm::quietCounterShowsFromEightyPercent() {
    QFETCH(int, length);
    QFETCH(QString, text);
    QCOMPARE(quietCounterText(length, kTaskNoteLimit), text);
    // A limit of zero means no counter at any length.
    QCOMPARE(quietCounterText(length, 0), QString());
}

void TestTaskForm::checklistAddsTrimmedAndCopiesAsLines() {
    TaskFormController form;
    form.open({}, {}, {});
    // The return value says whether an item was added. Blank text adds none, so the indexes used
    // below start with "a" at 0.
    QVERIFY(!form.addChecklistItem(QStringLiteral("   ")));
    QVERIFY(form.addChecklistItem(QStringLiteral("  a ")));
    QVERIFY(form.addChecklistItem(QStringLiteral("b")));
    form.setChecklistDone(0, true);
    // A ticked box for done and an empty one for open, one item per line, with no line break after
    // the last.
    QCOMPARE(form.checklistCopyText(), QStringLiteral("\u2611 a\n\u2610 b"));
    form.removeChecklistItem(1);
    form.setTitle(QStringLiteral("List"));
    QVERIFY(form.save());
    const auto saved = tasksRepoProvider().byUuid(form.taskUuid());
    // Item 1 was removed, and item 0 keeps its tick through the save.
    QCOMPARE(saved->checklist, (QList<ChecklistItem>{{QStringLiteral("a"), true}}));
}

// The draft is the text in the input field that has not become an item yet. The controller holds
// it, not the page, so it survives while another tab is shown.
void TestTaskForm::checklistTextNotAddedOutlivesTabsAndIsNotSaved() {
    TaskFormController form;
    form.open({}, {}, {});
    form.setTitle(QStringLiteral("List"));
    form.setSelectedTab(2);
    form.setChecklistDraft(QStringLiteral("   "));
    // Adding a blank draft leaves the list empty.
    form.addChecklistDraft();
    QVERIFY(form.checklist().isEmpty());
    form.setChecklistDraft(QStringLiteral("  Call back "));
    form.addChecklistDraft();
    QCOMPARE(form.checklist(), (QList<ChecklistItem>{{QStringLiteral("Call back"), false}}));
    // A successful add empties the field for the next item.
    QVERIFY(form.checklistDraft().isEmpty());

    form.setChecklistDraft(QStringLiteral("Send the invoice"));
    // Leaves the checklist tab and comes back, as a user would.
    form.setSelectedTab(0);
    form.setSelectedTab(2);
    QCOMPARE(form.checklistDraft(), QStringLiteral("Send the invoice"));
    // Saving does not turn the draft into an item: the stored list has only what was added on
    // purpose.
    QVERIFY(form.save());
    const auto saved = tasksRepoProvider().byUuid(form.taskUuid());
    QCOMPARE(saved->checklist, (QList<ChecklistItem>{{QStringLiteral("Call back"), false}}));
}

// The form emits timeChanged when the timer of its own task changes. A timer on another task must
// cause no signal at all, or the card would be rebuilt each second for nothing. State 0 means no
// timer on this task, 1 paused and 2 running.
void TestTaskForm::theTimeCardFollowsOnlyThisTasksTimer() {
    Reminders::resetForTesting();
    // Timer notifications go to the fake for the length of this test. The last two lines undo
    // this, because neither it nor the reminders belong to what cleanup() resets by name.
    FakeLocalNotifications::install();
    TaskItem task = given(TaskStatus::doing);
    task.projectUuid = kOpen;
    tasksRepoProvider().save(task);
    // A copy with the same project and status. Only the id differs, so the form has to compare
    // task ids and not projects.
    TaskItem other = task;
    other.uuid = QStringLiteral("66666666-6666-4666-8666-666666666666");
    tasksRepoProvider().save(other);
    TaskFormController form;
    form.open(kTask, {}, {});
    QVERIFY(form.hasTimeCard());
    QSignalSpy rebuilds(&form, &TaskFormController::timeChanged);

    // Another task's timer: started, ticking, paused, resumed, gone.
    auto& timer = timerProvider();
    waitForTask(timer.start(kOpen, other.uuid));
    // Fires one tick by hand, so the test does not wait for real seconds and the count stays
    // exact.
    timerTickProvider().beatForTesting();
    waitForTask(timer.pause());
    waitForTask(timer.resume());
    waitForTask(timer.discard());
    QCOMPARE(rebuilds.count(), 0);
    QCOMPARE(form.timerState(), 0);
    QVERIFY(!form.timerOnTask());
    QCOMPARE(form.timerIcon(), QStringLiteral("timer"));

    // This task's timer: each change, and each beat while it runs.
    waitForTask(timer.start(kOpen, kTask));
    QCOMPARE(rebuilds.count(), 1);
    QCOMPARE(form.timerState(), 2);
    QVERIFY(form.timerOnTask());
    QCOMPARE(form.timerIcon(), QStringLiteral("play_circle"));
    timerTickProvider().beatForTesting();
    // A tick counts as a change while the timer runs, since the elapsed time shown has moved on.
    QCOMPARE(rebuilds.count(), 2);
    waitForTask(timer.pause());
    QCOMPARE(rebuilds.count(), 3);
    QCOMPARE(form.timerState(), 1);
    QVERIFY(form.timerOnTask());
    QCOMPARE(form.timerIcon(), QStringLiteral("pause_circle"));
    // A paused timer shows a fixed time, so this beat must not add to the three signals so far.
    timerTickProvider().beatForTesting();
    QCOMPARE(rebuilds.count(), 3);
    // Another task's timer taking its place ends this one's.
    waitForTask(timer.start(kOpen, other.uuid));
    // The start on the other task gives this form one last signal, which lets the card drop to
    // state 0. Discarding that other timer then adds none.
    QCOMPARE(rebuilds.count(), 4);
    QCOMPARE(form.timerState(), 0);
    waitForTask(timer.discard());
    QCOMPARE(rebuilds.count(), 4);
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
}

// The sheet rebuilds its body on pageChanged: it fires only when what the
// body shows changes, and a tab chosen under the overview shows once the
// overview closes.
void TestTaskForm::thePageFollowsTheTabUnderTheOverview() {
    given(TaskStatus::todo);
    TaskFormController form;
    form.open(kTask, {}, {});
    QSignalSpy pages(&form, &TaskFormController::pageChanged);
    QCOMPARE(form.page(), TaskFormController::Page::TaskPage);

    // Tab 0 is already chosen, so nothing changes and no signal follows.
    form.setSelectedTab(0);
    QCOMPARE(pages.count(), 0);
    form.setSelectedTab(1);
    QCOMPARE(form.page(), TaskFormController::Page::TimePage);
    QCOMPARE(pages.count(), 1);

    form.setOverview(true);
    QCOMPARE(form.page(), TaskFormController::Page::OverviewPage);
    QCOMPARE(pages.count(), 2);
    // The overview covers the tabs. The choice of tab 2 is remembered, but the visible page is the
    // same, so the count stays at two.
    form.setSelectedTab(2);
    QCOMPARE(form.page(), TaskFormController::Page::OverviewPage);
    QCOMPARE(pages.count(), 2);
    form.setOverview(true);
    QCOMPARE(pages.count(), 2);

    form.setOverview(false);
    // Closing the overview reveals tab 2, chosen meanwhile, and not tab 1, which was open before
    // it.
    QCOMPARE(form.page(), TaskFormController::Page::ExtrasPage);
    QCOMPARE(pages.count(), 3);
}

void TestTaskForm::aNewTaskHasNoOverviewPage() {
    TaskFormController form;
    form.open({}, {}, {});
    QSignalSpy pages(&form, &TaskFormController::pageChanged);
    // A task not saved yet has nothing to sum up: the request is ignored, the page stays and no
    // signal goes out.
    form.setOverview(true);
    QCOMPARE(form.page(), TaskFormController::Page::TaskPage);
    QCOMPARE(pages.count(), 0);
}

// Each chip row holds every value of its enumeration once, by its index in
// order, with the label (and tone) the rest of the app gives that value.
void TestTaskForm::choicesListEveryValueOnceInOrder_data() {
    QTest::addColumn<QVariantList>("choices");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<QColor>>("tones");  // empty: the row has no tones
    QStringList statusLabels;
    QList<QColor> statusTones;
    // The expected order is written out by hand. A value added to the choices but not here makes
    // the size check fail.
    for (TaskStatus s :
         {TaskStatus::todo, TaskStatus::doing, TaskStatus::blocked, TaskStatus::done}) {
        statusLabels << taskStatusLabel(s);
        statusTones << taskStatusColor(s);
    }
    QStringList priorityLabels;
    QList<QColor> priorityTones;
    for (TaskPriority p :
         {TaskPriority::low, TaskPriority::medium, TaskPriority::high, TaskPriority::urgent}) {
        priorityLabels << taskPriorityLabel(p);
        priorityTones << taskPriorityColor(p);
    }
    QStringList repeatLabels;
    for (TaskRepeat r :
         {TaskRepeat::none, TaskRepeat::daily, TaskRepeat::weekly, TaskRepeat::monthly})
        repeatLabels << taskRepeatLabel(r);
    QTest::newRow("statuses") << TaskLabels::statusChoices() << statusLabels << statusTones;
    QTest::newRow("priorities") << TaskLabels::priorityChoices() << priorityLabels << priorityTones;
    // The repeat row has no colours, and the empty list makes the test skip that comparison.
    QTest::newRow("repeats") << TaskForms::repeatChoices() << repeatLabels << QList<QColor>();
}

void TestTaskForm::choicesListEveryValueOnceInOrder() {
    QFETCH(QVariantList, choices);
    QFETCH(QStringList, labels);
    QFETCH(QList<QColor>, tones);
    // Sizes are compared first, because the loop reads labels and tones with the index of choices.
    QCOMPARE(choices.size(), labels.size());
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const QVariantMap choice = choices[i].toMap();
        // The value has to equal the position, since the form's setters take the enumeration value
        // as an int.
        QCOMPARE(choice.value("value").toInt(), int(i));
        // Without this check a missing text would pass unnoticed, as two empty labels are equal.
        QVERIFY(!labels[i].isEmpty());
        QCOMPARE(choice.value("label").toString(), labels[i]);
        if (!tones.isEmpty()) QCOMPARE(choice.value("tone").value<QColor>(), tones[i]);
    }
}

// The picker's list is projectOptions() with one entry put in front, through which a user can take
// the project off a task.
void TestTaskForm::theProjectPickerOffersNoProjectFirst() {
    given(TaskStatus::todo);
    TaskFormController form;
    form.open(kTask, {}, {});
    const QVariantList options = form.projectPickerOptions();
    QCOMPARE(options.size(), form.projectOptions().size() + 1);
    const QVariantMap none = options[0].toMap();
    // A null value stands for no project, so it cannot be mistaken for an id.
    QVERIFY(none.value("value").isNull());
    QCOMPARE(none.value("label").toString(), Localization::text("tasks.no_project"));
    QCOMPARE(options.mid(1), form.projectOptions());
}

KORVALT_TEST_MAIN(TestTaskForm)

}  // namespace tst_task_form
#include "tst_task_form.moc"
