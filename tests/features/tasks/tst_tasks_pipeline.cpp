// The tasks screen's pure steps and its pipeline over the repositories, at
// 2024-05-10 10:00 local by the device clock.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/labels/task_labels.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/screens/ahead_work.h"
#include "core/utils/device_clock.h"
#include "core/utils/provider_registry.h"
#include "core/utils/search_query.h"
#include "features/tasks/task_filter_controller.h"
#include "features/tasks/tasks_pipeline.h"
#include "features/tasks/tasks_screen_presenter.h"
#include "support/store_fixture.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace tst_tasks_pipeline {

namespace {

// Mid-morning, so the same day has times on both sides of now. Each test's clock returns this one
// value, and due or finish times are written as offsets from it.
const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
// Start of kNow's day. The section table measures from here: 86,399 seconds later is the day's
// last second, 86,400 is the next midnight.
const QDateTime kMidnight(QDate(2024, 5, 10), QTime(0, 0));

// Makes a task with as little as a test cares about: open, no due time, medium priority. A done
// task gets kNow as its finish time, so a test that needs another finish time, or none, must set
// it afterwards.
TaskItem task(const QString& title, TaskStatus status = TaskStatus::todo,
              std::optional<QDateTime> due = std::nullopt,
              TaskPriority priority = TaskPriority::medium) {
    // Counts through the whole run, not per test, so no two tasks share a uuid. The number is
    // padded to 12 digits, which makes text order the same as the order of creation:
    // ...000000000009 sorts before ...000000000010.
    static int n = 0;
    TaskItem t;
    t.uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(++n, 12, 10, QLatin1Char('0'));
    t.title = title;
    t.status = status;
    t.dueAt = due;
    t.priority = priority;
    // Thirty days back keeps the creation time well clear of the due and finish times in use. A
    // test that orders by creation sets its own value.
    t.createdAt = kNow.addDays(-30);
    if (status == TaskStatus::done) t.doneAt = kNow;
    return t;
}

// Keeps the order of the tasks, so an order seen in a result comes from the function under test
// and not from this helper.
std::vector<TaskRef> refsOf(const std::vector<TaskItem>& tasks) {
    std::vector<TaskRef> refs;
    for (const TaskItem& t : tasks) refs.push_back(taskRef(t));
    return refs;
}

// Reduces a result to its titles, so an order is checked with one QCOMPARE against a plain list of
// strings.
QStringList titles(const std::vector<TaskRef>& refs) {
    QStringList out;
    for (const TaskRef& ref : refs) out.append(ref.task->title);
    return out;
}

QStringList titles(const std::vector<TaskItem>& tasks) {
    QStringList out;
    for (const TaskItem& t : tasks) out.append(t.title);
    return out;
}

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each of its
// data rows. The tests of pure functions need only the fixed clock and the language. Those that go
// through the repositories call openStore first and hold their screens as local variables, so that
// the screens are gone before cleanup resets the providers and the store beneath them.
class TestTasksPipeline : public QObject {
    Q_OBJECT

  private slots:
    // The language is fixed because several searches type English label words such as "progress"
    // and "urgent". It is set once for the whole run, so a test that changes it has to put English
    // back itself.
    void initTestCase() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("en"));
    }
    void init() {
        DeviceClock::setSourceForTesting([] { return kNow; });
    }
    // Runs after a failed test as well, because a failing QCOMPARE only returns from the test
    // function. The providers are reset while the store still exists, then the store goes, and the
    // fixed clock is taken away last. For tests that never opened a store, m_store.reset() does
    // nothing.
    void cleanup() {
        Providers::resetForTesting();
        m_store.reset();
        DeviceClock::setSourceForTesting({});
    }

    void todaySectionOfATask_data();
    void todaySectionOfATask();
    void upcomingShowsOnlyTheFirstTen();
    void openOrderIsPriorityThenDueTime();
    void finishOrderIsNewestFirstByDoneOrCreation();
    void countersLeaveOutZeroesAndDoneTasksPriorities();
    void boardColumnsAreNarrowerOnSmallWindows_data();
    void boardColumnsAreNarrowerOnSmallWindows();
    void autoScrollMovesTowardTheEdgeThePointerIsNear_data();
    void autoScrollMovesTowardTheEdgeThePointerIsNear();

    void searchFindsChecklistStatusAndProjectTexts_data();
    void searchFindsChecklistStatusAndProjectTexts();
    void searchFollowsRenamesEditsAndTheLanguage();
    void searchTextsMadeAheadFollowEveryChange_data();
    void searchTextsMadeAheadFollowEveryChange();
    void bodyStatesFollowSearchAndFilter();
    void todayWithOnlyOldDoneTasksSaysTheFilterLeftNothing();
    void tickingOneOfManyTasksResetsNothing();
    void viewSwitchAndQueryResetTheRows();
    void everyViewAfterAChangeIsWhatAFreshScreenShows_data();
    void everyViewAfterAChangeIsWhatAFreshScreenShows();

  private:
    // Kept out of init() so that the pure tests and their many data rows don't pay for a store.
    // Call it before the first use of a repository or a screen.
    void openStore() {
        m_store = std::make_unique<StoreFixture>();
        m_store->open();
    }
    // Null in tests that don't call openStore.
    std::unique_ptr<StoreFixture> m_store;
};

// An empty section name means that the task belongs in no group of the Today view. Due and finish
// times are separate columns because open tasks are placed by the first and done tasks by the
// second.
void TestTasksPipeline::todaySectionOfATask_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QDateTime>("doneAt");
    QTest::addColumn<QString>("section");

    // An invalid date stands for "not set"; the test turns it into an empty optional.
    const QDateTime none;
    const int todo = int(TaskStatus::todo);
    const int done = int(TaskStatus::done);
    QTest::newRow("due yesterday") << todo << kNow.addDays(-1) << none << "overdue";
    QTest::newRow("due now") << todo << kNow << none << "today";
    // Ten hours before now and still "today": a task becomes overdue by the day, not by the hour.
    QTest::newRow("due at midnight") << todo << kMidnight << none << "today";
    QTest::newRow("due a second before the end")
        << todo << kMidnight.addSecs(86'399) << none << "today";
    // The day is half-open. 23:59:59 still belongs to it, while the midnight that ends it already
    // counts as upcoming.
    QTest::newRow("due at the end bound")
        << todo << kMidnight.addSecs(86'400) << none << "upcoming";
    QTest::newRow("no due time") << todo << none << none << "noDate";
    QTest::newRow("done yesterday") << done << none << kNow.addDays(-1) << "";
    // A finished task isn't overdue, though its due time was two days ago. The finish time sits
    // exactly on midnight, so the lower bound of the day is included here too.
    QTest::newRow("done today") << done << kNow.addDays(-2) << kMidnight << "doneToday";
    QTest::newRow("done without a finish time") << done << none << none << "";
}

void TestTasksPipeline::todaySectionOfATask() {
    QFETCH(int, status);
    QFETCH(QDateTime, due);
    QFETCH(QDateTime, doneAt);
    QFETCH(QString, section);

    TaskItem t = task(QStringLiteral("t"), TaskStatus(status),
                      due.isValid() ? std::optional(due) : std::nullopt);
    // Always overwritten, because task() gives a done task kNow as its finish time. Without this
    // line the row "done without a finish time" would land in doneToday.
    t.doneAt = doneAt.isValid() ? std::optional(doneAt) : std::nullopt;
    const std::vector<TaskItem> tasks{t};
    const TodayGroups g = todayGroups(refsOf(tasks), kNow);

    // Each group that isn't empty adds its name and the names are joined. A task that landed in
    // two groups would give a text such as "overduetoday" and fail, so one comparison checks both
    // the right group and that there is no second one.
    const QStringList where = {g.overdue.empty() ? QString() : QStringLiteral("overdue"),
                               g.today.empty() ? QString() : QStringLiteral("today"),
                               g.upcoming.empty() ? QString() : QStringLiteral("upcoming"),
                               g.noDate.empty() ? QString() : QStringLiteral("noDate"),
                               g.doneToday.empty() ? QString() : QStringLiteral("doneToday")};
    QCOMPARE(where.join(QString()), section);
    // isEmpty() has to agree with the five groups: true exactly for the rows that expect no
    // section.
    QCOMPARE(g.isEmpty(), section.isEmpty());
}

// The tasks are made from the latest to the earliest, due in 11 days down to 1. Cutting to ten
// before sorting would keep 11 to 2 and fail both title checks; sorting first keeps 1 to 10 and
// drops 11.
void TestTasksPipeline::upcomingShowsOnlyTheFirstTen() {
    std::vector<TaskItem> tasks;
    for (int i = 11; i >= 1; --i)
        tasks.push_back(task(QString::number(i), TaskStatus::todo, kNow.addDays(i)));
    const TodayGroups g = todayGroups(refsOf(tasks), kNow);
    QCOMPARE(g.upcoming.size(), std::size_t(10));
    QCOMPARE(titles(g.upcoming).first(), QStringLiteral("1"));
    QVERIFY(!titles(g.upcoming).contains(QStringLiteral("11")));
}

// Priority decides first, so the overdue low task still comes last. Among the four medium tasks
// the due time decides, and the one without a date follows all that have one, however far off
// theirs is.
void TestTasksPipeline::openOrderIsPriorityThenDueTime() {
    const std::vector<TaskItem> tasks{
        task(QStringLiteral("medium, no date")),
        task(QStringLiteral("high, today"), TaskStatus::todo, kNow, TaskPriority::high),
        task(QStringLiteral("medium, tomorrow"), TaskStatus::todo, kNow.addDays(1)),
        task(QStringLiteral("urgent, no date"), TaskStatus::todo, std::nullopt,
             TaskPriority::urgent),
        task(QStringLiteral("low, yesterday"), TaskStatus::todo, kNow.addDays(-1),
             TaskPriority::low),
        // Before 2100 by a minute: still ahead of a task without a date.
        task(QStringLiteral("medium, 2099"), TaskStatus::todo,
             QDateTime(QDate(2099, 12, 31), QTime(23, 59))),
    };
    QCOMPARE(titles(TaskSort::sorted(tasks)),
             QStringList({"urgent, no date", "high, today", "medium, tomorrow", "medium, 2099",
                          "medium, no date", "low, yesterday"}));
}

// The finish time orders the tasks, newest first, and the creation time stands in where it is
// missing. The three compare as 10:00 today, 09:00 today and 10:00 yesterday, and they go in with
// the newest last.
void TestTasksPipeline::finishOrderIsNewestFirstByDoneOrCreation() {
    TaskItem a = task(QStringLiteral("done an hour ago"), TaskStatus::done);
    a.doneAt = kNow.addSecs(-3600);
    TaskItem b = task(QStringLiteral("no done time, made yesterday"), TaskStatus::done);
    // task() filled this in with kNow; it has to be cleared for the creation time to be used.
    b.doneAt.reset();
    b.createdAt = kNow.addDays(-1);
    TaskItem c = task(QStringLiteral("done now"), TaskStatus::done);
    QCOMPARE(titles(TaskSort::sortedByFinish({a, b, c})),
             QStringList({"done now", "done an hour ago", "no done time, made yesterday"}));
}

void TestTasksPipeline::countersLeaveOutZeroesAndDoneTasksPriorities() {
    std::vector<TaskItem> tasks{
        task(QStringLiteral("a")), task(QStringLiteral("b")), task(QStringLiteral("c")),
        task(QStringLiteral("d"), TaskStatus::done, std::nullopt, TaskPriority::urgent)};
    const QColor primary(Qt::red);
    auto counters = taskCounters(refsOf(tasks), primary, kNow);
    QCOMPARE(counters.size(), 3);
    // The extra parentheses are needed: the preprocessor doesn't treat braces as grouping, so the
    // commas inside TaskCounter{...} would split the macro's arguments.
    QCOMPARE(counters[0], (TaskCounter{taskStatusLabel(TaskStatus::todo), 3,
                                       taskStatusColor(TaskStatus::todo)}));
    QCOMPARE(counters[1], (TaskCounter{taskStatusLabel(TaskStatus::done), 1,
                                       taskStatusColor(TaskStatus::done)}));
    // The three open tasks are medium; the urgent one is done and not counted.
    QCOMPARE(counters[2], (TaskCounter{taskPriorityLabel(TaskPriority::medium), 3,
                                       taskPriorityColor(TaskPriority::medium)}));

    // Open, blocked and three days late, this one task touches three counters: it adds one for
    // blocked and one for overdue, and raises medium from 3 to 4.
    tasks.push_back(task(QStringLiteral("late"), TaskStatus::blocked, kNow.addDays(-3)));
    counters = taskCounters(refsOf(tasks), primary, kNow);
    QCOMPARE(counters.size(), 5);
    QCOMPARE(counters[1].label, taskStatusLabel(TaskStatus::blocked));
    // The overdue counter is the one drawn in the colour the caller passes in; the others bring
    // their own status or priority colour.
    QCOMPARE(counters[3], (TaskCounter{Localization::text("tasks.overdue_section"), 1, primary}));
    QCOMPARE(counters[4].count, 4);
    QVERIFY(taskCounters({}, primary, kNow).isEmpty());
}

// Four columns with three gaps of 8 between them take 4 * 280 + 24 = 1144 at full width. The rows
// lie around that number: just below it the columns shrink to fit, from it upward they stay at
// 280, and far below it they also stay at 280 and the board scrolls.
void TestTasksPipeline::boardColumnsAreNarrowerOnSmallWindows_data() {
    QTest::addColumn<qreal>("window");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("board");  // 0: not given
    QTest::newRow("300") << qreal(300) << qreal(234) << qreal(0);
    QTest::newRow("1000") << qreal(1000) << qreal(280) << qreal(0);
    QTest::newRow("1000, board of 880") << qreal(1000) << qreal(280) << qreal(880);
    // Nearly room for four: narrowed to lie side by side.
    QTest::newRow("2400, board of 1134") << qreal(2400) << qreal(277) << qreal(1134);
    // Exactly enough for four full columns: (1144 - 24) / 4 = 280. The row before gives (1134 -
    // 24) / 4 = 277.5, which is rounded down to 277 so that the four still fit.
    QTest::newRow("2400, board of 1144") << qreal(2400) << qreal(280) << qreal(1144);
    // An equal share would be (2000 - 24) / 4 = 494; 280 is the upper limit, and the spare room
    // stays empty.
    QTest::newRow("2400, board of 2000") << qreal(2400) << qreal(280) << qreal(2000);
    // Far from room for four: the full width, scrolled.
    QTest::newRow("1200, board of 900") << qreal(1200) << qreal(280) << qreal(900);
}

void TestTasksPipeline::boardColumnsAreNarrowerOnSmallWindows() {
    QFETCH(qreal, window);
    QFETCH(qreal, width);
    QFETCH(qreal, board);
    QCOMPARE(boardColumnWidth(window, board, 8), width);
}

void TestTasksPipeline::autoScrollMovesTowardTheEdgeThePointerIsNear_data() {
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qreal>("contentX");
    QTest::addColumn<qreal>("originX");
    QTest::addColumn<qreal>("expected");  // NaN: no scroll

    // NaN marks "no scroll" in the table. It isn't equal to itself, so the test has to ask
    // std::isnan and can't compare with it.
    const qreal none = std::nan("");
    // A 400 px list over 1,000 px of columns. Left to right: originX 0, so
    // contentX runs 0..600; right to left the same range sits at -600..0.
    QTest::newRow("ltr near the right") << qreal(360) << qreal(100) << qreal(0) << qreal(114);
    QTest::newRow("ltr near the left") << qreal(10) << qreal(100) << qreal(0) << qreal(86);
    // One step is 14 px, and 595 + 14 = 609 would pass the end at 1000 - 400 = 600, so the step is
    // cut short there.
    QTest::newRow("ltr clamped at the end") << qreal(399) << qreal(595) << qreal(0) << qreal(600);
    // Already at the end, the clamped target equals the present position, and that is reported as
    // no scroll instead of a move to the same place.
    QTest::newRow("ltr at the end stays") << qreal(399) << qreal(600) << qreal(0) << none;
    QTest::newRow("ltr at the start stays") << qreal(0) << qreal(0) << qreal(0) << none;
    // The edge zones are 48 px wide and leave out their inner border: x must be below 48 or above
    // 400 - 48 = 352. This row and the next sit exactly on the two borders.
    QTest::newRow("exactly 48 from the left") << qreal(48) << qreal(100) << qreal(0) << none;
    QTest::newRow("exactly 48 from the right") << qreal(352) << qreal(100) << qreal(0) << none;
    QTest::newRow("middle") << qreal(200) << qreal(100) << qreal(0) << none;
    // The pointer's side alone sets the direction, also right to left: near the right edge
    // contentX grows, -600 + 14 = -586. Only the allowed range is shifted by originX.
    QTest::newRow("rtl near the right raises contentX")
        << qreal(390) << qreal(-600) << qreal(-600) << qreal(-586);
    QTest::newRow("rtl near the left lowers contentX")
        << qreal(5) << qreal(-100) << qreal(-600) << qreal(-114);
    // -590 - 14 = -604 lies below the lowest position, originX itself, so the result is -600.
    QTest::newRow("rtl clamped at originX")
        << qreal(5) << qreal(-590) << qreal(-600) << qreal(-600);
    // The highest position is originX + 1000 - 400 = 0, so a list already at 0 can't go further
    // right.
    QTest::newRow("rtl at the start of the columns")
        << qreal(390) << qreal(0) << qreal(-600) << none;
}

void TestTasksPipeline::autoScrollMovesTowardTheEdgeThePointerIsNear() {
    QFETCH(qreal, x);
    QFETCH(qreal, contentX);
    QFETCH(qreal, originX);
    QFETCH(qreal, expected);
    const auto next = autoScrollContentX(x, 400, contentX, originX, 1000);
    if (std::isnan(expected)) {
        // The message shows the position that was returned when there should have been none.
        QVERIFY2(!next, qPrintable(QString::number(next.value_or(0))));
    } else {
        QVERIFY(next);
        QCOMPARE(*next, expected);
    }
    // The presenter's version returns a plain number, with NaN in place of the empty optional.
    // Only whether it scrolls is compared here; the position was checked above.
    const qreal viaQml = TasksScreenPresenter::autoScrollX(x, 400, contentX, originX, 1000);
    QCOMPARE(std::isnan(viaQml), std::isnan(expected));
}

// All the queries are aimed at one task, each reaching it through a different text: its checklist,
// its note, the labels of its status and priority, or the title of its project. The last row makes
// sure that a miss is possible.
void TestTasksPipeline::searchFindsChecklistStatusAndProjectTexts_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("checklist item") << "invoice draft" << true;
    QTest::newRow("status label") << "progress" << true;
    QTest::newRow("priority label") << "urgent" << true;
    QTest::newRow("project title") << "website" << true;
    QTest::newRow("note, any case") << "CALL ANNA" << true;
    QTest::newRow("tokens in any order") << "draft invoice" << true;
    QTest::newRow("nothing") << "holiday" << false;
}

void TestTasksPipeline::searchFindsChecklistStatusAndProjectTexts() {
    QFETCH(QString, query);
    QFETCH(bool, found);
    openStore();
    Project project;
    project.uuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    project.title = QStringLiteral("Website");
    projectsRepoProvider().save(project);
    TaskItem t =
        task(QStringLiteral("Banner"), TaskStatus::doing, std::nullopt, TaskPriority::urgent);
    t.note = QStringLiteral("call Anna first");
    // The task holds only the project's uuid, so a search for "website" has to look the title up
    // in the projects repository.
    t.projectUuid = project.uuid;
    t.checklist = {{QStringLiteral("send the invoice draft"), false}};
    tasksRepoProvider().save(t);
    tasksRepoProvider().save(task(QStringLiteral("Other")));

    TasksScreenPresenter screen;
    // allRows() has rows only while the All view is shown, so the view must be chosen before
    // counting.
    screen.setView(int(TasksView::All));
    screen.setQuery(query);
    QCOMPARE(screen.allRows()->count(), found ? 1 : 0);
    QCOMPARE(screen.body(), found ? TasksScreenPresenter::Body::Content
                                  : TasksScreenPresenter::Body::NoSearchMatch);
}

// The screen keeps what it found per row while its lists stay the same; a
// renamed project, an edited task and another language each show at once,
// as a screen made afresh shows them.
void TestTasksPipeline::searchFollowsRenamesEditsAndTheLanguage() {
    openStore();
    Project project;
    project.uuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    project.title = QStringLiteral("Website");
    projectsRepoProvider().save(project);
    TaskItem banner =
        task(QStringLiteral("Banner"), TaskStatus::doing, std::nullopt, TaskPriority::urgent);
    banner.projectUuid = project.uuid;
    tasksRepoProvider().save(banner);
    tasksRepoProvider().save(task(QStringLiteral("Other")));

    TasksScreenPresenter screen;
    screen.setView(int(TasksView::All));
    // Searches in the long-lived screen and in a new one. A disagreement returns -1, which no
    // expected count equals, so each QCOMPARE below checks the count and the match with a fresh
    // screen at once. The query stays set on the long-lived screen afterwards, and the checks that
    // read its rows directly rely on that.
    const auto found = [&screen](const QString& query) {
        screen.setQuery(query);
        TasksScreenPresenter fresh;
        fresh.setQuery(query);
        const int rows = screen.allRows()->count();
        if (fresh.allRows()->count() != rows) return -1;
        return rows;
    };
    QCOMPARE(found(QStringLiteral("website")), 1);
    // The two words come from different texts, the title and the priority label, so a query may be
    // met by several fields together.
    QCOMPARE(found(QStringLiteral("banner urgent")), 1);

    project.title = QStringLiteral("Shop");
    projectsRepoProvider().save(project);
    QCOMPARE(screen.allRows()->count(), 1);  // the query stands: "banner urgent"
    QCOMPARE(found(QStringLiteral("website")), 0);
    QCOMPARE(found(QStringLiteral("shop")), 1);

    banner.title = QStringLiteral("Poster");
    tasksRepoProvider().save(banner);
    QCOMPARE(screen.allRows()->count(), 1);  // still "shop"
    QCOMPARE(found(QStringLiteral("banner")), 0);
    QCOMPARE(found(QStringLiteral("poster shop")), 1);

    QCOMPARE(found(QStringLiteral("progress")), 1);
    localizationProvider().setLanguage(QStringLiteral("fa"));
    // Puts English back even when a QCOMPARE below fails and returns early. Otherwise the
    // following tests would run in Persian, as the language is set only once for the run.
    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    // The query is still "progress", a word of the English status label. Nothing was typed again,
    // so the rows must have followed the language by themselves.
    QCOMPARE(screen.allRows()->count(), 0);
    // The label is looked up after the switch, so this searches for the Persian text, normalized
    // first as a search text.
    QCOMPARE(found(searchNormalize(taskStatusLabel(TaskStatus::doing))), 1);
    localizationProvider().setLanguage(QStringLiteral("en"));
    QCOMPARE(found(QStringLiteral("progress")), 1);

    tasksRepoProvider().remove(banner.uuid);
    // "progress" is still the query and only the removed task matched it, so the list empties
    // without a new search.
    QCOMPARE(screen.allRows()->count(), 0);
    QCOMPARE(found(QStringLiteral("other")), 1);
}

namespace {

// The ways in which search texts made earlier can go out of date, with none as the control.
enum class TaskChange { none, projectRenamed, taskEdited, language, taskRemoved, syncPull };

}  // namespace

void TestTasksPipeline::searchTextsMadeAheadFollowEveryChange_data() {
    QTest::addColumn<TaskChange>("change");
    // halfway: the change comes after only part of the texts were made ahead.
    QTest::addColumn<bool>("halfway");
    const std::pair<const char *, TaskChange> changes[] = {
        {"nothing changed", TaskChange::none},     {"project renamed", TaskChange::projectRenamed},
        {"task edited", TaskChange::taskEdited},   {"another language", TaskChange::language},
        {"task removed", TaskChange::taskRemoved}, {"sync pull", TaskChange::syncPull}};
    // Two rows for each of the six changes: one where all texts exist when the change comes, and
    // one where some are still missing.
    for (const auto& [name, change] : changes) {
        QTest::addRow("%s, all made", name) << change << false;
        QTest::addRow("%s, halfway", name) << change << true;
    }
}

// The search texts the screen makes ahead of its first search, between
// frames, find what a screen made afresh finds after each change.
void TestTasksPipeline::searchTextsMadeAheadFollowEveryChange() {
    QFETCH(TaskChange, change);
    QFETCH(bool, halfway);
    openStore();
    Project project;
    project.uuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    project.title = QStringLiteral("Website");
    projectsRepoProvider().save(project);
    std::vector<TaskItem> saved;
    for (int i = 0; i < 6; ++i) {
        TaskItem t = task(QStringLiteral("Banner %1").arg(i), TaskStatus::doing);
        // Tasks 0, 2 and 4 belong to the project and the odd ones don't, so renaming it must
        // change the texts of some rows and leave the others alone.
        if (i % 2 == 0) t.projectUuid = project.uuid;
        t.checklist = {{QStringLiteral("draft %1").arg(i), false}};
        tasksRepoProvider().save(t);
        saved.push_back(t);
    }

    TasksScreenPresenter screen;
    screen.setView(int(TasksView::All));
    // Without a query the screen leaves the texts to the work ahead.
    QVERIFY(!screen.searchPrepared());
    // The screen has put itself in the queue of work ahead; that is what finish() below runs to
    // the end.
    QVERIFY(AheadWork::instance().pending(&screen));
    if (halfway) {
        // A deadline that has already passed makes prepareSearch stop early, so the change below
        // meets a mix of made and missing texts.
        QDeadlineTimer expired(0);
        QVERIFY(screen.prepareSearch(expired));
    } else {
        AheadWork::instance().finish();
        QVERIFY(screen.searchPrepared());
    }

    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    switch (change) {
        case TaskChange::none:
            break;
        case TaskChange::projectRenamed:
            project.title = QStringLiteral("Shop");
            projectsRepoProvider().save(project);
            break;
        case TaskChange::taskEdited:
            // Title and checklist both change, so "banner 2" must stop finding this task while
            // "poster" and "print" start to.
            saved[2].title = QStringLiteral("Poster");
            saved[2].checklist = {{QStringLiteral("print"), false}};
            tasksRepoProvider().save(saved[2]);
            break;
        case TaskChange::language:
            localizationProvider().setLanguage(QStringLiteral("fa"));
            break;
        case TaskChange::taskRemoved:
            tasksRepoProvider().remove(saved[0].uuid);
            break;
        case TaskChange::syncPull:
            // The change comes in as a stored record through applyStored, not through save. It
            // adds a note and takes the project away: "pulled" must now find task 4, and "banner 4
            // website" must not.
            saved[4].note = QStringLiteral("pulled text");
            saved[4].projectUuid.reset();
            tasksRepoProvider().applyStored(
                {StoredRecord{saved[4].uuid, saved[4].toMap(), 1, false, false, false}});
            break;
    }
    // Makes whatever the change left to do, so that the searches below run on texts made ahead and
    // not on ones made during the search.
    AheadWork::instance().finish();
    QVERIFY(screen.searchPrepared());

    // Holds the old and the new words of the changes. The old ones matter as much: a text kept too
    // long would still find "website" after the project became "Shop".
    const QStringList queries{QStringLiteral("website"),
                              QStringLiteral("shop"),
                              QStringLiteral("banner 2"),
                              QStringLiteral("poster"),
                              QStringLiteral("print"),
                              QStringLiteral("draft 0"),
                              QStringLiteral("pulled"),
                              QStringLiteral("banner 4 website"),
                              searchNormalize(taskStatusLabel(TaskStatus::doing)),
                              QStringLiteral("progress")};
    // Compares the uuids in row order, so the same number of rows with a wrong task or in a wrong
    // order also fails.
    const auto rowsOf = [](TasksScreenPresenter& s) {
        QStringList uuids;
        for (int row = 0; row < s.allRows()->count(); ++row) uuids.append(s.allRows()->uuidAt(row));
        return uuids;
    };
    for (const QString& query : queries) {
        screen.setQuery(query);
        TasksScreenPresenter fresh;
        fresh.setQuery(query);
        QCOMPARE(rowsOf(screen), rowsOf(fresh));
    }
    // One query at least found something, so the comparison is not of empty lists.
    screen.setQuery(QStringLiteral("banner"));
    // Six banners were saved, and renaming or removing one leaves five, so this bound holds for
    // every change in the table.
    QVERIFY(screen.allRows()->count() >= 5);
}

void TestTasksPipeline::bodyStatesFollowSearchAndFilter() {
    openStore();
    TasksScreenPresenter screen;
    // Made after the screen, so it counts only the changes of state that follow from here.
    QSignalSpy bodyChanges(&screen, &TasksScreenPresenter::bodyChanged);
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::Empty);

    // Due now, so the task has a place in the Today view as well.
    TaskItem t = task(QStringLiteral("Logo"), TaskStatus::todo, kNow);
    tasksRepoProvider().save(t);
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::Content);

    screen.setQuery(QStringLiteral("nothing like it"));
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::NoSearchMatch);
    screen.clearQuery();
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::Content);

    // A project filter that no task has: the filter, not the search, left none.
    taskFilterProvider().setProject(QStringLiteral("22222222-2222-4222-8222-222222222222"));
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::NoFilterMatch);
    screen.setQuery(QStringLiteral("logo"));
    // "logo" would match the task, but the project filter has already left nothing to search, so
    // the filter is still named as the reason.
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::NoFilterMatch);
    screen.clearFilter();
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::Content);
    // Empty to Content, to NoSearchMatch, to Content, to NoFilterMatch, to Content: five changes.
    // Setting "logo" under the filter kept the state and so must not signal.
    QCOMPARE(bodyChanges.count(), 5);
}

void TestTasksPipeline::todayWithOnlyOldDoneTasksSaysTheFilterLeftNothing() {
    openStore();
    // Finished two days ago, it fits no section of Today. The store does hold a task, so the
    // screen must not claim to be empty; the All view then shows the same task under its done
    // section.
    TaskItem old = task(QStringLiteral("old"), TaskStatus::done);
    old.doneAt = kNow.addDays(-2);
    tasksRepoProvider().save(old);
    TasksScreenPresenter screen;
    screen.setView(int(TasksView::Today));
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::NoFilterMatch);
    screen.setView(int(TasksView::All));
    QCOMPARE(screen.body(), TasksScreenPresenter::Body::Content);
    QCOMPARE(screen.allRows()->sectionTitleAt(0), Localization::text("tasks.done_section"));
}

void TestTasksPipeline::tickingOneOfManyTasksResetsNothing() {
    openStore();
    // Stored directly and read once: saving one by one copies the list each time.
    for (int i = 0; i < 10'000; ++i) {
        // The due times run from 5 days ago to 14 days ahead and repeat every 20 tasks, so many
        // rows tie on the due time within one priority.
        const TaskItem t =
            task(QStringLiteral("task %1").arg(i), TaskStatus::todo, kNow.addDays(i % 20 - 5));
        LocalStore::put(QString::fromLatin1(TaskItem::kCollection), t.uuid, t.toMap());
    }
    // The records went straight into the store, past the repository, so the repository has to read
    // them before the screen is made.
    tasksRepoProvider().reload();
    TasksScreenPresenter screen;
    screen.setView(int(TasksView::Board));
    // The same two model objects are watched through all the changes below; the signals counted
    // are the ones that a list view would get.
    auto *todo = screen.column(TaskStatus::todo)->model();
    auto *done = screen.column(TaskStatus::done)->model();
    // Checks each signal against the model's real content while the test runs, and reports a wrong
    // row range or count as a test failure.
    QAbstractItemModelTester todoTester(todo,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QAbstractItemModelTester doneTester(done,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(todo->count(), 10'000);

    QSignalSpy resets(todo, &QAbstractItemModel::modelReset);
    QSignalSpy removed(todo, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(done, &QAbstractItemModel::rowsInserted);
    QSignalSpy doneResets(done, &QAbstractItemModel::modelReset);
    // A copy: the repository's own item stays as it was until save() hands the change over.
    TaskItem ticked = tasksRepoProvider().items()[1234];
    ticked.status = TaskStatus::done;
    ticked.doneAt = kNow;
    tasksRepoProvider().save(ticked);

    QCOMPARE(resets.count(), 0);
    QCOMPARE(doneResets.count(), 0);
    // One task leaves one column and enters the other, with a single signal on each side. A reset
    // would make a view build all its rows again, and lose its place, for one tick.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(todo->count(), 9'999);
    // The done column held nothing before, so the ticked task is its only row.
    QCOMPARE(done->uuidAt(0), ticked.uuid);

    // A title change keeps the row where it is: one dataChanged.
    QSignalSpy changed(todo, &QAbstractItemModel::dataChanged);
    QSignalSpy moved(todo, &QAbstractItemModel::rowsMoved);
    TaskItem renamed = tasksRepoProvider().items()[10];
    renamed.title = QStringLiteral("renamed");
    tasksRepoProvider().save(renamed);
    // The title takes no part in the order, so the row is only redrawn, without a move.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(resets.count(), 0);

    // A new priority moves the row to its place.
    TaskItem raised = tasksRepoProvider().items()[20];
    raised.priority = TaskPriority::urgent;
    tasksRepoProvider().save(raised);
    // It is now the only urgent task in the column, so it goes to the top, and the model reports
    // that as one move.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(todo->uuidAt(0), raised.uuid);
    QCOMPARE(resets.count(), 0);
}

void TestTasksPipeline::viewSwitchAndQueryResetTheRows() {
    openStore();
    tasksRepoProvider().save(task(QStringLiteral("alpha")));
    tasksRepoProvider().save(task(QStringLiteral("beta")));
    TasksScreenPresenter screen;
    screen.setView(int(TasksView::All));
    QAbstractItemModelTester tester(screen.allRows(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(screen.allRows()->count(), 2);
    // Only the list of the view in use is filled; the others stay empty until their view is shown.
    QCOMPARE(screen.todayRows()->count(), 0);
    QSignalSpy resets(screen.allRows(), &QAbstractItemModel::modelReset);
    screen.setQuery(QStringLiteral("alp"));
    // A new query may change any number of rows, so the model resets once and doesn't report them
    // one by one.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(screen.allRows()->count(), 1);
    screen.setView(int(TasksView::Today));
    QCOMPARE(screen.allRows()->count(), 0);
    // The query "alp" outlives the change of view, so Today shows one task and not two. That task
    // has no due time, which puts it under noDate.
    QCOMPARE(screen.todayRows()->count(), 1);
    QCOMPARE(screen.todayRows()->sectionAt(0), QStringLiteral("noDate"));
}

namespace {

// The two sync changes differ in reach: syncPull replaces one known task, while syncPullAmong
// adds, edits and deletes several in one call.
enum class ViewChange {
    titleEdited,
    statusTicked,
    dueMoved,
    projectRenamed,
    syncPull,
    syncPullAmong,
    removed,
    added,
    language,
    none
};

// Every row of a list model with every role, as text.
QStringList linesOf(const TaskRowModel& model) {
    QStringList out;
    for (int row = 0; row < model.count(); ++row) {
        QStringList values;
        for (const QByteArray& role : model.roleNames())
            values.append(model.value(row, QString::fromUtf8(role)).toString());
        out.append(values.join(u'|'));
    }
    return out;
}

// The lines of every view of the screen, under its query.
QStringList viewsOf(TasksScreenPresenter& screen) {
    // Switches through all three views and reads every list in each. It leaves the screen on
    // Board, so a caller that needs another view must set it again.
    QStringList out;
    for (const TasksView view : {TasksView::Today, TasksView::All, TasksView::Board}) {
        screen.setView(int(view));
        // Marks where each view begins, so a row shown under the wrong view makes a difference
        // even if the rows are otherwise the same.
        out.append(QStringLiteral("view %1").arg(int(view)));
        out += linesOf(*screen.todayRows());
        out += linesOf(*screen.allRows());
        for (TaskStatus status : enumValues<TaskStatus>())
            out += linesOf(*screen.column(status)->model());
    }
    return out;
}

}  // namespace

void TestTasksPipeline::everyViewAfterAChangeIsWhatAFreshScreenShows_data() {
    QTest::addColumn<ViewChange>("change");
    QTest::addColumn<QString>("query");
    // The view shown while the change comes.
    QTest::addColumn<TasksView>("view");
    const std::pair<const char *, ViewChange> changes[] = {
        {"title edited", ViewChange::titleEdited},
        {"status ticked", ViewChange::statusTicked},
        {"due moved", ViewChange::dueMoved},
        {"project renamed", ViewChange::projectRenamed},
        {"sync pull", ViewChange::syncPull},
        {"sync pull of tasks among the others", ViewChange::syncPullAmong},
        {"removed", ViewChange::removed},
        {"added", ViewChange::added},
        {"language", ViewChange::language},
        {"nothing", ViewChange::none}};
    const std::pair<const char *, TasksView> views[] = {
        {"today", TasksView::Today}, {"all", TasksView::All}, {"board", TasksView::Board}};
    // Ten changes on three views with three queries make 90 rows. The view matters because a
    // change may be handled differently for the list on display than for lists kept from an
    // earlier look.
    for (const auto& [name, change] : changes) {
        for (const auto& [shown, view] : views) {
            QTest::addRow("%s on %s, no query", name, shown) << change << QString() << view;
            QTest::addRow("%s on %s, a title's words", name, shown)
                << change << QStringLiteral("task 1") << view;
            // The project's title, which the rename takes away.
            QTest::addRow("%s on %s, a project's title", name, shown)
                << change << QStringLiteral("website") << view;
        }
    }
}

// A screen that lived through a change (its rows, keys, search texts and
// every view's lines kept where the change left them) shows in the view it
// was on and in every view switched to after, row by row and role by role,
// what a screen made after the change shows.
void TestTasksPipeline::everyViewAfterAChangeIsWhatAFreshScreenShows() {
    QFETCH(ViewChange, change);
    QFETCH(QString, query);
    QFETCH(TasksView, view);
    openStore();
    Project site;
    site.uuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
    site.title = QStringLiteral("Website");
    projectsRepoProvider().save(site);
    // The remainders spread the 40 tasks: status and priority both follow i % 4, every third task
    // has no due time, and the odd ones belong to the project. Task 5, for example, has the status
    // and priority numbered 1, is due 5 % 9 - 4 = 1 day from now and is in the project.
    for (int i = 0; i < 40; ++i) {
        TaskItem t = task(QStringLiteral("Task %1").arg(i), TaskStatus(i % 4),
                          i % 3 ? std::optional(kNow.addDays(i % 9 - 4)) : std::nullopt,
                          TaskPriority(i % 4));
        if (i % 2) t.projectUuid = site.uuid;
        LocalStore::put(QString::fromLatin1(TaskItem::kCollection), t.uuid, t.toMap());
    }
    tasksRepoProvider().reload();

    TasksScreenPresenter screen;
    // Set before the views are built, so the rows that are kept are the ones for this query.
    screen.setQuery(query);
    // Every view built once and the texts made, so the change meets kept rows.
    (void)viewsOf(screen);
    AheadWork::instance().finish();
    // viewsOf left the screen on Board; the change has to arrive while the view under test is
    // shown.
    screen.setView(int(view));

    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    TaskItem target = tasksRepoProvider().items()[13];
    switch (change) {
        case ViewChange::titleEdited:
            // The new title has lost the words "task 1" and gained "website", so both queries of
            // the table meet a changed title.
            target.title = QStringLiteral("Website banner");
            tasksRepoProvider().save(target);
            break;
        case ViewChange::statusTicked:
            target.status = TaskStatus::done;
            target.doneAt = kNow;
            tasksRepoProvider().save(target);
            break;
        case ViewChange::dueMoved:
            // Due time and priority change together, the two things that order open tasks, so the
            // row may have to change both its section and its place.
            target.dueAt = kNow.addDays(-3);
            target.priority = TaskPriority::urgent;
            tasksRepoProvider().save(target);
            break;
        case ViewChange::projectRenamed:
            site.title = QStringLiteral("Shop");
            projectsRepoProvider().save(site);
            break;
        case ViewChange::syncPull:
            // The project goes in the same record as the new title, so the old project's title
            // must not linger in the row or in its search text.
            target.title = QStringLiteral("pulled site");
            target.projectUuid.reset();
            tasksRepoProvider().applyStored(
                {StoredRecord{target.uuid, target.toMap(), 1, false, false, false}});
            break;
        case ViewChange::syncPullAmong: {
            // Two new tasks whose keys sort after the sixth listed one, one
            // after the 21st, an edited and a deleted one, in one pass.
            std::vector<StoredRecord> pulled;
            // Each pair holds the index of a listed task and the ending to add to its uuid. Index
            // 5 comes twice, so two new tasks go into the same gap.
            for (const auto& [after, suffix] :
                 {std::pair{5, "-1"}, std::pair{5, "-2"}, std::pair{20, "-1"}}) {
                TaskItem t = task(QStringLiteral("pulled site %1").arg(after), TaskStatus::todo,
                                  kNow.addDays(1));
                // A longer text sorts right after the one it begins with, so a uuid with "-1"
                // added falls between that uuid and the next. Nothing is applied until the loop is
                // over, so the indexes still refer to the old list.
                t.uuid =
                    tasksRepoProvider().items()[std::size_t(after)].uuid + QLatin1String(suffix);
                pulled.push_back(StoredRecord{t.uuid, t.toMap(), 1, false, false, false});
            }
            target.title = QStringLiteral("Renamed");
            pulled.push_back(StoredRecord{target.uuid, target.toMap(), 1, false, false, false});
            const TaskItem gone = tasksRepoProvider().items()[30];
            // The first of the three flags is true only here: it marks the record as deleted.
            pulled.push_back(StoredRecord{gone.uuid, gone.toMap(), 1, true, false, false});
            // All five records go in with one call, so insertions, an edit and a deletion shift
            // the kept rows together.
            tasksRepoProvider().applyStored(pulled);
            break;
        }
        case ViewChange::removed:
            tasksRepoProvider().remove(target.uuid);
            break;
        case ViewChange::added:
            tasksRepoProvider().save(task(QStringLiteral("New site"), TaskStatus::doing, kNow));
            break;
        case ViewChange::language:
            localizationProvider().setLanguage(QStringLiteral("fa"));
            break;
        case ViewChange::none:
            break;
    }

    // The view as the change left it, then every view.
    const auto listsOf = [](TasksScreenPresenter& s) {
        QStringList lines = linesOf(*s.todayRows()) + linesOf(*s.allRows());
        for (TaskStatus status : enumValues<TaskStatus>())
            lines += linesOf(*s.column(status)->model());
        return lines;
    };
    // Must come before viewsOf: switching views may build the lists again and so hide rows that
    // the change left out of date.
    const QStringList left = listsOf(screen);
    const QStringList shown = viewsOf(screen);
    // viewsOf ended on Board. The fresh screen is never told its view, so it has to start in the
    // one set last; without this line the comparison with left would read Board for every row of
    // the table.
    screen.setView(int(view));
    TasksScreenPresenter fresh;
    fresh.setQuery(query);
    // Read first, while the fresh screen is still on its starting view; viewsOf in the next
    // comparison switches it away.
    QCOMPARE(left, listsOf(fresh));
    QCOMPARE(shown, viewsOf(fresh));
    // The comparison is of lists that show something.
    if (query.isEmpty()) QVERIFY(shown.size() > 40);
}

KORVALT_TEST_MAIN(TestTasksPipeline)

}  // namespace tst_tasks_pipeline
#include "tst_tasks_pipeline.moc"
