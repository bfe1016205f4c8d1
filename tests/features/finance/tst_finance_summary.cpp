/*
 * Checks the figures behind the finance summary: who owes how much and for how long, short
 * amounts, bar heights, chart columns and the selected month. Most tests pass records straight to
 * FinanceSummary and compare what comes back; the two that build a FinanceSummaryPresenter save
 * through the repositories instead. The language, the device clock and a new store are set before
 * each test and taken down after it. Days late are mostly counted from one fixed day, while the
 * time zone tests pass their own day and put TZ back afterwards.
 */
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "features/finance/finance_summary.h"
#include "support/finance_records.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QScopeGuard>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace tst_finance_summary {

namespace {

// 20 Esfand 1404.
const QDate kToday(2026, 3, 11);
// Served as the device time by init, so calls that take no day, such as compute, still give
// figures that do not depend on when the tests run.
const QDateTime kNow(kToday, QTime(12, 0));

// The number n becomes the uuid through uuidOf, so an invoice built by owed with clientN equal to
// n belongs to this client.
Client client(int n, const QString& name, const QString& phone = {}) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = name;
    c.phone = phone;
    return c;
}

// An open invoice of total, for client n (0: none) with a stored name, due
// daysAgo days back (none: no due date).
Invoice owed(int n, qint64 total, int clientN, const QString& storedName,
             std::optional<int> dueDaysAgo, InvoiceStatus status = InvoiceStatus::sent) {
    // The status and the client link come from testInvoice; the stored name is then overwritten in
    // each case, so passing {} leaves it empty.
    Invoice i = testInvoice(n, total, status, clientN);
    i.clientName = storedName;
    // A negative count puts the date ahead: -7 becomes addDays(7), which is 18 March 2026.
    // Midnight keeps the distance to kToday a whole number of days.
    if (dueDaysAgo) i.dueDate = QDateTime(kToday.addDays(-*dueDaysAgo), QTime(0, 0));
    return i;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList names(const std::vector<Receivable>& list) {
    QStringList out;
    for (const Receivable& r : list) out.append(r.name);
    return out;
}

}  // namespace

// Declared in a .cpp with Q_OBJECT, so the .moc include at the end of the file is needed for the
// slots to be found and the class to link.
class TestFinanceSummary : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test runs this once before the first test, while init and cleanup run around each test
    // and around each row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();

    void receivableOfALateInvoice();
    void oneClientsInvoicesAddUp();
    void invoiceWithoutDueDateIsNotLate();
    // Qt Test pairs the two by name: the _data slot fills the table, then the slot without the
    // suffix runs once per row.
    void onlyOpenInvoicesStillOwedAreListed_data();
    void onlyOpenInvoicesStillOwedAreListed();
    void invoicesWithoutClientGroupByStoredName();
    void deletedClientKeepsItsKeyAndStoredName();
    void orderIsDaysLateThenAmount();
    void daysLateCountCalendarDaysAcrossDaylightSaving();
    void daysLateCountFromTheLocalMidnightOfTheDueDay_data();
    void daysLateCountFromTheLocalMidnightOfTheDueDay();
    void compactWritesShortAmounts_data();
    void compactWritesShortAmounts();
    void barFactors_data();
    void barFactors();
    void transferPairChangesNeitherIncomeNorReceipts();
    void netOfZeroIsGreen();
    void chartIndexFollowsThePointer_data();
    void chartIndexFollowsThePointer();
    void tapOnTheSelectedMonthClears();

  private:
    // Held by pointer so that init can build a new store for each test and cleanup can choose the
    // moment it goes away.
    std::unique_ptr<StoreFixture> m_store;
};

void TestFinanceSummary::initTestCase() {
    localizationProvider().init();
    // Fixed to one locale so that number formats do not follow the settings of the machine that
    // runs the tests.
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

void TestFinanceSummary::init() {
    // Set again before each test, so none depends on the language an earlier one left behind.
    localizationProvider().setLanguage(QStringLiteral("en"));
    DeviceClock::setSourceForTesting([] { return kNow; });
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
}

void TestFinanceSummary::cleanup() {
    // The empty function takes away the clock that init installed.
    DeviceClock::setSourceForTesting({});
    // The providers are reset while the store fixture still exists; the fixture goes last, the
    // reverse of the order in which init and the test brought them up.
    Providers::resetForTesting();
    m_store.reset();
}

void TestFinanceSummary::receivableOfALateInvoice() {
    const std::vector<Client> clients{client(1, QStringLiteral("Ali"), QStringLiteral("0912"))};
    // Partly paid and due on 1 March: 1,000,000 less the payment of 400,000 leaves 600,000, ten
    // days late on 11 March. The stored name is empty, so "Ali" can come from the client record
    // alone.
    const std::vector<Invoice> invoices{owed(10, 1'000'000, 1, {}, 10, InvoiceStatus::partial)};
    const std::vector<PaymentRecord> payments{testPayment(20, 10, 400'000)};
    const SummaryFigures f = FinanceSummary::compute(payments, invoices, {}, clients);
    QCOMPARE(f.receivables.size(), std::size_t(1));
    const Receivable& r = f.receivables.front();
    QCOMPARE(r.name, QStringLiteral("Ali"));
    QCOMPARE(r.phone, QStringLiteral("0912"));
    QCOMPARE(r.amount, qint64(600'000));
    QCOMPARE(r.daysLate, qint64(10));
    QCOMPARE(f.outstanding, qint64(600'000));
}

void TestFinanceSummary::oneClientsInvoicesAddUp() {
    const std::vector<Client> clients{client(1, QStringLiteral("Ali"))};
    // Both belong to client 1, the first ten days late and the second due in seven days. The
    // amounts add up to 1,000,500, but the lateness is that of the latest invoice, neither a sum
    // nor an average.
    const std::vector<Invoice> invoices{owed(10, 1'000'000, 1, {}, 10), owed(11, 500, 1, {}, -7)};
    const auto list = FinanceSummary::receivables(invoices, {}, clients, kToday);
    QCOMPARE(list.size(), std::size_t(1));
    QCOMPARE(list.front().amount, qint64(1'000'500));
    // An invoice's number ends in the n it was built with, so 10 and 11 are expected here in the
    // order they were passed.
    QCOMPARE(list.front().invoiceNumbers, (QStringList{"1404-0010", "1404-0011"}));
    QCOMPARE(list.front().daysLate, qint64(10));
}

void TestFinanceSummary::invoiceWithoutDueDateIsNotLate() {
    // With no due date there is nothing to count from: the invoice is still listed as owed, with
    // zero days late.
    const auto list = FinanceSummary::receivables({owed(10, 1000, 1, {}, std::nullopt)}, {},
                                                  {client(1, QStringLiteral("Ali"))}, kToday);
    QCOMPARE(list.size(), std::size_t(1));
    QCOMPARE(list.front().daysLate, qint64(0));
    // A due date ahead never makes it negative.
    const auto ahead = FinanceSummary::receivables({owed(11, 1000, 1, {}, -5)}, {}, {}, kToday);
    QCOMPARE(ahead.front().daysLate, qint64(0));
}

void TestFinanceSummary::onlyOpenInvoicesStillOwedAreListed_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("paid");
    QTest::addColumn<bool>("listed");
    // Here the payment decides, not the status: 1000 paid of 1000 leaves nothing owed, so a
    // partial invoice drops out.
    QTest::newRow("partial, fully paid") << int(InvoiceStatus::partial) << qint64(1000) << false;
    QTest::newRow("draft") << int(InvoiceStatus::draft) << qint64(0) << false;
    QTest::newRow("voided") << int(InvoiceStatus::voided) << qint64(0) << false;
    // Here the status decides, not the payments: the full 1000 has no payment against it, yet a
    // paid invoice is not listed.
    QTest::newRow("paid") << int(InvoiceStatus::paid) << qint64(0) << false;
    QTest::newRow("stored overdue") << int(InvoiceStatus::overdue) << qint64(0) << true;
    // One toman still owed is enough to be listed.
    QTest::newRow("sent, 999 paid") << int(InvoiceStatus::sent) << qint64(999) << true;
}

void TestFinanceSummary::onlyOpenInvoicesStillOwedAreListed() {
    QFETCH(int, status);
    QFETCH(qint64, paid);
    QFETCH(bool, listed);
    std::vector<PaymentRecord> payments;
    // Zero stands for no payment record at all, not for a record with amount 0.
    if (paid) payments.push_back(testPayment(20, 10, paid));
    const auto list = FinanceSummary::receivables(
        {owed(10, 1000, 0, QStringLiteral("X"), 3, InvoiceStatus(status))}, payments, {}, kToday);
    // The invoice is three days past due in each row, so being late does not by itself put it on
    // the list.
    QCOMPARE(list.size(), std::size_t(listed ? 1 : 0));
}

void TestFinanceSummary::invoicesWithoutClientGroupByStoredName() {
    // Without a client uuid the stored name is the grouping key: 100 and 200 under "Ali" become
    // one entry of 300.
    const auto same = FinanceSummary::receivables(
        {owed(10, 100, 0, QStringLiteral("Ali"), 1), owed(11, 200, 0, QStringLiteral("Ali"), 1)},
        {}, {}, kToday);
    QCOMPARE(names(same), QStringList{"Ali"});
    QCOMPARE(same.front().amount, qint64(300));

    // An empty name makes a group of its own, shown as an em dash. Both are one day late, so the
    // larger amount, 200, puts "Ali" first.
    const auto apart = FinanceSummary::receivables(
        {owed(10, 200, 0, QStringLiteral("Ali"), 1), owed(11, 100, 0, QString(), 1)}, {}, {},
        kToday);
    QCOMPARE(names(apart), (QStringList{"Ali", QStringLiteral("\u2014")}));
}

void TestFinanceSummary::deletedClientKeepsItsKeyAndStoredName() {
    // Two invoices of a client record that no longer exists, stored under
    // different names: one receivable under the uuid.
    const auto list = FinanceSummary::receivables(
        {owed(10, 100, 5, QStringLiteral("Sara"), 1), owed(11, 100, 5, QStringLiteral("S."), 1)},
        {}, {}, kToday);
    QCOMPARE(list.size(), std::size_t(1));
    // The uuid stays the key although no client list is passed, so differing stored names do not
    // split the debt.
    QCOMPARE(list.front().key, uuidOf(5));
    // The name comes from the first invoice passed, "Sara", not from the later "S.".
    QCOMPARE(list.front().name, QStringLiteral("Sara"));
    QVERIFY(list.front().phone.isEmpty());
}

// Lateness goes before amount: A with 1000 at five days precedes B with 9000 at two. C and D are
// due tomorrow and both count as zero days late, so 700 goes before 300.
void TestFinanceSummary::orderIsDaysLateThenAmount() {
    const auto list = FinanceSummary::receivables(
        {owed(10, 9000, 0, QStringLiteral("B"), 2), owed(11, 1000, 0, QStringLiteral("A"), 5),
         owed(12, 300, 0, QStringLiteral("D"), -1), owed(13, 700, 0, QStringLiteral("C"), -1)},
        {}, {}, kToday);
    QCOMPARE(names(list), (QStringList{"A", "B", "C", "D"}));
}

void TestFinanceSummary::daysLateCountCalendarDaysAcrossDaylightSaving() {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again; without it the old zone could stay in use after the
    // variable changes.
    tzset();
    // Clocks go forward on 29 March 2026: ten calendar days hold 239 hours.
    const QDate today(2026, 4, 4);
    // Built without a due date because the next line sets one under the Berlin zone, at the first
    // moment of 25 March.
    Invoice due = owed(11, 100, 0, QStringLiteral("B"), std::nullopt);
    due.dueDate = QDate(2026, 3, 25).startOfDay();
    const auto late = FinanceSummary::receivables({due}, {}, {}, today);
    // Put back before the comparison, since a failing QCOMPARE returns at once and would leave
    // Berlin set for later tests. A null value means TZ was unset, which differs from set but
    // empty.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    // Whole 24-hour spans in 239 hours would give 9, so the count has to go by calendar dates.
    QCOMPARE(late.front().daysLate, qint64(10));
}

// Due times are given in UTC and must be turned into the local day before counting.
void TestFinanceSummary::daysLateCountFromTheLocalMidnightOfTheDueDay_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<qint64>("daysLate");
    const QDate mar11(2026, 3, 11);
    // Tehran is 3:30 ahead of UTC; New York 4:00 behind in March 2026.
    QTest::newRow("Tehran, due 00:30 today")
        << QByteArray("Asia/Tehran") << "2026-03-10T21:00:00Z" << mar11 << qint64(0);
    // 20:00 UTC is 23:30 on 10 March in Tehran. Only half an hour passes before 11 March begins,
    // yet that counts as one day.
    QTest::newRow("Tehran, due 23:30 yesterday")
        << QByteArray("Asia/Tehran") << "2026-03-10T20:00:00Z" << mar11 << qint64(1);
    // Due at 00:30 on 11 March and looked at on the 12th: 23.5 hours to that midnight, which still
    // make one day.
    QTest::newRow("Tehran, due 00:30 yesterday")
        << QByteArray("Asia/Tehran") << "2026-03-10T21:00:00Z" << mar11.addDays(1) << qint64(1);
    // In UTC the due date already reads 11 March, but in New York it is 22:00 on the 10th. Taking
    // the UTC date would give 0.
    QTest::newRow("New York, due 22:00 yesterday")
        << QByteArray("America/New_York") << "2026-03-11T02:00:00Z" << mar11 << qint64(1);
    QTest::newRow("New York, due one second before midnight")
        << QByteArray("America/New_York") << "2026-03-11T03:59:59Z" << mar11 << qint64(1);
    QTest::newRow("New York, due at midnight")
        << QByteArray("America/New_York") << "2026-03-11T04:00:00Z" << mar11 << qint64(0);
}

void TestFinanceSummary::daysLateCountFromTheLocalMidnightOfTheDueDay() {
    QFETCH(QByteArray, zone);
    QFETCH(QString, due);
    QFETCH(QDate, today);
    QFETCH(qint64, daysLate);
    const QByteArray oldTz = qgetenv("TZ");
    // A guard rather than plain lines at the end, because a failing QCOMPARE leaves the function
    // early. It holds oldTz by reference, which works as oldTz is declared first and so outlives
    // it.
    const auto restore = qScopeGuard([&oldTz] {
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
    });
    qputenv("TZ", zone);
    tzset();
    Invoice invoice = owed(11, 100, 0, QStringLiteral("B"), std::nullopt);
    // The trailing Z makes this a UTC time, so the local due day depends on the zone set above.
    invoice.dueDate = QDateTime::fromString(due, Qt::ISODate);

    const auto late = FinanceSummary::receivables({invoice}, {}, {}, today);

    QCOMPARE(late.front().daysLate, daysLate);
    // The summary and the lists agree on lateness.
    QCOMPARE(MoneyRules::effectiveStatus(invoice, today.startOfDay()) == InvoiceStatus::overdue,
             daysLate > 0);
}

// Up to 9,999 the thousands keep one decimal, from 12,500 on they have none. Plain char literals
// reach the QString column as UTF-8, which the Persian rows rely on.
void TestFinanceSummary::compactWritesShortAmounts_data() {
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("950") << qint64(950) << "en"
                         << "950";
    QTest::newRow("1,234") << qint64(1234) << "en"
                           << "1.2K";
    QTest::newRow("1,234 fa") << qint64(1234) << "fa"
                              << "۱٫۲ه";
    QTest::newRow("12,500 rounds half up") << qint64(12'500) << "en"
                                           << "13K";
    // 9.999 rounds to 10.0 and keeps its decimal: the number of decimals follows the amount before
    // rounding.
    QTest::newRow("9,999") << qint64(9999) << "en"
                           << "10.0K";
    // The unit also follows the amount before rounding, so this stays in thousands instead of
    // turning into 1M.
    QTest::newRow("999,999") << qint64(999'999) << "en"
                             << "1000K";
    QTest::newRow("1,000,000") << qint64(1'000'000) << "en"
                               << "1M";
    QTest::newRow("1,500,000") << qint64(1'500'000) << "en"
                               << "1.5M";
    QTest::newRow("2,000,000 fa") << qint64(2'000'000) << "fa"
                                  << "۲م";
    // Negative amounts are written out in full, with no unit and no grouping.
    QTest::newRow("-5000") << qint64(-5000) << "en"
                           << "-5000";
    // Turkish and French write their own units after a no-break space.
    QTest::newRow("1,234 tr") << qint64(1234) << "tr" << QStringLiteral("1,2\u00A0B");
    QTest::newRow("62,000,000 tr") << qint64(62'000'000) << "tr" << QStringLiteral("62\u00A0Mn");
    QTest::newRow("1,500,000 fr") << qint64(1'500'000) << "fr" << QStringLiteral("1,5\u00A0M");
    QTest::newRow("62,000,000 fr") << qint64(62'000'000) << "fr" << QStringLiteral("62\u00A0M");
    QTest::newRow("13,000 fr") << qint64(13'000) << "fr" << QStringLiteral("13\u00A0k");
    QTest::newRow("950 fr") << qint64(950) << "fr"
                            << "950";
}

void TestFinanceSummary::compactWritesShortAmounts() {
    QFETCH(qint64, amount);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    QCOMPARE(FinanceSummary::compact(amount, language), expected);
}

void TestFinanceSummary::barFactors_data() {
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qreal>("factor");
    // No income still gets a sliver of 0.02, below the 0.04 given to a month that has some.
    QTest::newRow("no income") << qint64(0) << qint64(1) << 0.02;
    // The plain ratio is 0.000001, too small to see, so it is raised to 0.04.
    QTest::newRow("1 beside 1,000,000") << qint64(1) << qint64(1'000'000) << 0.04;
    QTest::newRow("half") << qint64(500) << qint64(1000) << 0.5;
    QTest::newRow("the largest") << qint64(1000) << qint64(1000) << 1.0;
    // The ratio would be -0.3; a month with a negative sum gets the same smallest bar instead of a
    // negative height.
    QTest::newRow("negative") << qint64(-300) << qint64(1000) << 0.04;
}

void TestFinanceSummary::barFactors() {
    QFETCH(qint64, income);
    QFETCH(qint64, max);
    QFETCH(qreal, factor);
    QCOMPARE(FinanceSummary::barFactor(income, max), factor);
}

void TestFinanceSummary::transferPairChangesNeitherIncomeNorReceipts() {
    const QDateTime thisMonth(QDate(2026, 3, 1), QTime(9, 0));
    std::vector<PaymentRecord> payments{testPayment(20, 10, 1'000'000, thisMonth)};
    const SummaryFigures before = FinanceSummary::compute(payments, {}, {}, {});
    // The two halves share a group uuid and cancel out, -300,000 and 300,000. The sums would
    // therefore match even if the pair were counted, which is why the number of receipts is
    // checked too: 1, not 3.
    PaymentRecord out = testPayment(21, 10, -300'000, thisMonth);
    PaymentRecord in = testPayment(22, 11, 300'000, thisMonth);
    out.transferGroupUuid = in.transferGroupUuid = uuidOf(99);
    payments.push_back(out);
    payments.push_back(in);
    const SummaryFigures after = FinanceSummary::compute(payments, {}, {}, {});
    QCOMPARE(after.incomeThisMonth, before.incomeThisMonth);
    QCOMPARE(after.totalIncome, before.totalIncome);
    // The last month is the current one; 1 March falls in the same month as kToday in both the
    // Gregorian and the Persian calendar.
    QCOMPARE(after.months.back().income, qint64(1'000'000));
    QCOMPARE(after.months.back().receipts, qint64(1));
}

// Income of 5000 less an expense of 5000 is exactly 0, the border case, which takes the green of a
// gain.
void TestFinanceSummary::netOfZeroIsGreen() {
    const QDateTime day(QDate(2026, 3, 1), QTime(9, 0));
    paymentRecordsRepoProvider().save(testPayment(20, 0, 5000, day));
    Expense e;
    e.uuid = uuidOf(30);
    e.amount = 5000;
    e.date = day;
    expensesRepoProvider().save(e);
    FinanceSummaryPresenter state;
    // The net figure is found by position, so the label is checked first to show that entry 5 is
    // the right one.
    const QVariantMap net = state.metrics().at(5).toMap();
    QCOMPARE(net.value("label").toString(), Localization::text("finance.net_this_month"));
    QCOMPARE(net.value("value").toString(), QStringLiteral("0 tomans"));
    QCOMPARE(net.value("color").toString(), QStringLiteral("#15803D"));
}

void TestFinanceSummary::chartIndexFollowsThePointer_data() {
    QTest::addColumn<qreal>("x");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<int>("index");
    // A card 636 wide: six columns of 100 between 18 and 618.
    QTest::newRow("left edge") << 0.0 << false << 0;
    // (150 - 18) / 100 is 1.32, so column 1. Positions outside the columns, such as 0 or 900, go
    // to the nearest end.
    QTest::newRow("second column") << 150.0 << false << 1;
    QTest::newRow("last column") << 600.0 << false << 5;
    QTest::newRow("past the end") << 900.0 << false << 5;
    QTest::newRow("rtl left edge") << 0.0 << true << 5;
    // (500 - 18) / 100 is 4.82, column 4 from the left; right to left that is 5 - 4 = 1.
    QTest::newRow("rtl second from right") << 500.0 << true << 1;
    QTest::newRow("rtl right end") << 636.0 << true << 0;
}

void TestFinanceSummary::chartIndexFollowsThePointer() {
    QFETCH(qreal, x);
    QFETCH(bool, rtl);
    QFETCH(int, index);
    QCOMPARE(FinanceSummary::chartIndexAt(x, 636, rtl), index);
}

void TestFinanceSummary::tapOnTheSelectedMonthClears() {
    FinanceSummaryPresenter state;
    state.tap(2);
    QCOMPARE(state.selected(), 2);
    state.tap(4);
    QCOMPARE(state.selected(), 4);
    state.tap(4);
    // A second tap on the same month takes the selection away, and -1 means none; a tap on another
    // month moves it.
    QCOMPARE(state.selected(), -1);
    // The selection survives new data.
    state.tap(1);
    paymentRecordsRepoProvider().save(testPayment(20, 0, 5000, kNow));
    QCOMPARE(state.selected(), 1);
}

KORVALT_TEST_GUILESS_MAIN(TestFinanceSummary)

}  // namespace tst_finance_summary
#include "tst_finance_summary.moc"
