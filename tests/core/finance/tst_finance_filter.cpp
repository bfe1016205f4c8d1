/*
 * Checks which invoices, incomes and expenses a finance filter lets through, and how the filter
 * itself is changed, counted and described. FinanceFilterController holds the chosen values and
 * signals changes; a FinanceScope joins one filter with lists of projects, invoices and clients
 * and gives the records to show. The first tests build those lists by hand from small numbers that
 * uuidOf turns into ids. The later search tests write through the repositories of a store opened
 * for each test, and compare searches before and after a change. Clock and language are global, so
 * init sets both anew.
 */
#include "core/accounts/finance_filter.h"
#include "core/finance/invoice_money.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_finance_filter {

namespace {

// Wednesday 2026-03-11, noon.
const QDateTime kNow(QDate(2026, 3, 11), QTime(12, 0));

// Scopes take shared, read-only lists. Each call makes a new list object even for equal items,
// which lets a test stand in a changed list beside the old one.
template <class T>
FinanceScope::List<T> listOf(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

// An empty title becomes "Project n", and without a client the link stays unset, which is not the
// same as a link to a client that isn't listed.
Project project(int n, std::optional<int> client, const QString& title = {}) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = title.isEmpty() ? QStringLiteral("Project %1").arg(n) : title;
    if (client) p.clientUuid = uuidOf(*client);
    return p;
}

Client client(int n, const QString& name) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = name;
    return c;
}

// The single item, 1 at 2398, gives the total that the search rows for 2398 and 2,398 look for,
// and INV-n is the number that a payment is found by. Changing either here changes those expected
// results.
Invoice invoice(int n, InvoiceStatus status, std::optional<QDateTime> due = std::nullopt) {
    Invoice i;
    i.uuid = uuidOf(n);
    i.number = QStringLiteral("INV-%1").arg(n);
    i.issueDate = kNow.addDays(-20);
    i.dueDate = due;
    i.status = status;
    i.items = {InvoiceItem{QStringLiteral("Logo"), 1, 2398}};
    return i;
}

// The invoice number isn't checked against a list: {} makes a loose payment, and a number without
// an invoice, such as 9, makes a link to one that has vanished. A negative amount stands for money
// going out.
PaymentRecord payment(int n, std::optional<int> invoiceN, qint64 amount) {
    PaymentRecord p;
    p.uuid = uuidOf(n);
    p.amount = amount;
    p.date = kNow.addDays(-2);
    if (invoiceN) p.invoiceUuid = uuidOf(*invoiceN);
    return p;
}

Expense expense(int n, std::optional<int> projectN, qint64 amount) {
    Expense e;
    e.uuid = uuidOf(n);
    e.amount = amount;
    e.date = kNow.addDays(-1);
    if (projectN) e.projectUuid = uuidOf(*projectN);
    return e;
}

// Keeps the order of the items, so comparing two results checks their order as well as their
// members.
template <class T>
QStringList uuidsOf(const std::vector<T>& items) {
    QStringList out;
    for (const T& item : items) out.append(item.uuid);
    return out;
}

// Clients 1 and 2; project 10 of client 1, 20 of client 2, 30 without client.
struct World {
    FinanceScope::List<Project> projects = listOf<Project>(
        {project(10, 1, QStringLiteral("Website")), project(20, 2), project(30, {})});
    FinanceScope::List<Client> clients =
        listOf<Client>({client(1, QStringLiteral("Ali")), client(2, QStringLiteral("Sara"))});
};

}  // namespace

// Qt Test runs init and cleanup around each test and, where there are data rows, around each row,
// so no row sees records stored by another.
class TestFinanceFilter : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setClientKeepsOrDropsTheProject_data();
    void setClientKeepsOrDropsTheProject();
    void toggledStatusesKeepTheirOrder();
    void clearKeepsTheQuery();
    void changesSignalOnlyWhenTheValueChanges();
    void customRanges_data();
    void customRanges();
    void otherDatesOnlyComeBackWithCustom();
    void overdueSelectionListsALateSentInvoiceAndItsPayments();
    void statusSelectionHidesLoosePaymentsNotExpenses();
    void clientReachesInvoicesAndExpensesThroughTheirProject();
    void incomeLinksFallBackInOrder();
    void searchFindsDigitsAndSigns_data();
    void searchFindsDigitsAndSigns();
    void cachedSearchFollowsNewLists();
    void cachedSearchFollowsEveryWrite_data();
    void cachedSearchFollowsEveryWrite();
    void searchTextsMadeAheadFollowEveryChange_data();
    void searchTextsMadeAheadFollowEveryChange();
    void describeWritesTheFilter_data();
    void describeWritesTheFilter();
    void signOutClearsTheFilter();

  private:
    std::unique_ptr<StoreFixture> m_store;
};

void TestFinanceFilter::initTestCase() {
    localizationProvider().init();
    // Fixed for the whole run, as the expected texts depend on it: the grouping in 2,398 and dates
    // such as Mar 1, 2026.
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

void TestFinanceFilter::init() {
    // Some tests leave another language behind, French or Persian. Setting English first keeps
    // label searches such as "sent" independent of the test that ran before.
    localizationProvider().setLanguage(QStringLiteral("en"));
    // The due dates in these tests are counted from kNow, so the clock has to stand still there
    // for late and not yet due to stay what they are.
    DeviceClock::setSourceForTesting([] { return kNow; });
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
}

// The store goes last, after the providers are reset, so that it still exists for whatever the
// reset touches. The empty function takes the fixed clock away again.
void TestFinanceFilter::cleanup() {
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    m_store.reset();
}

void TestFinanceFilter::setClientKeepsOrDropsTheProject_data() {
    QTest::addColumn<int>("chosenProject");
    QTest::addColumn<int>("client");  // 0: all clients
    QTest::addColumn<bool>("projectKept");
    QTest::newRow("client of the project keeps it") << 10 << 1 << true;
    QTest::newRow("another client drops it") << 10 << 2 << false;
    QTest::newRow("all clients keeps it") << 10 << 0 << true;
    // Project 30 belongs to no client, so together with client 1 it could not match; the project
    // gives way to the newer choice.
    QTest::newRow("project without client is dropped") << 30 << 1 << false;
    // 99 is not in the list passed to setClient, so nothing says that it belongs to another
    // client, and the choice is left alone.
    QTest::newRow("project no longer listed stays") << 99 << 1 << true;
}

void TestFinanceFilter::setClientKeepsOrDropsTheProject() {
    QFETCH(int, chosenProject);
    QFETCH(int, client);
    QFETCH(bool, projectKept);
    World world;
    FinanceFilterController controller(nullptr);
    // The project has to be chosen first: what is tested is how setClient treats a project that is
    // already set.
    controller.setProject(uuidOf(chosenProject));
    const auto clientUuid = client ? std::optional(uuidOf(client)) : std::nullopt;

    controller.setClient(clientUuid, *world.projects);

    QCOMPARE(controller.value().clientUuid, clientUuid);
    QCOMPARE(controller.value().projectUuid,
             projectKept ? std::optional(uuidOf(chosenProject)) : std::nullopt);
}

void TestFinanceFilter::toggledStatusesKeepTheirOrder() {
    FinanceFilterController controller(nullptr);
    controller.toggleStatus(InvoiceStatus::paid);
    controller.toggleStatus(InvoiceStatus::draft);
    controller.toggleStatus(InvoiceStatus::overdue);
    // Up to here the list is paid, draft, overdue. This call takes draft out, and the next one
    // puts it back at the end and not in its old place: paid, overdue, draft.
    controller.toggleStatus(InvoiceStatus::draft);
    controller.toggleStatus(InvoiceStatus::draft);
    QCOMPARE(
        controller.value().statuses,
        (QList<InvoiceStatus>{InvoiceStatus::paid, InvoiceStatus::overdue, InvoiceStatus::draft}));
}

void TestFinanceFilter::clearKeepsTheQuery() {
    World world;
    FinanceFilterController controller(nullptr);
    // A query makes the filter active but is not counted in activeCount, which is why the count is
    // 0 here and isActive is true.
    controller.setQuery(QStringLiteral("  logo "));
    QCOMPARE(controller.activeCount(), 0);
    QVERIFY(controller.isActive());
    // Setting a custom date selects the custom period by itself. It counts once, and client,
    // project and status make up the rest of the 4.
    controller.setCustomEnd(kNow);
    // The client comes before the project, as choosing a client may drop the project. Here project
    // 10 is of client 1, so both stay.
    controller.setClient(uuidOf(1), *world.projects);
    controller.setProject(uuidOf(10));
    controller.toggleStatus(InvoiceStatus::sent);
    QCOMPARE(controller.activeCount(), 4);

    controller.clear();

    QCOMPARE(controller.activeCount(), 0);
    QVERIFY(controller.isActive());
    // The spaces around the query survive as typed. Trimming matters just for isActive, as the
    // query of three spaces below shows.
    QCOMPARE(controller.value(), FinanceFilter{.query = QStringLiteral("  logo ")});
    controller.setQuery(QStringLiteral("   "));
    QVERIFY(!controller.isActive());
}

void TestFinanceFilter::changesSignalOnlyWhenTheValueChanges() {
    FinanceFilterController controller(nullptr);
    QSignalSpy changes(&controller, &FinanceFilterController::changed);
    // These three calls set what a new controller already holds, so they must stay silent. After
    // them a change to thisYear signals once and its repetition not at all.
    controller.setPeriod(FinancePeriod::all);
    controller.clear();
    controller.setProject(std::nullopt);
    QCOMPARE(changes.count(), 0);
    controller.setPeriod(FinancePeriod::thisYear);
    controller.setPeriod(FinancePeriod::thisYear);
    QCOMPARE(changes.count(), 1);
}

void TestFinanceFilter::customRanges_data() {
    QTest::addColumn<std::optional<QDateTime>>("start");
    QTest::addColumn<std::optional<QDateTime>>("end");
    QTest::addColumn<bool>("limited");
    QTest::addColumn<QStringList>("shown");
    // Invoices issued on the 1st, 2nd (late evening) and 3rd of March.
    const std::optional<QDateTime> none;
    // The afternoon time is there to be ignored. With day(3) as start, the invoice of the 3rd at
    // 00:00 lies before 15:00 and must still be shown, as whole days count.
    const auto day = [](int d) {
        return std::optional(QDateTime(QDate(2026, 3, d), QTime(15, 0)));
    };
    QTest::newRow("no dates limits nothing")
        << none << none << false << QStringList{uuidOf(1), uuidOf(2), uuidOf(3)};
    // A single date, whether start or end, stands for that day alone and not for an open range
    // before or after it.
    QTest::newRow("end alone is that one day") << none << day(2) << true << QStringList{uuidOf(2)};
    QTest::newRow("start alone is that one day")
        << day(3) << none << true << QStringList{uuidOf(3)};
    QTest::newRow("both days are included")
        << day(1) << day(2) << true << QStringList{uuidOf(1), uuidOf(2)};
    // The range is neither swapped nor dropped: it still counts as a limit, and no invoice lies
    // within it.
    QTest::newRow("wrong order shows nothing") << day(3) << day(1) << true << QStringList{};
}

void TestFinanceFilter::customRanges() {
    QFETCH(std::optional<QDateTime>, start);
    QFETCH(std::optional<QDateTime>, end);
    QFETCH(bool, limited);
    QFETCH(QStringList, shown);
    World world;
    std::vector<Invoice> list;
    for (int d : {1, 2, 3}) {
        Invoice i = invoice(d, InvoiceStatus::sent);
        // The 2nd is tried at its last second, the other days at their first. With an end of
        // day(2) at 15:00, an invoice at 23:59:59 passes only if the end reaches to the close of
        // the day.
        i.issueDate = QDateTime(QDate(2026, 3, d), d == 2 ? QTime(23, 59, 59) : QTime(0, 0));
        list.push_back(i);
    }
    const FinanceFilter filter{
        .period = FinancePeriod::custom, .customStart = start, .customEnd = end};

    const FinanceScope scope(filter, world.projects, listOf(list), world.clients);

    QCOMPARE(scope.range().has_value(), limited);
    QCOMPARE(uuidsOf(scope.invoicesShown()), shown);
}

// Leaving the custom period puts its dates out of action without forgetting them: count and range
// are empty under all, and the start is back once custom is chosen again. The range begins at the
// start of the day, not at noon as in kNow.
void TestFinanceFilter::otherDatesOnlyComeBackWithCustom() {
    FinanceFilterController controller(nullptr);
    controller.setCustomStart(kNow);
    controller.setPeriod(FinancePeriod::all);
    QCOMPARE(controller.activeCount(), 0);
    QVERIFY(!controller.value().range());
    controller.setPeriod(FinancePeriod::custom);
    QCOMPARE(controller.value().range()->start, kNow.date().startOfDay());
}

void TestFinanceFilter::overdueSelectionListsALateSentInvoiceAndItsPayments() {
    World world;
    // Due on March 8, 14 and 8 with the clock at March 11. Invoice 1 is late and still sent, so it
    // counts as overdue; invoice 3 is just as late but paid, and paid stands.
    const auto invoices = listOf<Invoice>({invoice(1, InvoiceStatus::sent, kNow.addDays(-3)),
                                           invoice(2, InvoiceStatus::sent, kNow.addDays(3)),
                                           invoice(3, InvoiceStatus::paid, kNow.addDays(-3))});
    const auto payments =
        listOf<PaymentRecord>({payment(100, 1, 50), payment(101, 2, 60), payment(102, 3, 70)});

    const FinanceScope overdue({.statuses = {InvoiceStatus::overdue}}, world.projects, invoices,
                               world.clients);
    QCOMPARE(uuidsOf(overdue.invoicesShown()), QStringList{uuidOf(1)});
    QCOMPARE(uuidsOf(overdue.incomesShown(payments)), QStringList{uuidOf(100)});
    QCOMPARE(overdue.effectiveStatus((*invoices)[0]), InvoiceStatus::overdue);
    QCOMPARE(effectiveStatus((*invoices)[0]), InvoiceStatus::overdue);
    QCOMPARE(effectiveStatus((*invoices)[2]), InvoiceStatus::paid);

    const FinanceScope sent({.statuses = {InvoiceStatus::sent}}, world.projects, invoices,
                            world.clients);
    // Invoice 1 is listed under sent as well as under overdue, since its stored status is sent.
    // Payments go by the effective status instead: payment 100 appears under overdue and not here.
    QCOMPARE(uuidsOf(sent.invoicesShown()), (QStringList{uuidOf(1), uuidOf(2)}));
    QCOMPARE(uuidsOf(sent.incomesShown(payments)), QStringList{uuidOf(101)});
}

void TestFinanceFilter::statusSelectionHidesLoosePaymentsNotExpenses() {
    World world;
    const auto invoices = listOf<Invoice>({invoice(1, InvoiceStatus::paid)});
    // 101 points at an invoice that vanished: it counts as one without invoice.
    const auto payments =
        listOf<PaymentRecord>({payment(100, 1, 50), payment(101, 9, 60), payment(102, {}, 70)});
    const auto expenses = listOf<Expense>({expense(200, 10, 5), expense(201, {}, 6)});

    const FinanceScope scope({.statuses = {InvoiceStatus::paid}}, world.projects, invoices,
                             world.clients);

    // A payment gets its status from its invoice, so the two without a listed invoice drop out.
    // Expenses have no status to fail on, and both remain, with or without a project.
    QCOMPARE(uuidsOf(scope.incomesShown(payments)), QStringList{uuidOf(100)});
    QCOMPARE(uuidsOf(scope.expensesShown(expenses)), (QStringList{uuidOf(200), uuidOf(201)}));
}

void TestFinanceFilter::clientReachesInvoicesAndExpensesThroughTheirProject() {
    World world;
    Invoice own = invoice(1, InvoiceStatus::sent);
    own.clientUuid = uuidOf(1);
    own.projectUuid = uuidOf(20);  // its own client decides
    Invoice viaProject = invoice(2, InvoiceStatus::sent);
    viaProject.projectUuid = uuidOf(10);
    viaProject.clientName = QStringLiteral("Sara");  // the stored name plays no part
    Invoice other = invoice(3, InvoiceStatus::sent);
    other.projectUuid = uuidOf(20);
    const auto invoices = listOf<Invoice>({own, viaProject, other});
    const auto expenses =
        listOf<Expense>({expense(200, 10, 5), expense(201, 20, 6), expense(202, {}, 7)});

    // Project 10 is of client 1 and project 20 of client 2. So invoice 1 passes by its own client
    // in spite of project 20, invoice 2 passes through project 10, and invoice 3 leads to client
    // 2. Expense 202 has no project and so reaches no client.
    const FinanceScope scope({.clientUuid = uuidOf(1)}, world.projects, invoices, world.clients);

    QCOMPARE(uuidsOf(scope.invoicesShown()), (QStringList{uuidOf(1), uuidOf(2)}));
    QCOMPARE(uuidsOf(scope.expensesShown(expenses)), QStringList{uuidOf(200)});
}

// Looks for an income's client in a fixed order: the payment's own link, then the client of its
// invoice, then the client of the invoice's project. The project is sought in the payment first
// and then in the invoice.
void TestFinanceFilter::incomeLinksFallBackInOrder() {
    World world;
    Invoice withClient = invoice(1, InvoiceStatus::sent);
    withClient.clientUuid = uuidOf(2);
    withClient.projectUuid = uuidOf(10);
    Invoice bare = invoice(2, InvoiceStatus::sent);
    bare.projectUuid = uuidOf(10);
    const std::vector<Invoice> invoices{withClient, bare};

    PaymentRecord own = payment(100, 1, 5);
    // Client 7 is in no list. The payment's own link is returned as it stands, ahead of client 2
    // from invoice 1.
    own.clientUuid = uuidOf(7);
    own.projectUuid = uuidOf(30);
    QCOMPARE(incomeClient(own, invoices, *world.projects), uuidOf(7));
    QCOMPARE(incomeProject(own, invoices), uuidOf(30));
    const PaymentRecord ofInvoice = payment(101, 1, 5);
    // The invoice names client 2 while its project 10 is of client 1; the invoice's own link wins.
    QCOMPARE(incomeClient(ofInvoice, invoices, *world.projects), uuidOf(2));
    QCOMPARE(incomeProject(ofInvoice, invoices), uuidOf(10));
    const PaymentRecord ofProject = payment(102, 2, 5);
    // Invoice 2 has no client, so the path goes on through project 10 to client 1.
    QCOMPARE(incomeClient(ofProject, invoices, *world.projects), uuidOf(1));
    const PaymentRecord vanished = payment(103, 9, 5);
    QCOMPARE(incomeClient(vanished, invoices, *world.projects), std::nullopt);
    QCOMPARE(incomeProject(vanished, invoices), std::nullopt);
}

// The rows name the ids expected from one fixed set of records: an invoice over 2398, payments of
// 1200 and -200, and an expense of 200. Columns are independent, so a row also says where the
// query must find nothing.
void TestFinanceFilter::searchFindsDigitsAndSigns_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("invoices");
    QTest::addColumn<QStringList>("incomes");
    QTest::addColumn<QStringList>("expenses");
    QTest::newRow("total digits") << "2398" << QStringList{uuidOf(1)} << QStringList{}
                                  << QStringList{};
    QTest::newRow("grouped digits")
        << "2,398" << QStringList{uuidOf(1)} << QStringList{} << QStringList{};
    QTest::newRow("negative transfer")
        << "-200" << QStringList{} << QStringList{uuidOf(101)} << QStringList{};
    // Digits match inside a number: 200 is found in 1200, -200 and 200. With the minus sign, as in
    // the row before, just payment 101 is left.
    QTest::newRow("amount digits")
        << "200" << QStringList{} << QStringList{uuidOf(100), uuidOf(101)}
        << QStringList{uuidOf(200)};
    // Each word may match in a different field, here the status label and the client's name, and
    // capitals don't matter.
    QTest::newRow("labels and names")
        << "sent ali" << QStringList{uuidOf(1)} << QStringList{} << QStringList{};
    // The number comes from the linked invoice and the other word from the payment method. Invoice
    // 1 has the number but not the word, so it isn't found itself.
    QTest::newRow("payment by invoice number")
        << "INV-1 transfer" << QStringList{} << QStringList{uuidOf(100)} << QStringList{};
    QTest::newRow("expense by category and project")
        << "software website" << QStringList{} << QStringList{} << QStringList{uuidOf(200)};
}

void TestFinanceFilter::searchFindsDigitsAndSigns() {
    QFETCH(QString, query);
    QFETCH(QStringList, invoices);
    QFETCH(QStringList, incomes);
    QFETCH(QStringList, expenses);
    World world;
    Invoice i = invoice(1, InvoiceStatus::sent);
    i.clientUuid = uuidOf(1);
    PaymentRecord byTransfer = payment(100, 1, 1200);
    byTransfer.method = PayMethod::transfer;
    PaymentRecord leg = payment(101, {}, -200);
    leg.method = PayMethod::other;
    // Payment 101 has a transfer group but the method other. Searching for its minus sign and
    // digits must find it without an invoice or a name to help.
    leg.transferGroupUuid = uuidOf(999);
    Expense e = expense(200, 10, 200);
    e.category = ExpenseCategory::software;
    const FinanceScope scope({.query = query}, world.projects, listOf<Invoice>({i}), world.clients);
    const auto payments = listOf<PaymentRecord>({byTransfer, leg});
    const auto expenseList = listOf<Expense>({e});

    QCOMPARE(uuidsOf(scope.invoicesShown()), invoices);
    QCOMPARE(uuidsOf(scope.incomesShown(payments)), incomes);
    QCOMPARE(uuidsOf(scope.expensesShown(expenseList)), expenses);
    // The one-record tests agree with the cached list passes.
    QCOMPARE(scope.matchesInvoice(i), invoices.contains(i.uuid));
    QCOMPARE(scope.matchesIncome(leg), incomes.contains(leg.uuid));
    QCOMPARE(scope.matchesExpense(e), expenses.contains(e.uuid));
}

void TestFinanceFilter::cachedSearchFollowsNewLists() {
    World world;
    Invoice i = invoice(1, InvoiceStatus::sent);
    i.clientUuid = uuidOf(1);
    // The same invoice list goes into the three scopes below. What changes is the client list and
    // then the language, so a search text remembered for the invoices alone would give stale
    // results.
    const auto invoices = listOf<Invoice>({i});
    const FinanceScope ali({.query = QStringLiteral("ali")}, world.projects, invoices,
                           world.clients);
    QCOMPARE(uuidsOf(ali.invoicesShown()), QStringList{uuidOf(1)});

    // The client is renamed: a new client list, so the invoice's text is joined anew.
    const auto renamed = listOf<Client>({client(1, QStringLiteral("Reza"))});
    const FinanceScope again({.query = QStringLiteral("ali")}, world.projects, invoices, renamed);
    QVERIFY(again.invoicesShown().empty());
    // A language switch renames the status labels.
    localizationProvider().setLanguage(QStringLiteral("fr"));
    // The query is the French label of the sent status, which no field of the invoice holds; it is
    // found only if the text is joined again after the switch.
    const FinanceScope french({.query = QStringLiteral("envoyée")}, world.projects, invoices,
                              renamed);
    QCOMPARE(uuidsOf(french.invoicesShown()), QStringList{uuidOf(1)});
}

namespace {

enum class Kind { invoice, income, expense };
// edit and pull write over record 1, by save and by applyStored, while append adds record 2.
enum class Write { edit, append, pull };

// One record of the kind with that note, stored under uuidOf(n).
void saveNoted(Kind kind, int n, const QString& note, bool pulled = false) {
    // The repositories differ in type but share save and applyStored, so a generic lambda serves
    // the three kinds.
    const auto apply = [pulled](auto& repo, const auto& record) {
        if (pulled) {
            // A pulled record arrives as a stored envelope around the record's map, with the three
            // flags off: it is not deleted, has no local change waiting and is not blocked.
            repo.applyStored({StoredRecord{record.uuid, record.toMap(), 1, false, false, false}});
        } else {
            repo.save(record);
        }
    };
    switch (kind) {
        case Kind::invoice: {
            Invoice i = invoice(n, InvoiceStatus::sent);
            i.notes = note;
            apply(invoicesRepoProvider(), i);
            break;
        }
        case Kind::income: {
            PaymentRecord p = payment(n, {}, 50);
            p.note = note;
            apply(paymentRecordsRepoProvider(), p);
            break;
        }
        case Kind::expense: {
            Expense e = expense(n, {}, 5);
            e.note = note;
            apply(expensesRepoProvider(), e);
            break;
        }
    }
}

// Builds a scope from the repositories' current lists and lets go of it on return. That matters to
// the callers: with no scope holding the old list, the next write can change it in place.
QStringList searched(Kind kind, const QString& query) {
    FinanceScope scope({.query = query}, projectsRepoProvider().list(),
                       invoicesRepoProvider().list(), clientsRepoProvider().list());
    switch (kind) {
        case Kind::invoice:
            return uuidsOf(scope.invoicesShown());
        case Kind::income:
            return uuidsOf(scope.incomesShown(paymentRecordsRepoProvider().list()));
        case Kind::expense:
            return uuidsOf(scope.expensesShown(expensesRepoProvider().list()));
    }
    return {};
}

}  // namespace

void TestFinanceFilter::cachedSearchFollowsEveryWrite_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Write>("write");
    const std::pair<const char *, Kind> kinds[] = {
        {"invoice", Kind::invoice}, {"income", Kind::income}, {"expense", Kind::expense}};
    const std::pair<const char *, Write> writes[] = {
        {"edit", Write::edit}, {"append", Write::append}, {"sync pull", Write::pull}};
    for (const auto& [kindName, kind] : kinds) {
        for (const auto& [writeName, write] : writes)
            QTest::addRow("%s, %s", kindName, writeName) << kind << write;
    }
}

void TestFinanceFilter::cachedSearchFollowsEveryWrite() {
    QFETCH(Kind, kind);
    QFETCH(Write, write);
    // Saving and searching once first makes the search text for the old note, so that there is
    // something that could go stale.
    saveNoted(kind, 1, QStringLiteral("alpha"));
    QCOMPARE(searched(kind, QStringLiteral("alpha")), QStringList{uuidOf(1)});

    // The repository holds the only reference to its list now, so it writes in place.
    const int changed = write == Write::append ? 2 : 1;
    saveNoted(kind, changed, QStringLiteral("beta"), write == Write::pull);

    QCOMPARE(searched(kind, QStringLiteral("beta")), QStringList{uuidOf(changed)});
    // After an edit or a pull, record 1 says beta and alpha must find nothing. After an append,
    // record 1 is untouched and still found, next to record 2 for beta.
    QCOMPARE(searched(kind, QStringLiteral("alpha")),
             write == Write::append ? QStringList{uuidOf(1)} : QStringList{});
}

namespace {

enum class Change { none, edit, append, pull, remove, projectRenamed, language };

// A record of the kind with that note in project 10, stored under uuidOf(n).
void saveInProject(Kind kind, int n, const QString& note) {
    // Unlike saveNoted, this ties the record to project 10, so that the project's title becomes
    // part of its search text. The expense gets the link through its helper's argument, the others
    // by assignment.
    switch (kind) {
        case Kind::invoice: {
            Invoice i = invoice(n, InvoiceStatus::sent);
            i.notes = note;
            i.projectUuid = uuidOf(10);
            invoicesRepoProvider().save(i);
            break;
        }
        case Kind::income: {
            PaymentRecord p = payment(n, {}, 50);
            p.note = note;
            p.projectUuid = uuidOf(10);
            paymentRecordsRepoProvider().save(p);
            break;
        }
        case Kind::expense: {
            Expense e = expense(n, 10, 5);
            e.note = note;
            expensesRepoProvider().save(e);
            break;
        }
    }
}

// Makes the kind's search texts ahead as the list does between frames: all
// of them, or (halfway) only the first.
bool prepareAhead(Kind kind, bool halfway) {
    const FinanceScope scope({}, projectsRepoProvider().list(), invoicesRepoProvider().list(),
                             clientsRepoProvider().list());
    // A deadline of 0 has passed from the start, so the work stops after one text; 60 seconds are
    // ample for a handful of records. The result is true while texts remain to be made.
    const QDeadlineTimer deadline(halfway ? 0 : 60'000);
    switch (kind) {
        case Kind::invoice:
            return scope.prepareInvoiceSearch(deadline);
        case Kind::income:
            return scope.prepareIncomeSearch(paymentRecordsRepoProvider().list(), deadline);
        case Kind::expense:
            return scope.prepareExpenseSearch(expensesRepoProvider().list(), deadline);
    }
    return false;
}

// The kind's records the query finds, each tested on its own fields, as
// nothing made before can influence.
QStringList searchedAfresh(Kind kind, const QString& query) {
    // The scope tests one record at a time here instead of taking the list pass, which makes this
    // the reference that searched is compared with.
    const FinanceScope scope({.query = query}, projectsRepoProvider().list(),
                             invoicesRepoProvider().list(), clientsRepoProvider().list());
    QStringList out;
    switch (kind) {
        case Kind::invoice:
            for (const Invoice& i : invoicesRepoProvider().items())
                if (scope.matchesInvoice(i)) out.append(i.uuid);
            break;
        case Kind::income:
            for (const PaymentRecord& p : paymentRecordsRepoProvider().items())
                if (scope.matchesIncome(p)) out.append(p.uuid);
            break;
        case Kind::expense:
            for (const Expense& e : expensesRepoProvider().items())
                if (scope.matchesExpense(e)) out.append(e.uuid);
            break;
    }
    return out;
}

}  // namespace

void TestFinanceFilter::searchTextsMadeAheadFollowEveryChange_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("halfway");
    const std::pair<const char *, Kind> kinds[] = {
        {"invoice", Kind::invoice}, {"income", Kind::income}, {"expense", Kind::expense}};
    const std::pair<const char *, Change> changes[] = {{"nothing changed", Change::none},
                                                       {"edit", Change::edit},
                                                       {"append", Change::append},
                                                       {"sync pull", Change::pull},
                                                       {"removal", Change::remove},
                                                       {"project renamed", Change::projectRenamed},
                                                       {"another language", Change::language}};
    // Three kinds, seven changes and two states of preparation give 42 rows, so a change is also
    // tried while just part of the texts exist.
    for (const auto& [kindName, kind] : kinds) {
        for (const auto& [changeName, change] : changes) {
            QTest::addRow("%s, %s, all made", kindName, changeName) << kind << change << false;
            QTest::addRow("%s, %s, halfway", kindName, changeName) << kind << change << true;
        }
    }
}

// The search texts a list makes ahead of its first search find, after each
// change, what testing every record's own fields finds.
void TestFinanceFilter::searchTextsMadeAheadFollowEveryChange() {
    QFETCH(Kind, kind);
    QFETCH(Change, change);
    QFETCH(bool, halfway);
    // Saved before the records that point at it. Records 1 and 2 are in this project and record 3
    // is in none, so "website" starts out finding two of the three.
    projectsRepoProvider().save(project(10, {}, QStringLiteral("Website")));
    saveInProject(kind, 1, QStringLiteral("alpha"));
    saveInProject(kind, 2, QStringLiteral("gamma"));
    saveNoted(kind, 3, QStringLiteral("alpha beta"));
    // Halfway, two of three texts are still missing and the answer is true; otherwise the work is
    // done and it is false. Both cases therefore equal halfway.
    QCOMPARE(prepareAhead(kind, halfway), halfway);

    // A failing comparison returns from the test at once, and the guard restores English on that
    // path as well.
    const auto back = qScopeGuard([] { localizationProvider().setLanguage(QStringLiteral("en")); });
    switch (change) {
        case Change::none:
            break;
        case Change::edit:
            // saveNoted builds the record without a project, so this takes away the link to
            // project 10 along with the old note: "website" must stop finding record 1. The pull
            // below does the same to record 2.
            saveNoted(kind, 1, QStringLiteral("beta"));
            break;
        case Change::append:
            saveNoted(kind, 4, QStringLiteral("beta"));
            break;
        case Change::pull:
            saveNoted(kind, 2, QStringLiteral("beta"), true);
            break;
        case Change::remove:
            // Record 3 is the one with both alpha and beta, so after its removal beta finds
            // nothing while alpha still finds record 1.
            if (kind == Kind::invoice) invoicesRepoProvider().remove(uuidOf(3));
            if (kind == Kind::income) paymentRecordsRepoProvider().remove(uuidOf(3));
            if (kind == Kind::expense) expensesRepoProvider().remove(uuidOf(3));
            break;
        case Change::projectRenamed:
            // Same id, new title: no invoice, income or expense is written, yet the texts of
            // records 1 and 2 have to change from Website to Shop.
            projectsRepoProvider().save(project(10, {}, QStringLiteral("Shop")));
            break;
        case Change::language:
            localizationProvider().setLanguage(QStringLiteral("fr"));
            break;
    }
    // Goes on with the preparation after the change and must finish it, so the searches below meet
    // texts made partly before and partly after.
    QVERIFY(!prepareAhead(kind, false));

    for (const char *query : {"alpha", "beta", "gamma", "website", "shop", "alpha website"}) {
        const QString q = QString::fromUtf8(query);
        QCOMPARE(searched(kind, q), searchedAfresh(kind, q));
    }
    // Two empty results would also compare equal, so one search has to find something. Alpha does
    // after each change: record 3 keeps it when record 1 is edited, and record 1 keeps it when
    // record 3 is removed.
    QVERIFY(!searched(kind, QStringLiteral("alpha")).isEmpty());
}

void TestFinanceFilter::describeWritesTheFilter_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<FinanceFilter>("filter");
    QTest::addColumn<QString>("expected");
    const QString dot = QStringLiteral("   \u00B7   ");
    // Period, client and project are written even when nothing is chosen, with a text of their own
    // for that case, while search and status are left out.
    QTest::newRow("en, nothing chosen")
        << "en" << FinanceFilter{}
        << "All time" + dot + "Client: All clients" + dot + "Project: All projects";
    // The parts come in a fixed order: search, period, status, client, project. The query is
    // trimmed for display, the times of day vanish from the dates, and the statuses keep the order
    // in which they were chosen.
    QTest::newRow("en, everything chosen")
        << "en"
        << FinanceFilter{.period = FinancePeriod::custom,
                         .customStart = QDateTime(QDate(2026, 3, 1), QTime(15, 0)),
                         .customEnd = QDateTime(QDate(2026, 3, 9), QTime(8, 0)),
                         .projectUuid = uuidOf(10),
                         .clientUuid = uuidOf(1),
                         .statuses = {InvoiceStatus::overdue, InvoiceStatus::sent},
                         .query = QStringLiteral("  logo  ")}
        << "Search: logo" + dot + "Mar 1, 2026 \u2014 Mar 9, 2026" + dot + "Status: Overdue, Sent" +
               dot + "Client: Ali" + dot + "Project: Website";
    // A missing date is written as a dash, so two of them around the dash between gives three. A
    // client that is not in the list leaves its label with an empty name.
    QTest::newRow("en, custom without dates, deleted client")
        << "en" << FinanceFilter{.period = FinancePeriod::custom, .clientUuid = uuidOf(5)}
        << "\u2014 \u2014 \u2014" + dot + "Client: " + dot + "Project: All projects";
    QTest::newRow("fa") << "fa"
                        << FinanceFilter{.period = FinancePeriod::thisMonth,
                                         .statuses = {InvoiceStatus::paid, InvoiceStatus::voided}}
                        << "این ماه" + dot +
                               "وضعیت: پرداخت‌شده، باطل‌شده" + dot +
                               "مشتری: همه‌ی مشتری‌ها" + dot +
                               "پروژه: همه‌ی پروژه‌ها";
}

void TestFinanceFilter::describeWritesTheFilter() {
    QFETCH(QString, language);
    QFETCH(FinanceFilter, filter);
    QFETCH(QString, expected);
    // Set before the description is made, since labels and month names follow the current
    // language.
    localizationProvider().setLanguage(language);
    World world;
    const FinanceScope scope(filter, world.projects, listOf<Invoice>({}), world.clients);
    QCOMPARE(scope.describe(), expected);
}

void TestFinanceFilter::signOutClearsTheFilter() {
    auto& filter = financeFilterProvider();
    filter.setQuery(QStringLiteral("secret"));
    // The empty project list is enough here: no project is chosen that would have to be checked
    // against the new client.
    filter.setClient(uuidOf(1), {});
    filter.toggleStatus(InvoiceStatus::paid);

    waitForTask(sessionProvider().logout(false));

    // Asks the provider again instead of using the reference from above, so the check holds
    // whether signing out clears the filter or replaces it. Unlike clear, it must remove the query
    // too.
    QCOMPARE(financeFilterProvider().value(), FinanceFilter{});
}

KORVALT_TEST_GUILESS_MAIN(TestFinanceFilter)

}  // namespace tst_finance_filter
#include "tst_finance_filter.moc"
