// What the finance forms compute over a large store: the invoice page's
// totals on a keystroke and its quick-add chips, the income sheet's options
// as it opens (again over the same invoices, and after one changed) and a
// picker filtering them.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/widgets/option_filter.h"
#include "core_main.h"
#include "features/finance/income_form_controller.h"
#include "features/finance/invoice_form_controller.h"
#include "smoke.h"
#include "support/store_fixture.h"
#include "support/test_uuid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// Times form controllers and an option filter against one store shared by the whole run. world()
// fills that store on first use and reloads the repositories; the benchmarks then open controllers
// of their own over it, so the filling stays out of the timed loops. What a loop holds decides
// what is measured: a setter and the total, a refresh of the chips, a whole opening or a query.
// One benchmark saves an invoice back, which changes its notes but not its number.
const int kEntries = bench::scaled(10'000);
const int kInvoices = bench::scaled(5'000);
const int kProjects = bench::scaled(2'000);

// The index wraps at kProjects, so an invoice can pass its own index and still name a stored
// project: with 2,000 projects, invoice 4,999 lands on project 999.
QString projectUuid(int i) {
    return uuidOf(1'000'000 + i % kProjects);
}

// Written straight to the store and read back once.
struct World {
    StoreFixture store;
    World() {
        localizationProvider().init();
        localizationProvider().setLanguage(QStringLiteral("fa"));
        store.open();
        for (int i = 0; i < kProjects; ++i) {
            Project p;
            p.uuid = projectUuid(i);
            p.title = QStringLiteral("پروژه %1").arg(i);
            p.budgetType = BudgetType::hourly;
            p.hourlyRate = 250'000;
            LocalStore::put(QStringLiteral("projects"), p.uuid, p.toMap());
        }
        // Every entry on project 0, the worst case for its chip.
        for (int i = 0; i < kEntries; ++i) {
            TimeEntry e;
            e.uuid = uuidOf(3'000'000 + i);
            e.projectUuid = projectUuid(0);
            // Starts are one minute apart while an entry lasts thirty, so entries overlap; 10,000
            // of them span just under seven days.
            e.startedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addSecs(i * 60);
            e.durationSeconds = 1800;
            e.billable = i % 7 != 0;
            LocalStore::put(QStringLiteral("time_entries"), e.uuid, e.toMap());
        }
        for (int i = 0; i < kInvoices; ++i) {
            Invoice v;
            v.uuid = uuidOf(4'000'000 + i);
            v.number = QStringLiteral("1404-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            v.projectUuid = projectUuid(i);
            v.issueDate = QDateTime(QDate(2025, 12, 1), QTime(9, 0));
            v.items = {InvoiceItem{QStringLiteral("کار"), 1, 1'000'000}};
            // Runs through the values 0 to 5; the cast checks nothing, so the 6 must not outgrow
            // the enum.
            v.status = static_cast<InvoiceStatus>(i % 6);
            LocalStore::put(QStringLiteral("invoices"), v.uuid, v.toMap());
        }
        // Has to follow the last put, which went past the repositories; back() in
        // BM_IncomeSheetOpensAfterAChange needs at least one listed invoice.
        reloadAllRepos();
    }
};

World& world() {
    static World w;
    return w;
}

void BM_InvoiceTaxKeystroke(benchmark::State& state) {
    world();
    InvoiceFormController form;
    form.open(QString(), projectUuid(0));
    for (int i = 0; i < 20; ++i) form.appendItem(QStringLiteral("item %1").arg(i), 3, 125'000);
    int n = 0;
    for (auto _ : state) {
        // Runs 1 to 99, then 0, so two rounds in a row never pass the same text.
        form.setTaxText(QString::number(++n % 100));
        benchmark::DoNotOptimize(form.total());
    }
}

void BM_InvoiceQuickAddChips(benchmark::State& state) {
    world();
    InvoiceFormController form;
    form.open(QString(), projectUuid(0));
    for (auto _ : state) {
        form.refreshChipSources();
        benchmark::DoNotOptimize(form.chips());
    }
}

void BM_IncomeSheetOpens(benchmark::State& state) {
    world();
    IncomeFormController form;
    for (auto _ : state) {
        form.open(QString(), uuidOf(4'000'000), projectUuid(3));
        benchmark::DoNotOptimize(form.invoiceOptions());
    }
}

// The same after the invoices changed since the sheet last opened: every
// option is made again.
void BM_IncomeSheetOpensAfterAChange(benchmark::State& state) {
    world();
    IncomeFormController form;
    auto& invoices = invoicesRepoProvider();
    // A copy, so that it doesn't depend on what save() does to the list.
    Invoice changed = invoices.items().back();
    int n = 0;
    for (auto _ : state) {
        // The save that makes the options stale stays out of the measured time.
        state.PauseTiming();
        changed.notes = QString::number(++n);
        invoices.save(changed);
        state.ResumeTiming();
        form.open(QString(), uuidOf(4'000'000), projectUuid(3));
        benchmark::DoNotOptimize(form.invoiceOptions());
    }
}

void BM_InvoicePickerFilters(benchmark::State& state) {
    world();
    IncomeFormController form;
    form.open(QString(), QString(), QString());
    OptionFilter filter;
    filter.setOptions(form.invoiceOptions());
    int n = 0;
    for (auto _ : state) {
        // The number isn't padded, so the hits vary: 7 gives 1404-07, which begins 100 of the
        // 5,000 invoice numbers (0700 to 0799), while 12 gives 1404-012, which begins ten.
        filter.setQuery(QStringLiteral("1404-0%1").arg(++n % 50));
        benchmark::DoNotOptimize(filter.visibleOptions());
    }
}

}  // namespace

BENCHMARK(BM_InvoiceTaxKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceQuickAddChips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncomeSheetOpens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncomeSheetOpensAfterAChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoicePickerFilters)->Unit(benchmark::kMillisecond);

KORVALT_CORE_BENCHMARK_MAIN()
