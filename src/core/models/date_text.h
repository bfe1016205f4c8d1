#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

// The text forms of dates and instants inside record maps.
//
// A date is written as YYYY-MM-DDTHH:MM:SS.mmm: without a zone when it holds
// local time, with "Z" when it holds a UTC time (a date keeps its zone). An
// instant is written as its UTC text followed by "Z" and read back as local time.
namespace DateText {

[[nodiscard]] QString fromDate(const QDateTime& date);
[[nodiscard]] QString fromInstant(const QDateTime& instant);

// Lenient ISO-8601: a date alone (local midnight), or a date with a time after
// 'T' or ' ', minutes with optional seconds, a fraction after '.' or ','
// (kept to milliseconds), and an optional zone 'Z', ±HH, ±HHMM or ±HH:MM.
// Text without a zone is local time; text with a zone is UTC (an offset is
// applied). None when the text is not such a date or names no real day/time.
[[nodiscard]] std::optional<QDateTime> parse(QStringView text);

// The local date-time of a day and a clock time. Inside a daylight-saving gap
// the clock time does not exist; the first existing moment after it is taken.
[[nodiscard]] QDateTime localDateTime(const QDate& date, const QTime& time);

}  // namespace DateText
