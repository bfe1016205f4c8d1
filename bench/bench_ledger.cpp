// The ledger tab's month over a large store, the month's PDF and CSV, the
// first scheduling run of many rules, and the tab scrolled frame by frame.
#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/pdf/pdf_kit.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/jalali.h"
#include "core/utils/provider_registry.h"
#include "features/ledger/ledger_export.h"
#include "features/ledger/ledger_tab_presenter.h"
#include "screen_scroll.h"
#include "smoke.h"
#include "support/qml_test_env.h"
#include "support/store_fixture.h"
#include "support/wait_for.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QQuickStyle>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

QDateTime jalali(int y, int m, int d) {
    return QDateTime(Jalali::toGregorian(y, m, d), QTime(9, 0));
}

const QDateTime kNow = jalali(1403, 7, 14);

// count entries spread over the 30 months up to kNow, about 330 a month.
void storeEntries(int count, const QStringList& rules = {}) {
    auto& repo = ledgerEntriesRepoProvider();
    for (int i = 0; i < count; ++i) {
        LedgerEntry e;
        e.uuid = newUuid();
        e.kind = i % 7 == 0 ? LedgerKind::income : LedgerKind::expense;
        e.category = LedgerCategory(i % 12);
        e.title = QStringLiteral("Entry %1").arg(i);
        e.amount = 10'000 + (i % 97) * 1'000;
        const int month = 1403 * 12 + 6 - (i % 30);
        e.date = jalali(month / 12, month % 12 + 1, 1 + i % 28);
        e.paid = i % 3 != 0;
        if (!rules.isEmpty() && i % 4 == 0) e.ruleUuid = rules[i % rules.size()];
        repo.save(e);
    }
}

QStringList storeRules(int count, bool active) {
    QStringList uuids;
    for (int i = 0; i < count; ++i) {
        LedgerRule r;
        r.uuid = newUuid();
        r.title = QStringLiteral("Rule %1").arg(i);
        r.amount = 100'000 + i;
        r.category = LedgerCategory(i % 12);
        r.dayOfMonth = 1 + i % 31;
        r.startDate = jalali(1402, 1, 1);
        if (i % 2) r.endDate = jalali(1404, 12, 1);
        r.active = active;
        ledgerRulesRepoProvider().save(r);
        uuids << r.uuid;
    }
    return uuids;
}

void storePayments(int count) {
    for (int i = 0; i < count; ++i) {
        PaymentRecord p;
        p.uuid = newUuid();
        p.amount = 50'000 + i;
        const int month = 1403 * 12 + 6 - (i % 30);
        p.date = jalali(month / 12, month % 12 + 1, 1 + i % 28);
        paymentRecordsRepoProvider().save(p);
    }
}

struct Store {
    Store() {
        DeviceClock::setSourceForTesting([] { return kNow; });
        fixture.open();
    }
    ~Store() {
        Providers::resetForTesting();
        DeviceClock::setSourceForTesting({});
    }
    StoreFixture fixture;
};

void BM_MonthRebuild(benchmark::State& state) {
    Store store;
    // Paused rules: the figures count them, nothing is materialised.
    const QStringList rules = storeRules(200, false);
    storeEntries(bench::scaled(10'000), rules);
    storePayments(bench::scaled(10'000));
    LedgerTabPresenter tab;
    for (auto _ : state) {
        tab.rebuild(false);
        benchmark::DoNotOptimize(tab.rows()->count());
    }
    state.counters["month_rows"] = tab.rows()->count();
}
BENCHMARK(BM_MonthRebuild)->Unit(benchmark::kMillisecond)->MinTime(2);

LedgerExportInput month300() {
    LedgerExportInput in;
    for (int i = 0; i < 300; ++i) {
        LedgerEntry e;
        e.uuid = newUuid();
        e.kind = i % 7 == 0 ? LedgerKind::income : LedgerKind::expense;
        e.category = LedgerCategory(i % 12);
        e.title = QStringLiteral("Entry %1").arg(i);
        e.amount = 10'000 + i * 1'000;
        e.date = jalali(1403, 7, 1 + i % 30);
        e.paid = i % 3 != 0;
        in.entries.push_back(e);
        (e.kind == LedgerKind::income ? in.income : in.expense) += e.amount;
    }
    in.committed = 1'000'000;
    in.earned = 2'000'000;
    for (int i = 0; i < 20; ++i) {
        LedgerRule r;
        r.uuid = newUuid();
        r.title = QStringLiteral("Rule %1").arg(i);
        r.amount = 100'000;
        r.startDate = jalali(1403, 1, 1);
        r.endDate = jalali(1404, 1, 1);
        in.rules.push_back(r);
    }
    in.monthLabel = QStringLiteral("Mehr 1403");
    in.now = kNow;
    return in;
}

void BM_Pdf300(benchmark::State& state) {
    const PdfKit kit = waitForTask(PdfKit::load(false));
    const LedgerExportInput in = month300();
    for (auto _ : state) {
        const QByteArray pdf = LedgerExport::pdfDocument(kit, in).toBytes();
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_Pdf300)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_Csv300(benchmark::State& state) {
    const LedgerExportInput in = month300();
    for (auto _ : state) {
        const QString text = CsvKit::encode(LedgerExport::csvSections(in));
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_Csv300)->Unit(benchmark::kMillisecond)->MinTime(1);

// 50 rules, each owing the current month and the 12 before it, over a
// store that already holds 5,000 entries.
void BM_FirstMaterialise(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<Store>();
        storeEntries(bench::scaled(5'000));
        storeRules(50, true);
        state.ResumeTiming();
        const int made = waitForTask(LedgerScheduler::materialise());
        state.PauseTiming();
        state.counters["made"] = made;
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstMaterialise)->Unit(benchmark::kMillisecond)->Iterations(3);

// The tab's month of about 330 entries in 24 groups, scrolled 300 px a
// frame from its start to its end and over again: each iteration moves the
// list and renders one frame, the rows it scrolls away handed to the rows
// it scrolls in, headers and tiles alike.
void BM_ScrollMonth(benchmark::State& state) {
    Store store;
    const QStringList rules = storeRules(20, false);
    storeEntries(bench::scaled(10'000), rules);
    prepareQmlTestEnvironment();
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    bench::scrollScreen(state, QStringLiteral("Korvalt.Ledger"), QStringLiteral("LedgerTab"), 480,
                        QStringLiteral("ledgerList"), 300);
}
BENCHMARK(BM_ScrollMonth)->Unit(benchmark::kMillisecond);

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
