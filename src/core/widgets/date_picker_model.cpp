/*
 * Keeps a month on show and a chosen day, and works out from them the texts and cells of a picker
 * grid in either calendar. The chosen day is stored as a QDate in both, while year and month are
 * numbers of the calendar on show; dateOf turns a day of that month into a QDate. The month
 * changes only in reset and showYearMonth, which announce it, and the derived values are computed
 * anew on each read.
 */
#include "core/widgets/date_picker_model.h"

#include "core/l10n/localization.h"
#include "core/utils/device_clock.h"
#include "core/utils/digits.h"
#include "core/utils/jalali.h"
#include "core/widgets/picker_texts.h"

#include <QLocale>

DatePickerModel::DatePickerModel(QObject *parent) : QObject(parent) {
    // The language is read once, here; afterwards only setJalali switches the calendar.
    m_jalali = localizationProvider().language() == QLatin1String("fa");
    reset();
}

int DatePickerModel::jalaliLeadingCells(int jy, int jm) {
    const qint64 jdn = Jalali::julianDay(jy, jm, 1);
    // Julian day 0 is a Monday, so adding 2 gives Monday 2 and Saturday 0. The second +7 and % 7
    // keep the result in 0 to 6 for negative day numbers too.
    return static_cast<int>(((jdn + 2) % 7 + 7) % 7);
}

int DatePickerModel::gregorianLeadingCells(const QDate& first, Qt::DayOfWeek firstDay) {
    // Qt counts Monday as 1 and Sunday as 7; the +7 keeps the difference from going negative. A
    // month starting on Monday in a week from Sunday gives (1 - 7 + 7) % 7 = 1 empty cell.
    return (first.dayOfWeek() - static_cast<int>(firstDay) + 7) % 7;
}

QDate DatePickerModel::clampToGregorianRange(const QDate& date) {
    // An invalid date sorts before valid ones, so clamping would turn it into 1 January 2015.
    if (!date.isValid()) return date;
    return std::clamp(date, kFirstGregorian, kLastGregorian);
}

void DatePickerModel::setJalali(bool jalali) {
    if (jalali == m_jalali) return;
    m_jalali = jalali;
    // Goes back to the initial date: the month browsed to and a day picked since are dropped.
    reset();
}

void DatePickerModel::setInitialDate(const QDateTime& date) {
    // Setting the same moment again must not reset the grid, or it would wipe the user's pick.
    if (date == m_initial) return;
    m_initial = date;
    reset();
}

QDate DatePickerModel::today() const {
    return DeviceClock::now().date();
}

void DatePickerModel::reset() {
    QDate start = m_initial.isValid() ? m_initial.date() : today();
    if (!m_jalali) start = clampToGregorianRange(start);
    // The clamped date is also the chosen one: an initial 3 May 2012 shows January 2015 with the
    // 1st chosen. Without an initial date, today only decides the month.
    m_selected = m_initial.isValid() ? start : QDate();
    if (m_jalali) {
        const JalaliDate j = Jalali::fromGregorian(start);
        m_year = j.year;
        m_month = j.month;
    } else {
        m_year = start.year();
        m_month = start.month();
    }
    emit monthChanged();
    emit cellsChanged();
    emit selectionChanged();
}

QString DatePickerModel::title() const {
    return PickerTexts::monthName(m_jalali, m_month) + QLatin1Char(' ') +
           PickerTexts::number(m_year);
}

QStringList DatePickerModel::weekdayInitials(bool jalali, Qt::DayOfWeek firstDay) {
    if (jalali) {
        return {QStringLiteral("ش"), QStringLiteral("ی"), QStringLiteral("د"), QStringLiteral("س"),
                QStringLiteral("چ"), QStringLiteral("پ"), QStringLiteral("ج")};
    }
    const QLocale locale(localizationProvider().language());
    QStringList names;
    for (int i = 0; i < 7; ++i)
        names.append(locale.standaloneDayName((firstDay - 1 + i) % 7 + 1, QLocale::NarrowFormat));
    return names;
}

Qt::DayOfWeek DatePickerModel::firstDayOfWeek() const {
    if (m_jalali) return Qt::Saturday;
    return QLocale(localizationProvider().language()).firstDayOfWeek();
}

QStringList DatePickerModel::weekdays() const {
    return weekdayInitials(m_jalali, firstDayOfWeek());
}

int DatePickerModel::leadingCells() const {
    if (m_jalali) return jalaliLeadingCells(m_year, m_month);
    return gregorianLeadingCells(QDate(m_year, m_month, 1), firstDayOfWeek());
}

int DatePickerModel::daysInMonth() const {
    return m_jalali ? Jalali::monthLength(m_year, m_month)
                    : QDate(m_year, m_month, 1).daysInMonth();
}

QDate DatePickerModel::dateOf(int day) const {
    return m_jalali ? Jalali::toGregorian(m_year, m_month, day) : QDate(m_year, m_month, day);
}

QVariantList DatePickerModel::cells() const {
    QVariantList out;
    const int leading = leadingCells();
    // Day 0 marks an empty cell; it carries none of the other keys, and selectDay refuses it.
    for (int i = 0; i < leading; ++i) out.append(QVariantMap{{QStringLiteral("day"), 0}});
    // Read once before the loop, so that midnight passing meanwhile can't mark two days as today.
    const QDate now = today();
    for (int day = 1, n = daysInMonth(); day <= n; ++day) {
        const QDate date = dateOf(day);
        // Cells outside the range are still listed, only disabled: January 2040 has 31 days but
        // just the 1st is enabled.
        const bool inRange = m_jalali || (date >= kFirstGregorian && date <= kLastGregorian);
        out.append(QVariantMap{{QStringLiteral("day"), day},
                               {QStringLiteral("text"), PickerTexts::number(day)},
                               // What a screen reader says for the cell.
                               {QStringLiteral("name"), longText(date)},
                               {QStringLiteral("today"), date == now},
                               {QStringLiteral("enabled"), inRange}});
    }
    return out;
}

QString DatePickerModel::longText(const QDate& date) const {
    if (m_jalali) {
        const JalaliDate j = Jalali::fromGregorian(date);
        return PickerTexts::number(j.day) + QLatin1Char(' ') +
               PickerTexts::monthName(true, j.month) + QLatin1Char(' ') +
               PickerTexts::number(j.year);
    }
    return QLocale(localizationProvider().language()).toString(date, QLocale::LongFormat);
}

QString DatePickerModel::selectionText() const {
    if (!m_selected.isValid()) return {};
    return longText(m_selected);
}

bool DatePickerModel::canGoBack() const {
    // January 2015 equals the limit and stops here; February 2015 may still go back.
    return m_jalali || QDate(m_year, m_month, 1) > kFirstGregorian;
}

bool DatePickerModel::canGoForward() const {
    // From December 2039 the next month starts exactly on the limit, 1 January 2040, and is
    // allowed; from January 2040 it is not.
    return m_jalali || QDate(m_year, m_month, 1).addMonths(1) <= kLastGregorian;
}

void DatePickerModel::previousMonth() {
    if (!canGoBack()) return;
    showYearMonth(m_month == 1 ? m_year - 1 : m_year, m_month == 1 ? 12 : m_month - 1);
}

void DatePickerModel::nextMonth() {
    if (!canGoForward()) return;
    showYearMonth(m_month == 12 ? m_year + 1 : m_year, m_month == 12 ? 1 : m_month + 1);
}

void DatePickerModel::showYearMonth(int year, int month) {
    if (month < 1 || month > 12) return;
    if (m_jalali && (year < Jalali::kFirstYear || year > Jalali::kLastYear)) return;
    if (!m_jalali) {
        const QDate first(year, month, 1);
        if (!first.isValid()) return;
        // Compares whole months by their first day, so a month only partly inside the range can be
        // shown.
        if (first < QDate(kFirstGregorian.year(), kFirstGregorian.month(), 1) ||
            first > kLastGregorian)
            return;
    }
    if (year == m_year && month == m_month) return;
    m_year = year;
    m_month = month;
    emit monthChanged();
    emit cellsChanged();
    // The chosen date itself stays, but selectedDay and keyedDay depend on the month on show.
    emit selectionChanged();
}

void DatePickerModel::showYearMonthPair(const QVariant& pair) {
    const QVariantList values = pair.toList();
    // A dismissed picker gives no list of two and leaves the month as it is.
    if (values.size() != 2) return;
    showYearMonth(values.at(0).toInt(), values.at(1).toInt());
}

void DatePickerModel::selectDay(int day) {
    if (day < 1 || day > daysInMonth()) return;
    const QDate date = dateOf(day);
    if (!m_jalali && (date < kFirstGregorian || date > kLastGregorian)) return;
    if (date == m_selected) return;
    m_selected = date;
    emit selectionChanged();
}

int DatePickerModel::selectedDay() const {
    if (!m_selected.isValid()) return 0;
    // Comparing dates rather than day numbers serves both calendars, and gives 0 when the chosen
    // date lies in another month.
    for (int day = 1, n = daysInMonth(); day <= n; ++day)
        if (dateOf(day) == m_selected) return day;
    return 0;
}

QDateTime DatePickerModel::result() const {
    if (!m_selected.isValid()) return {};
    // Where the clocks skip midnight, this is the first moment that exists on that day.
    return m_selected.startOfDay();
}

QDate DatePickerModel::dayAfterKey(const QDate& from, int key, bool mirrored, bool jalali,
                                   Qt::DayOfWeek firstDay) {
    // Days since the week began: a Wednesday in a week from Sunday gives (3 - 7 + 7) % 7 = 3, so
    // Home goes back 3 days and End ahead 3.
    const int intoWeek = (from.dayOfWeek() - static_cast<int>(firstDay) + 7) % 7;
    const auto byMonths = [&](int months) {
        if (!jalali) return from.addMonths(months);
        const JalaliDate j = Jalali::fromGregorian(from);
        // Months counted in one row carry over the year: 1403/12 plus one is 1403 * 12 + 11 + 1 =
        // 16848, which splits into year 1404, month 1.
        const int index = j.year * 12 + (j.month - 1) + months;
        const int year = index / 12;
        const int month = index % 12 + 1;
        // A day the new month lacks becomes its last one, as addMonths does for Gregorian dates:
        // the 31st of month 6 leads to the 30th of month 7.
        return Jalali::toGregorian(year, month, std::min(j.day, Jalali::monthLength(year, month)));
    };
    switch (key) {
        case Qt::Key_Left:
            return from.addDays(mirrored ? 1 : -1);
        case Qt::Key_Right:
            return from.addDays(mirrored ? -1 : 1);
        case Qt::Key_Up:
            return from.addDays(-7);
        case Qt::Key_Down:
            return from.addDays(7);
        case Qt::Key_PageUp:
            return byMonths(-1);
        case Qt::Key_PageDown:
            return byMonths(1);
        case Qt::Key_Home:
            return from.addDays(-intoWeek);
        case Qt::Key_End:
            return from.addDays(6 - intoWeek);
        default:
            return from;
    }
}

// Must follow the same order as keyedDay, or the keys would move from another cell than the
// focused one.
QDate DatePickerModel::keyboardAnchor() const {
    const int chosen = selectedDay();
    if (chosen > 0) return dateOf(chosen);
    const QDate now = today();
    const QDate first = dateOf(1);
    if (now >= first && now <= dateOf(daysInMonth())) return now;
    return first;
}

int DatePickerModel::keyedDay() const {
    const int chosen = selectedDay();
    if (chosen > 0) return chosen;
    const QDate now = today();
    for (int day = 1, n = daysInMonth(); day <= n; ++day) {
        if (dateOf(day) == now) return day;
    }
    return 1;
}

bool DatePickerModel::moveByKey(int key, bool mirrored) {
    static const QList<int> kKeys{Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,   Qt::Key_Down,
                                  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
    // dayAfterKey returns its start for an unknown key, so without this test any key would choose
    // the anchor day.
    if (!kKeys.contains(key)) return false;
    const QDate target = dayAfterKey(keyboardAnchor(), key, mirrored, m_jalali, firstDayOfWeek());
    if (m_jalali) {
        const JalaliDate j = Jalali::fromGregorian(target);
        if (j.year < Jalali::kFirstYear || j.year > Jalali::kLastYear) return true;
        showYearMonth(j.year, j.month);
    } else {
        // Past the range's ends the key is still the grid's: it just stays.
        if (target < kFirstGregorian || target > kLastGregorian) return true;
        showYearMonth(target.year(), target.month());
    }
    // Compared with the chosen day, not the anchor: Home on the first day of a week moves nowhere,
    // yet chooses that day if none was chosen.
    if (target != m_selected) {
        m_selected = target;
        emit selectionChanged();
    }
    return true;
}

#include "moc_date_picker_model.cpp"
