/*
 * Exercises cascading deletion: what the confirmation counts, which records become tombstones and
 * what an undo brings back. seed() saves a small world through the repos; tests then ask for a
 * DeleteImpact or run a cascade, whose DeletedBundle carries the removed records on to offerUndo
 * or restore(). Results are read from the repo lists and also straight from LocalStore, because a
 * tombstone stays in the store after the lists have dropped it. Store, notifications and snack
 * host are process-wide, so init and cleanup set them up and take them down around each test.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders.h"
#include "core/repos/cascade.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/delete_with_undo.h"
#include "core/widgets/snack_host.h"
#include "support/fake_local_notifications.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QQuickItem>
#include <QTest>

#include <memory>

namespace tst_cascades {

namespace {

// Uses the language in force at the time of the call, so expected text must be built after any
// setLanguage.
QString t(const QString& key) {
    return localizationProvider().t(key);
}

// Two projects of client 1 (100, 101) and one of client 2 (200).
struct World {
    // The numbers feed uuidOf, which is shared by all record kinds, so each kind keeps its own
    // range: tasks from 1000, milestones from 3000, notes from 4000.
    static constexpr int kClient = 1;
    static constexpr int kOtherClient = 2;
    static constexpr int kProjectA = 100;
    static constexpr int kProjectB = 101;
    static constexpr int kOtherProject = 200;
};

Client client(int n) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = QStringLiteral("Client %1").arg(n);
    return c;
}

Project project(int n, int clientN) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("Project %1").arg(n);
    p.clientUuid = uuidOf(clientN);
    return p;
}

// Builds an equal task for equal arguments, fixed creation time included. Tests rely on that when
// they compare a stored or restored task with a freshly built one.
TaskItem task(int n, int projectN, int files = 0) {
    TaskItem item;
    item.uuid = uuidOf(n);
    item.title = QStringLiteral("Task %1").arg(n);
    item.projectUuid = uuidOf(projectN);
    item.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    item.checklist = {ChecklistItem{QStringLiteral("step"), false}};
    for (int i = 0; i < files; ++i) {
        TaskAttachment file;
        // Attachment numbers come from the task's: task 1000 with two files gets 10000 and 10001.
        // From eleven files on, they would run into those of task 1001.
        file.uuid = uuidOf(n * 10 + i);
        file.name = QStringLiteral("f%1.pdf").arg(i);
        item.attachments.append(file);
    }
    return item;
}

Milestone milestone(int n, int projectN) {
    Milestone m;
    m.uuid = uuidOf(n);
    m.projectUuid = uuidOf(projectN);
    m.title = QStringLiteral("M%1").arg(n);
    return m;
}

NoteItem note(int n, int projectN) {
    NoteItem item;
    item.uuid = uuidOf(n);
    item.title = QStringLiteral("N%1").arg(n);
    item.projectUuid = uuidOf(projectN);
    item.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    return item;
}

ScopeChange change(int n, int projectN) {
    ScopeChange c;
    c.uuid = uuidOf(n);
    c.projectUuid = uuidOf(projectN);
    c.title = QStringLiteral("C%1").arg(n);
    c.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
    return c;
}

// Requires the record to be still present, marked deleted and dirty. A record erased outright
// gives false, so the check also tells a tombstone from a plain removal.
bool isTombstone(const QString& collection, int n) {
    const auto stored = LocalStore::record(collection, uuidOf(n));
    return stored && stored->deleted && stored->dirty;
}

// Ignores the dirty flag. A missing record is not live either, so a false result alone does not
// prove a tombstone.
bool isLive(const QString& collection, int n) {
    const auto stored = LocalStore::record(collection, uuidOf(n));
    return stored && !stored->deleted;
}

}  // namespace

class TestCascades : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clientImpactListsWhatGoesInOrder();
    void partsAreJoinedByLanguage_data();
    void partsAreJoinedByLanguage();
    void clientWithoutProjectsAsksThePlainQuestion();
    void projectCountsItselfAndSparesUnrelatedRecords();
    void clientCascadeTombstonesAllAndUndoBringsItBack();
    void timerOnADeletedProjectIsDiscardedNotRestored_data();
    void timerOnADeletedProjectIsDiscardedNotRestored();
    void taskCascadeLeavesItsTimerRunning();
    void taskConfirmationNamesItsFiles();
    void removeWithUndoAsksUnlessConfirmed();
    void undoAfterTheToastWentIsNotOffered();
    void missingRecordsAreNoFailure();

  private:
    void seed();
    // Wrapped in an optional because the delete helpers also accept std::nullopt, meaning that
    // there is nowhere to offer an undo.
    std::optional<SnackHandle> host() { return SnackHandle(m_layer.get(), false); }
    // Confirms that the toast on show is the deletion's before activating it by its current id. A
    // failed check returns from here, so the action is then not triggered.
    void pressUndo() {
        QVERIFY(snackHostProvider().hasAction());
        QCOMPARE(snackHostProvider().message(), t(QStringLiteral("common.deleted")));
        QCOMPARE(snackHostProvider().actionLabel(), t(QStringLiteral("common.undo")));
        snackHostProvider().activateAction(snackHostProvider().toastId());
    }

    std::unique_ptr<StoreFixture> m_store;
    // Owned here, while the snack host and the handles from host() get a plain pointer to it, so
    // it must live as long as a toast may use it.
    std::unique_ptr<QQuickItem> m_layer;
};

void TestCascades::initTestCase() {
    localizationProvider().init();
}

void TestCascades::init() {
    // Set anew for each test, since partsAreJoinedByLanguage switches it and other tests compare
    // literal English messages.
    localizationProvider().setLanguage(QStringLiteral("en"));
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    Reminders::resetForTesting();
    // In place before any test saves a record or starts a timer; cleanup sets the instance back to
    // null.
    FakeLocalNotifications::install();
    m_layer = std::make_unique<QQuickItem>();
    snackHostProvider().attachLayer(m_layer.get());
}

void TestCascades::cleanup() {
    // The toast is dismissed while its layer still exists. The store goes last, after the
    // providers whose repos save into it have been reset.
    snackHostProvider().dismiss(snackHostProvider().toastId());
    m_layer.reset();
    Providers::resetForTesting();
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
    m_store.reset();
}

// Gives client 1 two projects, three tasks with three files, two milestones and one note, but no
// scope change. Client 2 gets one record of each project-related kind. The counts expected in the
// tests below depend on these numbers.
void TestCascades::seed() {
    clientsRepoProvider().save(client(World::kClient));
    clientsRepoProvider().save(client(World::kOtherClient));
    projectsRepoProvider().save(project(World::kProjectA, World::kClient));
    projectsRepoProvider().save(project(World::kProjectB, World::kClient));
    projectsRepoProvider().save(project(World::kOtherProject, World::kOtherClient));
    tasksRepoProvider().save(task(1000, World::kProjectA, 2));
    tasksRepoProvider().save(task(1001, World::kProjectA));
    tasksRepoProvider().save(task(1010, World::kProjectB, 1));
    // Four files against a single record of each other kind make the file count recognisable in
    // the joined message.
    tasksRepoProvider().save(task(2000, World::kOtherProject, 4));
    milestonesRepoProvider().save(milestone(3000, World::kProjectA));
    milestonesRepoProvider().save(milestone(3010, World::kProjectB));
    milestonesRepoProvider().save(milestone(3020, World::kOtherProject));
    notesRepoProvider().save(note(4000, World::kProjectB));
    notesRepoProvider().save(note(4020, World::kOtherProject));
    scopeChangesRepoProvider().save(change(5020, World::kOtherProject));

    // Records that only point at the client's projects stay as they are.
    TimeEntry entry;
    entry.uuid = uuidOf(6000);
    entry.projectUuid = uuidOf(World::kProjectA);
    // The entry is tied to both a project and a task that the client cascade deletes, so its
    // survival shows that neither link pulls it in.
    entry.taskUuid = uuidOf(1000);
    entry.startedAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
    entry.durationSeconds = 600;
    timeEntriesRepoProvider().save(entry);
    Invoice invoice;
    invoice.uuid = uuidOf(7000);
    // Linked to the client directly as well as to a project, so neither path may drag the invoice
    // along.
    invoice.clientUuid = uuidOf(World::kClient);
    invoice.projectUuid = uuidOf(World::kProjectA);
    invoice.number = QStringLiteral("1");
    invoicesRepoProvider().save(invoice);
}

void TestCascades::clientImpactListsWhatGoesInOrder() {
    seed();
    const DeleteImpact impact = clientDeleteImpact(uuidOf(World::kClient));
    QCOMPARE(impact.projects.size(), std::size_t(2));
    QCOMPARE(impact.tasks.size(), std::size_t(3));
    // Summed over the tasks: two files on 1000, none on 1001 and one on 1010.
    QCOMPARE(impact.fileCount(), 3);
    QCOMPARE(impact.milestones, 2);
    // A zero count is left out of the message below, which goes straight from milestones to the
    // note.
    QCOMPARE(impact.changes, 0);
    QCOMPARE(impact.notes, 1);
    // The client itself is not listed; only what goes with it is.
    QCOMPARE(cascadeConfirmMessage(impact),
             QStringLiteral("Delete this item?\n\nThis also deletes: 2 projects, 3 tasks, 3 files, "
                            "2 milestones, 1 note."));
}

void TestCascades::partsAreJoinedByLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("separator");
    QTest::newRow("fa") << "fa" << QStringLiteral("\u060C ");
    QTest::newRow("en") << "en" << QStringLiteral(", ");
    QTest::newRow("fr") << "fr" << QStringLiteral(", ");
}

void TestCascades::partsAreJoinedByLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, separator);
    seed();
    localizationProvider().setLanguage(language);
    // Client 2 has something of every kind, so all six parts appear and their order is checked
    // too.
    const QString message = cascadeConfirmMessage(clientDeleteImpact(uuidOf(World::kOtherClient)));
    // Each count in its language's form for that number.
    const auto part = [](const char *key, qint64 n) { return Localization::counted(key, n); };
    const QString items =
        QStringList{part("common.cascade_projects", 1), part("common.cascade_tasks", 1),
                    part("common.cascade_files", 4),    part("common.cascade_milestones", 1),
                    part("common.cascade_changes", 1),  part("common.cascade_notes", 1)}
            .join(separator);
    // The expected text is the plain question, a blank line and the note with the joined list
    // filled in for items.
    QCOMPARE(message, t(QStringLiteral("common.confirm_delete")) + QStringLiteral("\n\n") +
                          localizationProvider().t(QStringLiteral("common.cascade_note"),
                                                   {{QStringLiteral("items"), items}}));
    if (language == QLatin1String("fa"))
        QVERIFY(message.contains(QStringLiteral("۴")));  // Persian digits
}

void TestCascades::clientWithoutProjectsAsksThePlainQuestion() {
    seed();
    clientsRepoProvider().save(client(9));
    const DeleteImpact impact = clientDeleteImpact(uuidOf(9));
    // The impact counts only what goes along with a client, so it is empty here even though the
    // deletion below still removes the client itself.
    QVERIFY(impact.isEmpty());
    QCOMPARE(cascadeConfirmMessage(impact), t(QStringLiteral("common.confirm_delete")));
    const auto projectsBefore = projectsRepoProvider().items().size();
    const DeletedBundle bundle = waitForTask(deleteClientCascade(uuidOf(9)));
    QCOMPARE(bundle.clients.size(), std::size_t(1));
    QVERIFY(bundle.projects.empty() && bundle.tasks.empty());
    QVERIFY(isTombstone(QStringLiteral("clients"), 9));
    QCOMPARE(projectsRepoProvider().items().size(), projectsBefore);
}

void TestCascades::projectCountsItselfAndSparesUnrelatedRecords() {
    seed();
    const DeleteImpact impact = projectDeleteImpact(uuidOf(World::kProjectB));
    // Unlike a client's impact, a project's includes the project itself, so it is not empty even
    // for a project without content.
    QCOMPARE(impact.projects.size(), std::size_t(1));
    QVERIFY(cascadeConfirmMessage(impact).contains(
        QLatin1String("1 project, 1 task, 1 file, 1 milestone, 1 note")));
    // An unknown project gives an empty impact and no error, not even counting itself.
    QVERIFY(projectDeleteImpact(uuidOf(999)).isEmpty());

    const DeletedBundle bundle = waitForTask(deleteProjectCascade(uuidOf(World::kProjectB)));
    QCOMPARE(bundle.projects.size(), std::size_t(1));
    QCOMPARE(bundle.tasks.size(), std::size_t(1));
    QCOMPARE(bundle.milestones.size(), std::size_t(1));
    QCOMPARE(bundle.notes.size(), std::size_t(1));
    // Deletion runs downwards only: the parent client, the sibling project and the sibling's task
    // stay.
    QVERIFY(isLive(QStringLiteral("clients"), World::kClient));
    QVERIFY(isLive(QStringLiteral("projects"), World::kProjectA));
    QVERIFY(isLive(QStringLiteral("tasks"), 1000));
}

void TestCascades::clientCascadeTombstonesAllAndUndoBringsItBack() {
    seed();
    // Reads the last update time of a record that must exist, as the optional is dereferenced
    // unchecked. An unchanged stamp means that the cascade did not rewrite the record.
    const auto stampOf = [](const char *collection, int n) {
        return LocalStore::record(QString::fromLatin1(collection), uuidOf(n))->updatedMs;
    };
    const std::int64_t entryStamp = stampOf("time_entries", 6000);
    const std::int64_t invoiceStamp = stampOf("invoices", 7000);

    const DeletedBundle bundle = waitForTask(deleteClientCascade(uuidOf(World::kClient)));
    QCOMPARE(bundle.clients.size(), std::size_t(1));
    QCOMPARE(bundle.projects.size(), std::size_t(2));
    QCOMPARE(bundle.tasks.size(), std::size_t(3));
    QCOMPARE(bundle.milestones.size(), std::size_t(2));
    QCOMPARE(bundle.notes.size(), std::size_t(1));
    QVERIFY(bundle.changes.empty());
    // Per project in list order: A's task before B's.
    QCOMPARE(bundle.tasks.back().uuid, uuidOf(1010));
    // The bundle holds complete records, checklist and attachments included. An undo can therefore
    // rebuild them without reading the store.
    QCOMPARE(bundle.tasks.front(), task(1000, World::kProjectA, 2));

    for (int n : {World::kClient}) QVERIFY(isTombstone(QStringLiteral("clients"), n));
    for (int n : {World::kProjectA, World::kProjectB})
        QVERIFY(isTombstone(QStringLiteral("projects"), n));
    for (int n : {1000, 1001, 1010}) QVERIFY(isTombstone(QStringLiteral("tasks"), n));
    for (int n : {3000, 3010}) QVERIFY(isTombstone(QStringLiteral("milestones"), n));
    QVERIFY(isTombstone(QStringLiteral("notes"), 4000));
    // The other client and what points at the deleted ones are untouched.
    QVERIFY(isLive(QStringLiteral("projects"), World::kOtherProject));
    QVERIFY(isLive(QStringLiteral("tasks"), 2000));
    QVERIFY(isLive(QStringLiteral("scope_changes"), 5020));
    // Being live would not be enough here: a cascade that cleared the project link would leave the
    // entry live but move its stamp.
    QCOMPARE(stampOf("time_entries", 6000), entryStamp);
    QCOMPARE(stampOf("invoices", 7000), invoiceStamp);
    // The repo list leaves tombstones out, so of three projects only the other client's remains.
    QCOMPARE(projectsRepoProvider().items().size(), std::size_t(1));

    offerUndo(host(), bundle);
    pressUndo();
    // The undo finishes asynchronously after the action is activated, so the list is polled until
    // all three projects are back.
    QTRY_COMPARE(projectsRepoProvider().items().size(), std::size_t(3));
    for (int n : {World::kClient}) QVERIFY(isLive(QStringLiteral("clients"), n));
    for (int n : {World::kProjectA, World::kProjectB})
        QVERIFY(isLive(QStringLiteral("projects"), n));
    for (int n : {1000, 1001, 1010}) QVERIFY(isLive(QStringLiteral("tasks"), n));
    for (int n : {3000, 3010}) QVERIFY(isLive(QStringLiteral("milestones"), n));
    QVERIFY(isLive(QStringLiteral("notes"), 4000));
    // Restored with their content, and dirty so they win over the tombstones.
    QCOMPARE(tasksRepoProvider().byUuid(uuidOf(1000)),
             std::optional<TaskItem>(task(1000, World::kProjectA, 2)));
    QVERIFY(LocalStore::record(QStringLiteral("tasks"), uuidOf(1000))->dirty);
    QCOMPARE(clientsRepoProvider().items().size(), std::size_t(2));
}

void TestCascades::timerOnADeletedProjectIsDiscardedNotRestored_data() {
    QTest::addColumn<int>("timerProject");
    QTest::addColumn<bool>("survives");
    // The timer sits on the second project, so a cascade that looked only at the client's first
    // one would fail this row.
    QTest::newRow("on the client's second project") << int(World::kProjectB) << false;
    QTest::newRow("on another client's project") << int(World::kOtherProject) << true;
}

void TestCascades::timerOnADeletedProjectIsDiscardedNotRestored() {
    QFETCH(int, timerProject);
    QFETCH(bool, survives);
    seed();
    waitForTask(timerProvider().start(uuidOf(timerProject), std::nullopt));
    // Counted after the timer has started, so the comparison covers only what the cascade does.
    const auto entriesBefore = timeEntriesRepoProvider().items().size();
    const DeletedBundle bundle = waitForTask(deleteClientCascade(uuidOf(World::kClient)));
    QCOMPARE(timerProvider().hasTimer(), survives);
    QCOMPARE(timerProvider().running(), survives);
    QCOMPARE(timeEntriesRepoProvider().items().size(), entriesBefore);  // no entry from a discard
    // Restoring brings back records but not a timer: a discarded one stays gone, and one on
    // another client's project is still there.
    waitForTask(bundle.restore());
    QCOMPARE(timerProvider().hasTimer(), survives);
}

// In contrast to a project, deleting a task does not touch a timer running on it; the timer keeps
// the uuid of the tombstoned task.
void TestCascades::taskCascadeLeavesItsTimerRunning() {
    seed();
    waitForTask(timerProvider().start(uuidOf(World::kProjectA), uuidOf(1000)));
    const DeletedBundle bundle = waitForTask(deleteTaskCascade(uuidOf(1000)));
    QCOMPARE(bundle.tasks.size(), std::size_t(1));
    QVERIFY(bundle.projects.empty() && bundle.clients.empty());
    QVERIFY(isTombstone(QStringLiteral("tasks"), 1000));
    QVERIFY(timerProvider().running());
    QCOMPARE(timerProvider().taskUuid(), uuidOf(1000));
}

void TestCascades::taskConfirmationNamesItsFiles() {
    seed();
    QStringList asked;
    // Stands in for the dialog: notes the question and refuses, which the delete must report as
    // false.
    const ConfirmDelete no = [&asked](QString message) -> QCoro::Task<bool> {
        asked << message;
        co_return false;
    };
    QVERIFY(!waitForTask(deleteTaskWithUndo(host(), task(1000, World::kProjectA, 2), no)));
    // Comparing the whole list also proves that the question was put exactly once. Like a project,
    // the task counts itself.
    QCOMPARE(
        asked,
        QStringList{QStringLiteral("Delete this item?\n\nThis also deletes: 1 task, 2 files.")});
    QVERIFY(isLive(QStringLiteral("tasks"), 1000));

    const ConfirmDelete yes = [](QString) -> QCoro::Task<bool> { co_return true; };
    QVERIFY(waitForTask(deleteTaskWithUndo(host(), task(1000, World::kProjectA, 2), yes)));
    QVERIFY(isTombstone(QStringLiteral("tasks"), 1000));
    pressUndo();
    QTRY_VERIFY(isLive(QStringLiteral("tasks"), 1000));
}

void TestCascades::removeWithUndoAsksUnlessConfirmed() {
    seed();
    int asks = 0;
    QString askedWith;
    const auto answer = [&](bool yes) -> ConfirmDelete {
        return [&asks, &askedWith, yes](QString message) -> QCoro::Task<bool> {
            ++asks;
            askedWith = message;
            co_return yes;
        };
    };
    const NoteItem n = notesRepoProvider().byUuid(uuidOf(4000)).value();

    QVERIFY(!waitForTask(removeWithUndo(host(), notesRepoProvider(), n, answer(false))));
    QCOMPARE(asks, 1);
    QCOMPARE(askedWith, t(QStringLiteral("common.confirm_delete")));
    QVERIFY(isLive(QStringLiteral("notes"), 4000));
    // A refused deletion must not show a toast, as there is nothing to undo.
    QVERIFY(!snackHostProvider().isShown());

    // The callback would refuse, so a deletion that goes ahead proves that the final true skips
    // the question.
    QVERIFY(waitForTask(removeWithUndo(host(), notesRepoProvider(), n, answer(false), true)));
    QCOMPARE(asks, 1);  // confirmed beforehand: no dialog
    QVERIFY(isTombstone(QStringLiteral("notes"), 4000));
    pressUndo();
    // Checked without polling: this undo has to be complete when the activation returns.
    QVERIFY(isLive(QStringLiteral("notes"), 4000));
    QCOMPARE(notesRepoProvider().byUuid(uuidOf(4000)), std::optional<NoteItem>(n));

    // The last argument replaces the standard question, as the recorded text shows.
    QVERIFY(waitForTask(removeWithUndo(host(), notesRepoProvider(), n, answer(true), false,
                                       QStringLiteral("Delete the note?"))));
    QCOMPARE(askedWith, QStringLiteral("Delete the note?"));
    QVERIFY(isTombstone(QStringLiteral("notes"), 4000));

    // Without a host nothing is offered and the deletion stands.
    QVERIFY(waitForTask(removeWithUndo(std::nullopt, milestonesRepoProvider(),
                                       milestonesRepoProvider().byUuid(uuidOf(3000)).value(), {},
                                       true)));
    QVERIFY(isTombstone(QStringLiteral("milestones"), 3000));
}

void TestCascades::undoAfterTheToastWentIsNotOffered() {
    seed();
    const DeletedBundle bundle = waitForTask(deleteProjectCascade(uuidOf(World::kProjectA)));
    offerUndo(host(), bundle);
    // A toast that carries an action gets the host's action lifetime, which is how long the undo
    // can be reached.
    QCOMPARE(snackHostProvider().currentLifetime(), SnackHost::kActionLifetime);
    // Taken while the toast is up, so that the activation below names exactly the toast that has
    // gone.
    const int id = snackHostProvider().toastId();
    snackHostProvider().dismiss(id);  // its lifetime ran out
    snackHostProvider().activateAction(id);
    // An undo runs asynchronously, so the event loop gets a moment in which a restore started by
    // mistake would show.
    QTest::qWait(10);
    QVERIFY(isTombstone(QStringLiteral("projects"), World::kProjectA));
}

// Cascades for unknown uuids must finish without throwing and hand back bundles with nothing in
// them.
void TestCascades::missingRecordsAreNoFailure() {
    seed();
    const DeletedBundle bundle = waitForTask(deleteProjectCascade(uuidOf(424242)));
    QVERIFY(bundle.projects.empty() && bundle.tasks.empty());
    const DeletedBundle none = waitForTask(deleteTaskCascade(uuidOf(434343)));
    QVERIFY(none.tasks.empty());
}

KORVALT_TEST_MAIN(TestCascades)

}  // namespace tst_cascades
#include "tst_cascades.moc"
