/*
 * Checks the models behind the date, month and time pickers without any interface. The device
 * clock is fixed before each test, so "today" is known and a picker without an initial date opens
 * on a set month. Tests drive a model through its setters, steps and keys, then read back the
 * month on show, the chosen value and the cells. The date tests cover both the Jalali and the
 * Gregorian calendar, and the expected dates come from fixed values or from the Jalali conversion
 * helpers.
 */
#include "core/utils/device_clock.h"
#include "core/utils/jalali.h"
#include "core/widgets/date_picker_model.h"
#include "core/widgets/time_picker_model.h"
#include "core/widgets/year_month_model.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_widgets_date_picker {

namespace {

// A cell counts as a day when its "day" is above 0. A map without that key reads as 0, so blank
// cells need no special mark.
int dayCells(const QVariantList& cells) {
    return static_cast<int>(std::count_if(cells.cbegin(), cells.cend(), [](const QVariant& c) {
        return c.toMap().value(QStringLiteral("day")).toInt() > 0;
    }));
}

int emptyCells(const QVariantList& cells) {
    return static_cast<int>(cells.size()) - dayCells(cells);
}

// The picker belongs to the parent, here the test object, and lives as long as it does. An invalid
// initial date, the default, means that none was given.
DatePickerModel *jalaliPicker(QObject *parent, const QDateTime& initial = {}) {
    auto *picker = new DatePickerModel(parent);
    picker->setJalali(true);
    picker->setInitialDate(initial);
    return picker;
}

}  // namespace

class TestDatePickerModel : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // 1403-07-15 (6 October 2024) in the afternoon.
        DeviceClock::setSourceForTesting(
            [] { return QDateTime(QDate(2024, 10, 6), QTime(15, 30)); });
    }
    // An empty function takes the fixed time out again after each test.
    void cleanup() { DeviceClock::setSourceForTesting({}); }

    // The first six Jalali months have 31 days and the next five 30. Esfand has 29, or 30 in a
    // leap year, so it is tried in both kinds of year.
    void jalaliMonthLengths_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("Farvardin") << 1403 << 1 << 31;
        QTest::newRow("Shahrivar") << 1403 << 6 << 31;
        QTest::newRow("Mehr") << 1403 << 7 << 30;
        QTest::newRow("Bahman") << 1403 << 11 << 30;
        QTest::newRow("Esfand of leap 1403") << 1403 << 12 << 30;
        QTest::newRow("Esfand of 1402") << 1402 << 12 << 29;
        QTest::newRow("Esfand of leap 1399") << 1399 << 12 << 30;
    }

    void jalaliMonthLengths() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        DatePickerModel *picker = jalaliPicker(this);
        picker->showYearMonth(year, month);
        QCOMPARE(dayCells(picker->cells()), days);
    }

    void jalaliLeadingCells_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("leading");
        // 1 Mehr 1403 = Sunday 22 September 2024; 1 Farvardin 1403 = Wednesday.
        QTest::newRow("first on Sunday") << 1403 << 7 << 1;
        // The Jalali week starts on Saturday, so Saturday to Tuesday stay blank before a
        // Wednesday: 4 cells.
        QTest::newRow("first on Wednesday") << 1403 << 1 << 4;
        // 1 Farvardin 1398 = Thursday 21 March 2019.
        QTest::newRow("first on Thursday") << 1398 << 1 << 5;
    }

    void jalaliLeadingCells() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, leading);
        QCOMPARE(DatePickerModel::jalaliLeadingCells(year, month), leading);
        DatePickerModel *picker = jalaliPicker(this);
        picker->showYearMonth(year, month);
        // Counts every blank cell in the grid, so this also shows that none are added after the
        // month's last day.
        QCOMPARE(emptyCells(picker->cells()), leading);
    }

    void leadingCellsFollowWeekdayFromSaturday() {
        // Walk years of months: the empty cells always equal the weekday of
        // the 1st counted from Saturday (Saturday 0 ... Friday 6).
        for (int y = 1395; y <= 1410; ++y) {
            for (int m = 1; m <= 12; ++m) {
                const int dow = Jalali::toGregorian(y, m, 1).dayOfWeek();  // Mon 1 .. Sun 7
                // Qt numbers Monday 1 to Sunday 7. Adding 1 modulo 7 moves Saturday to the front:
                // Saturday (6 + 1) % 7 = 0, Sunday (7 + 1) % 7 = 1, Friday (5 + 1) % 7 = 6.
                QCOMPARE(DatePickerModel::jalaliLeadingCells(y, m), (dow + 1) % 7);
            }
        }
    }

    void withoutInitialDateShowsTodayUnchosen() {
        DatePickerModel *picker = jalaliPicker(this);
        QCOMPARE(picker->year(), 1403);
        QCOMPARE(picker->month(), 7);
        // Opening on today's month is not a choice: until a day is picked the result stays
        // invalid, so a caller can tell the two apart.
        QVERIFY(!picker->hasSelection());
        QVERIFY(!picker->result().isValid());
    }

    void initialDateIsChosenAndReturnedAtMidnight() {
        // 19 March 2024 is 29 Esfand 1402, the last day of that year, so a conversion one day off
        // would open on 1403.
        DatePickerModel *picker = jalaliPicker(this, QDateTime(QDate(2024, 3, 19), QTime(18, 45)));
        QCOMPARE(picker->year(), 1402);
        QCOMPARE(picker->month(), 12);
        QVERIFY(picker->hasSelection());
        picker->selectDay(1);
        // The 18:45 of the initial date must not carry over to the day picked.
        QCOMPARE(picker->result(), QDateTime(Jalali::toGregorian(1402, 12, 1), QTime(0, 0)));
        QCOMPARE(picker->result().time(), QTime(0, 0));
    }

    void chevronsCrossYearEnds() {
        DatePickerModel *picker = jalaliPicker(this);
        picker->showYearMonth(1403, 1);
        picker->previousMonth();
        QCOMPARE(picker->year(), 1402);
        QCOMPARE(picker->month(), 12);
        picker->nextMonth();
        picker->showYearMonth(1403, 12);
        picker->nextMonth();
        QCOMPARE(picker->year(), 1404);
        QCOMPARE(picker->month(), 1);
    }

    void chosenDayKeptAcrossMonths() {
        DatePickerModel *picker = jalaliPicker(this);
        picker->selectDay(10);
        // Today's month is on show, so this is 10 Mehr 1403. Moving to other months changes what
        // is shown, not what is chosen.
        const QDateTime chosen = picker->result();
        picker->nextMonth();
        picker->showYearMonthPair(QVariantList{1399, 3});
        QCOMPARE(picker->result(), chosen);
        // An invalid value holds no year and month, so the picker stays where the last valid pair
        // put it.
        picker->showYearMonthPair(QVariant());
        QCOMPARE(picker->year(), 1399);
    }

    void todayMarkedOnce() {
        DatePickerModel *picker = jalaliPicker(this);
        const QVariantList cells = picker->cells();
        const auto today = std::count_if(cells.cbegin(), cells.cend(), [](const QVariant& c) {
            return c.toMap().value(QStringLiteral("today")).toBool();
        });
        QCOMPARE(today, 1);
    }

    void gregorianRangeIsKept() {
        auto *picker = new DatePickerModel(this);
        picker->setJalali(false);
        picker->setInitialDate(QDateTime(QDate(2010, 6, 1), QTime(9, 0)));
        // A date before the range is moved to its first day, 1 January 2015, and that day becomes
        // the selection.
        QCOMPARE(picker->year(), 2015);
        QCOMPARE(picker->month(), 1);
        QVERIFY(!picker->canGoBack());
        // Stepping back from the first month does nothing, even if a caller does not look at
        // canGoBack() first.
        picker->previousMonth();
        QCOMPARE(picker->year(), 2015);
        picker->showYearMonth(2040, 1);
        QVERIFY(!picker->canGoForward());
        // The last allowed day is 1 January 2040, so day 2 is refused and the earlier selection, 1
        // January 2015, is kept. Day 1 is accepted just below.
        picker->selectDay(2);
        QCOMPARE(picker->result(), QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
        picker->selectDay(1);
        QCOMPARE(picker->result(), QDateTime(QDate(2040, 1, 1), QTime(0, 0)));
    }

    void gregorianLeadingCells() {
        // 1 September 2024 was a Sunday.
        const QDate first(2024, 9, 1);
        QCOMPARE(DatePickerModel::gregorianLeadingCells(first, Qt::Sunday), 0);
        // With Monday first, a Sunday is the last column, so six blanks stand before it; with
        // Saturday first it is the second column, so one does.
        QCOMPARE(DatePickerModel::gregorianLeadingCells(first, Qt::Monday), 6);
        QCOMPARE(DatePickerModel::gregorianLeadingCells(first, Qt::Saturday), 1);
    }

    void yearRanges_data() {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("jalali usual") << true << 1403 << 1393 << 1420;
        // The range grows just far enough to hold the given year, and on that side alone: 1390
        // moves the start from 1393 and leaves 1420 as the end.
        QTest::newRow("jalali 1390 widens") << true << 1390 << 1390 << 1420;
        QTest::newRow("jalali 1425 widens") << true << 1425 << 1393 << 1425;
        QTest::newRow("gregorian usual") << false << 2024 << 2015 << 2040;
        QTest::newRow("gregorian 2050 widens") << false << 2050 << 2015 << 2050;
    }

    void yearRanges() {
        QFETCH(bool, jalali);
        QFETCH(int, given);
        QFETCH(int, first);
        QFETCH(int, last);
        YearMonthModel model;
        model.setJalali(jalali);
        model.setGivenYear(given);
        QCOMPARE(model.firstYear(), first);
        QCOMPARE(model.lastYear(), last);
        // Both ends are included, so 1393 to 1420 gives 1420 - 1393 + 1 = 28 years.
        QCOMPARE(model.years().size(), last - first + 1);
    }

    void yearStepsStopAtTheRange() {
        YearMonthModel model;
        model.setJalali(true);
        model.setGivenYear(1394);
        model.stepYear(-1);
        QCOMPARE(model.year(), 1393);
        QVERIFY(!model.canStepBack());
        // A further step at the edge is ignored and does not wrap to the last year.
        model.stepYear(-1);
        QCOMPARE(model.year(), 1393);
    }

    void givenMonthHighlightedOnlyInGivenYear() {
        YearMonthModel model;
        model.setJalali(true);
        model.setGivenYear(1403);
        model.setGivenMonth(5);
        // Lists the highlighted months by number, so a wrong month and a second highlight both
        // fail the comparison.
        const auto highlighted = [&model] {
            QList<int> out;
            for (const QVariant& m : model.months())
                if (m.toMap().value(QStringLiteral("highlighted")).toBool())
                    out.append(m.toMap().value(QStringLiteral("month")).toInt());
            return out;
        };
        QCOMPARE(highlighted(), QList<int>{5});
        model.stepYear(1);
        QVERIFY(highlighted().isEmpty());
        model.toggleYearGrid();
        QVERIFY(model.yearGridOpen());
        // Choosing a year also closes the year grid. Back in the given year, month 5 is
        // highlighted again, so the given month was kept all along.
        model.chooseYear(1403);
        QVERIFY(!model.yearGridOpen());
        QCOMPARE(highlighted(), QList<int>{5});
    }

    // The grid's keys from today (6 October 2024, 1403-07-15): a keyboard
    // user's Right x3, Down, Page Down, each one shown and chosen at once.
    void keysMoveTheChosenDay_data() {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QDate>("expected");
        const QList<int> walk{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down,
                              Qt::Key_PageDown};
        // 6 October + 3 days = 9, a week down = 16, a month on = 16 November. Mirrored, Right goes
        // back instead: 6 - 3 = 3, then 10, then 10 November. Down and Page Down are not mirrored.
        QTest::newRow("Gregorian, left to right") << false << false << walk << QDate(2024, 11, 16);
        QTest::newRow("Gregorian, mirrored") << false << true << walk << QDate(2024, 11, 10);
        // 1403-07-12, 1403-07-19, then 19 Aban.
        QTest::newRow("Jalali, mirrored")
            << true << true << walk << Jalali::toGregorian(1403, 8, 19);
        // 15 Mehr + 3 = 18, + 7 = 25, and Page Down keeps the day in the next Jalali month: 25
        // Aban.
        QTest::newRow("Jalali, left to right")
            << true << false << walk << Jalali::toGregorian(1403, 8, 25);
        // A week up from 6 October is 29 September, and one day left of that is the 28th.
        QTest::newRow("Left and Up cross back into September")
            << false << false << QList<int>{Qt::Key_Up, Qt::Key_Left} << QDate(2024, 9, 28);
        QTest::newRow("Page Up ten times crosses the year")
            << false << false
            << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp,
                          Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_PageUp,
                          Qt::Key_PageUp, Qt::Key_PageUp}
            << QDate(2023, 12, 6);
    }

    void keysMoveTheChosenDay() {
        QFETCH(bool, jalali);
        QFETCH(bool, mirrored);
        QFETCH(QList<int>, keys);
        QFETCH(QDate, expected);
        DatePickerModel picker;
        picker.setJalali(jalali);
        QVERIFY(!picker.hasSelection());
        // With nothing chosen yet, the first key moves from today. The return value says the key
        // was taken, and each key of the walk must be.
        for (int key : keys) QVERIFY(picker.moveByKey(key, mirrored));
        QCOMPARE(picker.selectedDate(), expected);
        // The result is the start of the day, although the fixed clock stands at 15:30.
        QCOMPARE(picker.result(), expected.startOfDay());
        // The month on show is the chosen day's, with that day marked.
        const JalaliDate j = Jalali::fromGregorian(expected);
        QCOMPARE(picker.month(), jalali ? j.month : expected.month());
        QCOMPARE(picker.year(), jalali ? j.year : expected.year());
        QCOMPARE(picker.selectedDay(), jalali ? j.day : expected.day());
    }

    void keysMoveFromTheChosenDayOfTheMonthOnShow() {
        DatePickerModel picker;
        picker.setJalali(false);
        picker.setInitialDate(QDateTime(QDate(2024, 3, 19), QTime(18, 45)));
        QVERIFY(picker.moveByKey(Qt::Key_Right, false));
        QCOMPARE(picker.selectedDate(), QDate(2024, 3, 20));
        // Paged away with the arrows, the keys start from that month's 1st.
        picker.nextMonth();
        picker.nextMonth();
        // The chosen 20 March is not in the month on show, May, so the move starts at 1 May and a
        // week down gives the 8th. Starting from the old choice would throw the user back to
        // March.
        QVERIFY(picker.moveByKey(Qt::Key_Down, false));
        QCOMPARE(picker.selectedDate(), QDate(2024, 5, 8));
    }

    void otherKeysAreLeftAlone() {
        DatePickerModel picker;
        QSignalSpy changes(&picker, &DatePickerModel::selectionChanged);
        // False leaves the key to others: Tab must still move the focus, and Return and Escape may
        // mean something to the dialog around the grid.
        for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_A})
            QVERIFY(!picker.moveByKey(key, false));
        QVERIFY(!picker.hasSelection());
        QCOMPARE(changes.count(), 0);
    }

    void keysStopAtTheGregorianRange_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("key");
        QTest::newRow("first day, Left") << DatePickerModel::kFirstGregorian << int(Qt::Key_Left);
        QTest::newRow("first day, Page Up")
            << DatePickerModel::kFirstGregorian << int(Qt::Key_PageUp);
        QTest::newRow("last day, Down") << DatePickerModel::kLastGregorian << int(Qt::Key_Down);
        QTest::newRow("last day, Right") << DatePickerModel::kLastGregorian << int(Qt::Key_Right);
    }

    void keysStopAtTheGregorianRange() {
        QFETCH(QDate, from);
        QFETCH(int, key);
        DatePickerModel picker;
        picker.setJalali(false);
        picker.setInitialDate(from.startOfDay());
        // The key is still taken at the edge, though the date stays. A false here would let an
        // arrow key go on and act elsewhere.
        QVERIFY(picker.moveByKey(key, false));
        QCOMPARE(picker.selectedDate(), from);
    }

    void dayAfterKey_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("expected");
        // A midweek day, so Home and End both have to move, and the answer depends on which day
        // starts the week.
        const QDate wednesday(2024, 10, 9);
        QTest::newRow("Home, week from Sunday")
            << wednesday << int(Qt::Key_Home) << false << int(Qt::Sunday) << QDate(2024, 10, 6);
        QTest::newRow("End, week from Sunday")
            << wednesday << int(Qt::Key_End) << false << int(Qt::Sunday) << QDate(2024, 10, 12);
        QTest::newRow("Home, week from Monday")
            << wednesday << int(Qt::Key_Home) << false << int(Qt::Monday) << QDate(2024, 10, 7);
        QTest::newRow("Home on the first day stays")
            << QDate(2024, 10, 7) << int(Qt::Key_Home) << false << int(Qt::Monday)
            << QDate(2024, 10, 7);
        // 6 October 2024 is a Sunday, the second day of a week from Saturday the 5th, which ends
        // on Friday the 11th.
        QTest::newRow("End, week from Saturday") << QDate(2024, 10, 6) << int(Qt::Key_End) << true
                                                 << int(Qt::Saturday) << QDate(2024, 10, 11);
        // February has no 31st, so the day is cut to the month's last, the 29th in 2024, rather
        // than spilling over into March.
        QTest::newRow("Page Down keeps the month's end")
            << QDate(2024, 1, 31) << int(Qt::Key_PageDown) << false << int(Qt::Sunday)
            << QDate(2024, 2, 29);
        // 31 Shahrivar has no match in Mehr, which has 30 days. The cut must follow the Jalali
        // month's length, not the Gregorian one.
        QTest::newRow("Jalali Page Down keeps the month's end")
            << Jalali::toGregorian(1403, 6, 31) << int(Qt::Key_PageDown) << true
            << int(Qt::Saturday) << Jalali::toGregorian(1403, 7, 30);
        QTest::newRow("Jalali Page Up crosses Nowruz")
            << Jalali::toGregorian(1403, 1, 10) << int(Qt::Key_PageUp) << true << int(Qt::Saturday)
            << Jalali::toGregorian(1402, 12, 10);
    }

    void dayAfterKey() {
        QFETCH(QDate, from);
        QFETCH(int, key);
        QFETCH(bool, jalali);
        QFETCH(int, firstDay);
        QFETCH(QDate, expected);
        // Mirroring is fixed to false, as the rows hold no Left or Right key. The weekday travels
        // through the table as an int and is turned back into Qt's type here.
        QCOMPARE(DatePickerModel::dayAfterKey(from, key, false, jalali,
                                              static_cast<Qt::DayOfWeek>(firstDay)),
                 expected);
    }
    // The month grid, three to a row, from the given month (1403 or 2024,
    // Ordibehesht or May); under right to left Left goes forward.
    void monthGridKeys_data() {
        QTest::addColumn<bool>("jalali");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QVariantList>("chosen");
        const QList<int> walk{Qt::Key_Left, Qt::Key_Left, Qt::Key_Down, Qt::Key_PageDown};
        // Mirrored, Left goes forward: 5, 6, 7; Down adds a row of three for 10; Page Down adds a
        // year for 1404. In the next row Left goes back: 5, 4, 3, then 6, then the same month of
        // 2025.
        QTest::newRow("fa, mirrored") << true << true << walk << QVariantList{1404, 10};
        QTest::newRow("en") << false << false << walk << QVariantList{2025, 6};
        // Home goes to January of the year on show, and one step back from it must change the year
        // as well: December 2023.
        QTest::newRow("back past January")
            << false << false << QList<int>{Qt::Key_Home, Qt::Key_Left} << QVariantList{2023, 12};
        QTest::newRow("on past December (mirrored)")
            << true << true << QList<int>{Qt::Key_End, Qt::Key_Left} << QVariantList{1404, 1};
        QTest::newRow("up a row") << false << false << QList<int>{Qt::Key_Up}
                                  << QVariantList{2024, 2};
        // Page Up twice and Home lead to January 2022. The 144 Ups would go back 36 years, far
        // past the range, so the walk has to stop at January 2015.
        QTest::newRow("stops at the first year")
            << false << false
            << QList<int>{Qt::Key_PageUp, Qt::Key_PageUp, Qt::Key_Home} +
                   QList<int>(12 * 12, Qt::Key_Up)
            << QVariantList{2015, 1};
        // With no key pressed, choosing returns the given month itself.
        QTest::newRow("nothing moved") << true << true << QList<int>{} << QVariantList{1403, 5};
    }

    void monthGridKeys() {
        QFETCH(bool, jalali);
        QFETCH(bool, mirrored);
        QFETCH(QList<int>, keys);
        QFETCH(QVariantList, chosen);
        YearMonthModel model;
        model.setJalali(jalali);
        model.setGivenYear(jalali ? 1403 : 2024);
        model.setGivenMonth(5);
        // Keys that meet the edge of the range must be taken too, as the row of 144 Ups needs.
        for (int key : keys) QVERIFY(model.moveByKey(key, mirrored));
        QCOMPARE(model.chooseKeyed().toList(), chosen);
        // The keyed month is the one the grid rings, and only it.
        int keyed = 0;
        for (const QVariant& month : model.months()) {
            if (!month.toMap().value(QStringLiteral("keyed")).toBool()) continue;
            ++keyed;
            QCOMPARE(month.toMap().value(QStringLiteral("month")), chosen.at(1));
        }
        QCOMPARE(keyed, 1);
        QVERIFY(!model.moveByKey(Qt::Key_A, mirrored));
    }

    void yearGridKeysMoveTheYearAndReturnChoosesIt() {
        YearMonthModel model;
        model.setGivenYear(2024);
        model.setGivenMonth(5);
        model.toggleYearGrid();
        QVERIFY(model.moveByKey(Qt::Key_Down, false));
        // A row of the year grid holds four years: Down gives 2028 and Right 2029.
        QVERIFY(model.moveByKey(Qt::Key_Right, false));
        QCOMPARE(model.year(), 2029);
        QVERIFY(model.moveByKey(Qt::Key_End, false));
        QVERIFY(model.moveByKey(Qt::Key_Down, false));
        QCOMPARE(model.year(), 2040);
        // Mirrored, Left goes forward, so it too is held at the last year.
        QVERIFY(model.moveByKey(Qt::Key_Left, true));
        QCOMPARE(model.year(), 2040);
        // In the year grid a choice settles the year alone. It returns no year and month pair and
        // closes the grid, so a caller must not take an invalid value for a finished choice.
        QVERIFY(!model.chooseKeyed().isValid());
        QVERIFY(!model.yearGridOpen());
        // Back in the month grid of another year the keys start at January.
        QCOMPARE(model.keyMonth(), 1);
    }

    // The time wheels from 09:30: Up brings the value above, as the wheel
    // shows it; both go round.
    void timeWheelKeys_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        const int hour = TimePickerModel::Hour;
        const int minute = TimePickerModel::Minute;
        QTest::newRow("hour down twice")
            << hour << QList<int>{Qt::Key_Down, Qt::Key_Down} << 11 << 30;
        QTest::newRow("minute up") << minute << QList<int>{Qt::Key_Up} << 9 << 29;
        // Home goes to 0, and the value above it is 23.
        QTest::newRow("hour round past 0")
            << hour << QList<int>{Qt::Key_Home, Qt::Key_Up} << 23 << 30;
        // End goes to 59 and Down on to 0. The hour stays 9: the wheels are independent and a full
        // round of minutes carries nothing over.
        QTest::newRow("minute round past 59")
            << minute << QList<int>{Qt::Key_End, Qt::Key_Down} << 9 << 0;
        // Two pages take minute 30 to 0, round the end, again without touching the hour.
        QTest::newRow("pages") << minute << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 9
                               << 0;
        // A page on the hour wheel is six hours: 9 - 6 = 3.
        QTest::newRow("hour page up") << hour << QList<int>{Qt::Key_PageUp} << 3 << 30;
    }

    void timeWheelKeys() {
        QFETCH(int, field);
        QFETCH(QList<int>, keys);
        QFETCH(int, hour);
        QFETCH(int, minute);
        TimePickerModel time;
        time.setHour(9);
        time.setMinute(30);
        for (int key : keys)
            QVERIFY(time.moveByKey(static_cast<TimePickerModel::Field>(field), key));
        QCOMPARE(time.hour(), hour);
        QCOMPARE(time.minute(), minute);
        // Left and Right are not used by a wheel, so they stay free for whatever holds the wheels.
        QVERIFY(!time.moveByKey(TimePickerModel::Hour, Qt::Key_Left));
    }

    // A mouse notch is a step; a touchpad's small turns add up to one, and a
    // turn back starts afresh.
    void timeWheelTurns_data() {
        QTest::addColumn<QList<int>>("turns");
        QTest::addColumn<int>("minute");
        // 120 is Qt's angle for one notch of a usual mouse wheel. A positive turn brings the value
        // above, so the minute goes down to 29.
        QTest::newRow("one notch up") << QList<int>{120} << 29;
        QTest::newRow("two notches down") << QList<int>{-240} << 32;
        QTest::newRow("small turns add up") << QList<int>{40, 40, 40} << 29;
        // 80 is less than a notch, so the minute stays and the turn is merely remembered.
        QTest::newRow("small turns short of a notch") << QList<int>{40, 40} << 30;
        // The change of direction drops the first 100. The two turns of -100 then reach -200, one
        // full notch, for minute 31. Had the 100 been kept, the sum would be -100 and nothing
        // would move.
        QTest::newRow("back and forth") << QList<int>{100, -100, -100} << 31;
        // 31 steps back from 30 pass 0 and end at 59, in a single event.
        QTest::newRow("round past 0") << QList<int>{120 * 31} << 59;
    }

    void timeWheelTurns() {
        QFETCH(QList<int>, turns);
        QFETCH(int, minute);
        TimePickerModel time;
        time.setHour(9);
        time.setMinute(30);
        QSignalSpy changes(&time, &TimePickerModel::changed);
        for (int turn : turns) time.turnWheel(TimePickerModel::Minute, turn);
        QCOMPARE(time.minute(), minute);
        QCOMPARE(time.hour(), 9);
        // The signal must come when the minute moved and stay away when turns were just added up.
        // Comparing with 30 works since no row makes a full round back to the start.
        QCOMPARE(changes.isEmpty(), minute == 30);
    }
};

KORVALT_TEST_GUILESS_MAIN(TestDatePickerModel)

}  // namespace tst_widgets_date_picker
#include "tst_widgets_date_picker.moc"
