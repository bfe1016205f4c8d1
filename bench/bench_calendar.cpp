// The calendar's C++ over 10,000 tasks, 300 projects, 2,000 milestones,
// 5,000 invoices and 50,000 time entries: bucketing again after one list
// changed, and a month shift or a tap on a day.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "features/calendar/calendar_presenter.h"
#include "run_benchmarks.h"
#include "smoke.h"
#include "support/store_fixture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times what a calendar presenter does when a repository signals a change, when the month moves
// and when a day is chosen. The benchmarks share one World, made by the first call to world(): it
// writes records to a local store, loads the repositories and only then creates the presenter.
// Each benchmark reaches World before its timed loop, so the filling stays out of the figures.
// main sets up the application and language before that first call.
const int kTasks = bench::scaled(10'000);
// Also the divisor by which tasks, milestones and time entries pick a project, so it must not be
// 0.
const int kProjects = bench::scaled(300);
const int kMilestones = bench::scaled(2'000);
const int kInvoices = bench::scaled(5'000);
const int kEntries = bench::scaled(50'000);

// The kind keeps the collections' ids apart and the index is padded in decimal: uuid(3, 42) gives
// 00000003-0000-4000-8000-000000000042.
QString uuid(int kind, int i) {
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(kind, 8, 16, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

// One store for the whole run: filling it is what takes long.
struct World {
    StoreFixture store;
    std::unique_ptr<CalendarPresenter> calendar;

    World() {
        store.open();
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = uuid(1, i);
            p.title = QStringLiteral("پروژه %1").arg(i);
            p.status = ProjectStatus(i % 6);
            p.dueDate = now.addDays(i % 200 - 100);
            LocalStore::put(u"projects"_qs, p.uuid, p.toMap());
        }
        for (int i = 0; i < kTasks; ++i) {
            TaskItem t;
            t.uuid = uuid(3, i);
            t.title = QStringLiteral("کار %1").arg(i);
            t.projectUuid = uuid(1, i % kProjects);
            t.status = TaskStatus(i % 4);
            // Half of them as a sync leaves them, in UTC.
            if (i % 5) t.dueAt = now.addSecs(qint64(i % 400 - 200) * 86'400 + i * 37);
            // Of ten tasks in a row, eight have a due date and four of those, the odd ones, turn
            // to UTC. Task 5 has none, and the check keeps toUTC() off an empty optional.
            if (i % 2 && t.dueAt) t.dueAt = t.dueAt->toUTC();
            t.createdAt = now.addDays(-60);
            LocalStore::put(u"tasks"_qs, t.uuid, t.toMap());
        }
        for (int i = 0; i < kMilestones; ++i) {
            Milestone m;
            m.uuid = uuid(5, i);
            m.projectUuid = uuid(1, i % kProjects);
            m.title = QStringLiteral("مرحله %1").arg(i);
            m.status = MilestoneStatus(i % 5);
            m.dueDate = now.addDays(i % 300 - 150).toUTC();
            LocalStore::put(u"milestones"_qs, m.uuid, m.toMap());
        }
        for (int i = 0; i < kInvoices; ++i) {
            Invoice inv;
            inv.uuid = uuid(6, i);
            inv.number = QStringLiteral("1403-%1").arg(i);
            inv.clientName = QStringLiteral("مشتری %1").arg(i % 50);
            inv.issueDate = now.addDays(-(i % 300));
            inv.dueDate = now.addDays(i % 300 - 150);
            inv.status = InvoiceStatus(i % 6);
            inv.items = {InvoiceItem{u"طراحی"_qs, 1 + i % 3, 1'500'000}};
            LocalStore::put(u"invoices"_qs, inv.uuid, inv.toMap());
        }
        for (int i = 0; i < kEntries; ++i) {
            TimeEntry e;
            e.uuid = uuid(4, i);
            e.projectUuid = uuid(1, i % kProjects);
            // Starts go back half an hour at a time, 48 a day, so 50,000 entries reach about 1,041
            // days into the past.
            e.startedAt = now.addSecs(-qint64(i) * 1'800);
            e.durationSeconds = 60 + i % 3'600;
            LocalStore::put(u"time_entries"_qs, e.uuid, e.toMap());
        }
        // The puts bypassed the repositories, so these must load before the presenter is built on
        // them.
        reloadAllRepos();
        calendar = std::make_unique<CalendarPresenter>();
    }
};

World& world() {
    static World w;
    return w;
}

// What one list's change costs the screen: bucketing that list again, then
// the month's cells and the day's rows.
void rebucketAfter(benchmark::State& state, RecordRepoModel& repo) {
    // The list itself stays as it was, so passes are alike. No events are processed here: only
    // what slots do inside the emit is timed.
    for (auto _ : state) emit repo.itemsChanged();
}

void BM_RebucketTimeEntries(benchmark::State& state) {
    // Called for its effect: the presenter has to exist to hear the signal.
    world();
    rebucketAfter(state, timeEntriesRepoProvider());
}
BENCHMARK(BM_RebucketTimeEntries)->Unit(benchmark::kMillisecond);

void BM_RebucketTasks(benchmark::State& state) {
    world();
    rebucketAfter(state, tasksRepoProvider());
}
BENCHMARK(BM_RebucketTasks)->Unit(benchmark::kMillisecond);

void BM_RebucketInvoices(benchmark::State& state) {
    world();
    rebucketAfter(state, invoicesRepoProvider());
}
BENCHMARK(BM_RebucketInvoices)->Unit(benchmark::kMillisecond);

void BM_RebucketMilestones(benchmark::State& state) {
    world();
    rebucketAfter(state, milestonesRepoProvider());
}
BENCHMARK(BM_RebucketMilestones)->Unit(benchmark::kMillisecond);

void BM_RebucketProjects(benchmark::State& state) {
    world();
    rebucketAfter(state, projectsRepoProvider());
}
BENCHMARK(BM_RebucketProjects)->Unit(benchmark::kMillisecond);

void BM_MonthShift(benchmark::State& state) {
    auto& calendar = *world().calendar;
    int i = 0;
    // Back on odd passes, forward on even ones, so the view swings between two neighbouring
    // months.
    for (auto _ : state) calendar.shift(++i % 2 ? -1 : 1);
}
BENCHMARK(BM_MonthShift)->Unit(benchmark::kMicrosecond);

void BM_TapADay(benchmark::State& state) {
    auto& calendar = *world().calendar;
    int i = 0;
    // Runs 2, 3, up to 28, then 1: a new day each pass, and one that every month has.
    for (auto _ : state) calendar.select(1 + (++i % 28));
}
BENCHMARK(BM_TapADay)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    localizationProvider().init();
    localizationProvider().setLanguage(u"fa"_qs);
    benchmark::Initialize(&argc, argv);
    const int status = bench::runBenchmarks();
    // World is a static and outlives app, so its presenter is destroyed here, while app still
    // exists.
    world().calendar.reset();
    return status;
}
