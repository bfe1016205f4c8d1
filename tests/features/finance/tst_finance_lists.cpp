/*
 * Checks the finance lists as a view would see them: records go in through the repository
 * providers, a FinanceListPresenter turns them into rows, and the tests read those rows back by
 * key and role as finished text. The tests near the end drive FinanceScreenPresenter, which holds
 * the current page, takes page requests made elsewhere and opens forms for the add button.
 * Providers, clock and language outlive a single test, so init() and cleanup() set and clear them
 * around a new store. Some tests save first and then build a presenter; others keep one alive
 * while records or filters change.
 */
#include "core/accounts/finance_filter.h"
#include "core/accounts/settlement.h"
#include "core/db/local_store.h"
#include "core/db/store_write_failure.h"
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "features/finance/finance_list_presenter.h"
#include "features/finance/finance_screen_presenter.h"
#include "support/finance_records.h"
#include "support/report_spy.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace tst_finance_lists {

using namespace Qt::StringLiterals;

namespace {

// The current time for the tests. Due and issue dates below are written relative to it, so whether
// an invoice is overdue does not depend on the day the tests run.
const QDateTime kNow(QDate(2026, 3, 11), QTime(12, 0));

// The row of the model whose key is key.
QVariant valueOf(const FinanceListModel& model, const QString& key, const char *role) {
    // Looking a row up by key rather than position keeps a check valid when sorting moves the
    // card. A card's key is its record's uuid; single rows use fixed words such as "filter",
    // "totals" and "empty".
    return model.value(model.rowOf(key), QString::fromLatin1(role));
}

// Reduces the model to its row kinds from top to bottom, so one comparison covers the whole
// layout, including rows that should not be there.
QStringList kinds(const FinanceListModel& model) {
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out.append(model.value(row, QStringLiteral("kind")).toString());
    return out;
}

// The totals bar's values, in order.
QStringList totals(const FinanceListModel& model) {
    // The bar is a single row whose "items" role holds a list of maps. The order depends on the
    // tab: invoices give total, received and remaining, while incomes give the amount and then the
    // count, as in "700", "3".
    QStringList out;
    for (const QVariant& item : valueOf(model, QStringLiteral("totals"), "items").toList())
        out.append(item.toMap().value(QStringLiteral("value")).toString());
    return out;
}

// Builds one side of a transfer: a payment on invoiceN that points at otherN. Moving 200 from
// invoice 1 to invoice 2 takes two calls, −200 on 1 and 200 on 2. The fixed group uuidOf(900) ties
// the two legs together, so a test with two transfers would need another group.
PaymentRecord transferLeg(int n, int invoiceN, int otherN, qint64 amount) {
    PaymentRecord p = testPayment(n, invoiceN, amount);
    p.transferInvoiceUuid = uuidOf(otherN);
    p.transferGroupUuid = uuidOf(900);
    return p;
}

// An income that belongs to no invoice, hence the 0. The hour is fixed so that tests differ only
// in the day, which is what the month grouping depends on.
PaymentRecord incomeOn(int n, QDate day, qint64 amount) {
    return testPayment(n, 0, amount, QDateTime(day, QTime(10, 0)));
}

}  // namespace

// Qt Test runs the private slots and feeds a slot from the one with the same name plus _data,
// where there is one. Since Q_OBJECT stands in a .cpp file, the .moc include at the bottom is
// needed for the class to link.
class TestFinanceLists : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receivedCountsTransferLegsAndRemainingNeverGoesNegative_data();
    void receivedCountsTransferLegsAndRemainingNeverGoesNegative();
    void shownVoidedInvoiceCountsInTheTotal();
    void effectiveStatusShowsOverdueButNotForPaid();
    void cardLineNamesTheClientRecordOrTheStoredName();
    void aCardLineReadsInTheInterfacesDirectionWhateverTheClientsName_data();
    void aCardLineReadsInTheInterfacesDirectionWhateverTheClientsName();
    void invoicesAreNewestFirst();
    void theInvoicesTabFollowsEachChangeAsAFreshTabWould();
    void savedPaymentChangesOneRow();
    void filterChangesKeepTheFilterRowAndItsState();
    void incomesGroupByJalaliMonthNewestFirst();
    void totalsWriteCountsPlainAndAmountsGrouped_data();
    void totalsWriteCountsPlainAndAmountsGrouped();
    void emptyStateSaysWhetherTheFilterHidesRecords_data();
    void emptyStateSaysWhetherTheFilterHidesRecords();
    void searchOfOneTabFiltersTheOthers();
    void pagesSlideOnlyToThePageBeside_data();
    void pagesSlideOnlyToThePageBeside();
    void cardDeleteUndoesTheTransfersAndKeepsThePayments();
    void failedCardDeleteIsCaughtAndKeepsTheInvoice();

    void requestFromAnotherTabMovesTheSubTab();
    void requestOutsideTheTabsIsClearedWithoutMoving_data();
    void requestOutsideTheTabsIsClearedWithoutMoving();
    void addButtonFollowsTheTab();

  private:
    // Made anew in init() and dropped in cleanup(), so records saved by one test or data row are
    // not there for the next.
    std::unique_ptr<StoreFixture> m_store;
};

// Runs once, before the first test. The locale is pinned because expected texts such as "1,300"
// and "Jan 5, 2026" must not vary with the machine's settings.
void TestFinanceLists::initTestCase() {
    localizationProvider().init();
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

// Runs before each test and each data row. The language is set back to English here because some
// tests switch it and do not restore it. The clock and the store are in place before a test body
// touches a repository or builds a presenter.
void TestFinanceLists::init() {
    localizationProvider().setLanguage(QStringLiteral("en"));
    DeviceClock::setSourceForTesting([] { return kNow; });
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
}

// Runs after a test even when one of its checks failed. The test's own presenters are gone by
// then, as they are locals. The providers are reset before the store is released, so they go while
// the store they worked on still exists.
void TestFinanceLists::cleanup() {
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    m_store.reset();
}

// In the first row invoice 1 receives 700 − 200 = 500 of its 1,000, leaving 500. Invoice 2
// receives 200 of 300, leaving 100. The bar therefore reads 1,300 in total, 500 + 200 = 700
// received and 500 + 100 = 600 remaining.
void TestFinanceLists::receivedCountsTransferLegsAndRemainingNeverGoesNegative_data() {
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<bool>("withTransferOut");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("remaining");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QStringList>("tabTotals");
    // The other invoice (total 300) takes the 200 as a receiving leg.
    QTest::newRow("700 and a −200 leg") << qint64(700) << true << "Received: 500"
                                        << "Remaining: 500"
                                        << "#F59E0B" << QStringList{"1,300", "700", "600"};
    // Invoice 1 is overpaid by 200, so its remaining stops at 0 and the colour changes. The bar
    // adds up the remainings of the cards, 0 + 300 = 300; subtracting received from total would
    // give 100 instead.
    QTest::newRow("1,200 paid") << qint64(1200) << false << "Received: 1,200"
                                << "Remaining: 0"
                                << "#1DB954" << QStringList{"1,300", "1,200", "300"};
}

void TestFinanceLists::receivedCountsTransferLegsAndRemainingNeverGoesNegative() {
    QFETCH(qint64, paid);
    QFETCH(bool, withTransferOut);
    QFETCH(QString, received);
    QFETCH(QString, remaining);
    QFETCH(QString, color);
    QFETCH(QStringList, tabTotals);
    invoicesRepoProvider().save(testInvoice(1, 1000, InvoiceStatus::sent));
    invoicesRepoProvider().save(testInvoice(2, 300, InvoiceStatus::sent));
    paymentRecordsRepoProvider().save(testPayment(10, 1, paid));
    if (withTransferOut) {
        // Both legs are saved, as in a real transfer. With only the negative one, the bar's
        // received amount would drop by 200 although no money left the books.
        paymentRecordsRepoProvider().save(transferLeg(11, 1, 2, -200));
        paymentRecordsRepoProvider().save(transferLeg(12, 2, 1, 200));
    }

    FinanceListPresenter tab;
    // Checks the model's consistency now and again whenever it signals a change, and fails the
    // test on a broken rule such as an index that does not match its row.
    QAbstractItemModelTester tester(tab.rows());
    const FinanceListModel& rows = *tab.rows();
    QCOMPARE(valueOf(rows, uuidOf(1), "receivedText").toString(), received);
    QCOMPARE(valueOf(rows, uuidOf(1), "remainingText").toString(), remaining);
    QCOMPARE(valueOf(rows, uuidOf(1), "remainingColor").toString(), color);
    // Total, received, remaining: an overpaid invoice lowers no remaining.
    QCOMPARE(totals(rows), tabTotals);
}

void TestFinanceLists::shownVoidedInvoiceCountsInTheTotal() {
    invoicesRepoProvider().save(testInvoice(1, 1000, InvoiceStatus::sent));
    invoicesRepoProvider().save(testInvoice(2, 400, InvoiceStatus::voided));
    FinanceListPresenter tab;
    // 1,000 + 400: with no filter set the voided invoice has a card, and the total covers the
    // cards shown.
    QCOMPARE(totals(*tab.rows()).value(0), QStringLiteral("1,400"));
}

void TestFinanceLists::effectiveStatusShowsOverdueButNotForPaid() {
    // Both invoices were due three days before kNow and differ only in stored status. The card
    // derives "overdue" from the due date for the sent one, while the paid one keeps its own
    // label.
    Invoice late = testInvoice(1, 1000, InvoiceStatus::sent);
    late.dueDate = kNow.addDays(-3);
    Invoice paid = testInvoice(2, 1000, InvoiceStatus::paid);
    paid.dueDate = kNow.addDays(-3);
    invoicesRepoProvider().save(late);
    invoicesRepoProvider().save(paid);
    FinanceListPresenter tab;
    const FinanceListModel& rows = *tab.rows();
    QCOMPARE(valueOf(rows, uuidOf(1), "statusLabel").toString(),
             invoiceStatusLabel(InvoiceStatus::overdue));
    QCOMPARE(valueOf(rows, uuidOf(1), "statusColor").toString(), QStringLiteral("#c2410c"));
    QCOMPARE(valueOf(rows, uuidOf(2), "statusLabel").toString(),
             invoiceStatusLabel(InvoiceStatus::paid));
}

void TestFinanceLists::cardLineNamesTheClientRecordOrTheStoredName() {
    // Three sources for the name on a card. Client 50 exists, so its current name "Ali" wins over
    // the "Old name" kept in the invoice. Client 51 is never saved, so the invoice's own "Sara" is
    // used. The third invoice has neither, and its line is the date alone, without a leading
    // separator.
    Client ali;
    ali.uuid = uuidOf(50);
    ali.name = QStringLiteral("Ali");
    clientsRepoProvider().save(ali);
    Invoice withClient = testInvoice(1, 100, InvoiceStatus::sent, 50);
    withClient.clientName = QStringLiteral("Old name");
    Invoice clientGone = testInvoice(2, 100, InvoiceStatus::sent, 51);
    clientGone.clientName = QStringLiteral("Sara");
    Invoice nobody = testInvoice(3, 100, InvoiceStatus::sent);
    for (const Invoice& i : {withClient, clientGone, nobody}) invoicesRepoProvider().save(i);

    FinanceListPresenter tab;
    const FinanceListModel& rows = *tab.rows();
    QCOMPARE(valueOf(rows, uuidOf(1), "subtitle").toString(), QStringLiteral("Ali · Jan 5, 2026"));
    QCOMPARE(valueOf(rows, uuidOf(2), "subtitle").toString(), QStringLiteral("Sara · Jan 5, 2026"));
    QCOMPARE(valueOf(rows, uuidOf(3), "subtitle").toString(), QStringLiteral("Jan 5, 2026"));
}

void TestFinanceLists::aCardLineReadsInTheInterfacesDirectionWhateverTheClientsName_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    const QString persian = u"\u0645\u0631\u06CC\u0645 \u06A9\u0631\u06CC\u0645\u06CC"_s;
    QTest::newRow("fa, Latin name") << "fa"
                                    << "Ali Rezaei";
    QTest::newRow("fa, Latin name with digits") << "fa"
                                                << "Studio 24";
    QTest::newRow("fa, Persian name") << "fa" << persian;
    QTest::newRow("en, Persian name") << "en" << persian;
    QTest::newRow("tr, Persian name") << "tr" << persian;
    QTest::newRow("fr, Latin name") << "fr"
                                    << "Ali Rezaei";
}

// The name first, then the whole date, in the interface's reading order.
void TestFinanceLists::aCardLineReadsInTheInterfacesDirectionWhateverTheClientsName() {
    QFETCH(QString, language);
    QFETCH(QString, name);
    // Set before the presenter is built and before Formats::date() is called below, so the card
    // and the expected date are written in the same language.
    localizationProvider().setLanguage(language);
    const bool rtl = language == QLatin1String("fa");
    Client client;
    client.uuid = uuidOf(50);
    client.name = name;
    clientsRepoProvider().save(client);
    const Invoice invoice = testInvoice(1, 100, InvoiceStatus::sent, 50);
    invoicesRepoProvider().save(invoice);

    FinanceListPresenter tab;
    const QString line = valueOf(*tab.rows(), uuidOf(1), "subtitle").toString();
    const QString date = Formats::date(invoice.issueDate);
    const qsizetype nameAt = line.indexOf(name);
    const qsizetype dateAt = line.indexOf(date);
    // The name must appear unbroken, which leaves room for direction marks around it but not
    // inside it. A date that is not found gives −1, and the second comparison rejects that too.
    QVERIFY2(nameAt >= 0 && dateAt > nameAt, qPrintable(line));
    // The line's own direction, as a label lays it out.
    QCOMPARE(line.isRightToLeft(), rtl);
    // The strong character before the date reads in the interface's direction,
    // so the date's digits keep to its month's side instead of the name's.
    qsizetype before = dateAt - 1;
    while (before > 0 && (line.at(before) == u' ' || line.at(before) == QChar(0x00B7))) --before;
    // A name alone cannot pass in the mixed cases. In English with a Persian name the last letter
    // is right-to-left, and in Persian "Studio 24" ends in a digit, which has no strong direction.
    // Something strong, such as an invisible direction mark, has to stand between the name and the
    // date.
    const QChar::Direction direction = line.at(before).direction();
    QVERIFY2(rtl ? direction == QChar::DirR || direction == QChar::DirAL : direction == QChar::DirL,
             qPrintable(line));
}

void TestFinanceLists::invoicesAreNewestFirst() {
    for (int n = 1; n <= 3; ++n) {
        Invoice i = testInvoice(n, 100, InvoiceStatus::sent);
        // Gives invoices 1, 2 and 3 dates 10, 1 and 30 days back, so the expected order is 2, 1,
        // 3. That is neither the order of saving nor its reverse, so an unsorted list cannot pass
        // by luck.
        i.issueDate = kNow.addDays(n == 2 ? -1 : -10 * n);
        invoicesRepoProvider().save(i);
    }
    FinanceListPresenter tab;
    const FinanceListModel& rows = *tab.rows();
    QCOMPARE(kinds(rows), (QStringList{"filter", "totals", "invoice", "invoice", "invoice"}));
    QCOMPARE(rows.rows()[2].key, uuidOf(2));
    QCOMPARE(rows.rows()[3].key, uuidOf(1));
    QCOMPARE(rows.rows()[4].key, uuidOf(3));
}

void TestFinanceLists::theInvoicesTabFollowsEachChangeAsAFreshTabWould() {
    // One tab lives through a run of changes; after each, its rows (order,
    // totals and cards) are those of a tab opened afresh on the same records.
    for (int n = 1; n <= 12; ++n) {
        Invoice i = testInvoice(n, 100 * n, InvoiceStatus::sent);
        // The remainder makes several invoices share a day: 1, 6 and 11 are all three days back.
        // The order among equal dates is thus compared as well, and must come out the same in the
        // kept tab and in the fresh one.
        i.issueDate = kNow.addDays(-3 * (n % 5));
        invoicesRepoProvider().save(i);
    }
    // Edits a copy and saves it, so the change reaches the tab through the repository. The invoice
    // must exist, as the result of byUuid() is dereferenced unchecked.
    const auto edited = [](int n, const std::function<void(Invoice&)>& edit) {
        Invoice i = *invoicesRepoProvider().byUuid(uuidOf(n));
        edit(i);
        invoicesRepoProvider().save(i);
    };
    // The steps build on each other, each starting from what the last one left. They cover changes
    // in place (4 and 2), moves (9 goes from 12 days back to tomorrow, 7 from 6 days back to 40),
    // an insertion, a removal and a payment. The pull goes through applyStored() instead of
    // save(), so the tab has to follow that path too.
    const std::vector<std::pair<const char *, std::function<void()>>> changes{
        {"an amount edited", [&] { edited(4, [](Invoice& i) { i.items[0].unitPrice = 7; }); }},
        {"a date edited", [&] { edited(9, [](Invoice& i) { i.issueDate = kNow.addDays(1); }); }},
        {"a discount and tax",
         [&] {
             edited(2, [](Invoice& i) {
                 i.discount = 30;
                 i.taxPercent = 9;
             });
         }},
        {"an invoice added",
         [] { invoicesRepoProvider().save(testInvoice(20, 55, InvoiceStatus::sent)); }},
        {"an invoice removed", [] { invoicesRepoProvider().remove(uuidOf(5)); }},
        {"a sync pull",
         [] {
             Invoice pulled = testInvoice(7, 999, InvoiceStatus::sent);
             pulled.issueDate = kNow.addDays(-40);
             invoicesRepoProvider().applyStored(
                 {StoredRecord{pulled.uuid, pulled.toMap(), 1, false, false, false}});
         }},
        {"a payment saved", [] { paymentRecordsRepoProvider().save(testPayment(30, 3, 40)); }}};
    // Built before the first change and kept to the end. A tab made inside the loop would read the
    // finished records and show nothing about updates.
    FinanceListPresenter tab;
    for (const auto& [what, change] : changes) {
        change();
        FinanceListPresenter fresh;
        const auto& kept = tab.rows()->rows();
        const auto& made = fresh.rows()->rows();
        // The sizes are compared first because the loop below indexes both lists by the same row.
        // The message names the step that went wrong.
        QVERIFY2(kept.size() == made.size(), what);
        for (qsizetype row = 0; row < made.size(); ++row) {
            QVERIFY2(kept[row].key == made[row].key, what);
            QVERIFY2(kept[row].values == made[row].values, what);
        }
    }
}

void TestFinanceLists::savedPaymentChangesOneRow() {
    invoicesRepoProvider().save(testInvoice(1, 1000, InvoiceStatus::sent));
    invoicesRepoProvider().save(testInvoice(2, 1000, InvoiceStatus::sent));
    FinanceListPresenter tab;
    QAbstractItemModelTester tester(tab.rows());
    // The spies start after the presenter has filled its rows, so they count only what the saved
    // payment causes.
    QSignalSpy resets(tab.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(tab.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(tab.rows(), &QAbstractItemModel::rowsInserted);

    paymentRecordsRepoProvider().save(testPayment(10, 2, 300));

    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserts.count(), 0);
    // The totals and the one card.
    QSet<int> changed;
    // One dataChanged signal can cover a range of rows, both ends included. Collecting row numbers
    // in a set makes the number of signals irrelevant, yet a range that sweeps over the untouched
    // card of invoice 1 would still be caught.
    for (const auto& args : changes) {
        const auto from = args.at(0).toModelIndex(), to = args.at(1).toModelIndex();
        for (int row = from.row(); row <= to.row(); ++row) changed.insert(row);
    }
    QCOMPARE(changed, (QSet<int>{tab.rows()->rowOf(QStringLiteral("totals")),
                                 tab.rows()->rowOf(uuidOf(2))}));
}

void TestFinanceLists::filterChangesKeepTheFilterRowAndItsState() {
    Invoice sent = testInvoice(1, 1000, InvoiceStatus::sent);
    sent.notes = QStringLiteral("logo");
    invoicesRepoProvider().save(sent);
    invoicesRepoProvider().save(testInvoice(2, 1000, InvoiceStatus::paid));
    FinanceListPresenter tab;
    QAbstractItemModelTester tester(tab.rows());
    tab.setFilterExpanded(true);
    QSignalSpy resets(tab.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removes(tab.rows(), &QAbstractItemModel::rowsRemoved);

    // Three filter changes in a row against a live list. Invoice 1 is sent and has "logo" in its
    // notes, so it survives them; invoice 2 is paid and has no such note.
    financeFilterProvider().setPeriod(FinancePeriod::custom);
    financeFilterProvider().toggleStatus(InvoiceStatus::sent);
    tab.setQuery(QStringLiteral("logo"));

    QCOMPARE(resets.count(), 0);
    // The single removal is the card of invoice 2. Invoice 1 then sits at row 2, after the filter
    // and the totals. A reset would make a view rebuild its rows, including the filter card the
    // user is working in.
    QCOMPARE(removes.count(), 1);
    QCOMPARE(tab.rows()->rowOf(QStringLiteral("filter")), 0);
    QCOMPARE(tab.rows()->rowOf(uuidOf(1)), 2);
    QVERIFY(tab.filterExpanded());
    // Another tab is a new list; the card stays as it was.
    tab.setTab(FinanceTab::Incomes);
    QVERIFY(tab.filterExpanded());
}

void TestFinanceLists::incomesGroupByJalaliMonthNewestFirst() {
    // 2025-04-10 is 21 Farvardin 1404, 2025-04-25 is 5 Ordibehesht 1404.
    paymentRecordsRepoProvider().save(incomeOn(1, QDate(2025, 3, 25), 100));
    paymentRecordsRepoProvider().save(incomeOn(2, QDate(2025, 4, 10), 200));
    paymentRecordsRepoProvider().save(incomeOn(3, QDate(2025, 4, 25), 400));
    FinanceListPresenter tab;
    tab.setTab(FinanceTab::Incomes);
    QAbstractItemModelTester tester(tab.rows());
    const FinanceListModel& rows = *tab.rows();
    // The payment of 25 March falls in Farvardin 1404 too, so the two older incomes share a group
    // although their Gregorian months differ, and 10 and 25 April are split. Groups and the
    // incomes inside them both run from newest to oldest: 400 stands alone, then 200 + 100 = 300.
    QCOMPARE(kinds(rows),
             (QStringList{"filter", "totals", "header", "income", "header", "income", "income"}));
    QCOMPARE(rows.value(2, "title").toString(), QStringLiteral("Ordibehesht 1404"));
    QCOMPARE(rows.value(2, "countText").toString(), QStringLiteral("1"));
    QCOMPARE(rows.value(2, "amountText").toString(), QStringLiteral("400 tomans"));
    QVERIFY(rows.value(2, "isFirst").toBool());
    QCOMPARE(rows.value(4, "title").toString(), QStringLiteral("Farvardin 1404"));
    QCOMPARE(rows.value(4, "countText").toString(), QStringLiteral("2"));
    QCOMPARE(rows.value(4, "amountText").toString(), QStringLiteral("300 tomans"));
    QVERIFY(!rows.value(4, "isFirst").toBool());
    QCOMPARE(rows.rows()[5].key, uuidOf(2));
    QCOMPARE(rows.rows()[6].key, uuidOf(1));
    // The bar spans the groups: 400 + 300 = 700 from three incomes.
    QCOMPARE(totals(rows), (QStringList{"700", "3"}));
}

void TestFinanceLists::totalsWriteCountsPlainAndAmountsGrouped_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("isCount");
    QTest::addColumn<QString>("expected");
    // 1234 is used because it is long enough to need a separator, which is where a count and an
    // amount part ways.
    QTest::newRow("en count") << "en" << true << "1234";
    QTest::newRow("en amount") << "en" << false << "1,234";
    QTest::newRow("fa count") << "fa" << true << "۱۲۳۴";
    // Persian changes the digits, but the separator in an amount stays the plain comma.
    QTest::newRow("fa amount") << "fa" << false << "۱,۲۳۴";
}

void TestFinanceLists::totalsWriteCountsPlainAndAmountsGrouped() {
    QFETCH(QString, language);
    QFETCH(bool, isCount);
    QFETCH(QString, expected);
    localizationProvider().setLanguage(language);
    QCOMPARE(formatTotalsItem(1234, isCount), expected);
}

void TestFinanceLists::emptyStateSaysWhetherTheFilterHidesRecords_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QString>("subtitleKey");
    QTest::newRow("incomes, no filter") << int(FinanceTab::Incomes) << ""
                                        << "finance.empty_incomes"
                                        << "";
    QTest::newRow("incomes, searched") << int(FinanceTab::Incomes) << "zzz"
                                       << "finance.filter_no_match"
                                       << "";
    QTest::newRow("invoices, no filter") << int(FinanceTab::Invoices) << ""
                                         << "finance.empty_invoices"
                                         << "finance.empty_invoices_sub";
    QTest::newRow("invoices, searched") << int(FinanceTab::Invoices) << "zzz"
                                        << "finance.filter_no_match"
                                        << "";
    QTest::newRow("expenses, searched") << int(FinanceTab::Expenses) << "zzz"
                                        << "finance.filter_no_match"
                                        << "";
}

void TestFinanceLists::emptyStateSaysWhetherTheFilterHidesRecords() {
    QFETCH(int, tab);
    QFETCH(QString, query);
    QFETCH(QString, titleKey);
    QFETCH(QString, subtitleKey);
    // Set before the presenter exists, so the query is picked up while it is being built. The
    // store has no records in any of these rows: an active search alone selects the "no match"
    // title, without a check that something is really hidden. The totals row is left out when
    // there is nothing to list.
    financeFilterProvider().setQuery(query);
    FinanceListPresenter state;
    state.setTab(tab);
    const FinanceListModel& rows = *state.rows();
    QCOMPARE(kinds(rows), (QStringList{"filter", "empty"}));
    QCOMPARE(valueOf(rows, QStringLiteral("empty"), "title").toString(),
             Localization::text(titleKey));
    QCOMPARE(valueOf(rows, QStringLiteral("empty"), "subtitle").toString(),
             subtitleKey.isEmpty() ? QString() : Localization::text(subtitleKey));
}

void TestFinanceLists::searchOfOneTabFiltersTheOthers() {
    invoicesRepoProvider().save(testInvoice(1, 100, InvoiceStatus::sent));
    paymentRecordsRepoProvider().save(testPayment(10, 0, 50));
    FinanceListPresenter invoices;
    FinanceListPresenter incomes;
    incomes.setTab(FinanceTab::Incomes);
    QSignalSpy queries(&incomes, &FinanceListPresenter::queryChanged);

    // The query lives in the shared filter, not in the presenter it was typed into. The other
    // presenter must therefore report the new text, signal it once and refilter its own rows.
    invoices.setQuery(QStringLiteral("no such thing"));

    QCOMPARE(incomes.query(), QStringLiteral("no such thing"));
    QCOMPARE(queries.count(), 1);
    QCOMPARE(kinds(*incomes.rows()), (QStringList{"filter", "empty"}));
    QCOMPARE(kinds(*invoices.rows()), (QStringList{"filter", "empty"}));
}

void TestFinanceLists::cardDeleteUndoesTheTransfersAndKeepsThePayments() {
    Invoice source = testInvoice(1, 1000, InvoiceStatus::paid, 0, 7);
    invoicesRepoProvider().save(source);
    invoicesRepoProvider().save(testInvoice(2, 300, InvoiceStatus::sent));
    paymentRecordsRepoProvider().save(testPayment(10, 1, 1300));
    // Moves the surplus: 1,300 was paid on an invoice of 1,000, so 300 goes to invoice 2. Both
    // invoices are read back from the repository, and the call must succeed or the deletion below
    // would have no transfer to undo.
    QVERIFY(Settlement::transfer(paymentRecordsRepoProvider(), invoicesRepoProvider(), 300,
                                 *invoicesRepoProvider().byUuid(uuidOf(1)),
                                 *invoicesRepoProvider().byUuid(uuidOf(2))));
    FinanceListPresenter tab;

    tab.deleteInvoice(uuidOf(1));

    QVERIFY(!invoicesRepoProvider().byUuid(uuidOf(1)));
    QCOMPARE(tab.rows()->rowOf(uuidOf(1)), -1);
    // Both transfer legs are gone and only the original payment is left. It loses its link to the
    // deleted invoice but now carries project 7, which was given to the invoice and not to the
    // payment, so the money still counts towards that project.
    const auto& left = paymentRecordsRepoProvider().items();
    QCOMPARE(left.size(), std::size_t(1));
    QCOMPARE(left.front().uuid, uuidOf(10));
    QVERIFY(!left.front().invoiceUuid);
    QCOMPARE(left.front().projectUuid, std::optional<QString>(uuidOf(7)));
    QCOMPARE(invoicesRepoProvider().byUuid(uuidOf(2))->status, InvoiceStatus::sent);
}

void TestFinanceLists::failedCardDeleteIsCaughtAndKeepsTheInvoice() {
    invoicesRepoProvider().save(testInvoice(1, 1000, InvoiceStatus::sent));
    FinanceListPresenter tab;
    ReportSpy reports(&tab);
    failStoreWriteForTesting(1);
    // Announced before the deletion that logs it. Qt Test also fails the test if the message never
    // comes, so this checks that the failure is logged.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^invoice delete failed: ")));
    tab.deleteInvoice(uuidOf(1));
    // Switched off before the first comparison, because a failing QCOMPARE returns at once and
    // would leave later tests with a store that refuses writes.
    failStoreWriteForTesting(0);
    QCOMPARE(reports.failure(), QStringLiteral("common.delete_failed"));
    // The store keeps the invoice, and so does the repository's list.
    const auto stored = LocalStore::record(QStringLiteral("invoices"), uuidOf(1));
    QVERIFY(stored && !stored->deleted);
    QVERIFY(invoicesRepoProvider().byUuid(uuidOf(1)));
}

// Starts on another home tab so that the switch to Finance can be seen. start() comes first here,
// which makes the screen take the request while it is already running.
void TestFinanceLists::requestFromAnotherTabMovesTheSubTab() {
    homeTabProvider().setTab(HomeTab::Tasks);
    FinanceScreenPresenter screen;
    screen.start();

    HomeNav::toFinance(FinanceTab::Incomes);
    QCOMPARE(homeTabProvider().tab(), int(HomeTab::Finance));
    QCOMPARE(screen.index(), int(FinanceTab::Incomes));
    QVERIFY(!financeTabRequestProvider().hasRequest());

    // Asks for the same page again after the user has moved away. The first request was cleared
    // once taken, so the second must work just like it.
    screen.setIndex(FinanceTab::Summary);
    HomeNav::toFinance(FinanceTab::Incomes);
    QCOMPARE(screen.index(), int(FinanceTab::Incomes));
    QVERIFY(!financeTabRequestProvider().hasRequest());
}

// One value past the last page and one below the first, to cover both ends of the range check.
void TestFinanceLists::requestOutsideTheTabsIsClearedWithoutMoving_data() {
    QTest::addColumn<int>("request");
    QTest::newRow("7") << 7;
    QTest::newRow("-1") << -1;
}

void TestFinanceLists::requestOutsideTheTabsIsClearedWithoutMoving() {
    QFETCH(int, request);
    FinanceScreenPresenter screen;
    screen.setIndex(FinanceTab::Expenses);
    // Made before the first frame: taken by start().
    financeTabRequestProvider().set(request);
    screen.start();
    QCOMPARE(screen.index(), int(FinanceTab::Expenses));
    QVERIFY(!financeTabRequestProvider().hasRequest());

    // The same request again, now to a screen that has started. It has to be dropped on this path
    // as well; a leftover would stay pending and could be taken later.
    financeTabRequestProvider().set(request);
    QCOMPARE(screen.index(), int(FinanceTab::Expenses));
    QVERIFY(!financeTabRequestProvider().hasRequest());
}

void TestFinanceLists::addButtonFollowsTheTab() {
    FinanceScreenPresenter screen;
    QSignalSpy invoice(&screen, &FinanceScreenPresenter::openInvoiceForm);
    QSignalSpy income(&screen, &FinanceScreenPresenter::openIncomeForm);
    QSignalSpy expense(&screen, &FinanceScreenPresenter::openExpenseForm);
    QSignalSpy ledger(&screen, &FinanceScreenPresenter::openLedgerEntryForm);
    for (int tab = 0; tab < FinanceTab::kCount; ++tab) {
        screen.setIndex(tab);
        QCOMPARE(screen.addVisible(), tab != FinanceTab::Summary);
        // Called on Summary too, where the button is hidden. That call must open nothing: any form
        // opened there would raise one of the counts below to 2.
        screen.add();
    }
    QCOMPARE(invoice.count(), 1);
    QCOMPARE(income.count(), 1);
    QCOMPARE(expense.count(), 1);
    QCOMPARE(ledger.count(), 1);
}

void TestFinanceLists::pagesSlideOnlyToThePageBeside_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("slides");
    QTest::newRow("invoices to incomes")
        << int(FinanceTab::Invoices) << int(FinanceTab::Incomes) << true;
    QTest::newRow("ledger to summary")
        << int(FinanceTab::Ledger) << int(FinanceTab::Summary) << true;
    // Summary lies between these two, so the jump skips a page and does not slide. Direction plays
    // no part: going back from Ledger to Summary slides, as the pages are neighbours.
    QTest::newRow("expenses to ledger")
        << int(FinanceTab::Expenses) << int(FinanceTab::Ledger) << false;
    QTest::newRow("ledger to invoices")
        << int(FinanceTab::Ledger) << int(FinanceTab::Invoices) << false;
}

void TestFinanceLists::pagesSlideOnlyToThePageBeside() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, slides);
    FinanceScreenPresenter screen;
    // Reached one page at a time, the pages slid the whole way.
    for (int tab = FinanceTab::Incomes; tab <= from; ++tab) {
        screen.setIndex(tab);
        QVERIFY(screen.slides());
    }
    // With Invoices as the start the loop above runs no step, so this also checks that the screen
    // opens on Invoices.
    QCOMPARE(screen.index(), from);
    // A view reads the slide before it follows the index.
    QList<bool> seenAtIndex;
    connect(&screen, &FinanceScreenPresenter::indexChanged, &screen,
            [&] { seenAtIndex.append(screen.slides()); });
    screen.setIndex(to);
    QCOMPARE(screen.index(), to);
    QCOMPARE(screen.slides(), slides);
    // One entry means indexChanged fired once. Its value was read inside the signal, so slides()
    // must be updated before the index change is announced; otherwise the entry would hold the
    // flag of the previous move.
    QCOMPARE(seenAtIndex, QList<bool>{slides});
    // Asked again for the page it shows, nothing moves.
    screen.setIndex(to);
    QCOMPARE(seenAtIndex.size(), 1);
}

KORVALT_TEST_GUILESS_MAIN(TestFinanceLists)

}  // namespace tst_finance_lists
#include "tst_finance_lists.moc"
