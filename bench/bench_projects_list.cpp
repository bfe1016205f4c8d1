// The projects tab's list over 10,000 projects, 3,000 clients, 50,000 tasks,
// 100,000 time entries and 20,000 payments: each kind of rebuild (a typed
// query, a filter, the width class, a saved payment), and how many rows a
// saved payment touches; and the tab's 10,000 cards scrolled frame by frame
// in one column and in two.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "features/projects/projects_presenter.h"
#include "screen_scroll.h"
#include "smoke.h"
#include "support/qml_test_env.h"
#include "support/store_fixture.h"
#include "support/test_uuid.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <memory>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

const int kProjects = bench::scaled(10'000);
const int kClients = bench::scaled(3'000);
const int kTasks = bench::scaled(50'000);
const int kEntries = bench::scaled(100'000);
const int kPayments = bench::scaled(20'000);

const QDateTime kStart = QDateTime::currentDateTime().addDays(-200);

QString projectUuid(int i) {
    return uuidOf(1'000'000 + i % kProjects);
}
QString clientUuid(int i) {
    return uuidOf(2'000'000 + i % kClients);
}

// Written straight to the store and read back once: filling it is what takes long.
struct World {
    StoreFixture store;
    std::unique_ptr<ProjectsPresenter> model;
    // What the list does with a saved payment, apart from the store write:
    // watchers run in the order they connected, so these two bracket it.
    QElapsedTimer paymentTimer;
    qint64 paymentRebuildNs = 0;

    World() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("fa"));
        store.open();
        const auto put = [](const char *collection, const QString& uuid, const Json& map) {
            LocalStore::put(QString::fromLatin1(collection), uuid, map);
        };
        for (int i = 0; i < kClients; ++i) {
            Client c;
            c.uuid = clientUuid(i);
            c.name = QStringLiteral("مشتری %1").arg(i);
            c.company = i % 2 ? QStringLiteral("شرکت نمونه %1").arg(i) : QString();
            put("clients", c.uuid, c.toMap());
        }
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = projectUuid(i);
            p.title = QStringLiteral("پروژه طراحی %1").arg(i);
            p.description = QStringLiteral(
                "طراحی و پیاده‌سازی وب‌سایت فروشگاه");
            p.scope = QStringLiteral("صفحه اصلی، سبد خرید و پرداخت");
            p.status = ProjectStatus(i % 6);
            p.budgetType = BudgetType(i % 3);
            p.budgetAmount = 90'000'000;
            p.hourlyRate = 300'000;
            p.monthlyFee = 5'000'000;
            if (i % 4) p.dueDate = kStart.addDays(i % 400);
            if (i % 5) p.clientUuid = clientUuid(i);
            put("projects", p.uuid, p.toMap());
        }
        for (int i = 0; i < kTasks; ++i) {
            TaskItem t;
            t.uuid = uuidOf(3'000'000 + i);
            t.title = QStringLiteral("کار %1").arg(i);
            t.projectUuid = projectUuid(i);
            t.status = TaskStatus(i % 4);
            t.createdAt = kStart;
            put("tasks", t.uuid, t.toMap());
        }
        for (int i = 0; i < kEntries; ++i) {
            TimeEntry e;
            e.uuid = uuidOf(4'000'000 + i);
            e.projectUuid = projectUuid(i);
            e.startedAt = kStart.addSecs(60 * i);
            e.durationSeconds = 600 + i % 3600;
            e.billable = i % 7 != 0;
            put("time_entries", e.uuid, e.toMap());
        }
        for (int i = 0; i < kPayments; ++i) {
            PaymentRecord r;
            r.uuid = uuidOf(5'000'000 + i);
            r.amount = 100'000 + i;
            r.date = kStart.addDays(i % 220);
            r.projectUuid = projectUuid(i);
            put("payment_records", r.uuid, r.toMap());
        }
        reloadAllRepos();
        auto& payments = paymentRecordsRepoProvider();
        QObject::connect(&payments, &RecordRepoModel::itemsChanged,
                         [this] { paymentTimer.start(); });
        model = std::make_unique<ProjectsPresenter>();
        QObject::connect(&payments, &RecordRepoModel::itemsChanged,
                         [this] { paymentRebuildNs = paymentTimer.nsecsElapsed(); });
        model->setShowFinished(true);
    }
};

World& world() {
    static World w;
    return w;
}

void BM_RebuildTypedQuery(benchmark::State& state) {
    auto& model = *world().model;
    int i = 0;
    for (auto _ : state)
        model.setQuery(++i % 2 ? QStringLiteral("طراحی ۱۲") : QStringLiteral("مشتری"));
    model.setQuery({});
}
BENCHMARK(BM_RebuildTypedQuery)->Unit(benchmark::kMillisecond);

void BM_RebuildStatusFilter(benchmark::State& state) {
    auto& model = *world().model;
    int i = 0;
    for (auto _ : state) model.setStatusFilter(++i % 2 ? QStringLiteral("active") : QString());
    model.setStatusFilter({});
}
BENCHMARK(BM_RebuildStatusFilter)->Unit(benchmark::kMillisecond);

void BM_RebuildClientFilter(benchmark::State& state) {
    auto& model = *world().model;
    int i = 0;
    for (auto _ : state) model.setClientFilterValue(++i % 2 ? QVariant(clientUuid(7)) : QVariant());
    model.setClientFilterValue({});
}
BENCHMARK(BM_RebuildClientFilter)->Unit(benchmark::kMillisecond);

void BM_RebuildWidthClass(benchmark::State& state) {
    auto& model = *world().model;
    int i = 0;
    for (auto _ : state) model.setColumns(ProjectsPresenter::columnsFor(++i % 2 ? 900 : 500));
    model.setColumns(1);
}
BENCHMARK(BM_RebuildWidthClass)->Unit(benchmark::kMillisecond);

// The list's own work for a saved payment (the store write is not timed).
void BM_RebuildPaymentSaved(benchmark::State& state) {
    auto& w = world();
    auto& model = *w.model;
    PaymentRecord r = paymentRecordsRepoProvider().items().front();
    // The first write after loading counts every waiting record once.
    paymentRecordsRepoProvider().save(r);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    for (auto _ : state) {
        r.amount += 1;
        paymentRecordsRepoProvider().save(r);
        state.SetIterationTime(double(w.paymentRebuildNs) / 1e9);
    }
    state.counters["rowsChangedPerSave"] =
        double(changed.count()) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["resets"] = double(reset.count());
}
BENCHMARK(BM_RebuildPaymentSaved)->Unit(benchmark::kMillisecond)->UseManualTime();

// The tab scrolled by about two cards a frame; the argument is the window's
// width: one column below 680, two from it.
void BM_ScrollTenThousandCards(benchmark::State& state) {
    world();
    prepareQmlTestEnvironment();
    bench::scrollScreen(state, QStringLiteral("Korvalt.Projects"), QStringLiteral("ProjectsScreen"),
                        int(state.range(0)), QStringLiteral("projectsList"), 300);
}
BENCHMARK(BM_ScrollTenThousandCards)->Arg(480)->Arg(900)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
