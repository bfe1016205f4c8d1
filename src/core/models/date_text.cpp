/*
 * Writes date-times as ISO-8601 text and reads such text back. Writing lays out the calendar and
 * clock fields, after a conversion to UTC where the text is to end in "Z". Reading moves a Cursor
 * over the text from left to right, through the date, the time and then the zone, and gives up at
 * the first part that does not fit. A time without a zone goes through localDateTime, which also
 * settles clock times that a daylight-saving change skips.
 */
#include "core/models/date_text.h"

#include <QTimeZone>

namespace DateText {

namespace {

// Four digits for years 1..9999; otherwise a sign and six digits, counting
// the year before 1 as 0 like ISO-8601 does (Qt has no year 0).
QString yearText(int year) {
    // Year 7 becomes "0007", and 12000 takes the longer form "+012000".
    if (year >= 1 && year <= 9999) return QString::asprintf("%04d", year);
    // Qt's year -1 is ISO year 0 and is written "+000000"; Qt's -5 is ISO -4, written "-000004".
    // readYear undoes this shift.
    const int iso = year < 0 ? year + 1 : year;
    return QString::asprintf("%c%06d", iso < 0 ? '-' : '+', iso < 0 ? -iso : iso);
}

// Writes the fields as they stand and adds no zone, so a caller that appends "Z" must convert to
// UTC beforehand.
QString text(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return yearText(d.year()) + QString::asprintf("-%02d-%02dT%02d:%02d:%02d.%03d", d.month(),
                                                  d.day(), t.hour(), t.minute(), t.second(),
                                                  t.msec());
}

// A forward reader over text it does not own; the viewed characters must outlive it. When a read
// fails, the position and the output argument stay as they were. At the end peek gives a null
// character, so taking a real one fails without reading past the text.
class Cursor {
  public:
    explicit Cursor(QStringView text) : m_text(text) {}

    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }
    [[nodiscard]] QChar peek() const { return atEnd() ? QChar() : m_text[m_pos]; }
    bool take(QChar c) {
        if (peek() != c) return false;
        ++m_pos;
        return true;
    }
    // Exactly `count` ASCII digits.
    bool digits(int count, int& value) {
        if (m_pos + count > m_text.size()) return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = m_text[m_pos + i].unicode();
            // Compares with '0' to '9' directly because QChar::isDigit would also accept the
            // digits of other scripts.
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        m_pos += count;
        value = v;
        return true;
    }
    // One or more digits; the first three become milliseconds, the rest are dropped.
    bool fraction(int& msec) {
        int count = 0;
        int v = 0;
        while (!atEnd() && peek() >= u'0' && peek() <= u'9') {
            // Digits past the third are consumed but not counted in, so ".1239" gives 123 ms, cut
            // and not rounded.
            if (count < 3) v = v * 10 + (peek().unicode() - u'0');
            ++count;
            ++m_pos;
        }
        if (count == 0) return false;
        // Scales short fractions up to milliseconds: ".5" gives 5, then 50, then 500, and ".05"
        // gives 50.
        for (int i = count; i < 3; ++i) v *= 10;
        msec = v;
        return true;
    }

  private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

bool readYear(Cursor& in, int& year) {
    if (in.peek() == u'+' || in.peek() == u'-') {
        const bool negative = in.peek() == u'-';
        in.take(in.peek());
        int iso = 0;
        if (!in.digits(6, iso)) return false;
        if (negative) iso = -iso;
        // ISO year 0 and below move down by one to skip Qt's absent year 0: "-000004" becomes -5,
        // and "+000000" becomes -1.
        year = iso <= 0 ? iso - 1 : iso;
        return true;
    }
    if (!in.digits(4, year)) return false;
    if (year == 0) year = -1;
    return true;
}

// Seconds east of UTC, or nullopt for local time; false on malformed zone text.
bool readZone(Cursor& in, std::optional<int>& offset) {
    // Text that ends here has no zone; offset stays empty, which parse takes as local time.
    if (in.atEnd()) return true;
    if (in.take(u'Z')) {
        offset = 0;
        return true;
    }
    int sign = 0;
    if (in.take(u'+'))
        sign = 1;
    else if (in.take(u'-'))
        sign = -1;
    else
        return false;
    int hours = 0;
    int minutes = 0;
    if (!in.digits(2, hours)) return false;
    if (!in.atEnd()) {
        // The colon is optional, so its result does not matter. "+03:30" and "+0330" both give
        // 12600 seconds, while "+03" ends before this and gives 10800.
        const bool colon = in.take(u':');
        if (!in.digits(2, minutes)) return false;
        Q_UNUSED(colon);
    }
    if (hours > 23 || minutes > 59) return false;
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

}  // namespace

// Local time keeps its clock fields and gets no zone mark; any other time spec, a fixed offset
// included, is turned into UTC first.
QString fromDate(const QDateTime& date) {
    if (!date.isValid()) return {};
    if (date.timeSpec() == Qt::LocalTime) return text(date);
    return text(date.toUTC()) + u'Z';
}

QString fromInstant(const QDateTime& instant) {
    if (!instant.isValid()) return {};
    return text(instant.toUTC()) + u'Z';
}

std::optional<QDateTime> parse(QStringView source) {
    Cursor in(source);
    int year = 0;
    int month = 0;
    int day = 0;
    if (!readYear(in, year) || !in.take(u'-') || !in.digits(2, month) || !in.take(u'-') ||
        !in.digits(2, day)) {
        return std::nullopt;
    }
    const QDate date(year, month, day);
    // Rejects digits that name no real day, such as 30 February.
    if (!date.isValid()) return std::nullopt;
    if (in.atEnd()) return date.startOfDay();

    if (!in.take(u'T') && !in.take(u' ')) return std::nullopt;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    if (!in.digits(2, hour) || !in.take(u':') || !in.digits(2, minute)) return std::nullopt;
    if (in.take(u':')) {
        if (!in.digits(2, second)) return std::nullopt;
        // Once a '.' or ',' has been taken, at least one digit must follow, so "12:00:05." fails.
        if ((in.take(u'.') || in.take(u',')) && !in.fraction(msec)) return std::nullopt;
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const QTime time(hour, minute, second, msec);

    std::optional<int> offset;
    // The second test turns away text left over after a complete date, time and zone.
    if (!readZone(in, offset) || !in.atEnd()) return std::nullopt;
    if (!offset) return localDateTime(date, time);
    // The offset is subtracted because it counts seconds east of UTC: 12:00+03:30 becomes 08:30
    // UTC, possibly on another day.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-*offset);
    return utc.isValid() ? std::optional(utc) : std::nullopt;
}

QDateTime localDateTime(const QDate& date, const QTime& time) {
    QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid()) return local;
    // Inside a gap: walk forward a minute at a time (gaps last at most a few hours).
    const QDateTime wall(date, time, Qt::UTC);
    // Steps are taken on the UTC copy, which has no gaps and rolls over midnight by itself. If
    // clocks jump from 02:00 to 03:00, an invalid 02:30 reaches 03:00 after 30 steps. The one-day
    // limit keeps the loop finite.
    for (int minutes = 1; minutes <= 24 * 60; ++minutes) {
        const QDateTime later = wall.addSecs(minutes * 60);
        local = QDateTime(later.date(), later.time());
        if (local.isValid()) return local;
    }
    return local;
}

}  // namespace DateText
