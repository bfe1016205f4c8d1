#include "core/utils/date_ranges.h"

#include "core/utils/device_clock.h"
#include "core/utils/jalali.h"

namespace {

QDate currentDate() {
    return DeviceClock::now().toLocalTime().date();
}

// The first instant of day in local time. Where midnight happens twice (the
// clocks go back from 01:00 to 00:00), startOfDay may give either 00:00,
// depending on what the C library last converted; the instant an hour or so
// earlier that already lies in day settles it.
QDateTime midnight(const QDate& day) {
    const QDateTime guess = day.startOfDay();
    if (!guess.isValid()) return guess;
    qint64 inDay = guess.toMSecsSinceEpoch();
    // The usual case: a moment earlier is the day before.
    if (QDateTime::fromMSecsSinceEpoch(inDay - 1).date() != day) return guess;
    qint64 before = inDay - 3 * 3600 * 1000;
    if (QDateTime::fromMSecsSinceEpoch(before).date() == day) return guess;
    // The local date only grows with the instant: find where it becomes day.
    while (inDay - before > 1) {
        const qint64 middle = before + (inDay - before) / 2;
        if (QDateTime::fromMSecsSinceEpoch(middle).date() == day) {
            inDay = middle;
        } else {
            before = middle;
        }
    }
    return QDateTime::fromMSecsSinceEpoch(inDay);
}

QDateTime jalaliMidnight(int jy, int jm, int jd) {
    return midnight(Jalali::toGregorian(jy, jm, jd));
}

}  // namespace

DateRange DateRanges::today() {
    return today(currentDate());
}

DateRange DateRanges::today(const QDate& day) {
    return {midnight(day), midnight(day.addDays(1))};
}

QDateTime DateRanges::startOfDay(const QDate& day) {
    return midnight(day);
}

DateRange DateRanges::thisWeek() {
    return thisWeek(currentDate());
}

DateRange DateRanges::thisWeek(const QDate& day) {
    // Julian day 0 was a Monday, so (J + 2) mod 7 counts the days since Saturday.
    const qint64 sinceSaturday = (day.toJulianDay() + 2) % 7;
    const QDate saturday = day.addDays(-sinceSaturday);
    return {midnight(saturday), midnight(saturday.addDays(7))};
}

DateRange DateRanges::jalaliMonth(int jy, int jm) {
    const QDateTime start = jalaliMidnight(jy, jm, 1);
    const QDateTime end = jm == 12 ? jalaliMidnight(jy + 1, 1, 1) : jalaliMidnight(jy, jm + 1, 1);
    return {start, end};
}

DateRange DateRanges::thisMonth() {
    return thisMonth(currentDate());
}

DateRange DateRanges::thisMonth(const QDate& day) {
    const JalaliDate j = Jalali::fromGregorian(day);
    return jalaliMonth(j.year, j.month);
}

DateRange DateRanges::thisYear() {
    return thisYear(currentDate());
}

DateRange DateRanges::thisYear(const QDate& day) {
    const int jy = Jalali::fromGregorian(day).year;
    return {jalaliMidnight(jy, 1, 1), jalaliMidnight(jy + 1, 1, 1)};
}

MonthRange DateRanges::monthsAgo(int n) {
    const JalaliDate j = Jalali::fromGregorian(currentDate());
    int year = j.year;
    int month = j.month - n;
    while (month < 1) {
        month += 12;
        year -= 1;
    }
    // A negative n looks ahead; keep the month a real one there too.
    while (month > 12) {
        month -= 12;
        year += 1;
    }
    const DateRange range = jalaliMonth(year, month);
    return {range.end, month, range.start};
}

bool DateRanges::inRange(const QDateTime& date, const QDateTime& start, const QDateTime& end) {
    return date.isValid() && !(date < start) && date < end;
}

bool DateRanges::inRange(const std::optional<QDateTime>& date, const QDateTime& start,
                         const QDateTime& end) {
    return date && inRange(*date, start, end);
}

LocalDaySpan::LocalDaySpan(const DateRange& days)
    : m_firstDay(days.start.toLocalTime().date())
    , m_endDay(days.end.toLocalTime().date())
    , m_start(days.start.toMSecsSinceEpoch())
    , m_end(days.end.toMSecsSinceEpoch()) {}

bool LocalDaySpan::contains(const QDateTime& moment) const {
    if (!moment.isValid()) return false;
    if (moment.timeSpec() == Qt::LocalTime) {
        const QDate day = moment.date();
        return day >= m_firstDay && day < m_endDay;
    }
    const qint64 at = moment.toMSecsSinceEpoch();
    return at >= m_start && at < m_end;
}
