#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// A span of local time, half-open: start belongs to it, end does not.
struct DateRange {
    QDateTime start;
    QDateTime end;

    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// Whether moments fall in a range that runs from one local midnight to
// another, for long lists. A local-time conversion asks the C library for the
// zone each time, which costs more than the rest of a pass over thousands of
// records; a moment kept in local time is inside exactly when its day is, so
// only moments kept in another zone are converted. Agrees with
// DateRanges::inRange for whole-day ranges.
class LocalDaySpan {
  public:
    explicit LocalDaySpan(const DateRange& days);
    [[nodiscard]] bool contains(const QDateTime& moment) const;
    [[nodiscard]] bool contains(const std::optional<QDateTime>& moment) const {
        return moment && contains(*moment);
    }

  private:
    QDate m_firstDay;
    QDate m_endDay;
    qint64 m_start = 0;
    qint64 m_end = 0;
};

// One Jalali month: its number (1 to 12) and its span.
struct MonthRange {
    QDateTime end;
    int month;
    QDateTime start;

    friend bool operator==(const MonthRange&, const MonthRange&) = default;
};

// The shared calendar ranges. The same in every language: weeks run from
// Saturday, months and years are Jalali. "Now" is DeviceClock::now() in the
// local zone; every bound is a local midnight (QDate::startOfDay) reached by
// counting calendar days, never by adding 24-hour steps, so ranges stay whole
// days across daylight-saving changes.
class DateRanges {
  public:
    // Ends at the next calendar midnight (a 23- or 25-hour day on a DST change).
    [[nodiscard]] static DateRange today();
    [[nodiscard]] static DateRange thisWeek();
    [[nodiscard]] static DateRange thisMonth();
    [[nodiscard]] static DateRange thisYear();
    // The Jalali month n months back (0 = this month), across year ends.
    [[nodiscard]] static MonthRange monthsAgo(int n);
    // The same ranges around a given day, so that one computation reads the
    // clock once.
    [[nodiscard]] static DateRange today(const QDate& day);
    [[nodiscard]] static DateRange thisWeek(const QDate& day);
    [[nodiscard]] static DateRange thisMonth(const QDate& day);
    [[nodiscard]] static DateRange thisYear(const QDate& day);
    // The first instant of day in local time (an ambiguous midnight settled
    // the same way every time).
    [[nodiscard]] static QDateTime startOfDay(const QDate& day);

    // The date is present (valid), not before start and before end.
    [[nodiscard]] static bool inRange(const QDateTime& date, const QDateTime& start,
                                      const QDateTime& end);
    [[nodiscard]] static bool inRange(const std::optional<QDateTime>& date, const QDateTime& start,
                                      const QDateTime& end);
    [[nodiscard]] static bool inRange(const std::optional<QDateTime>& date,
                                      const DateRange& range) {
        return inRange(date, range.start, range.end);
    }

    // The span of Jalali month jm of year jy (jm 1 to 12).
    [[nodiscard]] static DateRange jalaliMonth(int jy, int jm);
};
