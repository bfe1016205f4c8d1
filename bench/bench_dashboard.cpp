// The dashboard over a large account (see large_account.h): its compute,
// and what one beat of the timer re-derives while a timer runs: the timer
// card's clock alone, never the dashboard's figures.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/shared/timer_controller.h"
#include "core/utils/device_clock.h"
#include "features/dashboard/dashboard_calculator.h"
#include "features/dashboard/dashboard_presenter.h"
#include "features/dashboard/running_timer_card_model.h"
#include "large_account.h"
#include "run_benchmarks.h"
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using bench::account;
using bench::kNow;

void BM_Dashboard(benchmark::State& state) {
    const bench::Account& a = account();
    for (auto _ : state)
        benchmark::DoNotOptimize(DashboardCalculator::compute(
            {a.projects, a.tasks, a.invoices, a.payments, a.entries, a.milestones},
            QStringLiteral("Sara"), kNow));
}
BENCHMARK(BM_Dashboard)->Unit(benchmark::kMillisecond);

// The dashboard and its timer card over the account's projects, tasks and
// milestones with a running timer; each iteration is one second on the
// clock and one beat. The counters per beat: recomputes of the dashboard
// (must be 0) and clock texts of the card (1).
void BM_TimerTick(benchmark::State& state) {
    const bench::Account& a = account();
    StoreFixture store;
    store.open();
    QDateTime now = kNow;
    DeviceClock::setSourceForTesting([&now] { return now; });
    for (const Project& p : a.projects)
        LocalStore::put(QStringLiteral("projects"), p.uuid, p.toMap());
    for (const TaskItem& t : a.tasks) LocalStore::put(QStringLiteral("tasks"), t.uuid, t.toMap());
    for (const Milestone& m : a.milestones)
        LocalStore::put(QStringLiteral("milestones"), m.uuid, m.toMap());
    reloadAllRepos();
    waitForTask(timerProvider().start(a.projects[0].uuid, std::nullopt));

    DashboardPresenter dash;
    RunningTimerCardModel card;
    int recomputes = 0;
    int clocks = 0;
    int states = 0;
    QObject::connect(&dash, &DashboardPresenter::dataChanged, [&recomputes] { ++recomputes; });
    QObject::connect(&card, &RunningTimerCardModel::clockTextChanged, [&clocks] { ++clocks; });
    QObject::connect(&card, &RunningTimerCardModel::stateChanged, [&states] { ++states; });
    QCoreApplication::processEvents();
    recomputes = clocks = states = 0;
    for (auto _ : state) {
        now = now.addSecs(1);
        timerTickProvider().beatForTesting();
        // Whatever a beat queued runs within the iteration.
        QCoreApplication::processEvents();
    }
    const double beats = double(state.iterations());
    state.counters["dashboard_recomputes_per_beat"] = double(recomputes) / beats;
    state.counters["clock_texts_per_beat"] = double(clocks) / beats;
    state.counters["card_states_per_beat"] = double(states) / beats;
    waitForTask(timerProvider().discard());
    DeviceClock::setSourceForTesting({});
}
BENCHMARK(BM_TimerTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("TZ", "Asia/Tehran");
    QGuiApplication app(argc, argv);
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
