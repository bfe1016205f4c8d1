// The finance tab: each list tab's rebuild (filter, sort, month groups,
// totals, received map) over 10,000 records and 10,000 payments, the rows
// made from it, the summary over 10,000 payments, 2,000 open invoices and
// 10,000 expenses, and the PDF and CSV documents of the exports.
#include "core/accounts/finance_filter.h"
#include "core/export/csv_kit.h"
#include "core/finance/invoice_money.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "features/finance/finance_exports.h"
#include "features/finance/finance_lists.h"
#include "features/finance/finance_summary.h"
#include "features/finance/invoice_document.h"
#include "run_benchmarks.h"
#include "smoke.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QGuiApplication>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times the finance tab's computing on lists made in memory, with no store behind them. make()
// fills plain vectors, attached() turns them into shared constant lists with an index, and a
// FinanceScope over those lists goes into the tab builders and the exports. An export runs in two
// steps, first a FinanceExportDoc and then PDF blocks or CSV sections made from it. main() fixes
// the time zone, platform and language before a benchmark runs, and the data is made only when a
// benchmark first asks for it.
const int kRecords = bench::scaled(10'000);

template <class T>
std::shared_ptr<const std::vector<T>> attached(std::vector<T> items) {
    // The list is complete before the index is attached and constant from then on, so nothing can
    // be added that the index doesn't know.
    auto list = std::make_shared<const std::vector<T>>(std::move(items));
    UuidIndex::attach(list);
    return list;
}

// Filled by position in make()'s return, so the order of the fields matters there. Copying a Data
// shares the lists instead of duplicating the records.
struct Data {
    FinanceScope::List<Client> clients;
    FinanceScope::List<Project> projects;
    FinanceScope::List<Invoice> invoices;
    FinanceScope::List<PaymentRecord> payments;
    FinanceScope::List<Expense> expenses;
};

// Invoices, payments and expenses over the last two years; every fifth
// invoice open.
Data make(int invoiceCount, int itemsEach) {
    // The fixed seed gives the same amounts and day offsets in each run, but a draw added or moved
    // shifts the ones after it. The dates still count back from today, so the month groups move
    // with the day of the run.
    QRandomGenerator random(24);
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<Client> clients;
    for (int i = 0; i < 200; ++i)
        clients.push_back({uuidOf(100'000 + i),
                           QStringLiteral("Client %1").arg(i),
                           {},
                           QStringLiteral("0912%1").arg(1000000 + i),
                           {},
                           {}});
    std::vector<Invoice> invoices;
    for (int i = 0; i < invoiceCount; ++i) {
        Invoice inv;
        inv.uuid = uuidOf(200'000 + i);
        inv.number = QStringLiteral("1404-%1").arg(i, 4, 10, QLatin1Char('0'));
        inv.clientUuid = clients[std::size_t(i % 200)].uuid;
        // 0 to 699 days back, in no order, which leaves the lists real sorting to do.
        inv.issueDate = now.addDays(-int(random.bounded(700)));
        // An invoice issued 100 days ago fell due 86 days ago; one issued within the last 13 days
        // isn't due yet.
        inv.dueDate = inv.issueDate.addDays(14);
        for (int k = 0; k < itemsEach; ++k)
            inv.items.append({QStringLiteral("Design work %1").arg(k), 1 + k % 3,
                              qint64(random.bounded(1000)) * 10'000});
        // Set from the index alone: the payments below have random amounts, so a paid invoice need
        // not have received its total.
        inv.status = i % 5 == 0 ? InvoiceStatus::sent : InvoiceStatus::paid;
        invoices.push_back(inv);
    }
    std::vector<PaymentRecord> payments;
    // The number of payments follows kRecords, not invoiceCount, so a small set of invoices still
    // gets the full list and its benchmark has to cut it.
    for (int i = 0; i < kRecords; ++i) {
        PaymentRecord p;
        p.uuid = uuidOf(300'000 + i);
        p.amount = qint64(random.bounded(500)) * 10'000;
        p.date = now.addDays(-int(random.bounded(700)));
        // Deals the payments out in turn, so invoiceCount must be at least 1. With 300 invoices,
        // payments 0, 300 and 600 go to invoice 0, and the first 900 give three to each.
        p.invoiceUuid = invoices[std::size_t(i % invoiceCount)].uuid;
        p.note = QStringLiteral("Payment %1").arg(i);
        payments.push_back(p);
    }
    std::vector<Expense> expenses;
    for (int i = 0; i < kRecords; ++i) {
        Expense e;
        e.uuid = uuidOf(400'000 + i);
        e.amount = qint64(random.bounded(300)) * 10'000;
        e.date = now.addDays(-int(random.bounded(700)));
        e.category = ExpenseCategory(i % 8);
        e.note = QStringLiteral("Expense %1").arg(i);
        expenses.push_back(e);
    }
    // Moved only here, since the loops above still read the clients' and invoices' uuids. The
    // project list stays empty because no invoice made here names a project.
    return {attached(std::move(clients)), attached(std::vector<Project>{}),
            attached(std::move(invoices)), attached(std::move(payments)),
            attached(std::move(expenses))};
}

// Made at the first call, which the benchmarks place before their loops. The lists are constant,
// so one benchmark can't alter what the next one measures.
const Data& lists() {
    static const Data d = make(kRecords, 2);
    return d;
}

FinanceScope scopeOf(const Data& d) {
    return FinanceScope(FinanceFilter{}, d.projects, d.invoices, d.clients);
}

void BM_InvoicesTabRebuild(benchmark::State& state) {
    const Data& d = lists();
    for (auto _ : state) {
        // Made anew in each round, so the cost of the scope counts as part of the rebuild.
        const FinanceScope scope = scopeOf(d);
        benchmark::DoNotOptimize(InvoicesTabData::build(scope, *d.payments));
    }
}
BENCHMARK(BM_InvoicesTabRebuild)->Unit(benchmark::kMillisecond);

void BM_IncomesTabRebuild(benchmark::State& state) {
    const Data& d = lists();
    for (auto _ : state) {
        const FinanceScope scope = scopeOf(d);
        benchmark::DoNotOptimize(IncomesTabData::build(scope, d.payments));
    }
}
BENCHMARK(BM_IncomesTabRebuild)->Unit(benchmark::kMillisecond);

void BM_ExpensesTabRebuild(benchmark::State& state) {
    const Data& d = lists();
    for (auto _ : state) {
        const FinanceScope scope = scopeOf(d);
        benchmark::DoNotOptimize(ExpensesTabData::build(scope, d.expenses));
    }
}
BENCHMARK(BM_ExpensesTabRebuild)->Unit(benchmark::kMillisecond);

// The finished texts of 10,000 income rows, as the model is handed them.
void BM_IncomeRowTexts(benchmark::State& state) {
    const Data& d = lists();
    // The rows in tab.shown are pointers to payment records; the static lists keep those alive,
    // and the temporary scope can go.
    const IncomesTabData tab = IncomesTabData::build(scopeOf(d), d.payments);
    for (auto _ : state) {
        // Adding up the lengths uses both texts of a row, so the formatting can't be dropped as
        // unused work.
        qsizetype size = 0;
        for (const PaymentRecord *p : tab.shown)
            size += (Formats::money(p->amount) + Formats::shortDate(p->date)).size();
        benchmark::DoNotOptimize(size);
    }
}
BENCHMARK(BM_IncomeRowTexts)->Unit(benchmark::kMillisecond);

void BM_Summary(benchmark::State& state) {
    // Every fifth of the 10,000 invoices is open.
    const Data& d = lists();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FinanceSummary::compute(*d.payments, *d.invoices, *d.expenses, *d.clients));
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

void BM_InvoicesPdf300(benchmark::State& state) {
    // A set of its own, as lists() holds far more invoices and only two items on each.
    static const Data d = make(300, 5);
    // Three payments each.
    std::vector<PaymentRecord> payments(d.payments->begin(),
                                        d.payments->begin() + bench::upTo(900, d.payments->size()));
    const FinanceScope scope = scopeOf(d);
    // Loaded once ahead of the loop, so the time covers making the document and not preparing the
    // kit.
    const PdfKit kit = waitForTask(PdfKit::load(true));
    for (auto _ : state) {
        const FinanceExportDoc doc = FinanceExports::invoices(
            *d.invoices, payments, InvoiceMoney::receivedByInvoice(payments), *d.clients,
            *d.invoices, scope);
        // The blocks are made inside the callback, so their cost is part of the time along with
        // the layout and the bytes.
        benchmark::DoNotOptimize(
            kit.document([&](const PdfPageContext&) { return FinanceExports::pdfBlocks(kit, doc); })
                .toBytes());
    }
}
BENCHMARK(BM_InvoicesPdf300)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_IncomesPdf2000(benchmark::State& state) {
    const Data& d = lists();
    const std::vector<PaymentRecord> shown(
        d.payments->begin(), d.payments->begin() + bench::upTo(2000, d.payments->size()));
    const FinanceScope scope = scopeOf(d);
    const PdfKit kit = waitForTask(PdfKit::load(true));
    for (auto _ : state) {
        const FinanceExportDoc doc =
            FinanceExports::incomes(shown, *d.clients, *d.invoices, *d.projects, scope, 0);
        benchmark::DoNotOptimize(
            kit.document([&](const PdfPageContext&) { return FinanceExports::pdfBlocks(kit, doc); })
                .toBytes());
    }
}
BENCHMARK(BM_IncomesPdf2000)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_InvoicePdf50Items(benchmark::State& state) {
    // With a single invoice, i % 1 is 0 and all payments fall on it; the first three are taken
    // below, so kRecords must be at least 3.
    static const Data d = make(1, 50);
    const PdfKit kit = waitForTask(PdfKit::load(true));
    const Invoice& invoice = d.invoices->front();
    const std::vector<PaymentRecord> payments(d.payments->begin(), d.payments->begin() + 3);
    for (auto _ : state) {
        // Built before the document is, unlike in the list exports: the callback only hands back a
        // copy, however often it is called.
        const auto blocks = InvoiceDocument::build(kit, invoice, *d.clients, *d.projects, payments,
                                                   *d.invoices, {});
        benchmark::DoNotOptimize(
            kit.document([&](const PdfPageContext&) { return blocks; }).toBytes());
    }
}
BENCHMARK(BM_InvoicePdf50Items)->Unit(benchmark::kMillisecond);

void BM_IncomesCsv10000(benchmark::State& state) {
    const Data& d = lists();
    const FinanceScope scope = scopeOf(d);
    // Covers the whole way from the payment records to the encoded text; only the scope is made
    // beforehand.
    for (auto _ : state) {
        const FinanceExportDoc doc =
            FinanceExports::incomes(*d.payments, *d.clients, *d.invoices, *d.projects, scope, 0);
        benchmark::DoNotOptimize(CsvKit::encode(FinanceExports::csvSections(doc)));
    }
}
BENCHMARK(BM_IncomesCsv10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    // Must be set before the QGuiApplication is constructed, which picks its platform plugin then;
    // offscreen lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
