// The tasks screen's C++ over 10,000 tasks (Persian texts, three checklist
// items each), 300 projects and 50,000 time entries: every kind of rebuild,
// the time-entry sums, and what a running timer re-derives each second; and
// the tab's lists scrolled frame by frame.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/shared/task_tile_presenter.h"
#include "core/shared/time_entry_sums.h"
#include "core/shared/timer_controller.h"
#include "features/tasks/task_filter_controller.h"
#include "features/tasks/tasks_screen_presenter.h"
#include "screen_scroll.h"
#include "smoke.h"
#include "support/fake_local_notifications.h"
#include "support/qml_test_env.h"
#include "support/store_fixture.h"
#include "support/wait_for.h"
#include "work_ahead.h"
// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QRandomGenerator>
#include <QSignalBlocker>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const int kTasks = bench::scaled(10'000);
const int kProjects = bench::scaled(300);
const int kEntries = bench::scaled(50'000);

const QStringList kWords = {
    u"طراحی"_qs, u"صفحه"_qs,   u"اصلی"_qs,     u"وب‌سایت"_qs, u"فروشگاه"_qs, u"مشتری"_qs,
    u"پروژه"_qs, u"فاکتور"_qs, u"پشتیبانی"_qs, u"گزارش"_qs,           u"جلسه"_qs,    u"لوگو"_qs,
};

QString words(QRandomGenerator& random, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out.append(kWords.at(int(random.bounded(quint32(kWords.size())))));
    return out.join(u' ');
}

QString uuid(int kind, int i) {
    return QStringLiteral("%1-0000-4000-8000-%2")
        .arg(kind, 8, 16, QLatin1Char('0'))
        .arg(i, 12, 10, QLatin1Char('0'));
}

// One store for the whole run: filling it is what takes long.
struct World {
    StoreFixture store;
    std::unique_ptr<TasksScreenPresenter> screen;

    World() {
        store.open();
        FakeLocalNotifications::install();
        QRandomGenerator random(19);
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = uuid(1, i);
            p.title = words(random, 2);
            if (i % 3) p.clientUuid = uuid(2, i % 40);
            LocalStore::put(u"projects"_qs, p.uuid, p.toMap());
        }
        for (int i = 0; i < kTasks; ++i) {
            TaskItem t;
            t.uuid = uuid(3, i);
            t.title = words(random, 4);
            t.note = words(random, 8);
            t.projectUuid = uuid(1, i % kProjects);
            t.status = TaskStatus(i % 4);
            t.priority = TaskPriority(i % 4);
            if (i % 5) t.dueAt = now.addDays(i % 40 - 20);
            t.createdAt = now.addDays(-60);
            if (t.status == TaskStatus::done) t.doneAt = now.addDays(-(i % 3));
            t.estimateMinutes = (i % 7) * 30;
            for (int c = 0; c < 3; ++c) t.checklist.append({words(random, 3), c == 0});
            LocalStore::put(u"tasks"_qs, t.uuid, t.toMap());
        }
        for (int i = 0; i < kEntries; ++i) {
            TimeEntry e;
            e.uuid = uuid(4, i);
            e.projectUuid = uuid(1, i % kProjects);
            e.taskUuid = uuid(3, i % kTasks);
            e.startedAt = now;
            e.durationSeconds = 60 + i % 900;
            LocalStore::put(u"time_entries"_qs, e.uuid, e.toMap());
        }
        reloadAllRepos();
        screen = std::make_unique<TasksScreenPresenter>();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_RebuildTypedQuery(benchmark::State& state) {
    auto& screen = *world().screen;
    tasksViewProvider().setView(TasksView::All);
    int i = 0;
    for (auto _ : state) screen.setQuery(++i % 2 ? u"طراحی صفحه"_qs : u"گزارش"_qs);
    screen.setQuery({});
}
BENCHMARK(BM_RebuildTypedQuery)->Unit(benchmark::kMillisecond);

// The first query of a screen made afresh: every task's search text is made.
void BM_FirstSearchOfAScreen(benchmark::State& state) {
    world();
    tasksViewProvider().setView(TasksView::All);
    bench::firstSearch<TasksScreenPresenter>(state, u"طراحی صفحه"_qs, false);
}
BENCHMARK(BM_FirstSearchOfAScreen)->Unit(benchmark::kMillisecond);

// The first query of a screen whose search texts were made ahead, between
// frames, as the app does after showing the tab.
void BM_FirstSearchAfterWorkAhead(benchmark::State& state) {
    world();
    tasksViewProvider().setView(TasksView::All);
    bench::firstSearch<TasksScreenPresenter>(state, u"طراحی صفحه"_qs, true);
}
BENCHMARK(BM_FirstSearchAfterWorkAhead)->Unit(benchmark::kMillisecond);

// The work ahead itself, in the app's slices: all of it, how many slices and
// the longest.
void BM_WorkAheadInSlices(benchmark::State& state) {
    world();
    tasksViewProvider().setView(TasksView::All);
    bench::workAheadInSlices<TasksScreenPresenter>(
        state,
        [](auto& screen, QDeadlineTimer deadline) { return screen.prepareSearch(deadline); });
}
BENCHMARK(BM_WorkAheadInSlices)->Unit(benchmark::kMillisecond);

void BM_RebuildViewSwitch(benchmark::State& state) {
    world();
    int i = 0;
    for (auto _ : state) tasksViewProvider().setView(TasksView(++i % 3));
}
BENCHMARK(BM_RebuildViewSwitch)->Unit(benchmark::kMillisecond);

void BM_RebuildFilterChange(benchmark::State& state) {
    world();
    tasksViewProvider().setView(TasksView::Board);
    int i = 0;
    for (auto _ : state)
        taskFilterProvider().setPeriod(++i % 2 ? TaskPeriod::thisMonth : TaskPeriod::all);
    taskFilterProvider().clear();
}
BENCHMARK(BM_RebuildFilterChange)->Unit(benchmark::kMillisecond);

// The rebuild after one task was saved (a row's dataChanged on the board);
// the repository's own save (store write, list copy) is left out.
void BM_RebuildOneTaskSaved(benchmark::State& state) {
    auto& screen = *world().screen;
    tasksViewProvider().setView(TasksView::Board);
    const auto& stored = tasksRepoProvider().items();
    TaskItem task = stored[4321 % stored.size()];
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        task.title = QStringLiteral("renamed %1").arg(++i);
        {
            const QSignalBlocker quiet(&tasksRepoProvider());
            tasksRepoProvider().save(task);
        }
        state.ResumeTiming();
        screen.rebuild(false);
    }
}
BENCHMARK(BM_RebuildOneTaskSaved)->Unit(benchmark::kMillisecond);

// The same with the save, as a tick from a card costs in all.
void BM_OneTaskSavedWithItsRebuild(benchmark::State& state) {
    world();
    tasksViewProvider().setView(TasksView::Board);
    TaskItem task = tasksRepoProvider().items()[4322 % tasksRepoProvider().items().size()];
    int i = 0;
    for (auto _ : state) {
        task.title = QStringLiteral("renamed %1").arg(++i);
        tasksRepoProvider().save(task);
    }
}
BENCHMARK(BM_OneTaskSavedWithItsRebuild)->Unit(benchmark::kMillisecond);

void BM_RebuildTodayWithQuery(benchmark::State& state) {
    auto& screen = *world().screen;
    tasksViewProvider().setView(TasksView::Today);
    int i = 0;
    for (auto _ : state) screen.setQuery(++i % 2 ? u"لوگو"_qs : u"جلسه مشتری"_qs);
    screen.setQuery({});
}
BENCHMARK(BM_RebuildTodayWithQuery)->Unit(benchmark::kMillisecond);

void BM_SumsIndexBuild(benchmark::State& state) {
    world();
    for (auto _ : state) {
        TimeEntrySums sums(timeEntriesRepoProvider());
        benchmark::DoNotOptimize(sums.taskCount());
    }
}
BENCHMARK(BM_SumsIndexBuild)->Unit(benchmark::kMillisecond);

void BM_SumsOneEntryChange(benchmark::State& state) {
    world();
    auto& sums = timeEntrySumsProvider();
    int signalled = 0;
    const auto c =
        QObject::connect(&sums, &TimeEntrySums::sumChanged, [&signalled] { ++signalled; });
    const auto& entries = timeEntriesRepoProvider().items();
    TimeEntry entry = entries[777 % entries.size()];
    for (auto _ : state) {
        entry.durationSeconds += 1;
        timeEntriesRepoProvider().save(entry);
    }
    QObject::disconnect(c);
    state.counters["sums_signalled_per_change"] = double(signalled) / double(state.iterations());
}
BENCHMARK(BM_SumsOneEntryChange)->Unit(benchmark::kMicrosecond);

// 50 cards built, a timer on one of them: each beat re-derives that card only.
void BM_TimerBeatWithFiftyCards(benchmark::State& state) {
    world();
    std::vector<std::unique_ptr<TaskTilePresenter>> tiles;
    for (int i = 0; i < 50; ++i) {
        tiles.push_back(std::make_unique<TaskTilePresenter>());
        tiles.back()->setUuid(uuid(3, i * 4));  // todo tasks
    }
    waitForTask(timerProvider().start(uuid(1, 0), uuid(3, 0)));
    int before = 0;
    for (const auto& t : tiles) before += t->derivations();
    for (auto _ : state) timerTickProvider().beatForTesting();
    int after = 0;
    for (const auto& t : tiles) after += t->derivations();
    waitForTask(timerProvider().discard());
    state.counters["cards_derived_per_beat"] = double(after - before) / double(state.iterations());
}
BENCHMARK(BM_TimerBeatWithFiftyCards)->Unit(benchmark::kMicrosecond);

// The tab at 900 × 800 in one of its views, its list scrolled by about
// three cards a frame: Today, the board's first column, All.
void BM_ScrollTasks(benchmark::State& state) {
    world();
    prepareQmlTestEnvironment();
    const auto view = TasksView(state.range(0));
    tasksViewProvider().setView(view);
    const QString list = view == TasksView::Today ? u"tasksToday"_qs
                         : view == TasksView::All ? u"tasksAll"_qs
                                                  : u"boardList0"_qs;
    bench::scrollScreen(state, u"Korvalt.Tasks"_qs, u"TasksScreen"_qs, 900, list, 300);
}
BENCHMARK(BM_ScrollTasks)
    ->ArgName("view")
    ->Arg(int(TasksView::Today))
    ->Arg(int(TasksView::Board))
    ->Arg(int(TasksView::All))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(u"Material"_qs);
    localizationProvider().init();
    localizationProvider().setLanguage(u"fa"_qs);
    benchmark::Initialize(&argc, argv);
    const int status = bench::runBenchmarks();
    world().screen.reset();
    return status;
}
