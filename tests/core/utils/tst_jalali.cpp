/*
 * Checks the conversion between Gregorian dates and Jalali year, month and day in both directions,
 * together with the leap-year, month-length and day-number functions. Fixed date pairs pin the
 * spots where an error of one day would show, and a walk through the years 1300 to 1500 checks
 * that no day between them is skipped or repeated. The data functions fill tables that Qt Test
 * feeds row by row to the test of the same name, so column names and types must match the QFETCH
 * calls. The tests share no state and can run in any order.
 */
#include "core/utils/jalali.h"
#include "support/test_main.h"

#include <QTest>

namespace tst_jalali {

// Qt Test finds the private slots through the meta-object and treats a slot ending in _data as the
// table for its namesake, not as a test. Q_OBJECT in a .cpp file also needs the .moc include at
// the end.
class TestJalali : public QObject {
    Q_OBJECT

  private slots:
    void convertsKnownDatePairs_data();
    void convertsKnownDatePairs();
    void leapYearsFollowTheBreakYearCycle_data();
    void leapYearsFollowTheBreakYearCycle();
    void monthLengths_data();
    void monthLengths();
    void everyDayRoundTripsAcross1300To1500();
    void julianDayIsTheGregorianDayCount();
    void outOfRangeDaysCountOnIntoTheNextMonth();
};

void TestJalali::convertsKnownDatePairs_data() {
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<int>("jy");
    QTest::addColumn<int>("jm");
    QTest::addColumn<int>("jd");
    QTest::newRow("Nowruz 1300") << QDate(1921, 3, 21) << 1300 << 1 << 1;
    // 1309 has a 30th day in month 12, which pushes the next new year to 22 March; the following
    // row checks that side of the boundary.
    QTest::newRow("leap day 1309") << QDate(1931, 3, 21) << 1309 << 12 << 30;
    QTest::newRow("Nowruz 1310 after a leap year") << QDate(1931, 3, 22) << 1310 << 1 << 1;
    QTest::newRow("leap day 1342") << QDate(1964, 3, 20) << 1342 << 12 << 30;
    QTest::newRow("22 Bahman 1357") << QDate(1979, 2, 11) << 1357 << 11 << 22;
    QTest::newRow("31 Shahrivar 1367") << QDate(1988, 9, 22) << 1367 << 6 << 31;
    QTest::newRow("Gregorian leap day 2000") << QDate(2000, 2, 29) << 1378 << 12 << 10;
    QTest::newRow("leap day 1399") << QDate(2021, 3, 20) << 1399 << 12 << 30;
    QTest::newRow("Nowruz 1400") << QDate(2021, 3, 21) << 1400 << 1 << 1;
    // Nowruz 1403 falls on 20 March 2024 and month 12 of 1402 has 29 days, so that month begins on
    // 20 February and 29 February is its 10th day.
    QTest::newRow("Gregorian leap day 2024") << QDate(2024, 2, 29) << 1402 << 12 << 10;
    QTest::newRow("last day of 1402 (29 Esfand)") << QDate(2024, 3, 19) << 1402 << 12 << 29;
    QTest::newRow("Nowruz 1403") << QDate(2024, 3, 20) << 1403 << 1 << 1;
    QTest::newRow("5 Mehr 1403") << QDate(2024, 9, 26) << 1403 << 7 << 5;
    QTest::newRow("1 Dey 1403") << QDate(2024, 12, 21) << 1403 << 10 << 1;
    QTest::newRow("leap day 1403") << QDate(2025, 3, 20) << 1403 << 12 << 30;
    QTest::newRow("Nowruz 1404") << QDate(2025, 3, 21) << 1404 << 1 << 1;
    // Qt's own Jalali calendar calls this day 1 Farvardin 1437.
    QTest::newRow("leap day 1436") << QDate(2058, 3, 20) << 1436 << 12 << 30;
    QTest::newRow("Nowruz 1437") << QDate(2058, 3, 21) << 1437 << 1 << 1;
    QTest::newRow("leap day 1469") << QDate(2091, 3, 20) << 1469 << 12 << 30;
    // 2100 has no 29 February, so 28 February and 1 March must be neighbours: days 10 and 11 of
    // month 12.
    QTest::newRow("28 Feb 2100 (no Gregorian leap day)") << QDate(2100, 2, 28) << 1478 << 12 << 10;
    QTest::newRow("1 Mar 2100") << QDate(2100, 3, 1) << 1478 << 12 << 11;
    QTest::newRow("Nowruz 1500") << QDate(2121, 3, 21) << 1500 << 1 << 1;
    QTest::newRow("last day of 1500") << QDate(2122, 3, 20) << 1500 << 12 << 29;
}

void TestJalali::convertsKnownDatePairs() {
    QFETCH(QDate, gregorian);
    QFETCH(int, jy);
    QFETCH(int, jm);
    QFETCH(int, jd);
    // The extra parentheses keep the commas of the braced date from being read as further macro
    // arguments.
    QCOMPARE(Jalali::fromGregorian(gregorian), (JalaliDate{jy, jm, jd}));
    QCOMPARE(Jalali::toGregorian(jy, jm, jd), gregorian);
}

void TestJalali::leapYearsFollowTheBreakYearCycle_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("1300") << 1300 << true;
    QTest::newRow("1308") << 1308 << false;
    QTest::newRow("1309 (five years after 1304)") << 1309 << true;
    QTest::newRow("1370") << 1370 << true;
    QTest::newRow("1371") << 1371 << false;
    QTest::newRow("1375") << 1375 << true;
    QTest::newRow("1395") << 1395 << true;
    QTest::newRow("1396") << 1396 << false;
    QTest::newRow("1399") << 1399 << true;
    QTest::newRow("1402") << 1402 << false;
    QTest::newRow("1403") << 1403 << true;
    QTest::newRow("1404") << 1404 << false;
    // 1403 is followed by a gap of five years, so 1407 is a common year and 1408 the leap one; a
    // plain four-year rule would fail both rows. 1436, 1440 and 1441 repeat the pattern.
    QTest::newRow("1407") << 1407 << false;
    QTest::newRow("1408") << 1408 << true;
    QTest::newRow("1436") << 1436 << true;
    QTest::newRow("1437") << 1437 << false;
    QTest::newRow("1440") << 1440 << false;
    QTest::newRow("1441") << 1441 << true;
    QTest::newRow("1498") << 1498 << true;
    QTest::newRow("1500") << 1500 << false;
}

// Checks isLeapYear, then measures the same year by its day numbers, so the two cannot disagree
// unnoticed. The row for 1500 also asks for the first day of 1501, so julianDay has to work one
// year past the table.
void TestJalali::leapYearsFollowTheBreakYearCycle() {
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(Jalali::isLeapYear(year), leap);
    // A leap year is exactly a year of 366 days.
    QCOMPARE(Jalali::julianDay(year + 1, 1, 1) - Jalali::julianDay(year, 1, 1), leap ? 366 : 365);
}

void TestJalali::monthLengths_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("Farvardin") << 1403 << 1 << 31;
    QTest::newRow("Shahrivar") << 1403 << 6 << 31;
    QTest::newRow("Mehr") << 1403 << 7 << 30;
    QTest::newRow("Bahman") << 1403 << 11 << 30;
    QTest::newRow("Esfand of a leap year") << 1403 << 12 << 30;
    QTest::newRow("Esfand of a common year") << 1402 << 12 << 29;
}

void TestJalali::monthLengths() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QCOMPARE(Jalali::monthLength(year, month), days);
    // Month 12 is measured up to the first day of the following year, since there is no month 13
    // to ask for. For 1403/12 that is 1404/1/1, 30 days on.
    const qint64 next =
        month == 12 ? Jalali::julianDay(year + 1, 1, 1) : Jalali::julianDay(year, month + 1, 1);
    QCOMPARE(next - Jalali::julianDay(year, month, 1), days);
}

void TestJalali::everyDayRoundTripsAcross1300To1500() {
    // Starts one day before the loop, so its first pass already has a year change to check:
    // 1299/12/29 to 1300/1/1.
    JalaliDate previous = Jalali::fromGregorian(QDate(1921, 3, 20));
    QCOMPARE(previous, (JalaliDate{1299, 12, 29}));
    // Both ends are included: 73,414 days, from the first day of 1300 to the last day of 1500.
    for (QDate day(1921, 3, 21); day <= QDate(2122, 3, 20); day = day.addDays(1)) {
        const JalaliDate j = Jalali::fromGregorian(day);
        // Each day is the day after the previous one, month and year carrying over.
        const bool nextDay =
            j.year == previous.year && j.month == previous.month && j.day == previous.day + 1;
        // A new month counts only if the old one ran to its full monthLength; a month cut short by
        // a day fails here although the new date itself looks valid.
        const bool nextMonth = j.year == previous.year && j.month == previous.month + 1 &&
                               j.day == 1 &&
                               previous.day == Jalali::monthLength(previous.year, previous.month);
        const bool nextYear = j.year == previous.year + 1 && j.month == 1 && j.day == 1 &&
                              previous.month == 12 &&
                              previous.day == Jalali::monthLength(previous.year, 12);
        // QFAIL leaves the function at once, so the first broken date is the one reported, with
        // the Jalali date it gave.
        if (!(nextDay || nextMonth || nextYear)) {
            QFAIL(qPrintable(QStringLiteral("%1 gives %2/%3/%4")
                                 .arg(day.toString(Qt::ISODate))
                                 .arg(j.year)
                                 .arg(j.month)
                                 .arg(j.day)));
        }
        // Uses the overload that takes a JalaliDate; the table test above covers the one with
        // three numbers.
        if (Jalali::toGregorian(j) != day) QFAIL(qPrintable(day.toString(Qt::ISODate)));
        previous = j;
    }
}

void TestJalali::julianDayIsTheGregorianDayCount() {
    // Ties the numbering to Qt's own Julian day, so values from either side can be mixed. This day
    // is 2460390, and adding 2 leaves remainder 4 when divided by 7, as the last check expects.
    QCOMPARE(Jalali::julianDay(1403, 1, 1), QDate(2024, 3, 20).toJulianDay());
    QCOMPARE(Jalali::fromJulianDay(QDate(2024, 9, 26).toJulianDay()), (JalaliDate{1403, 7, 5}));
    // The pickers count (J + 2) mod 7 as days since Saturday: 1 Farvardin 1403 was a Wednesday.
    QCOMPARE((Jalali::julianDay(1403, 1, 1) + 2) % 7, 4);
}

// A day outside its month is counted on from the month's start, not refused. Month 7 has 30 days,
// so day 31 is the first of month 8; day 0 steps back, here across the new year to 1402/12/29.
void TestJalali::outOfRangeDaysCountOnIntoTheNextMonth() {
    QCOMPARE(Jalali::toGregorian(1403, 7, 31), Jalali::toGregorian(1403, 8, 1));
    QCOMPARE(Jalali::toGregorian(1403, 1, 0), Jalali::toGregorian(1402, 12, 29));
}

KORVALT_TEST_GUILESS_MAIN(TestJalali)

}  // namespace tst_jalali
#include "tst_jalali.moc"
