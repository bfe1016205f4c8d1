/*
 * Drives the calendar screen's presenter against a fixed clock in Tehran time and checks its month
 * grid, its day panel and the links in its rows. Small helpers save records into the global
 * repositories; a test then builds a CalendarPresenter and reads its days and panel models by role
 * name. Two tests hand records straight to CalendarBuckets, the per-day sums and counts, to check
 * saturation and time-zone conversion. Time zone, clock, language and repositories are shared by
 * the whole process, so the zone and clock are set before the first test, and tests count on
 * starting in English with no records.
 */
#include "core/l10n/localization.h"
#include "core/models/date_text.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "features/calendar/calendar_buckets.h"
#include "features/calendar/calendar_presenter.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

namespace tst_calendar {

namespace {

// Builds a local time, because QDateTime takes local time when no time spec is given. What instant
// it stands for therefore depends on the TZ that initTestCase sets.
QDateTime at(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Saves one time entry that begins at start and lasts the given seconds. The numbers passed as n
// must differ within a test, since uuidOf(n) is the entry's identity. Project 900 is not saved by
// any test here, so the sums must not depend on finding it.
void worked(int n, const QDateTime& start, qint64 seconds) {
    TimeEntry e;
    e.uuid = uuidOf(n);
    e.projectUuid = uuidOf(900);
    e.startedAt = start;
    e.durationSeconds = seconds;
    timeEntriesRepoProvider().save(e);
}

// An empty due leaves the task without a date. The saved task is also returned, though the tests
// here work from the repository.
TaskItem task(int n, std::optional<QDateTime> due, TaskStatus status = TaskStatus::todo) {
    TaskItem t;
    t.uuid = uuidOf(n);
    t.title = QStringLiteral("task %1").arg(n);
    t.dueAt = due;
    t.status = status;
    t.createdAt = at(2024, 9, 1);
    tasksRepoProvider().save(t);
    return t;
}

void project(int n, const QDateTime& due, ProjectStatus status) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = QStringLiteral("project %1").arg(n);
    p.dueDate = due;
    p.status = status;
    projectsRepoProvider().save(p);
}

void milestone(int n, const QDateTime& due, MilestoneStatus status) {
    Milestone m;
    m.uuid = uuidOf(n);
    // Points at a project that is not saved here, so a milestone's row has to be built from the
    // milestone alone.
    m.projectUuid = uuidOf(999);
    m.title = QStringLiteral("milestone %1").arg(n);
    m.dueDate = due;
    m.status = status;
    milestonesRepoProvider().save(m);
}

void invoice(int n, const QDateTime& due, InvoiceStatus status, const QString& client = {}) {
    Invoice i;
    i.uuid = uuidOf(n);
    // Pads the number to three digits with zeros, so 40 becomes 1403-040. The row title test
    // expects exactly this text.
    i.number = QStringLiteral("1403-%1").arg(n, 3, 10, QLatin1Char('0'));
    i.clientName = client;
    i.issueDate = at(2024, 9, 20);
    i.dueDate = due;
    i.status = status;
    // Two units at 1199 make the total of 2398 that the invoice row's subtitle shows.
    i.items = {InvoiceItem{QStringLiteral("logo"), 2, 1199}};
    invoicesRepoProvider().save(i);
}

// Finds a day's cell by skipping the empty cells before day 1. October 2024 in English has two
// blanks, so day 5 sits in row 2 + 5 - 1 = 6. The offset is read afresh on each call, so it stays
// right after a shift or a change of language.
QVariant cell(const CalendarPresenter& c, int day, const char *role) {
    return c.days()->value(c.leadingBlanks() + day - 1, QString::fromLatin1(role));
}

// Lists the kind of each panel row from top to bottom, so one comparison checks both which rows
// exist and their order.
QStringList panelKinds(const CalendarPresenter& c) {
    QStringList out;
    for (int row = 0; row < c.panel()->count(); ++row)
        out.append(c.panel()->value(row, QStringLiteral("kind")).toString());
    return out;
}

// Goes to a month through the same entry point as the month picker, then checks that it was
// accepted. A failed QCOMPARE returns from this helper alone; the calling test is marked failed
// but runs on.
void showMonth(CalendarPresenter& c, int year, int month) {
    c.applyPickedMonth(QVariantList{year, month});
    QCOMPARE(c.year(), year);
    QCOMPARE(c.month(), month);
}

}  // namespace

// Qt Test runs these private slots, calling init and cleanup around each test and once more for
// each row of a _data table.
class TestCalendar : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // Must come before any local time is converted; tzset makes the C library read the new
        // value. Tehran's offset of 3:30 puts late UTC evenings on the next local day, which the
        // UTC tests rely on.
        qputenv("TZ", "Asia/Tehran");
        tzset();
        localizationProvider().init();
        // Freezes now at Saturday 5 October 2024, 10:00, which is 14 Mehr 1403. The expected
        // months, today cells and first selections all follow from this date.
        DeviceClock::setSourceForTesting([] { return at(2024, 10, 5, 10); });
    }
    // Passes an empty source so that the fixed clock does not outlive this suite.
    void cleanupTestCase() { DeviceClock::setSourceForTesting({}); }
    // A new environment for each test and each data row. cleanup destroys it before the next one
    // is built, so two never exist together.
    void init() { m_env = std::make_unique<FormEnv>(); }
    void cleanup() { m_env.reset(); }

    void monthsHaveTheirLengthAndLeadingBlanks_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("blanks");
        QTest::addColumn<int>("days");
        // Blanks are counted from the first day of the week, which is Saturday in Persian and
        // Sunday in the other languages. 1 Mehr 1403 is Sunday 22 September 2024, hence one blank;
        // 1 October 2024 is a Tuesday, hence two.
        QTest::newRow("Mehr 1403") << "fa" << 1403 << 7 << 1 << 30;
        QTest::newRow("Farvardin 1404") << "fa" << 1404 << 1 << 6 << 31;
        QTest::newRow("Ordibehesht 1403 starts on a Saturday") << "fa" << 1403 << 2 << 0 << 31;
        QTest::newRow("Esfand of leap 1403") << "fa" << 1403 << 12 << 4 << 30;
        QTest::newRow("Esfand 1404") << "fa" << 1404 << 12 << 6 << 29;
        QTest::newRow("September 2024 starts on a Sunday") << "en" << 2024 << 9 << 0 << 30;
        QTest::newRow("October 2024") << "en" << 2024 << 10 << 2 << 31;
        QTest::newRow("February 2025") << "en" << 2025 << 2 << 6 << 28;
        QTest::newRow("February 2024") << "en" << 2024 << 2 << 4 << 29;
        QTest::newRow("tr weeks start on Sunday too") << "tr" << 2024 << 10 << 2 << 31;
    }
    void monthsHaveTheirLengthAndLeadingBlanks() {
        QFETCH(QString, language);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, blanks);
        QFETCH(int, days);
        localizationProvider().setLanguage(language);
        CalendarPresenter c;
        showMonth(c, year, month);

        QCOMPARE(c.leadingBlanks(), blanks);
        QCOMPARE(c.daysInMonth(), days);
        QCOMPARE(c.days()->count(), blanks + days);
        // Blank cells carry day 0, which tells them apart from real days.
        for (int i = 0; i < blanks; ++i) QCOMPARE(c.days()->value(i, "day").toInt(), 0);
        QCOMPARE(cell(c, 1, "day").toInt(), 1);
        QCOMPARE(cell(c, days, "day").toInt(), days);
        // Day 1 is the local midnight of its Gregorian date.
        QCOMPARE(c.dayToDateTime(1).time(), QTime(0, 0));
    }

    void theFirstMonthIsTodaysInTheLanguagesCalendar() {
        CalendarPresenter c;
        QCOMPARE(c.year(), 2024);
        QCOMPARE(c.month(), 10);
        // The first selection keeps the clock's time of day, unlike one made with select, which
        // lands on midnight.
        QCOMPARE(c.selected(), at(2024, 10, 5, 10));
        QCOMPARE(c.title(), QStringLiteral("October 2024"));
        QCOMPARE(c.weekdays().join(u' '), QStringLiteral("S M T W T F S"));
        QCOMPARE(c.previousIcon(), QStringLiteral("chevron_left"));

        c.select(12);
        // Created after select(12), so it counts only signals that the language change sends.
        QSignalSpy selected(&c, &CalendarPresenter::selectedChanged);
        localizationProvider().setLanguage(QStringLiteral("fa"));
        QCOMPARE(c.year(), 1403);
        QCOMPARE(c.month(), 7);
        QCOMPARE(c.title(), QStringLiteral("مهر ۱۴۰۳"));
        QCOMPARE(c.weekdays().first(), QStringLiteral("ش"));
        // Persian reads from right to left, so the two chevrons swap sides.
        QCOMPARE(c.previousIcon(), QStringLiteral("chevron_right"));
        QCOMPARE(c.nextIcon(), QStringLiteral("chevron_left"));
        // The selection stays where it was.
        QCOMPARE(selected.count(), 0);
        QCOMPARE(c.selected(), at(2024, 10, 12));
        // 12 October 2024 is 21 Mehr 1403: the same date is selected, but its cell has another day
        // number in the new calendar.
        QCOMPARE(cell(c, 21, "selected").toBool(), true);
        QCOMPARE(cell(c, 21, "dayText").toString(), QStringLiteral("۲۱"));
    }

    // The month's heading names it in full in every language.
    void theMonthHeadingNamesTheMonthInFull_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en"
                            << "October 2024";
        QTest::newRow("tr") << "tr"
                            << "Ekim 2024";
        QTest::newRow("fr") << "fr"
                            << "Octobre 2024";
        QTest::newRow("fa") << "fa"
                            << "مهر ۱۴۰۳";
    }
    void theMonthHeadingNamesTheMonthInFull() {
        QFETCH(QString, language);
        QFETCH(QString, title);
        localizationProvider().setLanguage(language);
        CalendarPresenter c;
        QCOMPARE(c.title(), title);
    }

    void weekdayHeadsSpeakTheInterfaceLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heads");
        QTest::newRow("en") << "en"
                            << "S M T W T F S";
        // Turkish heads begin with Pazar, Sunday, followed by Pazartesi, Monday. That is why the
        // row starts with two Ps.
        QTest::newRow("tr") << "tr"
                            << "P P S Ç P C C";
        QTest::newRow("fr") << "fr"
                            << "D L M M J V S";
        QTest::newRow("fa") << "fa"
                            << "ش ی د س چ پ ج";
    }

    void weekdayHeadsSpeakTheInterfaceLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, heads);
        localizationProvider().setLanguage(language);
        CalendarPresenter c;
        QCOMPARE(c.weekdays().join(u' '), heads);
    }

    void shiftsCrossYearEndsAndSelectDayOne_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("selected");
        // The date is the Gregorian day on which the target month begins: 1 Esfand 1403 is 19
        // February 2025, and 1 Farvardin 1404 is 21 March 2025.
        QTest::newRow("fa back") << "fa" << 1404 << 1 << -1 << "اسفند ۱۴۰۳" << QDate(2025, 2, 19);
        QTest::newRow("fa forward")
            << "fa" << 1403 << 12 << 1 << "فروردین ۱۴۰۴" << QDate(2025, 3, 21);
        QTest::newRow("en back") << "en" << 2025 << 1 << -1 << "December 2024"
                                 << QDate(2024, 12, 1);
        QTest::newRow("en forward")
            << "en" << 2024 << 12 << 1 << "January 2025" << QDate(2025, 1, 1);
    }
    void shiftsCrossYearEndsAndSelectDayOne() {
        QFETCH(QString, language);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, delta);
        QFETCH(QString, title);
        QFETCH(QDate, selected);
        localizationProvider().setLanguage(language);
        CalendarPresenter c;
        showMonth(c, year, month);

        // A shift moves the selection along with the month. Before it, the selection is still the
        // clock's 5 October 2024, so day 1 can only come from the shift.
        c.shift(delta);

        QCOMPARE(c.title(), title);
        QCOMPARE(c.selected(), selected.startOfDay());
        QCOMPARE(cell(c, 1, "selected").toBool(), true);
    }

    void monthsStayWithinTheConvertersYears() {
        localizationProvider().setLanguage(QStringLiteral("fa"));
        CalendarPresenter c;
        // The last month the Persian calendar accepts here. showMonth proves that 3177/12 itself
        // is allowed, and the shift after it has to leave the month alone; -61/1 is the same edge
        // at the lower end.
        showMonth(c, 3177, 12);
        c.shift(1);
        QCOMPARE(c.year(), 3177);
        QCOMPARE(c.month(), 12);
        showMonth(c, -61, 1);
        c.shift(-1);
        QCOMPARE(c.year(), -61);
        QCOMPARE(c.month(), 1);

        // Bad picker answers change nothing.
        showMonth(c, 1403, 7);
        // In turn: a month past 12, a year just past the upper end, a year that is not a number,
        // and an answer that is not a list at all.
        c.applyPickedMonth(QVariantList{1403, 13});
        c.applyPickedMonth(QVariantList{3178, 1});
        c.applyPickedMonth(QVariantList{QStringLiteral("x"), 3});
        c.applyPickedMonth(QVariant());
        QCOMPARE(c.year(), 1403);
        QCOMPARE(c.month(), 7);
    }

    void daysAreShadedByTheirShareOfTheBusiestDay() {
        // The totals are 3600 seconds on the 3rd, 3000 + 4200 = 7200 on the 5th and 7200 on the
        // 6th. The busiest day is thus 7200: the 5th and 6th tie for the full shade of 0.42, and
        // the 3rd has half their time.
        worked(1, at(2024, 10, 3, 9), 3600);
        worked(2, at(2024, 10, 5, 9), 3000);
        worked(3, at(2024, 10, 5, 14), 4200);
        // Runs past midnight: counts wholly on the day it started.
        worked(4, at(2024, 10, 6, 23, 30), 7200);
        // Another month does not set this month's scale.
        worked(5, at(2024, 11, 1, 9), 99999);
        CalendarPresenter c;

        QCOMPARE(cell(c, 3, "shade").toReal(), 0.30);
        QCOMPARE(cell(c, 5, "shade").toReal(), 0.42);
        QCOMPARE(cell(c, 6, "shade").toReal(), 0.42);
        // The entry from the 6th ends at 01:30 on the 7th, yet the 7th stays without shade.
        QCOMPARE(cell(c, 7, "shade").toReal(), 0.0);
        QCOMPARE(cell(c, 3, "description").toString(), FormEnv::text("calendar.worked"));
        QCOMPARE(CalendarPresenter::intensity(0, 7200), 0.0);
        QCOMPARE(CalendarPresenter::intensity(3600, 0), 0.0);
        // The scale is not proportional: half of the busiest day gives 0.625. No work, or a
        // busiest day of zero, gives 0.
        QCOMPARE(CalendarPresenter::intensity(3600, 7200), 0.625);

        // The panel sums the selected day, also outside the shown month.
        QCOMPARE(panelKinds(c), QStringList{"worked"});
        QCOMPARE(c.panel()->value(0, "title").toString(), Formats::duration(7200));
        c.shift(1);
        // 1 November is now the busiest day of the shown month, so it gets the full shade, and its
        // 99999 seconds are measured against themselves.
        QCOMPARE(cell(c, 1, "shade").toReal(), 0.42);
    }

    void aMonthWithoutWorkIsNotShaded() {
        // Work on the day before the month begins must not leak into it, nor may a busiest day of
        // zero upset the shading.
        worked(1, at(2024, 9, 30, 9), 3600);
        CalendarPresenter c;
        for (int day = 1; day <= 31; ++day) QCOMPARE(cell(c, day, "shade").toReal(), 0.0);
    }

    // Two entries of the largest qint64 on one day would overflow a plain sum. The total has to
    // stop at the maximum, and the shade computed from it must still be the full 0.42.
    void workedSumsSaturate() {
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        worked(1, at(2024, 10, 5, 9), kMax);
        worked(2, at(2024, 10, 5, 11), kMax);
        CalendarBuckets buckets;
        buckets.setTimeEntries(timeEntriesRepoProvider().items());
        // Buckets are keyed by Julian day number, so a day has one key whichever calendar is
        // displayed.
        QCOMPARE(buckets.workedOn(QDate(2024, 10, 5).toJulianDay()), kMax);
        CalendarPresenter c;
        QCOMPARE(cell(c, 5, "shade").toReal(), 0.42);
    }

    // Around Tehran's last clock changes (March and September 2022) every
    // synced UTC date lands on the day an exact conversion gives.
    void utcDatesFallOnTheirLocalDayAcrossClockChanges() {
        // These tasks go straight to the buckets and are not saved, so neither repository nor
        // presenter takes part.
        std::vector<TaskItem> tasks;
        QHash<qint64, int> expected;
        for (const QDate& from : {QDate(2022, 3, 20), QDate(2022, 9, 19)}) {
            const QDateTime start = from.startOfDay(Qt::UTC);
            // Walks about four days from each start in steps of 37 minutes: 5760 / 37 gives 155
            // tasks for each start. As 37 shares no factor with 60, the times fall on changing
            // minutes and come close to local midnight on both sides of the clock change.
            for (int i = 0; i < 4 * 24 * 60 / 37; ++i) {
                TaskItem t;
                t.uuid = uuidOf(int(tasks.size()) + 1);
                t.dueAt = start.addSecs(qint64(i) * 37 * 60);
                // The reference answer: Qt converts each instant with the offset in force at that
                // moment, and the tasks are counted per local day. The buckets must reach the same
                // counts.
                expected[t.dueAt->toLocalTime().date().toJulianDay()] += 1;
                tasks.push_back(t);
            }
        }
        CalendarBuckets buckets;
        buckets.setTasks(tasks);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(buckets.eventCount(it.key()), it.value());
    }

    void onlyOpenThingsAreDue() {
        const QDateTime day = at(2024, 10, 9, 15);
        // Saved in a different order from the one expected in the panel, so the grouping by kind
        // below cannot come from the order of saving.
        invoice(40, day, InvoiceStatus::sent, QStringLiteral("Acme"));
        milestone(30, day, MilestoneStatus::pending);
        project(20, day, ProjectStatus::active);
        // A finished task still counts as a deadline, unlike a finished project or a paid
        // milestone. It is one of the six counted below.
        task(10, day, TaskStatus::done);
        task(11, day);
        project(21, day, ProjectStatus::review);
        // None of these is due.
        const QDateTime other = at(2024, 10, 10, 15);
        milestone(31, other, MilestoneStatus::paid);
        invoice(41, other, InvoiceStatus::paid);
        invoice(42, other, InvoiceStatus::voided);
        invoice(43, other, InvoiceStatus::draft);
        project(22, other, ProjectStatus::done);
        project(23, other, ProjectStatus::canceled);
        // Without a due date the task belongs to no day, and it must not break the bucketing.
        task(12, std::nullopt);
        CalendarPresenter c;

        QCOMPARE(cell(c, 9, "hasEvents").toBool(), true);
        QCOMPARE(cell(c, 9, "description").toString(),
                 Localization::text("calendar.deadlines_count", {{"count", "6"}}));
        QCOMPARE(cell(c, 10, "hasEvents").toBool(), false);
        // No time was logged either, so this day's panel has no rows at all.
        c.select(10);
        QCOMPARE(c.panel()->count(), 0);

        c.select(9);
        // Rows are grouped as tasks, projects, milestones, then invoices.
        QCOMPARE(panelKinds(c),
                 (QStringList{"task", "task", "project", "project", "milestone", "invoice"}));
        QCOMPARE(c.panel()->value(0, "uuid").toString(), uuidOf(10));
        QCOMPARE(c.panel()->value(1, "uuid").toString(), uuidOf(11));
        QCOMPARE(c.panel()->value(2, "title").toString(), QStringLiteral("project 20"));
        QCOMPARE(c.panel()->value(2, "subtitle").toString(), FormEnv::text("projects.due_date"));
        QCOMPARE(c.panel()->value(4, "subtitle").toString(), FormEnv::text("milestones.due"));
    }

    // A tap on a row opens what the row shows; the worked time opens
    // nothing, and a task's card opens the task itself.
    void eachRowNamesWhatItOpens_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QVariantMap>("options");
        // An empty target means that the row names no route to open. Tasks have one too, since
        // their card handles the tap itself.
        QTest::newRow("worked") << "worked" << QString() << QVariantMap();
        QTest::newRow("task") << "task" << QString() << QVariantMap();
        QTest::newRow("project") << "project"
                                 << "projects.detail" << QVariantMap{{"projectUuid", uuidOf(20)}};
        // Its project, whether or not that is still there.
        QTest::newRow("milestone")
            << "milestone"
            << "projects.detail" << QVariantMap{{"projectUuid", uuidOf(999)}};
        QTest::newRow("invoice") << "invoice"
                                 << "finance.invoice-form" << QVariantMap{{"invoice", uuidOf(40)}};
    }
    void eachRowNamesWhatItOpens() {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(QVariantMap, options);
        const QDateTime day = at(2024, 10, 9, 15);
        // One record of each kind on the same day, so that each data row finds its kind in the
        // same panel.
        worked(1, day, 3600);
        task(10, day);
        project(20, day, ProjectStatus::active);
        milestone(30, day, MilestoneStatus::pending);
        invoice(40, day, InvoiceStatus::sent);
        CalendarPresenter c;
        c.select(9);

        const int row = static_cast<int>(panelKinds(c).indexOf(kind));
        // indexOf gives -1 for a missing kind; stopping here keeps that from being used as a row
        // number.
        QVERIFY(row >= 0);
        QCOMPARE(c.panel()->value(row, "target").toString(), target);
        QCOMPARE(c.panel()->value(row, "targetOptions").toMap(), options);
    }

    void theInvoiceRowNamesItsClientAndTotal() {
        // Overdue and partly paid invoices are still due, so both get a row. The second has no
        // client, and its title must then end after the number, without the dash.
        invoice(40, at(2024, 10, 9), InvoiceStatus::overdue, QStringLiteral("Acme"));
        invoice(41, at(2024, 10, 9), InvoiceStatus::partial);
        CalendarPresenter c;
        c.select(9);
        QCOMPARE(c.panel()->value(0, "title").toString(),
                 QStringLiteral("Invoice number 1403-040 — Acme"));
        QCOMPARE(c.panel()->value(0, "subtitle").toString(),
                 QStringLiteral("Due date · 2,398 tomans"));
        QCOMPARE(c.panel()->value(1, "title").toString(),
                 QStringLiteral("Invoice number 1403-041"));
    }

    void aSyncedUtcDueDateFallsOnItsLocalDay() {
        const auto due = DateText::parse(u"2024-10-05T21:00:00Z");
        QVERIFY(due);
        // The parsed time has to stay in UTC, or the test would no longer exercise the conversion
        // to the local day.
        QCOMPARE(due->timeSpec(), Qt::UTC);
        task(10, due);
        localizationProvider().setLanguage(QStringLiteral("fa"));
        CalendarPresenter c;
        // 00:30 on 6 October in Tehran: Mehr 15.
        QCOMPARE(cell(c, 14, "hasEvents").toBool(), false);
        QCOMPARE(cell(c, 15, "hasEvents").toBool(), true);
        c.select(15);
        QCOMPARE(panelKinds(c), QStringList{"task"});
    }

    void todayIsRingedOnlyWhileAnotherDayIsSelected() {
        CalendarPresenter c;
        QCOMPARE(cell(c, 5, "today").toBool(), true);
        QCOMPARE(cell(c, 5, "selected").toBool(), true);
        c.select(6);
        // The today role does not depend on the selection: it is true for the 5th both while that
        // day is selected and after the selection has moved on.
        QCOMPARE(cell(c, 5, "today").toBool(), true);
        QCOMPARE(cell(c, 5, "selected").toBool(), false);
        QCOMPARE(cell(c, 6, "selected").toBool(), true);
        QCOMPARE(c.selectedTitle(), Formats::date(at(2024, 10, 6)));
    }

    void theAddButtonPresetsMidnightOfTheSelectedDay() {
        CalendarPresenter c;
        // At first the selection holds the time of day.
        QCOMPARE(c.selected().time(), QTime(10, 0));
        // The preset drops the 10:00 that the first selection carries, so a new task is due at the
        // start of the day even before any tap.
        QCOMPARE(c.presetDueAt(), at(2024, 10, 5));
        c.select(20);
        QCOMPARE(c.presetDueAt(), at(2024, 10, 20));
    }

    void aTapOrASavedTaskChangesOnlyTheCellsThatDiffer() {
        CalendarPresenter c;
        // The testers watch both models throughout and report inconsistent signals or row counts
        // as test failures.
        QAbstractItemModelTester days(c.days(),
                                      QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester panel(c.panel(),
                                       QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies are attached after construction, so the first filling of the models is not
        // counted.
        QSignalSpy resets(c.days(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(c.days(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(c.panel(), &QAbstractItemModel::rowsInserted);

        c.select(6);
        // One signal for the 5th, which loses the selection, and one for the 6th, which gains it.
        // Selecting the 6th again changes nothing and must stay silent.
        QCOMPARE(changed.count(), 2);
        c.select(6);
        QCOMPARE(changed.count(), 2);

        // A task from the add button shows at once.
        task(10, c.presetDueAt());
        QCOMPARE(changed.count(), 3);
        QCOMPARE(cell(c, 6, "hasEvents").toBool(), true);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(resets.count(), 0);

        // A new month may replace the whole grid: October needs 2 + 31 = 33 cells, November 5 + 30
        // = 35. One reset is expected for the entire change.
        c.shift(1);
        QCOMPARE(resets.count(), 1);
    }

    void theBodyIsLaidOutByItsSpace_data() {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("mode");
        // Enough width wins over height: 300 is too low for the panel to fill in the narrower
        // cases, but does not matter here.
        QTest::newRow("wide") << 900.0 << 300.0 << int(CalendarPresenter::SideBySide);
        QTest::newRow("narrow and tall enough")
            << 599.0 << 420.0 << int(CalendarPresenter::PanelFills);
        // The height needed depends on the width: 420 is enough at 599 wide, while 800 wide needs
        // 560. One unit less, as in the next row, gives a single scroll.
        QTest::newRow("middle width, tall") << 800.0 << 560.0 << int(CalendarPresenter::PanelFills);
        QTest::newRow("middle width, short") << 800.0 << 559.0 << int(CalendarPresenter::OneScroll);
        QTest::newRow("narrow, short") << 500.0 << 419.0 << int(CalendarPresenter::OneScroll);
        QTest::newRow("not laid out yet") << 0.0 << 0.0 << int(CalendarPresenter::Unsized);
        // A zero height must give Unsized rather than pass for a very short screen, which would
        // choose OneScroll.
        QTest::newRow("no height yet") << 820.0 << 0.0 << int(CalendarPresenter::Unsized);
    }
    void theBodyIsLaidOutByItsSpace() {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(int, mode);
        QCOMPARE(CalendarPresenter::layoutFor(width, height), mode);
    }

  private:
    // Held by pointer so that it can be built and destroyed around each test while the test object
    // itself lives through the whole run.
    std::unique_ptr<FormEnv> m_env;
};

KORVALT_TEST_MAIN(TestCalendar)

}  // namespace tst_calendar
#include "tst_calendar.moc"
