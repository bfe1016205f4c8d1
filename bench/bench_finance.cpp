// The finance lists' filter passes over 10,000 invoices, payments and
// expenses with a two-token Persian query, settling one invoice among 10,000
// payments, and the surplus sheet's targets over 5,000 invoices.
#include "core/accounts/finance_filter.h"
#include "core/accounts/settlement.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "run_benchmarks.h"
#include "smoke.h"
#include "support/store_fixture.h"
#include "support/test_uuid.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kRecords = bench::scaled(10'000);

const QStringList kWords = {
    u"طراحی"_qs,  u"صفحه\u200Cی"_qs, u"اصلی"_qs,  u"وب\u200Cسایت"_qs, u"فروشگاه"_qs,
    u"مشتری"_qs,  u"کارفرما"_qs,     u"پروژه"_qs, u"آرمان"_qs,        u"احمدی"_qs,
    u"فاکتور"_qs, u"۱۴۰۳"_qs,        u"لوگو"_qs,  u"Website"_qs,      u"Logo"_qs,
    u"تهران"_qs,  u"پشتیبانی"_qs,    u"سئو"_qs,   u"رضایی"_qs,        u"اپلیکیشن"_qs,
};

// Typed with Arabic yeh and kaf: both tokens must fold to match.
const QString kQuery = u"كارفرما طراحي"_qs;

QString words(QRandomGenerator& random, int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(kWords.at(int(random.bounded(quint32(kWords.size())))));
    return out.join(u' ');
}

template <class T>
std::shared_ptr<const std::vector<T>> attached(std::vector<T> items) {
    auto list = std::make_shared<const std::vector<T>>(std::move(items));
    UuidIndex::attach(list);
    return list;
}

struct Data {
    FinanceScope::List<Client> clients;
    FinanceScope::List<Project> projects;
    FinanceScope::List<Invoice> invoices;
    FinanceScope::List<PaymentRecord> payments;
    FinanceScope::List<Expense> expenses;
};

const Data& data() {
    static const Data all = [] {
        QRandomGenerator random(21);
        std::vector<Client> clients;
        std::vector<Project> projects;
        for (int i = 0; i < 200; ++i) {
            clients.push_back({.uuid = uuidOf(1'000'000 + i), .name = words(random, 2)});
            Project p;
            p.uuid = uuidOf(2'000'000 + i);
            p.title = words(random, 3);
            p.clientUuid = clients.back().uuid;
            projects.push_back(p);
        }
        const QDateTime base(QDate(2026, 1, 1), QTime(9, 0));
        std::vector<Invoice> invoices;
        std::vector<PaymentRecord> payments;
        std::vector<Expense> expenses;
        for (int i = 0; i < kRecords; ++i) {
            Invoice invoice;
            invoice.uuid = uuidOf(i);
            invoice.number = QStringLiteral("1404-%1").arg(i, 4, 10, QLatin1Char('0'));
            invoice.projectUuid = projects[std::size_t(i % 200)].uuid;
            invoice.issueDate = base.addDays(i % 300);
            invoice.dueDate = invoice.issueDate.addDays(30);
            invoice.status = InvoiceStatus(1 + i % 4);
            invoice.notes = words(random, 4);
            for (int item = 0; item < 5; ++item)
                invoice.items.append({words(random, 2), 1 + item, 100'000 + i});
            invoices.push_back(invoice);

            PaymentRecord payment;
            payment.uuid = uuidOf(100'000 + i);
            payment.amount = 50'000 + i;
            payment.date = base.addDays(i % 300);
            payment.invoiceUuid = invoice.uuid;
            payment.note = words(random, 3);
            payments.push_back(payment);

            Expense expense;
            expense.uuid = uuidOf(200'000 + i);
            expense.amount = 20'000 + i;
            expense.date = base.addDays(i % 300);
            expense.projectUuid = invoice.projectUuid;
            expense.note = words(random, 4);
            expenses.push_back(expense);
        }
        return Data{attached(std::move(clients)), attached(std::move(projects)),
                    attached(std::move(invoices)), attached(std::move(payments)),
                    attached(std::move(expenses))};
    }();
    return all;
}

// The same lists under new addresses: lists no search has seen yet, as at
// the first search of a session.
Data unseenCopy() {
    const Data& d = data();
    const auto copy = [](const auto& list) { return attached(std::vector(*list)); };
    return Data{copy(d.clients), copy(d.projects), copy(d.invoices), copy(d.payments),
                copy(d.expenses)};
}

FinanceScope scope(const Data& d = data()) {
    return FinanceScope(FinanceFilter{.statuses = {InvoiceStatus::sent, InvoiceStatus::overdue,
                                                   InvoiceStatus::partial},
                                      .query = kQuery},
                        d.projects, d.invoices, d.clients);
}

// One rebuild of a list: a new scope over the same lists, as a tab makes
// (the warm search, its texts kept from the search before), or over lists no
// search has seen (the first search of a session).
// first 2: the first search of a session after the list made its texts
// ahead, between frames.
template <class Shown>
void filter(benchmark::State& state, int first, Shown&& shownOf) {
    for (auto _ : state) {
        state.PauseTiming();
        const Data unseen = first ? unseenCopy() : Data{};
        const Data& lists = first ? unseen : data();
        if (first == 2) {
            const FinanceScope ahead = scope(lists);
            const QDeadlineTimer noLimit(QDeadlineTimer::Forever);
            (void)ahead.prepareInvoiceSearch(noLimit);
            (void)ahead.prepareIncomeSearch(lists.payments, noLimit);
            (void)ahead.prepareExpenseSearch(lists.expenses, noLimit);
        }
        state.ResumeTiming();
        state.counters["shown"] = double(shownOf(scope(lists), lists).size());
    }
}

void BM_FilterInvoices(benchmark::State& state) {
    filter(state, int(state.range(0)),
           [](const FinanceScope& s, const Data&) { return s.invoicesShown(); });
}
BENCHMARK(BM_FilterInvoices)
    ->ArgName("first")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_FilterIncomes(benchmark::State& state) {
    filter(state, int(state.range(0)),
           [](const FinanceScope& s, const Data& d) { return s.incomesShown(d.payments); });
}
BENCHMARK(BM_FilterIncomes)
    ->ArgName("first")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

void BM_FilterExpenses(benchmark::State& state) {
    filter(state, int(state.range(0)),
           [](const FinanceScope& s, const Data& d) { return s.expensesShown(d.expenses); });
}
BENCHMARK(BM_FilterExpenses)
    ->ArgName("first")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// The surplus sheet's targets: 5,000 invoices, 10,000 payments.
void BM_SurplusTargets(benchmark::State& state) {
    const std::vector<Invoice> invoices(
        data().invoices->begin(),
        data().invoices->begin() + bench::upTo(5'000, data().invoices->size()));
    for (auto _ : state) {
        const auto targets =
            Settlement::surplusTargets(invoices, *data().payments, uuidOf(0), 100'000);
        state.counters["targets"] = double(targets.size());
    }
}
BENCHMARK(BM_SurplusTargets)->Unit(benchmark::kMillisecond);

// Settling one invoice among 10,000 stored payments; its status already holds,
// so nothing is written.
void BM_Resettle(benchmark::State& state) {
    StoreFixture store;
    store.open();
    auto& payments = paymentRecordsRepoProvider();
    auto& invoices = invoicesRepoProvider();
    invoices.save((*data().invoices)[1]);
    // Straight into the store, then one load: saving one by one copies the list each time.
    for (const PaymentRecord& payment : *data().payments)
        LocalStore::put(payments.collection(), payment.uuid, payment.toMap());
    payments.reload();
    Settlement::resettle(payments, invoices, uuidOf(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(Settlement::resettle(payments, invoices, uuidOf(1)));
    }
}
BENCHMARK(BM_Resettle)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    QCoreApplication app(argc, argv);
    localizationProvider().init();
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
