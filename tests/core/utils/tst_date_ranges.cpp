/*
 * Checks the day, week, month and year ranges computed from the device clock, with weeks starting
 * on Saturday and months and years following the Jalali calendar. A test pins the clock with
 * givenNow(), asks for a range and compares it with midnights built from Gregorian dates. The time
 * zone is process-wide state: main sets it to Tehran before the tests start, and the Havana test
 * changes it and puts it back. Ranges include their start and exclude their end, so the end of one
 * period is the start of the next.
 */
#include "core/utils/date_ranges.h"
#include "core/utils/device_clock.h"
#include "support/test_main.h"

#include <QScopeGuard>
#include <QTest>

#include <ctime>

namespace tst_date_ranges {

namespace {

// The clock source returns the same captured moment however often the code under test asks, so a
// range cannot straddle two readings.
void givenNow(const QDateTime& now) {
    DeviceClock::setSourceForTesting([now] { return now; });
}

// The default hour is noon, well away from the midnight hours at which this zone's clocks changed.
void givenNow(int y, int m, int d, int h = 12, int min = 0) {
    givenNow(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// startOfDay() gives the first moment that exists on the day. For 22 March 2021 in Tehran that is
// 01:00, where a time built as 00:00 would name a moment that never occurred.
QDateTime midnight(int y, int m, int d) {
    return QDate(y, m, d).startOfDay();
}

}  // namespace

// Runs in Tehran's zone: Iran kept daylight-saving time until 2022, switching
// at midnight, so 22 March 2021 had no 00:00 at all.
class TestDateRanges : public QObject {
    Q_OBJECT

  private slots:
    // Runs after a failed test as well, so a pinned moment does not carry over into the next one.
    void cleanup() { DeviceClock::setSourceForTesting({}); }

    void todayEndsAtTheNextCalendarMidnight_data();
    void todayEndsAtTheNextCalendarMidnight();
    void todayOnADayWhoseMidnightHappensTwiceStartsAtTheFirst();
    void weeksRunFromSaturday_data();
    void weeksRunFromSaturday();
    void weekAcrossADaylightSavingChangeIsSevenCalendarDays();
    void thisMonthIsTheJalaliMonth_data();
    void thisMonthIsTheJalaliMonth();
    void thisYearIsTheJalaliYear();
    void monthsAgo_data();
    void monthsAgo();
    void monthsAgoZeroIsThisMonth();
    void nowInAnotherZoneCountsInLocalTime();
    void inRangeIsHalfOpen();
    void aLocalDaySpanAgreesWithInRange_data();
    void aLocalDaySpanAgreesWithInRange();
};

// The length in seconds is a column of its own because a calendar day here may last 23, 24 or 25
// hours. A streamed value must have its column's exact type, hence the qint64 around the literals.
void TestDateRanges::todayEndsAtTheNextCalendarMidnight_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("an ordinary day")
        << QDateTime(QDate(2024, 5, 10), QTime(15, 0)) << midnight(2024, 5, 10)
        << midnight(2024, 5, 11) << qint64(86400);
    // The last millisecond still belongs to 10 May; the range moves on only at midnight itself.
    QTest::newRow("just before midnight")
        << QDateTime(QDate(2024, 5, 10), QTime(23, 59, 59, 999)) << midnight(2024, 5, 10)
        << midnight(2024, 5, 11) << qint64(86400);
    // The clocks jumped from 24:00 to 01:00: the day ends at 01:00 of the next,
    // the same moment as the midnight that never came.
    QTest::newRow("the day before the spring change")
        << QDateTime(QDate(2021, 3, 21), QTime(10, 0)) << midnight(2021, 3, 21)
        << QDateTime(QDate(2021, 3, 22), QTime(1, 0)) << qint64(86400);
    // The day begins at 01:00 and ends at the next 00:00, so it lasts 23 * 3600 = 82800 seconds.
    QTest::newRow("the day without a midnight")
        << QDateTime(QDate(2021, 3, 22), QTime(10, 0)) << QDateTime(QDate(2021, 3, 22), QTime(1, 0))
        << midnight(2021, 3, 23) << qint64(23 * 3600);
    // At the end of 21 September the hour from 23:00 was repeated, so midnight came 25 * 3600 =
    // 90000 seconds after the start. Adding 86400 would stop an hour short.
    QTest::newRow("the autumn change adds an hour")
        << QDateTime(QDate(2021, 9, 21), QTime(10, 0)) << midnight(2021, 9, 21)
        << midnight(2021, 9, 22) << qint64(25 * 3600);
}

void TestDateRanges::todayEndsAtTheNextCalendarMidnight() {
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(qint64, seconds);
    givenNow(now);
    const DateRange today = DateRanges::today();
    QCOMPARE(today.start, start);
    QCOMPARE(today.end, end);
    // secsTo() measures elapsed time, not the difference between clock readings, so the clock
    // change shows up here.
    QCOMPARE(today.start.secsTo(today.end), seconds);
}

// The distance back to Saturday is (dayOfWeek + 1) % 7 with Qt's Monday = 1: Saturday 6 gives 0,
// Sunday 7 gives 1, Wednesday 3 gives 4 and Friday 5 gives 6. The last two rows are Thursdays,
// five days on, with a Gregorian or Jalali new year in between.
void TestDateRanges::weeksRunFromSaturday_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("saturday");
    QTest::newRow("a Saturday starts today") << QDate(2024, 5, 11) << QDate(2024, 5, 11);
    QTest::newRow("a Sunday") << QDate(2024, 5, 12) << QDate(2024, 5, 11);
    QTest::newRow("a Wednesday") << QDate(2024, 5, 15) << QDate(2024, 5, 11);
    QTest::newRow("a Friday starts six days back") << QDate(2024, 5, 17) << QDate(2024, 5, 11);
    QTest::newRow("across a year end") << QDate(2025, 1, 2) << QDate(2024, 12, 28);
    QTest::newRow("across Nowruz") << QDate(2024, 3, 21) << QDate(2024, 3, 16);
}

void TestDateRanges::weeksRunFromSaturday() {
    QFETCH(QDate, today);
    QFETCH(QDate, saturday);
    // Checks the table itself, so that a mistyped date is reported as such and not as a wrong
    // week.
    QCOMPARE(saturday.dayOfWeek(), int(Qt::Saturday));
    // The week is asked for at the first and the last second of the day, since both must give the
    // same Saturday.
    givenNow(QDateTime(today, QTime(0, 0)));
    QCOMPARE(DateRanges::thisWeek(),
             (DateRange{saturday.startOfDay(), saturday.addDays(7).startOfDay()}));
    givenNow(QDateTime(today, QTime(23, 59, 59)));
    QCOMPARE(DateRanges::thisWeek().start, saturday.startOfDay());
}

// The week lost an hour on the night to 22 March, so it has 7 * 86400 - 3600 = 601200 seconds. A
// start plus 604800 seconds would land at 01:00 on 27 March; the end has to be found by counting
// calendar days.
void TestDateRanges::weekAcrossADaylightSavingChangeIsSevenCalendarDays() {
    givenNow(2021, 3, 24);  // a Wednesday, two days after the clocks went forward
    const DateRange week = DateRanges::thisWeek();
    QCOMPARE(week.start, midnight(2021, 3, 20));
    QCOMPARE(week.end, midnight(2021, 3, 27));
    QCOMPARE(week.start.daysTo(week.end), 7);
    QCOMPARE(week.start.secsTo(week.end), qint64(7 * 86400 - 3600));
}

// Jalali months 1 to 6 have 31 days, 7 to 11 have 30, and the twelfth has 29, or 30 in a leap
// year. Esfand 1402 thus runs 29 days from 20 February to 20 March 2024, and Esfand 1403 runs 30
// days from 19 February to 21 March 2025.
void TestDateRanges::thisMonthIsTheJalaliMonth_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("Farvardin 1400 (first day)")
        << QDate(2021, 3, 21) << QDate(2021, 3, 21) << QDate(2021, 4, 21);
    QTest::newRow("Shahrivar, 31 days, last day")
        << QDate(2021, 9, 22) << QDate(2021, 8, 23) << QDate(2021, 9, 23);
    QTest::newRow("Mehr, 30 days")
        << QDate(2021, 10, 1) << QDate(2021, 9, 23) << QDate(2021, 10, 23);
    QTest::newRow("Esfand 1402, 29 days, ends at Nowruz")
        << QDate(2024, 3, 19) << QDate(2024, 2, 20) << QDate(2024, 3, 20);
    QTest::newRow("Esfand 1403, leap, on its 30th")
        << QDate(2025, 3, 20) << QDate(2025, 2, 19) << QDate(2025, 3, 21);
}

void TestDateRanges::thisMonthIsTheJalaliMonth() {
    QFETCH(QDate, today);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    givenNow(QDateTime(today, QTime(18, 0)));
    QCOMPARE(DateRanges::thisMonth(), (DateRange{start.startOfDay(), end.startOfDay()}));
}

// Two consecutive days on either side of Nowruz give adjoining years: the end of 1402 is the start
// of 1403. The first range spans 365 days and the second 366.
void TestDateRanges::thisYearIsTheJalaliYear() {
    givenNow(2024, 3, 19);  // 29 Esfand 1402
    QCOMPARE(DateRanges::thisYear(), (DateRange{midnight(2023, 3, 21), midnight(2024, 3, 20)}));
    givenNow(2024, 3, 20);  // 1 Farvardin 1403, a leap year
    QCOMPARE(DateRanges::thisYear(), (DateRange{midnight(2024, 3, 20), midnight(2025, 3, 21)}));
}

// Counting back crosses year ends in the Jalali calendar. 1 April 2024 falls in month 1 of 1403:
// one month back is month 12 of 1402, and thirteen back is month 12 of 1401. The month column
// holds the Jalali number, 1 to 12.
void TestDateRanges::monthsAgo_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("month");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("1 in Farvardin is last year's Esfand")
        << QDate(2024, 4, 1) << 1 << 12 << QDate(2024, 2, 20) << QDate(2024, 3, 20);
    QTest::newRow("2 in Mehr is Mordad")
        << QDate(2024, 10, 1) << 2 << 5 << QDate(2024, 7, 22) << QDate(2024, 8, 22);
    QTest::newRow("12 is the same month a year back")
        << QDate(2024, 10, 1) << 12 << 7 << QDate(2023, 9, 23) << QDate(2023, 10, 23);
    QTest::newRow("13 in Farvardin crosses two year ends")
        << QDate(2024, 4, 1) << 13 << 12 << QDate(2023, 2, 20) << QDate(2023, 3, 21);
}

void TestDateRanges::monthsAgo() {
    QFETCH(QDate, today);
    QFETCH(int, n);
    QFETCH(int, month);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    givenNow(QDateTime(today, QTime(9, 0)));
    // MonthRange is initialised with its end first, then the month, then the start. Two of the
    // three have the same type, so swapping them would still compile.
    QCOMPARE(DateRanges::monthsAgo(n), (MonthRange{end.startOfDay(), month, start.startOfDay()}));
}

// Zero is a valid argument and must agree with thisMonth(), so the two ways of asking for the
// current month cannot drift apart.
void TestDateRanges::monthsAgoZeroIsThisMonth() {
    givenNow(2024, 9, 26);  // 5 Mehr 1403
    const MonthRange current = DateRanges::monthsAgo(0);
    QCOMPARE(current.month, 7);
    QCOMPARE((DateRange{current.start, current.end}), DateRanges::thisMonth());
}

void TestDateRanges::nowInAnotherZoneCountsInLocalTime() {
    // 21:00 UTC on 19 March 2024 is already 00:30 on Nowruz in Tehran.
    givenNow(QDateTime(QDate(2024, 3, 19), QTime(21, 0), Qt::UTC));
    // Both the day and the year follow the converted date. Read from the UTC fields, 19 March
    // would give the day before and the start of year 1402.
    QCOMPARE(DateRanges::today().start, midnight(2024, 3, 20));
    QCOMPARE(DateRanges::thisYear().start, midnight(2024, 3, 20));
}

// The start is inside and the end is outside, so a moment on a boundary belongs to exactly one of
// two adjoining ranges.
void TestDateRanges::inRangeIsHalfOpen() {
    const QDateTime start = midnight(2024, 5, 10);
    const QDateTime end = midnight(2024, 5, 11);
    QVERIFY(DateRanges::inRange(start, start, end));
    QVERIFY(DateRanges::inRange(end.addMSecs(-1), start, end));
    QVERIFY(!DateRanges::inRange(end, start, end));
    QVERIFY(!DateRanges::inRange(start.addMSecs(-1), start, end));
    // A missing or invalid moment is outside the range, so callers may pass an optional value
    // without testing it first.
    QVERIFY(!DateRanges::inRange(std::optional<QDateTime>(), start, end));
    QVERIFY(!DateRanges::inRange(QDateTime(), start, end));
    // The same instant in UTC is the same moment.
    QVERIFY(DateRanges::inRange(start.toUTC(), start, end));
    QVERIFY(DateRanges::inRange(std::optional(start), DateRange{start, end}));
}

// The rows in UTC and at a fixed offset have a calendar date that may differ from the Tehran one,
// which catches a test that compares dates without converting them.
void TestDateRanges::aLocalDaySpanAgreesWithInRange_data() {
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<bool>("inside");
    // Farvardin 1403: 20 March to 19 April 2024 in Tehran.
    const QDateTime start = midnight(2024, 3, 20);
    const QDateTime end = midnight(2024, 4, 20);
    QTest::newRow("first instant") << start << true;
    QTest::newRow("last instant") << end.addMSecs(-1) << true;
    QTest::newRow("end") << end << false;
    QTest::newRow("just before") << start.addMSecs(-1) << false;
    QTest::newRow("midway") << QDateTime(QDate(2024, 4, 2), QTime(13, 0)) << true;
    QTest::newRow("the first instant in UTC") << start.toUTC() << true;
    QTest::newRow("just before in UTC") << start.toUTC().addMSecs(-1) << false;
    // Tehran is 3:30 ahead of UTC in 2024, so this is 00:30 on 19 April, the month's last day. The
    // row below is 00:30 on 20 April, just past the end.
    QTest::newRow("21:00 UTC before the last day")
        << QDateTime(QDate(2024, 4, 18), QTime(21, 0), Qt::UTC) << true;
    QTest::newRow("21:00 UTC on the last day")
        << QDateTime(QDate(2024, 4, 19), QTime(21, 0), Qt::UTC) << false;
    // 23:00 at one hour behind UTC is midnight UTC, which is 03:30 on 20 March in Tehran: the
    // written date is before the month, the moment is inside it.
    QTest::newRow("a fixed offset inside")
        << QDateTime(QDate(2024, 3, 19), QTime(23, 0), Qt::OffsetFromUTC, -3600) << true;
    QTest::newRow("invalid") << QDateTime() << false;
}

void TestDateRanges::aLocalDaySpanAgreesWithInRange() {
    QFETCH(QDateTime, moment);
    QFETCH(bool, inside);
    const DateRange month = DateRanges::jalaliMonth(1403, 1);
    QCOMPARE(month.start, midnight(2024, 3, 20));
    const LocalDaySpan span(month);
    // The same expectation is put to both ways of testing a moment, so LocalDaySpan must match
    // inRange() in the boundary and invalid cases too.
    QCOMPARE(DateRanges::inRange(moment, month.start, month.end), inside);
    QCOMPARE(span.contains(moment), inside);
    QCOMPARE(span.contains(std::optional(moment)), inside);
}

void TestDateRanges::todayOnADayWhoseMidnightHappensTwiceStartsAtTheFirst() {
    // Havana put its clocks back from 01:00 to 00:00 on 3 November 2024.
    qputenv("TZ", "America/Havana");
    tzset();
    // A failed QCOMPARE returns from the function at once, so the zone is restored by a guard and
    // not by a last statement. Otherwise later tests would run in Havana's zone.
    const auto restoreZone = qScopeGuard([] {
        qputenv("TZ", "Asia/Tehran");
        tzset();
    });
    // The moments are given in epoch seconds because 00:00 on this date names two of them. They
    // lie 90000 seconds, or 25 hours, apart.
    const QDateTime firstMidnight = QDateTime::fromSecsSinceEpoch(1730606400);  // 04:00 UTC
    const QDateTime nextMidnight = QDateTime::fromSecsSinceEpoch(1730696400);  // 05:00 UTC next day
    QCOMPARE(firstMidnight.date(), QDate(2024, 11, 3));
    QCOMPARE(firstMidnight.time(), QTime(0, 0));
    // Local times built before leave the C library in either state.
    const QList<QTime> earlier{QTime(0, 30), QTime(12, 0), QTime(0, 59), QTime(23, 0)};
    for (const QTime& time : earlier) {
        // Built for its effect on the C library's state, which today() must not depend on.
        const QDateTime built(QDate(2024, 11, 3), time);
        QVERIFY(built.isValid());
        givenNow(QDateTime(QDate(2024, 11, 3), QTime(15, 0)));
        const DateRange today = DateRanges::today();
        QCOMPARE(today.start, firstMidnight);
        QCOMPARE(today.end, nextMidnight);
        QCOMPARE(today.start.secsTo(today.end), qint64(25 * 3600));
    }
}

KORVALT_TEST_OWN_MAIN(tst_date_ranges, int argc, char *argv[]) {
    // Before anything reads the local zone.
    qputenv("TZ", "Asia/Tehran");
    // Makes the C library read TZ again; changing the variable alone need not affect a zone it has
    // already loaded.
    tzset();
    QCoreApplication app(argc, argv);
    TestDateRanges test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tst_date_ranges
#include "tst_date_ranges.moc"
