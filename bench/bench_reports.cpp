// The reports page over a large account (see large_account.h): a Jalali
// year's compute for one client and for all, the keyed row update after a
// saved entry, and the page's list of 10,000 rows scrolled frame by frame.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "features/reports/report_calculator.h"
#include "features/reports/reports_presenter.h"
#include "large_account.h"
#include "screen_scroll.h"
#include "smoke.h"
#include "support/qml_test_env.h"
#include "support/store_fixture.h"

#include <QGuiApplication>
#include <QQuickStyle>

#include <benchmark/benchmark.h>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

using bench::account;
using bench::kNow;

ReportData yearOf(const std::optional<QString>& client) {
    const bench::Account& a = account();
    return ReportCalculator::compute(
        {a.projects, a.clients, a.tasks, a.entries, a.payments, a.invoices, a.expenses},
        ReportPeriod::thisYear, std::nullopt, std::nullopt, client, std::nullopt, kNow);
}

void BM_ReportYearOneClient(benchmark::State& state) {
    const std::optional<QString> client = account().clients[3].uuid;
    for (auto _ : state) benchmark::DoNotOptimize(yearOf(client));
}
BENCHMARK(BM_ReportYearOneClient)->Unit(benchmark::kMillisecond);

void BM_ReportYearAll(benchmark::State& state) {
    account();
    std::size_t listed = 0;
    for (auto _ : state) {
        const ReportData data = yearOf(std::nullopt);
        listed = data.doneTasks.size() + data.timeEntries.size() + data.payments.size();
    }
    state.counters["listed"] = double(listed);
}
BENCHMARK(BM_ReportYearAll)->Unit(benchmark::kMillisecond);

// A saved entry: the rows of the report made again and matched by key.
void BM_ReportRowsKeyedUpdate(benchmark::State& state) {
    const bench::Account& a = account();
    const ReportData data = yearOf(a.clients[3].uuid);
    ReportRowsModel model;
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    const auto rowsOf = [&] {
        return ReportRowsModel::sections(
            ReportRowsModel::taskRows(data.doneTasks, a.projects),
            ReportRowsModel::entryRows(data.timeEntries, a.projects),
            ReportRowsModel::paymentRows(data.payments, a.projects, a.invoices));
    };
    model.reset(rowsOf());
    resets = 0;
    for (auto _ : state) model.update(rowsOf());
    state.counters["rows"] = model.count();
    state.counters["resets"] = resets;
}
BENCHMARK(BM_ReportRowsKeyedUpdate)->Unit(benchmark::kMillisecond);

// The reports page of this month with 10,000 time entries in it, scrolled
// by about three rows a frame: each iteration moves the list and renders one
// frame of the window (polish, sync, render and the read-back of the grab).
void BM_ScrollTenThousandRows(benchmark::State& state) {
    StoreFixture store;
    store.open();
    DeviceClock::setSourceForTesting([] { return kNow; });
    Project site;
    site.uuid = uuidOf(2'000'000);
    site.title = QStringLiteral("وب‌سایت فروشگاه");
    LocalStore::put(QStringLiteral("projects"), site.uuid, site.toMap());
    for (int n = 0; n < bench::scaled(10'000); ++n) {
        const TimeEntry entry{uuidOf(4'000'000 + n),
                              site.uuid,
                              std::nullopt,
                              kNow.addSecs(-qint64(n) * 97),
                              1800 + n % 600,
                              QStringLiteral("جلسه بازبینی %1").arg(n),
                              true};
        LocalStore::put(QStringLiteral("time_entries"), entry.uuid, entry.toMap());
    }
    reloadAllRepos();
    prepareQmlTestEnvironment();
    bench::scrollScreen(state, QStringLiteral("Korvalt.Reports"), QStringLiteral("ReportsScreen"),
                        480, QStringLiteral("reportsList"), 180);
    DeviceClock::setSourceForTesting({});
}
BENCHMARK(BM_ScrollTenThousandRows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    qputenv("TZ", "Asia/Tehran");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
