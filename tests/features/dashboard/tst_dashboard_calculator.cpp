/*
 * Checks the figures, deadlines, retainers and greeting that DashboardCalculator derives from
 * plain record lists. A test fills a Lists value and calls its compute, which passes the records
 * on with a fixed moment and name, so the results do not hang on the clock. Many records sit right
 * at the edge of a day, week or month, because the tests are mostly about which side such a record
 * falls on. Days depend on the time zone and titles on the language; both are global to the
 * process, so main sets Tehran, init sets English, and a test that switches the zone puts it back.
 */
#include "core/l10n/localization.h"
#include "core/l10n/localization_testing.h"
#include "core/utils/formats.h"
#include "features/dashboard/dashboard_calculator.h"
#include "support/finance_records.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QScopeGuard>
#include <QTest>

#include <ctime>

namespace tst_dashboard_calculator {

namespace {

// Saturday 5 October 2024 (13 Mehr 1403), 10:00 in Tehran.
const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

// A moment of 2024 in the local zone, at noon unless told otherwise, so that a record without a
// time stays clear of the day's edges.
QDateTime at(int m, int d, int h = 12, int min = 0) {
    return QDateTime(QDate(2024, m, d), QTime(h, min));
}

// Starts empty, so a test fills just the lists it is about and the others add nothing to the
// result.
struct Lists {
    std::vector<Project> projects;
    std::vector<TaskItem> tasks;
    std::vector<Invoice> invoices;
    std::vector<PaymentRecord> payments;
    std::vector<TimeEntry> entries;
    std::vector<Milestone> milestones;

    // A name of nullopt means that nobody is signed in, which is not the same input as an empty
    // name.
    [[nodiscard]] DashboardData compute(
        const QDateTime& now = kNow, std::optional<QString> name = QStringLiteral("Sara")) const {
        return DashboardCalculator::compute(
            {projects, tasks, invoices, payments, entries, milestones}, name, now);
    }
};

// The title carries n, which lets a test recognise the project in the results by its text.
Project project(int n, ProjectStatus status, std::optional<QDateTime> due = std::nullopt) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("P%1").arg(n);
    p.status = status;
    p.dueDate = due;
    return p;
}

TaskItem task(int n, TaskStatus status, std::optional<QDateTime> due) {
    TaskItem t;
    t.uuid = uuidOf(n);
    t.title = QStringLiteral("T%1").arg(n);
    t.status = status;
    t.dueAt = due;
    t.createdAt = at(1, 1);
    return t;
}

// Changing the variable is not enough by itself: tzset makes the C library read it again, and
// local times follow from there.
void useZone(const char *zone) {
    qputenv("TZ", zone);
    tzset();
}

}  // namespace

class TestDashboardCalculator : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();

    void unpaidAddsWhatOpenInvoicesStillNeed_data();
    void unpaidAddsWhatOpenInvoicesStillNeed();
    void unpaidSaturatesInsteadOfWrapping();
    void tasksDueTodayAndOverdue();
    void dueTodayEndsTwentyFourHoursAfterMidnight();
    void deadlinesKeepTheTwoLatestOverdueThenUpcoming();
    void horizonIsTheSeventhMidnightAhead();
    void deadlineCandidatesFollowTheirStatusRules();
    void invoiceDeadlineNamesOneInvoice_data();
    void invoiceDeadlineNamesOneInvoice();
    void retainersNotInvoicedThisMonth_data();
    void retainersNotInvoicedThisMonth();
    void incomeAndHours();
    void greeting_data();
    void greeting();
    void nextGreetingChange_data();
    void nextGreetingChange();
};

void TestDashboardCalculator::initTestCase() {
    localizationProvider().init();
    // Set by hand so that the regional settings of the machine do not reach the results.
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

// Runs before every test and every data row, so the language that a row has set does not carry
// over to the next.
void TestDashboardCalculator::init() {
    localizationProvider().setLanguage(QStringLiteral("en"));
}

void TestDashboardCalculator::unpaidAddsWhatOpenInvoicesStillNeed_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("subtotal");
    QTest::addColumn<qint64>("taxPercent");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("unpaid");
    const int sent = int(InvoiceStatus::sent);
    // 9 percent of 1000 is 90, so 1090 is needed.
    QTest::newRow("tax on top") << sent << qint64(1000) << qint64(9) << qint64(0) << qint64(1090);
    // 1090 - 1200 is -110. It counts as 0, or one client's surplus would hide what another still
    // owes.
    QTest::newRow("overpaid adds nothing")
        << sent << qint64(1000) << qint64(9) << qint64(1200) << qint64(0);
    // 9 percent of 999 is 89.91; the share is cut to 89, not rounded to 90, which gives 1088.
    QTest::newRow("tax share truncates")
        << sent << qint64(999) << qint64(9) << qint64(0) << qint64(1088);
    QTest::newRow("partly paid") << int(InvoiceStatus::partial) << qint64(1000) << qint64(0)
                                 << qint64(400) << qint64(600);
    QTest::newRow("overdue counts")
        << int(InvoiceStatus::overdue) << qint64(1000) << qint64(0) << qint64(0) << qint64(1000);
    // A negative payment takes money away from the invoice: 1000 - (-250) = 1250.
    QTest::newRow("giving transfer leg raises it")
        << sent << qint64(1000) << qint64(0) << qint64(-250) << qint64(1250);
    QTest::newRow("draft") << int(InvoiceStatus::draft) << qint64(1000) << qint64(0) << qint64(0)
                           << qint64(0);
    QTest::newRow("voided") << int(InvoiceStatus::voided) << qint64(1000) << qint64(0) << qint64(0)
                            << qint64(0);
    // Nothing was received in this row, yet the sum is 0: the status alone closes the invoice.
    QTest::newRow("paid") << int(InvoiceStatus::paid) << qint64(1000) << qint64(0) << qint64(0)
                          << qint64(0);
}

void TestDashboardCalculator::unpaidAddsWhatOpenInvoicesStillNeed() {
    QFETCH(int, status);
    QFETCH(qint64, subtotal);
    QFETCH(qint64, taxPercent);
    QFETCH(qint64, received);
    QFETCH(qint64, unpaid);
    Lists lists;
    Invoice invoice = testInvoice(1, subtotal, InvoiceStatus(status));
    invoice.taxPercent = taxPercent;
    lists.invoices = {invoice};
    // Payment 2 goes to invoice 1. A row with 0 received gets no such payment at all, rather than
    // one of amount 0.
    if (received != 0) lists.payments = {testPayment(2, 1, received)};
    // A payment without invoice never lowers the sum.
    lists.payments.push_back(testPayment(3, 0, 500));
    QCOMPARE(lists.compute().unpaid, unpaid);
}

void TestDashboardCalculator::unpaidSaturatesInsteadOfWrapping() {
    Lists lists;
    // Half the maximum plus one, so two of them pass the maximum by exactly one. The third checks
    // that a sum already at its limit stays there when more is added.
    const qint64 big = std::numeric_limits<qint64>::max() / 2 + 1;
    lists.invoices = {testInvoice(1, big, InvoiceStatus::sent),
                      testInvoice(2, big, InvoiceStatus::sent),
                      testInvoice(3, big, InvoiceStatus::sent)};
    QCOMPARE(lists.compute().unpaid, std::numeric_limits<qint64>::max());
}

void TestDashboardCalculator::tasksDueTodayAndOverdue() {
    Lists lists;
    // Due at midnight and thus ten hours before now, but overdue starts with the previous day.
    // Task 6 sits on the next midnight and belongs to tomorrow.
    lists.tasks = {task(1, TaskStatus::todo, at(10, 5, 0, 0)),     // today, not overdue
                   task(2, TaskStatus::doing, at(10, 4, 23, 59)),  // yesterday: overdue
                   task(3, TaskStatus::blocked, at(10, 5, 23, 59)),
                   task(4, TaskStatus::done, at(10, 5, 9)),  // done never counts
                   task(5, TaskStatus::done, at(9, 1)),
                   task(6, TaskStatus::todo, at(10, 6, 0, 0)),
                   task(7, TaskStatus::todo, std::nullopt)};
    const DashboardData data = lists.compute();
    // Tasks 1 and 3 are due today and task 2 is overdue. A blocked task counts like any other that
    // is not done.
    QCOMPARE(data.tasksDueToday, 2);
    QCOMPARE(data.overdueTasks, 1);
}

void TestDashboardCalculator::dueTodayEndsTwentyFourHoursAfterMidnight() {
    // Berlin moved its clocks forward on 31 March 2024: that day had 23 hours,
    // so 24 hours after its midnight is 01:00 of the next day.
    useZone("Europe/Berlin");
    // The guard also runs when a failed comparison leaves the function early; otherwise the tests
    // after this one would run in Berlin time.
    const auto restore = qScopeGuard([] { useZone("Asia/Tehran"); });
    Lists lists;
    // The first task is due within the 24 hours and the second exactly at their end, which is
    // already outside.
    lists.tasks = {task(1, TaskStatus::todo, QDateTime(QDate(2024, 4, 1), QTime(0, 30))),
                   task(2, TaskStatus::todo, QDateTime(QDate(2024, 4, 1), QTime(1, 0)))};
    // Started at the same 00:30 as the first task, which counts as today for tasks but not for
    // hours.
    lists.entries = {TimeEntry{uuidOf(9),
                               uuidOf(1),
                               std::nullopt,
                               QDateTime(QDate(2024, 4, 1), QTime(0, 30)),
                               600,
                               {},
                               true}};
    const DashboardData data = lists.compute(QDateTime(QDate(2024, 3, 31), QTime(20, 0)));
    QCOMPARE(data.tasksDueToday, 1);
    // Hours today end at the calendar midnight.
    QCOMPARE(data.todaySeconds, qint64(0));
}

void TestDashboardCalculator::deadlinesKeepTheTwoLatestOverdueThenUpcoming() {
    Lists lists;
    // Collected out of order, and across the three kinds.
    const QList<int> offsets{1, -10, 3, -1, 0, -5, 2};
    int n = 1;
    // The place in the list picks the kind: 1, 4 and 7 become projects, 2 and 5 milestones, 3 and
    // 6 invoices. Each group of dates thus mixes kinds, and sorting within one kind would not be
    // enough.
    for (int offset : offsets) {
        const QDateTime due = kNow.addDays(offset);
        if (n % 3 == 0) {
            Invoice invoice = testInvoice(n, 100, InvoiceStatus::sent);
            invoice.dueDate = due;
            lists.invoices.push_back(invoice);
        } else if (n % 3 == 1) {
            lists.projects.push_back(project(n, ProjectStatus::active, due));
        } else {
            lists.milestones.push_back({uuidOf(n), uuidOf(1), QStringLiteral("M%1").arg(n), 0, due,
                                        MilestoneStatus::pending, 0});
        }
        ++n;
    }
    const DashboardData data = lists.compute();
    // Turned back into day offsets, so the expected list reads like the one put in.
    QList<int> days;
    for (const DashboardDeadline& d : data.deadlines)
        days.append(int(kNow.date().daysTo(d.due.date())));
    // Three are overdue, at -10, -5 and -1. The oldest is dropped, and the rest run from the
    // earliest date to the latest.
    QCOMPARE(days, (QList<int>{-5, -1, 0, 1, 2, 3}));
    // Offset 3 was collected third: an invoice.
    const DashboardDeadline& invoiceRow = data.deadlines.back();
    QCOMPARE(invoiceRow.title, QStringLiteral("Invoice 1404-0003"));
    QCOMPARE(invoiceRow.invoiceUuid, std::optional(uuidOf(3)));
    QVERIFY(!invoiceRow.projectUuid);
}

void TestDashboardCalculator::horizonIsTheSeventhMidnightAhead() {
    Lists lists;
    // Counted from 5 October, the midnights ahead are those of the 6th to the 12th. The seventh is
    // 12 October at 00:00, so 23:00 on the 11th is still inside and the midnight itself is not.
    lists.projects = {project(1, ProjectStatus::active, at(10, 11, 23, 0)),
                      project(2, ProjectStatus::active, at(10, 12, 0, 0))};
    const DashboardData data = lists.compute();
    QCOMPARE(data.deadlines.size(), std::size_t(1));
    QCOMPARE(data.deadlines[0].projectUuid, std::optional(uuidOf(1)));
    QCOMPARE(data.deadlines[0].kind, DeadlineKind::Project);
}

void TestDashboardCalculator::deadlineCandidatesFollowTheirStatusRules() {
    Lists lists;
    const QDateTime due = at(10, 7);
    lists.projects = {project(1, ProjectStatus::review, due),
                      project(2, ProjectStatus::paused, due), project(3, ProjectStatus::done, due),
                      project(4, ProjectStatus::active, due)};
    // A milestone of a finished project still shows while unpaid.
    lists.milestones = {
        {uuidOf(10), uuidOf(3), QStringLiteral("open"), 0, due, MilestoneStatus::delivered, 0},
        {uuidOf(11), uuidOf(3), QStringLiteral("paid"), 0, due, MilestoneStatus::paid, 0}};
    // The invoice number is 20 plus the value of the status, so the titles expected below stand
    // for the values 1, 2 and 4. Reordering the enum would change them.
    for (InvoiceStatus status : enumValues<InvoiceStatus>()) {
        Invoice invoice = testInvoice(20 + int(status), 100, status);
        invoice.dueDate = due;
        lists.invoices.push_back(invoice);
    }
    QStringList keys;
    // All dates are equal here, so the sort must be a stable one for the order of collection to
    // survive.
    for (const DashboardDeadline& d : lists.compute().deadlines) keys.append(d.title);
    // Equal dates keep the order of collection: projects, milestones, invoices.
    QCOMPARE(keys, (QStringList{"P4", "open", "Invoice 1404-0021", "Invoice 1404-0022",
                                "Invoice 1404-0024"}));
}

void TestDashboardCalculator::invoiceDeadlineNamesOneInvoice_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en") << "en"
                        << "Invoice 1404-0001";
    QTest::newRow("tr") << "tr"
                        << "Fatura 1404-0001";
    QTest::newRow("fr") << "fr"
                        << "Facture 1404-0001";
    // The word is translated, but the invoice number keeps its Latin digits, as it has to match
    // the number on the invoice.
    QTest::newRow("fa") << "fa"
                        << "فاکتور 1404-0001";
}

void TestDashboardCalculator::invoiceDeadlineNamesOneInvoice() {
    QFETCH(QString, language);
    QFETCH(QString, expected);
    // Must come before compute, since the title is put together there in the language of that
    // moment.
    localizationProvider().setLanguage(language);
    Lists lists;
    Invoice invoice = testInvoice(1, 100, InvoiceStatus::sent);
    invoice.dueDate = at(10, 7);
    lists.invoices.push_back(invoice);
    const DashboardData data = lists.compute();
    QCOMPARE(data.deadlines.size(), std::size_t(1));
    QCOMPARE(data.deadlines[0].title, expected);
}

void TestDashboardCalculator::retainersNotInvoicedThisMonth_data() {
    QTest::addColumn<int>("projectStatus");
    QTest::addColumn<qint64>("fee");
    QTest::addColumn<int>("invoiceStatus");  // -1: no invoice
    QTest::addColumn<QDateTime>("issued");
    QTest::addColumn<bool>("listed");
    const int active = int(ProjectStatus::active);
    // Both dates lie in September, but Mehr began on the 22nd. A rule based on Gregorian months
    // would put the two in the same month and fail these rows.
    const QDateTime thisMonth = at(9, 25);  // 4 Mehr
    const QDateTime lastMonth = at(9, 20);  // 30 Shahrivar
    // With -1 no invoice is made, so the date in the row has no effect.
    QTest::newRow("no invoice") << active << qint64(5000) << -1 << thisMonth << true;
    // A voided invoice bills nothing, so the retainer is still due, while a draft already counts
    // as billed in the next row.
    QTest::newRow("voided this month")
        << active << qint64(5000) << int(InvoiceStatus::voided) << thisMonth << true;
    QTest::newRow("draft this month is billed")
        << active << qint64(5000) << int(InvoiceStatus::draft) << thisMonth << false;
    QTest::newRow("paid last month")
        << active << qint64(5000) << int(InvoiceStatus::paid) << lastMonth << true;
    QTest::newRow("no fee") << active << qint64(0) << -1 << thisMonth << false;
    // A fee of 1 is enough to be listed, and so is the status of a lead: the work need not have
    // started.
    QTest::newRow("lead") << int(ProjectStatus::lead) << qint64(1) << -1 << thisMonth << true;
    QTest::newRow("review") << int(ProjectStatus::review) << qint64(1) << -1 << thisMonth << true;
    QTest::newRow("done") << int(ProjectStatus::done) << qint64(5000) << -1 << thisMonth << false;
    QTest::newRow("canceled") << int(ProjectStatus::canceled) << qint64(5000) << -1 << thisMonth
                              << false;
}

void TestDashboardCalculator::retainersNotInvoicedThisMonth() {
    QFETCH(int, projectStatus);
    QFETCH(qint64, fee);
    QFETCH(int, invoiceStatus);
    QFETCH(QDateTime, issued);
    QFETCH(bool, listed);
    Lists lists;
    Project retainer = project(1, ProjectStatus(projectStatus));
    retainer.budgetType = BudgetType::retainer;
    retainer.monthlyFee = fee;
    // Has a monthly fee but not the retainer budget type, so it must stay out in every row; the
    // size check below would notice it.
    Project fixed = project(2, ProjectStatus::active);
    fixed.monthlyFee = 5000;
    lists.projects = {retainer, fixed};
    if (invoiceStatus >= 0) {
        // Tied to project 1 and to no client, so the project alone has to link the invoice to the
        // retainer.
        Invoice invoice = testInvoice(5, 100, InvoiceStatus(invoiceStatus), 0, 1);
        invoice.issueDate = issued;
        lists.invoices = {invoice};
    }
    const DashboardData data = lists.compute();
    QCOMPARE(data.retainers.size(), std::size_t(listed ? 1 : 0));
    if (listed) {
        QCOMPARE(data.retainers[0].projectUuid, uuidOf(1));
        QCOMPARE(data.retainers[0].monthlyFee, fee);
    }
}

void TestDashboardCalculator::incomeAndHours() {
    Lists lists;
    // Mehr 1403 runs from 22 September to 21 October.
    lists.payments = {testPayment(1, 0, 1000, at(9, 22, 0, 0)), testPayment(2, 7, -500, at(10, 1)),
                      testPayment(3, 8, 500, at(10, 1)), testPayment(4, 0, 9999, at(9, 21, 23, 59)),
                      testPayment(5, 0, 300, at(10, 22, 0, 0))};
    // The shared group marks the two payments as the legs of one transfer, -500 and 500, which
    // together must not change the income.
    lists.payments[1].transferGroupUuid = uuidOf(99);
    lists.payments[2].transferGroupUuid = uuidOf(99);
    // Each entry is logged on project 1; what varies is when it started, how long it ran and
    // whether it is billable.
    const auto entry = [](int n, const QDateTime& started, qint64 seconds, bool billable) {
        return TimeEntry{uuidOf(n), uuidOf(1), std::nullopt, started, seconds, {}, billable};
    };
    // The week started on Saturday 5 October, today.
    lists.entries = {entry(1, at(10, 5, 0, 0), 1800, true), entry(2, at(10, 5, 9), 1800, false),
                     entry(3, at(10, 11, 23, 59), 1800, true),
                     entry(4, at(10, 4, 23, 59), 7200, true),
                     entry(5, at(10, 12, 0, 0), 7200, true)};
    const DashboardData data = lists.compute();
    // What is left is the 1000 received at the very first moment of Mehr. Payment 4 comes a minute
    // too early, and payment 5 falls on the first moment of the next month.
    QCOMPARE(data.incomeThisMonth, qint64(1000));
    // Entries 1, 2 and 3 make 3 x 1800 = 5400, including the last minute of the week, which is
    // later than now. Entry 5 starts with the next week.
    QCOMPARE(data.weekSeconds, qint64(5400));
    // Entries 1 and 2 count, so time that is not billable is included.
    QCOMPARE(data.todaySeconds, qint64(3600));
}

void TestDashboardCalculator::greeting_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("expected");
    // The hours chosen sit at the changes: morning runs to 11, afternoon starts at 12, evening at
    // 17 and night at 21, and hour 0 is morning again.
    QTest::newRow("11:59 morning") << "en" << 11 << "Sara" << true << "Good morning, Sara";
    // The blanks around the name are trimmed, or the text would end in one.
    QTest::newRow("12 afternoon") << "en" << 12 << " Sara " << true << "Good afternoon, Sara";
    QTest::newRow("17 evening") << "en" << 17 << "Sara" << true << "Good evening, Sara";
    QTest::newRow("21 night") << "en" << 21 << "Sara" << true << "Good night, Sara";
    QTest::newRow("0 morning") << "en" << 0 << "Sara" << true << "Good morning, Sara";
    QTest::newRow("nobody signed in") << "en" << 17 << "" << false << "Good evening";
    // Signed in with a name of blanks reads the same as nobody signed in: no name, and no comma
    // left hanging.
    QTest::newRow("blank name") << "en" << 9 << "   " << true << "Good morning";
    QTest::newRow("fa comma") << "fa" << 17 << "" << false << "عصر بخیر";
}

void TestDashboardCalculator::greeting() {
    QFETCH(QString, language);
    QFETCH(int, hour);
    QFETCH(QString, name);
    QFETCH(bool, signedIn);
    QFETCH(QString, expected);
    localizationProvider().setLanguage(language);
    const std::optional<QString> first = signedIn ? std::optional<QString>(name) : std::nullopt;
    QCOMPARE(DashboardCalculator::greeting(first, hour), expected);
    Lists lists;
    // The second check goes through compute with empty lists, to show that it takes the hour from
    // the moment given and passes the name on.
    QCOMPARE(lists.compute(QDateTime(QDate(2024, 10, 5), QTime(hour, 0)), first).greeting,
             expected);
}

void TestDashboardCalculator::nextGreetingChange_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("next");
    QTest::newRow("morning") << at(10, 5, 9, 30) << at(10, 5, 12, 0);
    // At the moment of a change the answer is the following one, so the result is later than now
    // and never equal to it.
    QTest::newRow("at noon") << at(10, 5, 12, 0) << at(10, 5, 17, 0);
    QTest::newRow("evening") << at(10, 5, 20, 59) << at(10, 5, 21, 0);
    // After 21 the next change is midnight, which belongs to the following day.
    QTest::newRow("night") << at(10, 5, 22, 0) << at(10, 6, 0, 0);
}

void TestDashboardCalculator::nextGreetingChange() {
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, next);
    QCOMPARE(DashboardCalculator::nextGreetingChange(now), next);
}

KORVALT_TEST_OWN_MAIN(tst_dashboard_calculator, int argc, char *argv[]) {
    // Set before the application object and the first test, so that no test works out a local time
    // in the zone of the machine.
    useZone("Asia/Tehran");
    QCoreApplication app(argc, argv);
    TestDashboardCalculator test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tst_dashboard_calculator
#include "tst_dashboard_calculator.moc"
