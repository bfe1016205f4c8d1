/*
 * Checks the values that the models compute from their stored fields: totals, overdue flags,
 * repeat dates, reminders, display names, and the copies made by copyWith() and fromProject().
 * Much of this depends on the current day, so the tests share one piece of global state, the
 * DeviceClock source, pinned to noon on 10 March 2025. A test that needs another moment pins it
 * before calling the model, and cleanup() puts noon back afterwards. The time zone is fixed first,
 * because the dates built by at() are local.
 */
#include "core/models/models.h"
#include "core/repos/project_templates.h"
#include "core/utils/device_clock.h"
#include "support/test_main.h"

#include <QTest>

#include <cstdlib>
#include <ctime>
#include <limits>

namespace tst_models_derived {

namespace {

// Builds a local time; month and day count from 1. Without an hour it gives midnight, so an
// expected value written as at(2025, 2, 28) also asserts that the time of day was dropped.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A null QDateTime in a data row stands for "none".
std::optional<QDateTime> optional(const QDateTime& dt) {
    // Lets a table column of plain QDateTime feed the optional model fields: QDateTime() is
    // invalid and so becomes std::nullopt.
    return dt.isValid() ? std::optional(dt) : std::nullopt;
}

// The lambda holds its own copy of the time, so it stays usable after the argument is gone. The
// clock stands still at that moment until another source is set.
void pinClock(const QDateTime& now) {
    DeviceClock::setSourceForTesting([now] { return now; });
}

}  // namespace

// Qt Test runs the private slots as tests. It treats initTestCase() and cleanup() as hooks and the
// names ending in _data as table builders, so renaming one half of a pair separates a test from
// its rows.
class TestModelsDerived : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanup();

    void invoiceTotals_data();
    void invoiceTotals();
    void invoiceOverdueFromTheDayAfterItsDueDay_data();
    void invoiceOverdueFromTheDayAfterItsDueDay();
    void taskOverdueUnlessDone_data();
    void taskOverdueUnlessDone();
    void nextDueDate_data();
    void nextDueDate();
    void nextOccurrenceStartsFresh();
    void remindOnCountsCalendarDaysBack_data();
    void remindOnCountsCalendarDaysBack();
    void ledgerEntryOverdue_data();
    void ledgerEntryOverdue();
    void isImage_data();
    void isImage();
    void fullNameIsTrimmed_data();
    void fullNameIsTrimmed();
    void copyWithSetsClearsOrKeepsOptionalFields();
    void copyWithKeepsIdentityAndOrigin();
    void templateFromProjectTakesItsTerms();
};

// The zone is set before at() is first called, since at() builds a local time.
void TestModelsDerived::initTestCase() {
    qputenv("TZ", "Asia/Tehran");
    tzset();
    pinClock(at(2025, 3, 10, 12));
}

// Runs after every test function and after each row of a table, so a clock moved by one row is not
// seen by the next.
void TestModelsDerived::cleanup() {
    pinClock(at(2025, 3, 10, 12));
}

void TestModelsDerived::invoiceTotals_data() {
    QTest::addColumn<QList<qint64>>("items");  // qty, unit price, qty, unit price...
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<qint64>("taxPercent");
    QTest::addColumn<qint64>("subtotal");
    QTest::addColumn<qint64>("total");

    // Two at 1000 and one at 500 give the subtotal of 2500 that the next three rows share.
    const QList<qint64> items{2, 1000, 1, 500};
    // Tax is taken after the discount: 2500 - 300 = 2200, 9 % of that is 198, and the total is
    // 2398.
    QTest::newRow("tax 9 %") << items << qint64(300) << qint64(9) << qint64(2500) << qint64(2398);
    // 2500 - 301 = 2199, and 9 % of that is 197.91. The tax share drops to 197, which gives 2396;
    // rounding would give 2397.
    QTest::newRow("tax share truncated")
        << items << qint64(301) << qint64(9) << qint64(2500) << qint64(2396);
    // A discount above the subtotal is not cut to zero: 2500 - 2601 = -101. The tax of -9.09
    // becomes -9, so the total is -110. Rounding down would give -10 and a total of -111.
    QTest::newRow("negative base truncates toward zero")
        << items << qint64(2601) << qint64(9) << qint64(2500) << qint64(-110);
    QTest::newRow("no items") << QList<qint64>{} << qint64(0) << qint64(10) << qint64(0)
                              << qint64(0);
    const qint64 max = std::numeric_limits<qint64>::max();
    // Twice the largest qint64 does not fit, and a wrapped product would turn into -2. The
    // subtotal is expected to stop at the maximum, and with no discount or tax the total stays
    // there too.
    QTest::newRow("overflow clamps")
        << QList<qint64>{2, max} << qint64(0) << qint64(0) << max << max;
}

void TestModelsDerived::invoiceTotals() {
    QFETCH(QList<qint64>, items);
    QFETCH(qint64, discount);
    QFETCH(qint64, taxPercent);
    QFETCH(qint64, subtotal);
    QFETCH(qint64, total);
    Invoice invoice{.uuid = QStringLiteral("i"), .discount = discount, .taxPercent = taxPercent};
    // Takes the numbers two at a time. The bound i + 1 keeps the second read inside the list, and
    // an empty list adds no item.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        invoice.items.append(
            {.title = QStringLiteral("x"), .qty = items[i], .unitPrice = items[i + 1]});
    }
    QCOMPARE(invoice.subtotal(), subtotal);
    QCOMPARE(invoice.total(), total);
}

// The comparison goes by calendar day, not by elapsed time: a due time of 23:59 yesterday is
// overdue at noon, while 08:00 today is not, although it has passed. Drafts, paid and voided
// invoices stay out of it however old the due date is.
void TestModelsDerived::invoiceOverdueFromTheDayAfterItsDueDay_data() {
    QTest::addColumn<InvoiceStatus>("status");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<bool>("overdue");
    // Now: 10 March 2025, 12:00.
    QTest::newRow("sent, due yesterday") << InvoiceStatus::sent << at(2025, 3, 9, 23, 59) << true;
    QTest::newRow("partial, due yesterday") << InvoiceStatus::partial << at(2025, 3, 9) << true;
    QTest::newRow("overdue, due yesterday") << InvoiceStatus::overdue << at(2025, 3, 9) << true;
    QTest::newRow("sent, due this morning") << InvoiceStatus::sent << at(2025, 3, 10, 8) << false;
    // Midnight today is the earliest moment that still counts as today, so this row and the one
    // for 23:59 yesterday enclose the boundary.
    QTest::newRow("sent, due at midnight today") << InvoiceStatus::sent << at(2025, 3, 10) << false;
    QTest::newRow("sent, no due date") << InvoiceStatus::sent << QDateTime() << false;
    QTest::newRow("draft") << InvoiceStatus::draft << at(2025, 1, 1) << false;
    QTest::newRow("paid") << InvoiceStatus::paid << at(2025, 1, 1) << false;
    QTest::newRow("voided") << InvoiceStatus::voided << at(2025, 1, 1) << false;
}

void TestModelsDerived::invoiceOverdueFromTheDayAfterItsDueDay() {
    QFETCH(InvoiceStatus, status);
    QFETCH(QDateTime, due);
    QFETCH(bool, overdue);
    const Invoice invoice{.uuid = QStringLiteral("i"), .dueDate = optional(due), .status = status};
    QCOMPARE(invoice.isOverdue(), overdue);
}

void TestModelsDerived::taskOverdueUnlessDone_data() {
    QTest::addColumn<TaskStatus>("status");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<bool>("overdue");
    QTest::newRow("todo, due yesterday") << TaskStatus::todo << at(2025, 3, 9, 18) << true;
    QTest::newRow("blocked, due last year") << TaskStatus::blocked << at(2024, 3, 9) << true;
    QTest::newRow("done, due yesterday") << TaskStatus::done << at(2025, 3, 9) << false;
    QTest::newRow("doing, due earlier today") << TaskStatus::doing << at(2025, 3, 10, 9) << false;
    QTest::newRow("todo, no due date") << TaskStatus::todo << QDateTime() << false;
    // 20:29 UTC is 23:59 in Tehran, still 9 March, so the task is overdue. One minute later, in
    // the next row, it is 00:00 on 10 March there and the task is due today. Comparing the UTC
    // dates would give the same answer for both rows.
    QTest::newRow("todo, due yesterday in UTC")
        << TaskStatus::todo << QDateTime(QDate(2025, 3, 9), QTime(20, 29), Qt::UTC) << true;
    QTest::newRow("todo, due today in UTC")
        << TaskStatus::todo << QDateTime(QDate(2025, 3, 9), QTime(20, 30), Qt::UTC) << false;
}

void TestModelsDerived::taskOverdueUnlessDone() {
    QFETCH(TaskStatus, status);
    QFETCH(QDateTime, due);
    QFETCH(bool, overdue);
    const TaskItem task{.uuid = QStringLiteral("t"), .status = status, .dueAt = optional(due)};
    QCOMPARE(task.isOverdue(), overdue);
}

// The next date is counted from the due day, or from today if the due day has passed or is absent.
// Each row brings its own current time, because the result depends on both.
void TestModelsDerived::nextDueDate_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<TaskRepeat>("repeat");
    QTest::addColumn<QDateTime>("due");
    QTest::addColumn<QDateTime>("expected");

    QTest::newRow("no repeat") << at(2025, 3, 10, 12) << TaskRepeat::none << at(2025, 3, 12)
                               << QDateTime();
    // February has no day 31, so the date stops at the last day of the month instead of running
    // into March. The 15:00 of the old due date is not carried over: the expected value is
    // midnight.
    QTest::newRow("monthly from 31 January to 28 February")
        << at(2025, 1, 20, 9) << TaskRepeat::monthly << at(2025, 1, 31, 15) << at(2025, 2, 28);
    QTest::newRow("monthly from 31 January to 29 February in a leap year")
        << at(2024, 1, 20, 9) << TaskRepeat::monthly << at(2024, 1, 31, 15) << at(2024, 2, 29);
    QTest::newRow("monthly from December to January")
        << at(2024, 12, 1) << TaskRepeat::monthly << at(2024, 12, 15, 10) << at(2025, 1, 15);
    // Counting from the old due date would give 5 December, which has also passed. Counting from
    // today, 20 January, gives 20 February.
    QTest::newRow("monthly, late, repeats a month from today")
        << at(2025, 1, 20, 9) << TaskRepeat::monthly << at(2024, 11, 5, 10) << at(2025, 2, 20);
    // One step from 7 March would be 8 March, still in the past. The count starts at today
    // instead, and the 16:00 of the missed date is dropped.
    QTest::newRow("daily, three days late, repeats tomorrow at midnight")
        << at(2025, 3, 10, 12) << TaskRepeat::daily << at(2025, 3, 7, 16) << at(2025, 3, 11);
    QTest::newRow("daily without due date")
        << at(2025, 3, 10, 12) << TaskRepeat::daily << QDateTime() << at(2025, 3, 11);
    QTest::newRow("weekly, due today at 15:00")
        << at(2025, 3, 10, 12) << TaskRepeat::weekly << at(2025, 3, 10, 15) << at(2025, 3, 17, 15);
    // 08:00 has passed by noon, but lateness goes by the day. The task therefore counts as on
    // time, and its date moves exactly seven days with the hour kept.
    QTest::newRow("weekly, due earlier today keeps its time")
        << at(2025, 3, 10, 12) << TaskRepeat::weekly << at(2025, 3, 10, 8) << at(2025, 3, 17, 8);
}

void TestModelsDerived::nextDueDate() {
    QFETCH(QDateTime, now);
    QFETCH(TaskRepeat, repeat);
    QFETCH(QDateTime, due);
    QFETCH(QDateTime, expected);
    // Has to come before nextDueDate(), which reads the current day from the clock. cleanup()
    // undoes it after the row.
    pinClock(now);
    const TaskItem task{.uuid = QStringLiteral("t"), .dueAt = optional(due), .repeat = repeat};
    // Both sides are optionals, so a null expected value asserts that there is no next date.
    QCOMPARE(task.nextDueDate(), optional(expected));
}

// The follow-up task takes over what describes the work, such as title, note, project, priority,
// estimate and repeat rule. What belongs to the finished run is reset: status, ticks in the
// checklist, attachments and completion time.
void TestModelsDerived::nextOccurrenceStartsFresh() {
    const TaskItem done{
        .uuid = QStringLiteral("old"),
        .title = QStringLiteral("Backup"),
        .note = QStringLiteral("disk 2"),
        .projectUuid = QStringLiteral("p"),
        .status = TaskStatus::done,
        .priority = TaskPriority::high,
        .dueAt = at(2025, 3, 10, 15),
        .estimateMinutes = 30,
        .checklist = {{.text = QStringLiteral("copy"), .done = true},
                      {.text = QStringLiteral("verify"), .done = false}},
        .attachments = {{.uuid = QStringLiteral("f"), .name = QStringLiteral("log")}},
        .createdAt = at(2025, 1, 1),
        .doneAt = at(2025, 3, 10, 11),
        .repeat = TaskRepeat::weekly};
    // Five minutes past the usual noon, so that createdAt below can match only if it is read from
    // the clock at the time of the call.
    pinClock(at(2025, 3, 10, 12, 5));

    const TaskItem next = done.nextOccurrence(QStringLiteral("new"));

    // The due time moves from 10 March 15:00 to 17 March 15:00. Both checklist entries stay in
    // order, and the one that was ticked is open again.
    const TaskItem expected{
        .uuid = QStringLiteral("new"),
        .title = done.title,
        .note = done.note,
        .projectUuid = done.projectUuid,
        .status = TaskStatus::todo,
        .priority = TaskPriority::high,
        .dueAt = at(2025, 3, 17, 15),
        .estimateMinutes = 30,
        .checklist = {{.text = QStringLiteral("copy")}, {.text = QStringLiteral("verify")}},
        .attachments = {},
        .createdAt = at(2025, 3, 10, 12, 5),
        .doneAt = std::nullopt,
        .repeat = TaskRepeat::weekly};
    // Compares whole tasks, so one check covers both the fields carried over and the fields reset.
    QCOMPARE(next, expected);
}

// The reminder falls on local midnight, the given number of calendar days earlier. From 3 March,
// five days back is 26 February in 2025 but 27 February in 2024, where the 29th takes one of the
// steps.
void TestModelsDerived::remindOnCountsCalendarDaysBack_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("across a month start") << at(2025, 3, 3, 14) << qint64(5) << at(2025, 2, 26);
    QTest::newRow("across a leap day") << at(2024, 3, 3) << qint64(5) << at(2024, 2, 27);
    QTest::newRow("across a year start") << at(2025, 1, 2) << qint64(3) << at(2024, 12, 30);
    // Zero days still removes the time of day: 14:00 becomes midnight.
    QTest::newRow("same day") << at(2025, 3, 3, 14) << qint64(0) << at(2025, 3, 3);
}

void TestModelsDerived::remindOnCountsCalendarDaysBack() {
    QFETCH(QDateTime, date);
    QFETCH(qint64, days);
    QFETCH(QDateTime, expected);
    const LedgerEntry entry{.uuid = QStringLiteral("l"), .date = date, .remindDaysBefore = days};
    QCOMPARE(entry.remindOn(), expected);
}

void TestModelsDerived::ledgerEntryOverdue_data() {
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<bool>("overdue");
    // Only 19 hours before the moment used in the test, yet on the previous day, so it counts as
    // overdue.
    QTest::newRow("unpaid, yesterday") << false << at(2025, 3, 9, 23) << true;
    QTest::newRow("unpaid, today at midnight") << false << at(2025, 3, 10) << false;
    QTest::newRow("unpaid, tomorrow") << false << at(2025, 3, 11) << false;
    QTest::newRow("paid, yesterday") << true << at(2025, 3, 9) << false;
}

void TestModelsDerived::ledgerEntryOverdue() {
    QFETCH(bool, paid);
    QFETCH(QDateTime, date);
    QFETCH(bool, overdue);
    const LedgerEntry entry{.uuid = QStringLiteral("l"), .date = date, .paid = paid};
    // The current time is passed in here, not taken from the pinned clock. 18:00 on 10 March shows
    // that an unpaid entry dated today is not overdue even late in the day.
    QCOMPARE(entry.isOverdue(at(2025, 3, 10, 18)), overdue);
}

void TestModelsDerived::isImage_data() {
    QTest::addColumn<QString>("mime");
    QTest::addColumn<bool>("image");
    QTest::newRow("png") << "image/png" << true;
    QTest::newRow("jpeg") << "image/jpeg" << true;
    // SVG carries the image/ prefix but is expected not to count, so testing for the prefix alone
    // would break this row.
    QTest::newRow("svg") << "image/svg+xml" << false;
    QTest::newRow("pdf") << "application/pdf" << false;
    QTest::newRow("default") << "application/octet-stream" << false;
}

void TestModelsDerived::isImage() {
    QFETCH(QString, mime);
    QFETCH(bool, image);
    QCOMPARE(TaskAttachment{.mime = mime}.isImage(), image);
}

// The two parts are joined with a blank, which must not remain at either end when one part is
// absent. Blanks stored inside a part are removed at the outer ends as well.
void TestModelsDerived::fullNameIsTrimmed_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("full");
    QTest::newRow("both") << "Sara"
                          << "Mohammadi"
                          << "Sara Mohammadi";
    QTest::newRow("first only") << "Sara"
                                << ""
                                << "Sara";
    QTest::newRow("last only, padded") << ""
                                       << " Mohammadi "
                                       << "Mohammadi";
    QTest::newRow("neither") << ""
                             << ""
                             << "";
}

void TestModelsDerived::fullNameIsTrimmed() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, full);
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    QCOMPARE((UserProfile{.firstName = first, .lastName = last}.fullName()), full);
}

// An optional field in copyWith() has three cases, which a plain optional could not tell apart: no
// function keeps the old value, a function returning a value replaces it, and a function returning
// std::nullopt clears it.
void TestModelsDerived::copyWithSetsClearsOrKeepsOptionalFields() {
    const TaskItem task{.uuid = QStringLiteral("t"),
                        .projectUuid = QStringLiteral("p"),
                        .dueAt = at(2025, 3, 12),
                        .doneAt = at(2025, 3, 11)};
    // The type is spelled out for setTo() because std::nullopt carries no value type from which it
    // could be deduced.
    const TaskItem changed = task.copyWith({.title = QStringLiteral("renamed"),
                                            .projectUuid = setTo<QString>(QStringLiteral("q")),
                                            .dueAt = setTo<QDateTime>(std::nullopt)});
    QCOMPARE(changed.title, u"renamed");
    QCOMPARE(changed.projectUuid, QStringLiteral("q"));
    QCOMPARE(changed.dueAt, std::nullopt);
    QCOMPARE(changed.doneAt, task.doneAt);  // no function: kept

    const Project project{.uuid = QStringLiteral("p"),
                          .clientUuid = QStringLiteral("c"),
                          .startDate = at(2025, 1, 1)};
    // A handwritten lambda does the same job as setTo(): the field takes a callable that returns
    // an optional.
    const Project unassigned =
        project.copyWith({.clientUuid = [] { return std::optional<QString>(); }});
    QCOMPARE(unassigned.clientUuid, std::nullopt);
    QCOMPARE(unassigned.startDate, project.startDate);

    const Milestone milestone{.uuid = QStringLiteral("m"), .dueDate = at(2025, 4, 1)};
    QCOMPARE(milestone.copyWith({.dueDate = setTo<QDateTime>(std::nullopt)}).dueDate, std::nullopt);
    // Changing an unrelated field must leave the due date alone; the line above clears it on
    // purpose.
    QCOMPARE(milestone.copyWith({.sort = 3}).dueDate, milestone.dueDate);
}

// An edited copy still stands for the same record, so the identifier and the creation time pass
// through unchanged. For a scope change, the project it belongs to does as well.
void TestModelsDerived::copyWithKeepsIdentityAndOrigin() {
    const TaskItem task{.uuid = QStringLiteral("t"), .createdAt = at(2025, 1, 1)};
    const TaskItem done =
        task.copyWith({.status = TaskStatus::done, .doneAt = setTo(optional(at(2025, 3, 10)))});
    QCOMPARE(done.uuid, task.uuid);
    QCOMPARE(done.createdAt, task.createdAt);
    QCOMPARE(done.doneAt, at(2025, 3, 10));

    const ScopeChange scope{.uuid = QStringLiteral("s"),
                            .projectUuid = QStringLiteral("p"),
                            .createdAt = at(2025, 1, 1)};
    const ScopeChange approved =
        scope.copyWith({.extraCost = 500, .status = ScopeStatus::approved});
    QCOMPARE(approved.projectUuid, scope.projectUuid);
    QCOMPARE(approved.createdAt, scope.createdAt);
    QCOMPARE(approved.extraCost, 500);
}

void TestModelsDerived::templateFromProjectTakesItsTerms() {
    // The amounts 1 to 4 all differ, so two swapped fields would show up. The title, the client
    // and the done status have no counterpart in the expected template, whose name and identifier
    // come from the call.
    const Project project{.uuid = QStringLiteral("p"),
                          .title = QStringLiteral("Site"),
                          .clientUuid = QStringLiteral("c"),
                          .description = QStringLiteral("landing page"),
                          .status = ProjectStatus::done,
                          .budgetType = BudgetType::hourly,
                          .budgetAmount = 1,
                          .hourlyRate = 2,
                          .monthlyFee = 3,
                          .scope = QStringLiteral("one page"),
                          .revisionsIncluded = 0,
                          .extraRevisionFee = 4,
                          .prepaymentPercent = 0};
    pinClock(at(2025, 3, 10, 12, 30));
    const ProjectTemplate expected{.uuid = QStringLiteral("t"),
                                   .name = QStringLiteral("Landing"),
                                   .description = QStringLiteral("landing page"),
                                   .budgetType = BudgetType::hourly,
                                   .budgetAmount = 1,
                                   .hourlyRate = 2,
                                   .monthlyFee = 3,
                                   .scope = QStringLiteral("one page"),
                                   .revisionsIncluded = 0,
                                   .extraRevisionFee = 4,
                                   .prepaymentPercent = 0,
                                   .createdAt = at(2025, 3, 10, 12, 30)};
    QCOMPARE(ProjectTemplate::fromProject(project, QStringLiteral("Landing"), QStringLiteral("t")),
             expected);
}

KORVALT_TEST_GUILESS_MAIN(TestModelsDerived)

}  // namespace tst_models_derived
#include "tst_models_derived.moc"
