/*
 * Checks how DateText turns text into QDateTime values and back: which spellings parse, which are
 * refused, and what the date and instant writers produce. Qt Test calls initTestCase() first,
 * which fixes the time zone the expected local times depend on. Each function ending in _data then
 * fills a table, and its namesake runs once per row, fetching the columns by name. The writer
 * check feeds its output back into the parser, which ties both directions together.
 */
#include "core/models/date_text.h"
#include "support/test_main.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

namespace tst_models_dates {

// Runs under Asia/Tehran: +03:30 today, and in 2021 its clocks jumped from
// 00:00 to 01:00 on 22 March, so that day has no local midnight.
class TestModelsDates : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void parsesTheAcceptedForms_data();
    void parsesTheAcceptedForms();
    void rejectsWhatIsNoDate_data();
    void rejectsWhatIsNoDate();
    void writesDatesInTheirZoneAndInstantsInUtc_data();
    void writesDatesInTheirZoneAndInstantsInUtc();
    void localTimesInsideAGapMoveToTheGapsEnd();
};

// tzset() makes the C library reread TZ. Both calls have to come before the rows are built,
// because the rows pair local times with fixed UTC texts.
void TestModelsDates::initTestCase() {
    qputenv("TZ", "Asia/Tehran");
    tzset();
}

void TestModelsDates::parsesTheAcceptedForms_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<Qt::TimeSpec>("zone");

    const QDate day(2024, 3, 5);
    const auto local = [&](QTime t) { return QDateTime(day, t); };
    const auto utc = [&](QTime t) { return QDateTime(day, t, Qt::UTC); };

    QTest::newRow("date only") << "2024-03-05" << day.startOfDay() << Qt::LocalTime;
    QTest::newRow("T and seconds")
        << "2024-03-05T10:20:30" << local(QTime(10, 20, 30)) << Qt::LocalTime;
    QTest::newRow("blank, no seconds")
        << "2024-03-05 10:20" << local(QTime(10, 20)) << Qt::LocalTime;
    QTest::newRow("milliseconds") << "2024-03-05T10:20:30.045" << local(QTime(10, 20, 30, 45))
                                  << Qt::LocalTime;
    QTest::newRow("microseconds kept to ms")
        << "2024-03-05T10:20:30.123456" << local(QTime(10, 20, 30, 123)) << Qt::LocalTime;
    // Surplus digits are cut off, not rounded: rounding .999999999 would carry into second 31.
    QTest::newRow("nanoseconds kept to ms")
        << "2024-03-05T10:20:30.999999999" << local(QTime(10, 20, 30, 999)) << Qt::LocalTime;
    // The fraction is a decimal part, so a lone 5 means 500 ms and not 5 ms.
    QTest::newRow("comma, one digit")
        << "2024-03-05T10:20:30,5" << local(QTime(10, 20, 30, 500)) << Qt::LocalTime;
    QTest::newRow("Z") << "2024-03-05T10:00:00Z" << utc(QTime(10, 0)) << Qt::UTC;
    QTest::newRow("+HH:MM") << "2024-03-05T10:00:00+03:30" << utc(QTime(6, 30)) << Qt::UTC;
    QTest::newRow("+HHMM") << "2024-03-05T10:00+0330" << utc(QTime(6, 30)) << Qt::UTC;
    // A negative offset is added back: 10:00:00.5 at -05 is 15:00:00.5 in UTC.
    QTest::newRow("-HH") << "2024-03-05T10:00:00.5-05" << utc(QTime(15, 0, 0, 500)) << Qt::UTC;
    // 01:00 minus three hours is 22:00 on 4 March, so the date has to move along with the time.
    QTest::newRow("offset crosses midnight")
        << "2024-03-05T01:00:00+03:00" << QDateTime(QDate(2024, 3, 4), QTime(22, 0), Qt::UTC)
        << Qt::UTC;
    QTest::newRow("leap day") << "2024-02-29" << QDate(2024, 2, 29).startOfDay() << Qt::LocalTime;
    QTest::newRow("six-digit year")
        << "+012024-03-05T00:00:00Z" << QDateTime(QDate(12024, 3, 5), QTime(0, 0), Qt::UTC)
        << Qt::UTC;
}

void TestModelsDates::parsesTheAcceptedForms() {
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QFETCH(Qt::TimeSpec, zone);
    const auto parsed = DateText::parse(text);
    // Leaves the function on an empty result, so the dereference below has a value.
    QVERIFY(parsed);
    QCOMPARE(*parsed, expected);
    // QDateTime equality compares moments, so the right moment in the wrong zone would pass the
    // line above. The zone needs its own check.
    QCOMPARE(parsed->timeSpec(), zone);
}

void TestModelsDates::rejectsWhatIsNoDate_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("words") << "tomorrow";
    QTest::newRow("short fields") << "2024-3-5";
    QTest::newRow("month 13") << "2024-13-01";
    // Day and month are each in range by themselves; it is the length of the month that rules this
    // date out.
    QTest::newRow("30 February") << "2024-02-30";
    QTest::newRow("29 February, no leap year") << "2023-02-29";
    QTest::newRow("hour 24") << "2024-03-05T24:00";
    QTest::newRow("second 60") << "2024-03-05T23:59:60";
    QTest::newRow("hour without minutes") << "2024-03-05T10";
    QTest::newRow("empty fraction") << "2024-03-05T10:00:00.";
    QTest::newRow("trailing text") << "2024-03-05T10:00:00Zjunk";
    // A blank may separate date and time, so one with no time after it has to be refused
    // explicitly.
    QTest::newRow("trailing blank") << "2024-03-05 ";
    QTest::newRow("zone after a bare date") << "2024-03-05Z";
    QTest::newRow("zone hours 24") << "2024-03-05T10:00+24:00";
    QTest::newRow("half zone") << "2024-03-05T10:00+03:";
    // QChar::isDigit() also accepts these digits, so a parser relying on it alone would let them
    // through.
    QTest::newRow("non-ASCII digits") << QStringLiteral("۲۰۲۴-03-05");
}

void TestModelsDates::rejectsWhatIsNoDate() {
    QFETCH(QString, text);
    QCOMPARE(DateText::parse(text), std::nullopt);
}

void TestModelsDates::writesDatesInTheirZoneAndInstantsInUtc_data() {
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("instant");

    QTest::newRow("local") << QDateTime(QDate(2024, 3, 5), QTime(13, 30, 0, 7))
                           << "2024-03-05T13:30:00.007"
                           << "2024-03-05T10:00:00.007Z";
    QTest::newRow("UTC") << QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC)
                         << "2024-03-05T10:00:00.000Z"
                         << "2024-03-05T10:00:00.000Z";
    // 7200 seconds is two hours, so 12:00 becomes 10:00 UTC. The offset itself is lost even in the
    // date text.
    QTest::newRow("offset is written as UTC")
        << QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::OffsetFromUTC, 7200)
        << "2024-03-05T10:00:00.000Z"
        << "2024-03-05T10:00:00.000Z";
    // Midnight in Tehran is 20:30 UTC of the day before, so the instant falls in the previous year
    // while the date stays on 1 January.
    QTest::newRow("local midnight before UTC midnight")
        << QDate(2024, 1, 1).startOfDay() << "2024-01-01T00:00:00.000"
        << "2023-12-31T20:30:00.000Z";
    QTest::newRow("invalid") << QDateTime() << ""
                             << "";
}

void TestModelsDates::writesDatesInTheirZoneAndInstantsInUtc() {
    QFETCH(QDateTime, value);
    QFETCH(QString, date);
    QFETCH(QString, instant);
    QCOMPARE(DateText::fromDate(value), date);
    QCOMPARE(DateText::fromInstant(value), instant);
    // An invalid value has no moment to read back, so its row ends after the two writers.
    if (!value.isValid()) return;
    // What is written reads back as the same moment.
    QCOMPARE(DateText::parse(date), value);
    QCOMPARE(DateText::parse(instant), value);
}

void TestModelsDates::localTimesInsideAGapMoveToTheGapsEnd() {
    const QDate day(2021, 3, 22);
    const QDateTime gapEnd(day, QTime(1, 0));
    QVERIFY(gapEnd.isValid());
    QCOMPARE(DateText::parse(u"2021-03-22"), day.startOfDay());
    QCOMPARE(DateText::parse(u"2021-03-22"), gapEnd);
    // 00:30 does not exist on this day. Shifting it by the length of the gap would give 01:30, but
    // the expected result is the end of the gap, 01:00.
    QCOMPARE(DateText::parse(u"2021-03-22T00:30"), gapEnd);
    QCOMPARE(DateText::parse(u"2021-03-22T01:10"), QDateTime(day, QTime(1, 10)));
}

KORVALT_TEST_GUILESS_MAIN(TestModelsDates)

}  // namespace tst_models_dates
#include "tst_models_dates.moc"
