/*
 * Checks ReportCalculator against small hand-built lists, with the current moment fixed at kNow
 * and the process zone set to Tehran. Most tests fill a Lists value, call its compute() and
 * compare the ReportData that comes back, while the tests of periods and of the hourly value call
 * range() and hourlyValue() directly. Slots ending in _data supply the rows that the test of the
 * same name fetches. The zone is state shared by the whole process: main sets it before the tests
 * run, and the test that changes it puts it back, since local times built later depend on it.
 */
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "features/reports/report_calculator.h"
#include "support/finance_records.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <limits>
#include <numeric>

namespace tst_report_calculator {

namespace {

// Saturday 5 October 2024 (14 Mehr 1403), 10:00 in Tehran.
const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

// A local time in 2024, at noon unless an hour is given, which keeps plain dates well away from
// day boundaries.
QDateTime at(int m, int d, int h = 12) {
    return QDateTime(QDate(2024, m, d), QTime(h, 0));
}

// Owns the records a report is computed from. The time entries and payments of a ReportData are
// reached through pointers into these vectors, so a Lists must outlive the report, and its vectors
// must not grow or be cleared while that report is still read.
struct Lists {
    std::vector<Project> projects;
    std::vector<Client> clients;
    std::vector<TaskItem> tasks;
    std::vector<TimeEntry> entries;
    std::vector<PaymentRecord> payments;
    std::vector<Invoice> invoices;
    std::vector<Expense> expenses;

    // Without arguments this is the unfiltered report of the current month. Since kNow goes in as
    // the current moment, thisMonth is Mehr 1403, 22 September to 21 October 2024, on whatever day
    // the test runs; record dates in the tests are chosen around those bounds.
    [[nodiscard]] ReportData compute(std::optional<QString> client = std::nullopt,
                                     std::optional<QString> project = std::nullopt,
                                     ReportPeriod period = ReportPeriod::thisMonth) const {
        return ReportCalculator::compute(
            {projects, clients, tasks, entries, payments, invoices, expenses}, period, std::nullopt,
            std::nullopt, std::move(client), std::move(project), kNow);
    }
};

// Without a client the project's clientUuid stays at its default.
Project project(int n, std::optional<int> client) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("P%1").arg(n);
    if (client) p.clientUuid = uuidOf(*client);
    return p;
}

Client client(int n) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = QStringLiteral("C%1").arg(n);
    return c;
}

// Clients 1 (A) and 2 (B); projects 11, 12 of A and 13 of B.
Lists twoClients() {
    Lists lists;
    lists.clients = {client(1), client(2)};
    lists.projects = {project(11, 1), project(12, 1), project(13, 2)};
    return lists;
}

// Changing the variable is not enough: tzset() makes the C library read TZ again. The change holds
// for the whole process, so a test that switches zones has to switch back.
void useZone(const char *zone) {
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first, and calls a
// test once for each row of its _data slot.
class TestReportCalculator : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        localizationProvider().init();
        // Pins the system locale that Formats uses, so formatted text does not depend on the
        // machine running the test.
        Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
    }

    void periodRanges_data();
    void periodRanges();
    void lastDayOfAClockChangeDay_data();
    void lastDayOfAClockChangeDay();
    void transferLegsCountByTheirProject_data();
    void transferLegsCountByTheirProject();
    void clientFilterTakesAPaymentByItsInvoice();
    void projectOfAnotherClientEmptiesEverything();
    void listsAreNewestFirstWithTiesInListOrder_data();
    void listsAreNewestFirstWithTiesInListOrder();
    void staleFiltersAreDropped();
    void doneTasksAndEntriesNewestFirst();
    void expensesNetAndHourlyValue();
    void hourlyValue_data();
    void hourlyValue();
    void attachmentTasksByTitle();
    void attachmentTasksAreTheDoneAndWorkedOnOfTheFilter_data();
    void attachmentTasksAreTheDoneAndWorkedOnOfTheFilter();
};

// The from and to columns hold plain QDate values, and an invalid date stands for a bound that was
// not chosen. first and last are both inclusive.
void TestReportCalculator::periodRanges_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("from");  // invalid: none
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    const QDate none;
    const QDate today(2024, 10, 5);
    QTest::newRow("today") << int(ReportPeriod::today) << none << none << today << today;
    // Periods follow the Persian calendar. Mehr has 30 days: 9 from 22 to 30 September and 21 in
    // October.
    QTest::newRow("Mehr 1403") << int(ReportPeriod::thisMonth) << none << none << QDate(2024, 9, 22)
                               << QDate(2024, 10, 21);
    // 1403 is a leap year of 366 days, so it still includes 20 March 2025.
    QTest::newRow("1403") << int(ReportPeriod::thisYear) << none << none << QDate(2024, 3, 20)
                          << QDate(2025, 3, 20);
    // With neither bound chosen, a custom period falls back to today alone.
    QTest::newRow("custom, nothing chosen")
        << int(ReportPeriod::custom) << none << none << today << today;
    // A missing end takes the start's day, giving a single day and not a range up to today.
    QTest::newRow("custom, from only") << int(ReportPeriod::custom) << QDate(2024, 9, 1) << none
                                       << QDate(2024, 9, 1) << QDate(2024, 9, 1);
    // A missing start becomes today, so this range runs from 5 to 9 October.
    QTest::newRow("custom, to only")
        << int(ReportPeriod::custom) << none << QDate(2024, 10, 9) << today << QDate(2024, 10, 9);
}

void TestReportCalculator::periodRanges() {
    QFETCH(int, period);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const auto optional = [](const QDate& d) {
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    };
    const auto r = ReportCalculator::range(ReportPeriod(period), optional(from), optional(to),
                                           QDate(2024, 10, 5));
    // The range is half open: start is the first moment of the first day, and end is the first
    // moment after lastDay. For today that is 5 October 00:00 up to, but not including, 6 October
    // 00:00.
    QCOMPARE(r.start, first.startOfDay());
    QCOMPARE(r.lastDay, last);
    QCOMPARE(r.end, last.addDays(1).startOfDay());
}

// Days that are not 24 hours long expose arithmetic in seconds. Going back 24 hours from the end
// of 31 March, 1 April 00:00, gives 30 March 23:00, the wrong day; going 24 hours forward from the
// start of 27 October gives 23:00 of the same day.
void TestReportCalculator::lastDayOfAClockChangeDay_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("day");
    // 31 March 2024 had 23 hours in Berlin, 27 October 25.
    QTest::newRow("today on a short day") << int(ReportPeriod::today) << QDate(2024, 3, 31);
    QTest::newRow("custom to a long day") << int(ReportPeriod::custom) << QDate(2024, 10, 27);
}

void TestReportCalculator::lastDayOfAClockChangeDay() {
    QFETCH(int, period);
    QFETCH(QDate, day);
    useZone("Europe/Berlin");
    // A failing QCOMPARE returns from the function at once, so the zone is restored by a guard and
    // not by a last statement. Otherwise the later tests would run in Berlin time.
    const auto restore = qScopeGuard([] { useZone("Asia/Tehran"); });
    // The day serves as from, to and today together, so one call fits both the today row and the
    // custom row.
    const auto r = ReportCalculator::range(ReportPeriod(period), day, day, day);
    QCOMPARE(r.lastDay, day);
    localizationProvider().setLanguage(QStringLiteral("en"));
    // For a period of one day, the formatted last day must read the same as the formatted start.
    QCOMPARE(Formats::date(r.lastDay), Formats::date(r.start));
}

// A transfer moves 500 from project 11 to project 12. Over both projects the legs cancel, -500 +
// 500 = 0, while a filter on one project sees only its own leg.
void TestReportCalculator::transferLegsCountByTheirProject_data() {
    QTest::addColumn<QString>("projectText");  // empty: none
    QTest::addColumn<qint64>("income");
    QTest::newRow("no filter") << QString() << qint64(0);
    QTest::newRow("receiving project") << uuidOf(12) << qint64(500);
    QTest::newRow("giving project") << uuidOf(11) << qint64(-500);
}

void TestReportCalculator::transferLegsCountByTheirProject() {
    QFETCH(QString, projectText);
    QFETCH(qint64, income);
    const std::optional<QString> project =
        projectText.isEmpty() ? std::nullopt : std::optional<QString>(projectText);
    Lists lists = twoClients();
    // The projects are given on the invoices, not on the payments, so a leg finds its project
    // through the invoice it belongs to.
    lists.invoices = {testInvoice(21, 1000, InvoiceStatus::paid, 1, 11),
                      testInvoice(22, 1000, InvoiceStatus::partial, 1, 12)};
    PaymentRecord out = testPayment(31, 21, -500, at(10, 1));
    PaymentRecord in = testPayment(32, 22, 500, at(10, 1));
    // Both legs carry the same group uuid, which marks them as the two halves of one transfer.
    out.transferGroupUuid = in.transferGroupUuid = uuidOf(99);
    lists.payments = {out, in};
    const ReportData data = lists.compute(std::nullopt, project);
    QCOMPARE(data.income, income);
    // Legs that cancel in the income are still listed: two payments without a filter, one with it.
    QCOMPARE(data.payments.size(), project ? std::size_t(1) : std::size_t(2));
}

void TestReportCalculator::clientFilterTakesAPaymentByItsInvoice() {
    Lists lists = twoClients();
    // An invoice of client A without a project, and one of B.
    lists.invoices = {testInvoice(21, 1000, InvoiceStatus::sent, 1),
                      testInvoice(22, 1000, InvoiceStatus::sent, 2)};
    lists.payments = {testPayment(31, 21, 300, at(10, 1)), testPayment(32, 22, 700, at(10, 1))};
    // No invoice in the list has number 0, so this payment reaches client A through its own
    // clientUuid.
    PaymentRecord own = testPayment(33, 0, 50, at(10, 2));
    own.clientUuid = uuidOf(1);
    lists.payments.push_back(own);
    // 300 through invoice 21 plus the 50 paid directly by the client. Client B gets only the 700
    // of invoice 22.
    QCOMPARE(lists.compute(uuidOf(1)).income, qint64(350));
    QCOMPARE(lists.compute(uuidOf(2)).income, qint64(700));
    // With a project filter a payment without project never counts.
    QCOMPARE(lists.compute(uuidOf(1), uuidOf(11)).income, qint64(0));
}

void TestReportCalculator::listsAreNewestFirstWithTiesInListOrder_data() {
    QTest::addColumn<QList<QDateTime>>("moments");
    // Expected order by index: 6, then 0, 2, 4, then 3, 7, then 1, 5. The UTC copies at 2 and 7
    // are the same instants as their local twins and must not move away from them.
    QTest::newRow("local and UTC over days") << QList<QDateTime>{
        at(10, 3, 9), at(10, 1, 8), at(10, 3, 9).toUTC(), at(10, 2, 23),
        at(10, 3, 9), at(10, 1, 8), at(10, 5, 1),         at(10, 2, 23).toUTC()};
    // Expected order by index: 1, 5, 3, 4, 0, 2. Within 3 October the 11:00 moment comes before
    // the two at 10:00, which keep their order.
    QTest::newRow("ties within a day among other days") << QList<QDateTime>{
        at(10, 3, 10), at(10, 5, 9), at(10, 3, 10), at(10, 4, 12), at(10, 3, 11), at(10, 5, 9)};
    // 1 October 21:00 UTC is 00:30 on the 2nd in Tehran: in UTC its day is
    // the one before.
    const QDateTime utcLate(QDate(2024, 10, 1), QTime(21, 0), Qt::UTC);
    const QDateTime localEarly(QDate(2024, 10, 2), QTime(0, 10));
    const QDateTime localSame(QDate(2024, 10, 2), QTime(0, 30));
    // Expected order by index: 3, 2, 0, 1. Sorting by the stored calendar day would put utcLate,
    // dated the 1st, after localEarly at 00:10 on the 2nd, although it is 20 minutes newer.
    QTest::newRow("a UTC moment newer than a local one of the next day")
        << QList<QDateTime>{localEarly, at(10, 1, 20), utcLate, at(10, 2, 9)};
    // The equal instants are at 0 and 2 here and in the next row, with the UTC one in the other
    // place. Both rows expect 3, 0, 2, 1, so neither form may win a tie.
    QTest::newRow("one instant on two days, local first")
        << QList<QDateTime>{localSame, at(10, 1, 20), utcLate, at(10, 2, 9)};
    QTest::newRow("one instant on two days, UTC first")
        << QList<QDateTime>{utcLate, at(10, 1, 20), localSame, at(10, 2, 9)};
}

// Time entries and payments newest first; equal moments (the same instant
// kept in UTC or in local time too) keep the order of the lists.
void TestReportCalculator::listsAreNewestFirstWithTiesInListOrder() {
    QFETCH(QList<QDateTime>, moments);
    Lists lists = twoClients();
    for (int i = 0; i < moments.size(); ++i) {
        TimeEntry e;
        e.uuid = uuidOf(100 + i);
        e.projectUuid = uuidOf(11);
        e.startedAt = moments[i];
        e.durationSeconds = 60;
        lists.entries.push_back(e);
        PaymentRecord p;
        p.uuid = uuidOf(200 + i);
        p.projectUuid = uuidOf(11);
        p.date = moments[i];
        p.amount = 1000;
        lists.payments.push_back(p);
    }
    // The reference order is a stable sort of the indices, newest first. QDateTime compares
    // instants whatever their time spec, so equal moments stay in list order.
    QList<int> expected(moments.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(),
                     [&moments](int a, int b) { return moments[b] < moments[a]; });
    ReportData data = lists.compute();
    QList<int> entryOrder;
    // Subtracting the start of the vector turns a result pointer into its index in the list. This
    // works only because the report points at the elements of lists themselves and the vectors
    // have not changed since compute().
    for (const TimeEntry *e : data.timeEntries.pointers())
        entryOrder.append(int(e - lists.entries.data()));
    QList<int> paymentOrder;
    for (const PaymentRecord *p : data.payments.pointers())
        paymentOrder.append(int(p - lists.payments.data()));
    QCOMPARE(entryOrder, expected);
    QCOMPARE(paymentOrder, expected);
}

// Project 13 belongs to client B, so together with client A no record can match. The project
// choices of client A, 11 and 12, are still offered, and the last check shows that the same task
// appears under its own client.
void TestReportCalculator::projectOfAnotherClientEmptiesEverything() {
    Lists lists = twoClients();
    TaskItem task;
    task.uuid = uuidOf(41);
    task.status = TaskStatus::done;
    task.doneAt = at(10, 1);
    task.projectUuid = uuidOf(13);
    lists.tasks = {task};
    lists.entries = {{uuidOf(51), uuidOf(13), std::nullopt, at(10, 1), 600, {}, true}};
    const ReportData data = lists.compute(uuidOf(1), uuidOf(13));
    QVERIFY(data.doneTasks.empty());
    QVERIFY(data.timeEntries.empty());
    QCOMPARE(data.clientProjects.size(), std::size_t(2));
    QCOMPARE(lists.compute(uuidOf(2), uuidOf(13)).doneTasks.size(), std::size_t(1));
}

// Neither client 7 nor project 8 exists. Such filters come back as unset and the report covers
// everything, so all three projects are listed, not an empty report.
void TestReportCalculator::staleFiltersAreDropped() {
    Lists lists = twoClients();
    const ReportData data = lists.compute(uuidOf(7), uuidOf(8));
    QCOMPARE(data.clientUuid, std::nullopt);
    QCOMPARE(data.projectUuid, std::nullopt);
    QCOMPARE(data.clientProjects.size(), std::size_t(3));
}

void TestReportCalculator::doneTasksAndEntriesNewestFirst() {
    Lists lists = twoClients();
    const auto done = [](int n, std::optional<QDateTime> doneAt, std::optional<int> project) {
        TaskItem t;
        t.uuid = uuidOf(n);
        t.title = QStringLiteral("T%1").arg(n);
        t.status = TaskStatus::done;
        t.doneAt = doneAt;
        // The creation time is the same for all tasks and lies outside the month, so neither
        // selection nor order can come from it.
        t.createdAt = at(1, 1);
        if (project) t.projectUuid = uuidOf(*project);
        return t;
    };
    lists.tasks = {done(41, at(10, 1), 11), done(42, at(10, 3), std::nullopt),
                   done(43, at(9, 10), 11),  // before the period
                   done(44, at(10, 2), 13)};
    lists.tasks[0].status = TaskStatus::done;
    // Keeps a doneAt inside the period but is not done: the status decides, not the date alone.
    TaskItem open = done(45, at(10, 4), 11);
    open.status = TaskStatus::doing;
    lists.tasks.push_back(open);
    lists.entries = {{uuidOf(51), uuidOf(11), uuidOf(43), at(10, 1), 600, {}, true},
                     {uuidOf(52), QString(), std::nullopt, at(10, 3), 300, {}, false},
                     {uuidOf(53), uuidOf(13), std::nullopt, at(10, 2), 100, {}, true}};
    ReportData all = lists.compute();
    QStringList titles;
    for (const TaskItem& t : all.doneTasks) titles.append(t.title);
    // By doneAt: 3, 2 and 1 October. T43 was done on 10 September, before the month starts on the
    // 22nd, and T45 is still open.
    QCOMPARE(titles, (QStringList{"T42", "T44", "T41"}));
    // 600 + 300 + 100 seconds. The entry without a project counts as long as no filter is set.
    QCOMPARE(all.trackedSeconds, qint64(1000));
    QCOMPARE(all.timeEntries.front().uuid, uuidOf(52));
    // A filter drops what has no project, an empty project text included.
    const ReportData a = lists.compute(uuidOf(1));
    QCOMPARE(a.doneTasks.size(), std::size_t(1));
    QCOMPARE(a.trackedSeconds, qint64(600));
}

void TestReportCalculator::expensesNetAndHourlyValue() {
    Lists lists = twoClients();
    lists.payments = {testPayment(31, 0, 1'000'000, at(10, 1))};
    // The second expense, of 2 August, lies outside the month, so its 9 must not show up in the
    // total.
    lists.expenses = {{uuidOf(61), 1'500'000, at(10, 2), ExpenseCategory::office, std::nullopt, {}},
                      {uuidOf(62), 9, at(8, 2), ExpenseCategory::office, std::nullopt, {}}};
    lists.entries = {{uuidOf(51), uuidOf(11), std::nullopt, at(10, 1), 12'000, {}, true}};
    const ReportData data = lists.compute();
    QCOMPARE(data.expenses, qint64(1'500'000));
    // 1,000,000 - 1,500,000: the net may be negative.
    QCOMPARE(data.net, qint64(-500'000));
    // Taken from the income, not the net: 1,000,000 * 3600 / 12,000 seconds = 300,000 per hour.
    QCOMPARE(data.hourlyValue, std::optional<qint64>(300'000));
    // A project filter counts only expenses of its projects.
    QCOMPARE(lists.compute(std::nullopt, uuidOf(11)).expenses, qint64(0));
    lists.entries.clear();
    // Without tracked time there is nothing to divide by, so the value is absent and not zero.
    QCOMPARE(lists.compute().hourlyValue, std::nullopt);
}

void TestReportCalculator::hourlyValue_data() {
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("value");
    // 5 * 3600 / 7200 = 2.5, which rounds to 3.
    QTest::newRow("half rounds up") << qint64(5) << qint64(7200) << qint64(3);
    QTest::newRow("3h20") << qint64(1'000'000) << qint64(12'000) << qint64(300'000);
    // An hour's worth of the largest qint64 is 3600 times too big for the type, so the result has
    // to be clamped and must not wrap to a negative number.
    QTest::newRow("one second of a huge income")
        << std::numeric_limits<qint64>::max() << qint64(1) << std::numeric_limits<qint64>::max();
}

void TestReportCalculator::hourlyValue() {
    QFETCH(qint64, income);
    QFETCH(qint64, seconds);
    QFETCH(qint64, value);
    const qint64 got = ReportCalculator::hourlyValue(income, seconds);
    // The clamp lands on the largest double below 2^63.
    QVERIFY(got > 0);
    // Doubles just below 2^63 are 1024 apart, so the clamped value is 2^63 - 1024 and not the
    // exact maximum. The margin of 2048 lets that through; the other rows are compared exactly.
    if (value == std::numeric_limits<qint64>::max())
        QVERIFY(got > std::numeric_limits<qint64>::max() - 2048);
    else
        QCOMPARE(got, value);
}

// beta qualifies because it was done in the period and alpha because an entry names it, though it
// is not done. gamma has neither and is left out. The list holds beta before alpha, so the
// expected order can only come from the titles.
void TestReportCalculator::attachmentTasksByTitle() {
    Lists lists = twoClients();
    TaskItem a;
    a.uuid = uuidOf(41);
    a.title = QStringLiteral("beta");
    a.status = TaskStatus::done;
    a.doneAt = at(10, 1);
    TaskItem b;
    b.uuid = uuidOf(42);
    b.title = QStringLiteral("alpha");
    TaskItem c;
    c.uuid = uuidOf(43);
    c.title = QStringLiteral("gamma");
    lists.tasks = {a, b, c};
    lists.entries = {{uuidOf(51), uuidOf(11), uuidOf(42), at(10, 1), 60, {}, true}};
    const ReportData data = lists.compute();
    QCOMPARE(data.attachmentTasks.size(), std::size_t(2));
    QCOMPARE(data.attachmentTasks[0].title, QStringLiteral("alpha"));
    QCOMPARE(data.attachmentTasks[1].title, QStringLiteral("beta"));
}

// A 0 in the client or project column means no filter. The tracked sums show which entries
// counted: 100 + 1000 + 10 + 1 + 5000 = 6111 for all, and 10 + 1 + 5000 = 5011 for client A.
void TestReportCalculator::attachmentTasksAreTheDoneAndWorkedOnOfTheFilter_data() {
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("project");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<qint64>("tracked");
    QTest::newRow("all") << 0 << 0
                         << QStringList{u"alpha"_qs, u"beta"_qs, u"delta"_qs, u"epsilon"_qs,
                                        u"eta"_qs}
                         << qint64(6111);
    QTest::newRow("client A") << 1 << 0 << QStringList{u"alpha"_qs, u"epsilon"_qs, u"eta"_qs}
                              << qint64(5011);
    QTest::newRow("client B") << 2 << 0 << QStringList{u"beta"_qs} << qint64(100);
    QTest::newRow("project 12") << 0 << 12 << QStringList{u"epsilon"_qs, u"eta"_qs} << qint64(10);
}

// Done in the period, or named by one of its entries; a uuid kept by two
// tasks lists both, an entry naming no task lists none.
void TestReportCalculator::attachmentTasksAreTheDoneAndWorkedOnOfTheFilter() {
    QFETCH(int, client);
    QFETCH(int, project);
    QFETCH(QStringList, titles);
    QFETCH(qint64, tracked);
    Lists lists = twoClients();
    const auto taskOf = [](int n, const char *title, std::optional<int> project) {
        TaskItem t;
        t.uuid = uuidOf(n);
        t.title = QString::fromLatin1(title);
        if (project) t.projectUuid = uuidOf(*project);
        return t;
    };
    TaskItem alpha = taskOf(41, "alpha", 11);
    alpha.status = TaskStatus::done;
    alpha.doneAt = at(10, 1);
    // Done on 1 September, before the month, and named by no entry, so it appears in no row.
    TaskItem zeta = taskOf(46, "zeta", 11);
    zeta.status = TaskStatus::done;
    zeta.doneAt = at(9, 1);
    // eta and epsilon share uuid 45, and eta comes first here, so their order in the result has to
    // come from the title. gamma is neither done nor worked on within the month.
    lists.tasks = {
        taskOf(43, "gamma", 11), alpha, taskOf(42, "beta", 13),   taskOf(44, "delta", std::nullopt),
        taskOf(45, "eta", 12),   zeta,  taskOf(45, "epsilon", 12)};
    // Time is counted by entry, not by task: entry 54 brings in both tasks with uuid 45 but adds
    // its 10 seconds once, and the last two entries add time without adding a task.
    lists.entries = {
        {uuidOf(51), uuidOf(13), uuidOf(42), at(10, 2), 100, {}, true},
        // Of September: outside the month.
        {uuidOf(52), uuidOf(11), uuidOf(43), at(9, 20), 7, {}, true},
        // Of no project.
        {uuidOf(53), QString(), uuidOf(44), at(10, 2), 1000, {}, true},
        {uuidOf(54), uuidOf(12), uuidOf(45), at(10, 3), 10, {}, true},
        // Of a task no list holds, and of none.
        {uuidOf(55), uuidOf(11), uuidOf(99), at(10, 3), 1, {}, true},
        {uuidOf(56), uuidOf(11), std::nullopt, at(10, 4), 5000, {}, true},
    };
    // Turns the 0 of the data rows into an absent filter; any other number becomes a uuid.
    const ReportData data = lists.compute(client ? std::optional(uuidOf(client)) : std::nullopt,
                                          project ? std::optional(uuidOf(project)) : std::nullopt);
    QStringList got;
    for (const TaskItem& task : data.attachmentTasks) got.append(task.title);
    QCOMPARE(got, titles);
    QCOMPARE(data.trackedSeconds, tracked);
}

// The zone is set before the application object and the tests exist, because the expected days
// hold only in Tehran time: 21:00 UTC falls on the next day there. The result of qExec becomes the
// exit code, zero when no test failed.
KORVALT_TEST_OWN_MAIN(tst_report_calculator, int argc, char *argv[]) {
    useZone("Asia/Tehran");
    QCoreApplication app(argc, argv);
    TestReportCalculator test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tst_report_calculator
#include "tst_report_calculator.moc"
