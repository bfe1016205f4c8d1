// The clients page over 10,000 clients and projects and 20,000 payments (the
// list rebuilt for a saved payment, an added one and a query, and the page
// scrolled frame by frame), one client's account over 10,000 invoices and
// 20,000 payments, and a statement of 300 invoices and 600 payments written
// to a finished PDF.
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/local_zone.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "features/clients/client_statement.h"
#include "features/clients/clients_list_model.h"
#include "screen_scroll.h"
#include "smoke.h"
#include "support/qml_test_env.h"
#include "support/store_fixture.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

// Every view module of the app, as main() links them.
#include "korvalt_qml_plugins.h"
#include "run_benchmarks.h"

namespace {

// Times the clients list, one client's account and a PDF statement over generated records. Most
// benchmarks read the same Data, built from a fixed seed by the first call to data() and not
// changed afterwards; those that alter payments work on their own copy. The list benchmarks call
// show() once off the clock, so they measure a rebuild and not the first fill. The scroll
// benchmark takes the records through the store and the repositories to the real page, while the
// statement makes its own smaller set.
const int kClients = bench::scaled(10'000);
const int kPayments = bench::scaled(20'000);

const QStringList kNames = {u"آرمان"_qs, u"سارا"_qs, u"رضا"_qs,  u"نگار"_qs, u"Sara"_qs,
                            u"Reza"_qs,  u"مینا"_qs, u"کاوه"_qs, u"Ali"_qs,  u"لیلا"_qs};

// There are as many projects and invoices as clients. The list model takes everything but the
// invoices, which only BM_ClientAccountOf reads.
struct Data {
    std::vector<Client> clients;
    std::vector<Project> projects;
    std::vector<Invoice> invoices;
    std::vector<PaymentRecord> payments;
};

const Data& data() {
    static const Data all = [] {
        // The fixed seed gives each run the same records. Adding or removing a draw shifts the
        // random choices that come after it.
        QRandomGenerator random(27);
        Data d;
        for (int i = 0; i < kClients; ++i) {
            Client c;
            // Each kind has its own range of ids: clients from 0, projects from 100,000, invoices
            // from 200,000 and payments from 300,000. Links are made from these numbers alone, so
            // a project can name a client that is not made yet.
            c.uuid = uuidOf(i);
            // bounded() leaves out its upper limit, so ten names give an index of 0 to 9. The
            // client's number at the end keeps names distinct.
            c.name =
                kNames.at(int(random.bounded(quint32(kNames.size())))) + u' ' + QString::number(i);
            c.company = kNames.at(int(random.bounded(quint32(kNames.size()))));
            c.phone = QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
            c.email = QStringLiteral("c%1@example.com").arg(i);
            d.clients.push_back(c);
            Project p;
            p.uuid = uuidOf(100'000 + i);
            p.title = QStringLiteral("Project %1").arg(i);
            p.clientUuid = uuidOf(int(random.bounded(quint32(kClients))));
            d.projects.push_back(p);
            Invoice inv;
            inv.uuid = uuidOf(200'000 + i);
            inv.number = QStringLiteral("1404-%1").arg(i);
            // Every fifth invoice goes to client 7, which is 2,000 of 10,000 and gives
            // BM_ClientAccountOf a large account to gather. The other 8,000 are spread at random,
            // less than one a client on average.
            inv.clientUuid = uuidOf(i % 5 == 0 ? 7 : int(random.bounded(quint32(kClients))));
            inv.projectUuid = p.uuid;
            inv.issueDate = QDateTime(QDate(2026, 1, 1), QTime(9, 0)).addDays(i % 300);
            inv.items = {InvoiceItem{QStringLiteral("work"), 1, 1'000'000}};
            inv.status = InvoiceStatus::sent;
            d.invoices.push_back(inv);
        }
        for (int i = 0; i < kPayments; ++i) {
            PaymentRecord pay;
            pay.uuid = uuidOf(300'000 + i);
            pay.amount = 10'000 + i;
            pay.date = QDateTime(QDate(2026, 2, 1), QTime(9, 0)).addDays(i % 200);
            // A payment carries one link, to a client, a project or an invoice in turn: 6,667,
            // 6,667 and 6,666 of 20,000. kClients bounds all three draws because there is one
            // project and one invoice per client.
            switch (i % 3) {
                case 0:
                    pay.clientUuid = uuidOf(int(random.bounded(quint32(kClients))));
                    break;
                case 1:
                    pay.projectUuid = uuidOf(100'000 + int(random.bounded(quint32(kClients))));
                    break;
                default:
                    pay.invoiceUuid = uuidOf(200'000 + int(random.bounded(quint32(kClients))));
            }
            d.payments.push_back(pay);
        }
        return d;
    }();
    return all;
}

// A payment saved: the same query again, so the list is a keyed update.
void BM_RebuildAfterPayment(benchmark::State& state) {
    const Data& d = data();
    ClientsListModel model;
    std::vector<PaymentRecord> payments = d.payments;
    model.show(d.clients, d.projects, payments, {});
    for (auto _ : state) {
        // Changes one amount on each pass, so show() does not get the same payments twice running.
        payments.back().amount += 1;
        model.show(d.clients, d.projects, payments, {});
    }
    state.counters["rows"] = model.count();
}
BENCHMARK(BM_RebuildAfterPayment)->Unit(benchmark::kMillisecond);

// A payment added among the others, in key order as the repository keeps
// them, and taken away again.
void BM_RebuildAfterAddedPayment(benchmark::State& state) {
    const Data& d = data();
    ClientsListModel model;
    std::vector<PaymentRecord> payments = d.payments;
    std::sort(payments.begin(), payments.end(),
              [](const PaymentRecord& a, const PaymentRecord& b) { return a.uuid < b.uuid; });
    model.show(d.clients, d.projects, payments, {});
    // Takes the links, amount and date of a payment already in the list; only the id is new.
    PaymentRecord added = payments[payments.size() / 2];
    added.uuid = uuidOf(900'000);
    const auto at = std::lower_bound(
        payments.begin(), payments.end(), added,
        [](const PaymentRecord& a, const PaymentRecord& b) { return a.uuid < b.uuid; });
    // Kept as an offset because insert and erase invalidate iterators. It stays right because each
    // erase restores the list the offset was found in.
    const std::ptrdiff_t place = at - payments.begin();
    bool in = false;
    for (auto _ : state) {
        // Odd passes insert and even ones erase, so the list swings between 20,000 and 20,001
        // payments and the reported time averages both.
        if (in) {
            payments.erase(payments.begin() + place);
        } else {
            payments.insert(payments.begin() + place, added);
        }
        in = !in;
        model.show(d.clients, d.projects, payments, {});
    }
    state.counters["rows"] = model.count();
}
BENCHMARK(BM_RebuildAfterAddedPayment)->Unit(benchmark::kMillisecond);

// A typed query: a reset of the list it leaves. The cards each query finds
// are counted, since a match costs a row while a miss costs only the search.
void BM_RebuildForQuery(benchmark::State& state) {
    const Data& d = data();
    ClientsListModel model;
    model.show(d.clients, d.projects, d.payments, {});
    bool flip = false;
    int found[2] = {0, 0};
    for (auto _ : state) {
        // The query has to differ from the one before to cause a reset. The first pass uses the
        // shorter query and fills found[0], the second the longer one and found[1]; after a single
        // pass found[1] is still 0.
        flip = !flip;
        model.show(d.clients, d.projects, d.payments, flip ? u"سارا"_qs : u"سارا 1"_qs);
        found[flip ? 0 : 1] = model.count();
    }
    state.counters["rows"] = model.count();
    state.counters["matches"] = found[0];
    state.counters["matches_with_1"] = found[1];
}
BENCHMARK(BM_RebuildForQuery)->Unit(benchmark::kMillisecond);

// The first query of a list made afresh: every card's search text is made.
void BM_FirstQueryOfAList(benchmark::State& state) {
    const Data& d = data();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that making and destroying the model both fall within pauses. A plain
        // local would be destroyed at the end of the pass, with the clock running again.
        auto model = std::make_unique<ClientsListModel>();
        model->show(d.clients, d.projects, d.payments, {});
        state.ResumeTiming();
        model->show(d.clients, d.projects, d.payments, u"سارا"_qs);
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstQueryOfAList)->Unit(benchmark::kMillisecond);

void BM_ClientAccountOf(benchmark::State& state) {
    const Data& d = data();
    std::size_t count = 0;
    for (auto _ : state) {
        const ClientAccount account =
            ClientAccount::of(uuidOf(7), d.invoices, d.projects, d.payments);
        count = account.invoices.size() + account.payments.size();
        // Uses a result of the account, so the compiler cannot drop the work as dead.
        benchmark::DoNotOptimize(account.paidTotal);
    }
    state.counters["records"] = double(count);
}
BENCHMARK(BM_ClientAccountOf)->Unit(benchmark::kMillisecond);

// The page with 10,000 client cards, scrolled by about three cards a frame.
void BM_ScrollTenThousandCards(benchmark::State& state) {
    const Data& d = data();
    // Has to stay open until scrollScreen returns. Filling it comes before the timed part, but is
    // repeated whenever the library calls this function again. Invoices are not stored, as the
    // list model takes none.
    StoreFixture store;
    store.open();
    for (const Client& c : d.clients) LocalStore::put(QStringLiteral("clients"), c.uuid, c.toMap());
    for (const Project& p : d.projects)
        LocalStore::put(QStringLiteral("projects"), p.uuid, p.toMap());
    for (const PaymentRecord& pay : d.payments)
        LocalStore::put(QStringLiteral("payment_records"), pay.uuid, pay.toMap());
    // The records went straight to the store, so the repositories have to load them before the
    // page is made.
    reloadAllRepos();
    prepareQmlTestEnvironment();
    bench::scrollScreen(state, QStringLiteral("Korvalt.Clients"), QStringLiteral("ClientsScreen"),
                        480, QStringLiteral("clientsList"), 240);
}
BENCHMARK(BM_ScrollTenThousandCards)->Unit(benchmark::kMillisecond);

void BM_StatementToPdf(benchmark::State& state) {
    Client client;
    client.uuid = uuidOf(1);
    client.name = u"سارا احمدی"_qs;
    client.company = u"استودیو نور"_qs;
    std::vector<Invoice> invoices;
    std::vector<PaymentRecord> payments;
    for (int i = 0; i < 300; ++i) {
        Invoice inv;
        inv.uuid = uuidOf(1000 + i);
        inv.number = QStringLiteral("1404-%1").arg(i, 4, 10, QLatin1Char('0'));
        inv.clientUuid = client.uuid;
        inv.issueDate = QDateTime(QDate(2025, 6, 1), QTime(9, 0)).addDays(i);
        inv.dueDate = inv.issueDate.addDays(30);
        inv.items = {InvoiceItem{QStringLiteral("work"), 1, 2'500'000}};
        inv.status = i % 3 == 0 ? InvoiceStatus::paid : InvoiceStatus::partial;
        invoices.push_back(inv);
    }
    for (int i = 0; i < 600; ++i) {
        PaymentRecord pay;
        pay.uuid = uuidOf(5000 + i);
        pay.amount = 1'000'000;
        pay.date = QDateTime(QDate(2025, 6, 2), QTime(9, 0)).addDays(i / 2);
        // Payments 2k and 2k + 1 go to invoice k and are dated the day after its issue: 598 and
        // 599 belong to invoice 299, the last. More than two payments per invoice would index past
        // the end.
        pay.invoiceUuid = invoices[std::size_t(i / 2)].uuid;
        payments.push_back(pay);
    }
    Formats::setLanguage(QStringLiteral("fa"));
    localizationProvider().setLanguage(QStringLiteral("fa"));
    // Loaded once, ahead of the loop, so the time covers the account, the statement and the PDF
    // but not the loading of the kit.
    const PdfKit kit = waitForTask(PdfKit::load(true));
    qsizetype bytes = 0;
    for (auto _ : state) {
        // No projects are needed, since these payments link through invoices.
        const ClientAccount account = ClientAccount::of(client.uuid, invoices, {}, payments);
        const ClientStatement s =
            ClientStatement::build(client, account, invoices, payments, u"علی راد"_qs,
                                   {{u"بانک"_qs, u"ملی"_qs}}, QDateTime::currentDateTime());
        // The lambda holds s and kit by reference. Both are declared before doc and outlive it, so
        // blocks can be built as late as toBytes().
        const PdfDocument doc =
            kit.document([&](const PdfPageContext&) { return s.pdfBlocks(kit); });
        const QByteArray pdf = doc.toBytes();
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pdf_kib"] = double(bytes) / 1024;
}
BENCHMARK(BM_StatementToPdf)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char **argv) {
    // Local time as the app reads it: the system zone named once at start.
    LocalZone::pin();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt Quick Controls needs its style chosen before any QML that imports it is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("fa"));
    Formats::setLanguage(QStringLiteral("fa"));
    benchmark::Initialize(&argc, argv);
    return bench::runBenchmarks();
}
