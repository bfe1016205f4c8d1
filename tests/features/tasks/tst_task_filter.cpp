// The task filter: its periods, what passes it, its controller and the
// filter card's effective values and clean-up of stale ids.
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/date_ranges.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "features/tasks/task_filter.h"
#include "features/tasks/task_filter_bar.h"
#include "features/tasks/task_filter_controller.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_task_filter {

namespace {

// The one present moment of these tests, a Friday morning. DeviceClock is made to return it, so
// periods such as today or this week have the same bounds on each run.
const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
const QString kClientA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kClientB = QStringLiteral("bbbbbbbb-0000-4000-8000-000000000002");
const QString kProjectA = QStringLiteral("aaaaaaaa-1111-4111-8111-000000000001");
const QString kProjectB = QStringLiteral("bbbbbbbb-1111-4111-8111-000000000002");
const QString kProjectNone = QStringLiteral("cccccccc-1111-4111-8111-000000000003");

// The year is fixed at 2024. A case that names no hour gets noon, well inside its day, so only
// cases that do name one test the edges around midnight.
QDateTime at(int month, int day, int hour = 12) {
    return QDateTime(QDate(2024, month, day), QTime(hour, 0));
}

// Data rows carry a missing date as an invalid QDateTime, since a column has one plain type. This
// turns it back into the nullopt that the filter's fields use.
std::optional<QDateTime> opt(const QDateTime& d) {
    return d.isValid() ? std::optional(d) : std::nullopt;
}

}  // namespace

}  // namespace tst_task_filter
// The macro specialises a Qt template and so has to stand at global scope, which is why the
// namespace closes and opens again around it. QTest columns and QFETCH of these two types need the
// declaration above their first use.
Q_DECLARE_METATYPE(TaskFilter)
Q_DECLARE_METATYPE(DateRange)
namespace tst_task_filter {

// Tests the filter in three layers. TaskFilter is checked as a plain value from data rows,
// TaskFilterController through its setters and its change signal, and TaskFilterBarPresenter
// against a real store. The first two need no store. The last tests open one and use the shared
// controller from taskFilterProvider(), so cleanup() has to reset the providers or a chosen filter
// would leak into the next test.
class TestTaskFilter : public QObject {
    Q_OBJECT

  private slots:
    // The clock is set before the data tables are made: they hold relative ranges.
    void initTestCase() {
        localizationProvider().init();
        DeviceClock::setSourceForTesting([] { return kNow; });
    }
    void cleanupTestCase() { DeviceClock::setSourceForTesting({}); }
    void cleanup() {
        // Qt Test runs this after each data row as well. The providers are reset while the store
        // still exists, so that no repository outlives the store it works on. For tests that
        // opened no store the second reset does nothing.
        Providers::resetForTesting();
        m_store.reset();
    }

    void rangeOfEachPeriod_data();
    void rangeOfEachPeriod();
    void dateOfATaskIsDueElseDoneElseCreated_data();
    void dateOfATaskIsDueElseDoneElseCreated();
    void clientFilterNeedsAProjectOfThatClient_data();
    void clientFilterNeedsAProjectOfThatClient();
    void controllerKeepsCustomDatesAndPublishesOnlyChanges();
    void choosingAnotherClientClearsAProjectOfTheFirst();
    void activeCountCountsPeriodProjectAndClient_data();
    void activeCountCountsPeriodProjectAndClient();
    void staleIdsCountAsNoneAndAreClearedAfterTheTurn();
    void signOutClearsTheFilter();

  private:
    // Leaves two clients with one project each: Ava (kClientA) with Shop, Bo (kClientB) with Blog.
    // The option counts in the tests depend on exactly these records.
    void openStoreWithClientsAndProjects();
    std::unique_ptr<StoreFixture> m_store;
};

// With bounded false, range() has to return nullopt and the expected column is ignored.
void TestTaskFilter::rangeOfEachPeriod_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<bool>("bounded");
    QTest::addColumn<DateRange>("expected");

    const QDateTime none;
    QTest::newRow("all") << int(TaskPeriod::all) << none << none << false << DateRange{};
    // The expected ranges of the relative periods come from DateRanges itself. These rows check
    // that each period picks the right range, not the date arithmetic inside it.
    QTest::newRow("today") << int(TaskPeriod::today) << none << none << true << DateRanges::today();
    QTest::newRow("this week") << int(TaskPeriod::thisWeek) << none << none << true
                               << DateRanges::thisWeek();
    QTest::newRow("this month") << int(TaskPeriod::thisMonth) << none << none << true
                                << DateRanges::thisMonth();
    QTest::newRow("this year") << int(TaskPeriod::thisYear) << none << none << true
                               << DateRanges::thisYear();
    // Custom with neither date sets no limit, just like the period "all".
    QTest::newRow("custom without dates")
        << int(TaskPeriod::custom) << none << none << false << DateRange{};
    // A range starts at a midnight and ends at the midnight after its last day. 10 March 15:00
    // alone becomes 10 March 00:00 to 11 March 00:00.
    QTest::newRow("custom, start only: that day")
        << int(TaskPeriod::custom) << at(3, 10, 15) << none << true
        << DateRange{at(3, 10, 0), at(3, 11, 0)};
    QTest::newRow("custom, end only: that day") << int(TaskPeriod::custom) << none << at(3, 12, 8)
                                                << true << DateRange{at(3, 12, 0), at(3, 13, 0)};
    // The hours are dropped on both sides: the start 1 March 18:00 moves back to 00:00 that day,
    // and the end 3 March 01:00 moves on to 4 March 00:00, which covers three whole days.
    QTest::newRow("custom, both: whole days")
        << int(TaskPeriod::custom) << at(3, 1, 18) << at(3, 3, 1) << true
        << DateRange{at(3, 1, 0), at(3, 4, 0)};
    // Reversed dates are not swapped. The range runs from 5 March to 3 March, the midnight after
    // the chosen end, so no moment lies inside it, yet it still counts as a limit.
    QTest::newRow("custom, end before start: empty")
        << int(TaskPeriod::custom) << at(3, 5) << at(3, 2) << true
        << DateRange{at(3, 5, 0), at(3, 3, 0)};
}

void TestTaskFilter::rangeOfEachPeriod() {
    QFETCH(int, period);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(bool, bounded);
    QFETCH(DateRange, expected);
    // The fields are filled by position: period, custom start, custom end, project, client. The
    // period travels through the table as an int and is cast back here.
    TaskFilter filter{TaskPeriod(period), opt(start), opt(end), std::nullopt, std::nullopt};
    const auto range = filter.range();
    QCOMPARE(range.has_value(), bounded);
    // An unbounded row has no range, and reading through an empty optional would be undefined.
    if (bounded) QCOMPARE(*range, expected);
}

// The first date present decides, in the order due, done, created, and later ones are not
// consulted as a fallback when it lies outside the range.
void TestTaskFilter::dateOfATaskIsDueElseDoneElseCreated_data() {
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QDateTime>("done");
    QTest::addColumn<bool>("passes");  // custom: 10 March only
    const QDateTime none;
    QTest::newRow("due that day") << at(3, 10, 23) << at(4, 1) << true;
    // The end of the range is exclusive: 11 March 00:00 already belongs to the next day.
    QTest::newRow("due the next midnight") << at(3, 11, 0) << none << false;
    // The due date of 9 March decides alone, although the task was done on 10 March.
    QTest::newRow("due elsewhere, done that day") << at(3, 9) << at(3, 10) << false;
    // The start is inclusive, so a task done at exactly 00:00 passes.
    QTest::newRow("no due, done that day") << none << at(3, 10, 0) << true;
    QTest::newRow("neither: created that day") << none << none << true;
}

void TestTaskFilter::dateOfATaskIsDueElseDoneElseCreated() {
    QFETCH(QDateTime, due);
    QFETCH(QDateTime, done);
    QFETCH(bool, passes);
    TaskItem task;
    task.dueAt = opt(due);
    task.doneAt = opt(done);
    // Creation always falls on the filtered day. A row that fails therefore proves that the due
    // date was used instead of falling through to this one.
    task.createdAt = at(3, 10, 7);
    const TaskFilter filter{TaskPeriod::custom, at(3, 10), std::nullopt, std::nullopt,
                            std::nullopt};
    QCOMPARE(filter.matches(task, filter.range(), {}), passes);
    // An empty filter lets the same task through in each row. Its range is nullopt, and the
    // project lookup can stay empty because no client is chosen.
    QVERIFY(TaskFilter{}.matches(task, TaskFilter{}.range(), {}));
}

void TestTaskFilter::clientFilterNeedsAProjectOfThatClient_data() {
    QTest::addColumn<QString>("project");
    QTest::addColumn<bool>("passes");
    QTest::newRow("project of client A") << kProjectA << true;
    QTest::newRow("project of client B") << kProjectB << false;
    QTest::newRow("project without client") << kProjectNone << false;
    // The lookup answers nullopt for this id, as it does for a project without a client, so both
    // fail in the same way.
    QTest::newRow("project gone") << "dddddddd-1111-4111-8111-000000000004" << false;
    // The empty string stands for a task without a project: the test then leaves projectUuid
    // unset.
    QTest::newRow("no project") << "" << false;
}

void TestTaskFilter::clientFilterNeedsAProjectOfThatClient() {
    QFETCH(QString, project);
    QFETCH(bool, passes);
    // Stands in for the project list, so matches() can be tested without a store.
    const ClientOfProject clientOf = [](const QString& uuid) -> std::optional<QString> {
        if (uuid == kProjectA) return kClientA;
        if (uuid == kProjectB) return kClientB;
        return std::nullopt;
    };
    TaskItem task;
    task.createdAt = kNow;
    if (!project.isEmpty()) task.projectUuid = project;
    const TaskFilter filter{TaskPeriod::all, std::nullopt, std::nullopt, std::nullopt, kClientA};
    QCOMPARE(filter.matches(task, std::nullopt, clientOf), passes);

    const TaskFilter byProject{TaskPeriod::all, std::nullopt, std::nullopt, kProjectA,
                               std::nullopt};
    // The project filter compares ids only, so each row but the one for project A has to fail.
    QCOMPARE(byProject.matches(task, std::nullopt, clientOf), project == kProjectA);
}

void TestTaskFilter::controllerKeepsCustomDatesAndPublishesOnlyChanges() {
    TaskFilterController controller(nullptr);
    QSignalSpy changes(&controller, &TaskFilterController::filterChanged);
    // Choosing a custom date also switches the period to custom; no setPeriod call is needed
    // before it.
    controller.setCustomStart(at(3, 1));
    controller.setCustomEnd(at(3, 9));
    QCOMPARE(controller.filter().period, TaskPeriod::custom);
    controller.setPeriod(TaskPeriod::thisMonth);
    controller.setPeriod(TaskPeriod::thisMonth);
    controller.setPeriod(TaskPeriod::custom);
    QCOMPARE(controller.filter().customStart, opt(at(3, 1)));
    QCOMPARE(controller.filter().customEnd, opt(at(3, 9)));
    // Two dates, then this month, then custom again make four signals. The repeated
    // setPeriod(thisMonth) changes nothing and stays silent.
    QCOMPARE(changes.count(), 4);
    controller.clear();
    QCOMPARE(controller.filter(), TaskFilter{});
    // The filter is already empty here, so this second call must not raise the count above five.
    controller.clear();
    QCOMPARE(changes.count(), 5);
}

void TestTaskFilter::choosingAnotherClientClearsAProjectOfTheFirst() {
    Project a;
    a.uuid = kProjectA;
    a.clientUuid = kClientA;
    Project none;
    none.uuid = kProjectNone;
    const std::vector<Project> projects{a, none};

    TaskFilterController controller(nullptr);
    controller.setProject(kProjectA);
    controller.setClient(kClientA, projects);
    QCOMPARE(controller.filter().projectUuid, std::optional(kProjectA));
    // Project A belongs to client A, so the pair could match no task once client B is chosen. The
    // controller drops the project and keeps the new client.
    controller.setClient(kClientB, projects);
    QCOMPARE(controller.filter().clientUuid, std::optional(kClientB));
    QVERIFY(!controller.filter().projectUuid);

    // A project known to have no client is dropped too when a client is chosen, since it can never
    // pass the client filter.
    controller.setProject(kProjectNone);
    controller.setClient(kClientA, projects);
    QVERIFY(!controller.filter().projectUuid);

    // "All clients" keeps the project, and so does a project not in the list.
    controller.setProject(kProjectA);
    controller.setClient(std::nullopt, projects);
    QCOMPARE(controller.filter().projectUuid, std::optional(kProjectA));
    controller.setProject(QStringLiteral("eeeeeeee-1111-4111-8111-000000000005"));
    controller.setClient(kClientB, projects);
    QVERIFY(controller.filter().projectUuid);
}

void TestTaskFilter::activeCountCountsPeriodProjectAndClient_data() {
    QTest::addColumn<TaskFilter>("filter");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << TaskFilter{} << 0;
    QTest::newRow("this month, project and client")
        << TaskFilter{TaskPeriod::thisMonth, std::nullopt, std::nullopt, kProjectA, kClientA} << 3;
    // The period counts as one however many custom dates it holds.
    QTest::newRow("custom with both dates")
        << TaskFilter{TaskPeriod::custom, at(3, 1), at(3, 2), std::nullopt, std::nullopt} << 1;
    QTest::newRow("only a client")
        << TaskFilter{TaskPeriod::all, std::nullopt, std::nullopt, std::nullopt, kClientB} << 1;
}

void TestTaskFilter::activeCountCountsPeriodProjectAndClient() {
    QFETCH(TaskFilter, filter);
    QFETCH(int, count);
    QCOMPARE(filter.activeCount(), count);
}

void TestTaskFilter::openStoreWithClientsAndProjects() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    // Each pair deduces to QString and const char*, which gives the list a single element type
    // although the two names differ in length.
    for (const auto& [uuid, name] : {std::pair{kClientA, "Ava"}, std::pair{kClientB, "Bo"}}) {
        Client c;
        c.uuid = uuid;
        c.name = QString::fromLatin1(name);
        clientsRepoProvider().save(c);
    }
    Project a;
    a.uuid = kProjectA;
    a.title = QStringLiteral("Shop");
    a.clientUuid = kClientA;
    projectsRepoProvider().save(a);
    Project b;
    b.uuid = kProjectB;
    b.title = QStringLiteral("Blog");
    b.clientUuid = kClientB;
    projectsRepoProvider().save(b);
}

// When a chosen project or client is deleted, the bar shows it as null at once, while the
// controller's filter drops the id only later, from the event loop. The test looks at both moments
// for the project and then for the client.
void TestTaskFilter::staleIdsCountAsNoneAndAreClearedAfterTheTurn() {
    openStoreWithClientsAndProjects();
    auto& controller = taskFilterProvider();
    controller.setClient(kClientA, projectsRepoProvider().items());
    controller.setProject(kProjectA);

    TaskFilterBarPresenter bar;
    QCOMPARE(bar.client().toString(), kClientA);
    QCOMPARE(bar.project().toString(), kProjectA);
    // The offered projects are the client's, after "all projects".
    QCOMPARE(bar.projectOptions().size(), 2);
    // All clients, Ava and Bo.
    QCOMPARE(bar.clientOptions().size(), 3);

    projectsRepoProvider().remove(kProjectA);
    QVERIFY(bar.project().isNull());
    // Until the turn ends the filter still holds it, and no task passes.
    QCOMPARE(controller.filter().projectUuid, std::optional(kProjectA));
    // The task belongs to a project that still exists, so it fails only because the filter goes on
    // asking for the removed one.
    TaskItem task;
    task.createdAt = kNow;
    task.projectUuid = kProjectB;
    QVERIFY(!controller.filter().matches(task, std::nullopt, {}));
    // QTRY_VERIFY runs the event loop while it waits, which lets the postponed clean-up happen. A
    // plain QVERIFY would still see the old id.
    QTRY_VERIFY(!controller.filter().projectUuid);
    QCOMPARE(controller.filter().clientUuid, std::optional(kClientA));

    clientsRepoProvider().remove(kClientA);
    QVERIFY(bar.client().isNull());
    // Every project is offered again: "all projects" and Blog.
    QCOMPARE(bar.projectOptions().size(), 2);
    QTRY_VERIFY(!controller.filter().clientUuid);
    QCOMPARE(bar.activeCount(), 0);
}

void TestTaskFilter::signOutClearsTheFilter() {
    openStoreWithClientsAndProjects();
    auto& controller = taskFilterProvider();
    controller.setPeriod(TaskPeriod::thisYear);
    controller.setProject(kProjectB);
    // Sign-out is asynchronous, so the test waits for it to finish. The reference taken before it
    // is read afterwards: the same controller object has to be emptied.
    waitForTask(sessionProvider().logout(false));
    QCOMPARE(controller.filter(), TaskFilter{});
}

KORVALT_TEST_MAIN(TestTaskFilter)

}  // namespace tst_task_filter
#include "tst_task_filter.moc"
