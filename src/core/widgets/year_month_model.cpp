/*
 * Holds the given year and month, the year on show and the month the keys have moved to, and
 * derives both grids from them on each read. Every change of state is announced by the one signal
 * changed, on which all properties are read again. Key moves act on whichever grid is open and,
 * like stepYear and chooseYear, stay between firstYear and lastYear. The clamped key moves stop at
 * the limits, while the other two ignore a year outside them.
 */
#include "core/widgets/year_month_model.h"

#include "core/widgets/picker_texts.h"

#include <QVariantMap>

#include <algorithm>

namespace {
constexpr int kMonthColumns = 3;
constexpr int kYearColumns = 4;
}  // namespace

YearMonthModel::YearMonthModel(QObject *parent) : QObject(parent) {}

// The stored years are not converted, so the given year has to be set in the matching calendar
// too.
void YearMonthModel::setJalali(bool jalali) {
    if (jalali == m_jalali) return;
    m_jalali = jalali;
    emit changed();
}

void YearMonthModel::setGivenYear(int year) {
    // Both are compared because the user may have moved to another year: giving the same year
    // again must still bring it back on show.
    if (year == m_givenYear && year == m_year) return;
    m_givenYear = year;
    m_year = year;
    emit changed();
}

void YearMonthModel::setGivenMonth(int month) {
    if (month == m_givenMonth) return;
    m_givenMonth = month;
    emit changed();
}

int YearMonthModel::firstYear() const {
    // A given year outside the usual range widens it: 2010 makes the Gregorian grid start at 2010
    // instead of 2015.
    return std::min(m_givenYear, m_jalali ? 1393 : 2015);
}

int YearMonthModel::lastYear() const {
    return std::max(m_givenYear, m_jalali ? 1420 : 2040);
}

QString YearMonthModel::yearTitle() const {
    return PickerTexts::number(m_year);
}

QVariantList YearMonthModel::months() const {
    QVariantList out;
    for (int m = 1; m <= 12; ++m) {
        out.append(
            QVariantMap{{QStringLiteral("month"), m},
                        {QStringLiteral("name"), PickerTexts::monthName(m_jalali, m)},
                        {QStringLiteral("highlighted"), m == m_givenMonth && m_year == m_givenYear},
                        {QStringLiteral("keyed"), m == keyMonth()}});
    }
    return out;
}

QVariantList YearMonthModel::years() const {
    QVariantList out;
    for (int y = firstYear(), last = lastYear(); y <= last; ++y) {
        // The highlight follows the year on show, not the given one, so it moves along with the
        // keys.
        out.append(QVariantMap{{QStringLiteral("year"), y},
                               {QStringLiteral("text"), PickerTexts::number(y)},
                               {QStringLiteral("highlighted"), y == m_year}});
    }
    return out;
}

int YearMonthModel::keyMonth() const {
    if (m_keyMonth > 0) return m_keyMonth;
    return m_year == m_givenYear ? m_givenMonth : 1;
}

void YearMonthModel::stepYear(int delta) {
    // A step too far is dropped whole: from 2039 with a last year of 2040, +5 does nothing. A
    // month already moved to by key stays keyed in the new year.
    const int target = m_year + delta;
    if (target < firstYear() || target > lastYear() || target == m_year) return;
    m_year = target;
    emit changed();
}

bool YearMonthModel::moveByKey(int key, bool mirrored) {
    const int forward = mirrored ? Qt::Key_Left : Qt::Key_Right;
    const int back = mirrored ? Qt::Key_Right : Qt::Key_Left;
    if (m_yearGridOpen) {
        int target = m_year;
        if (key == forward)
            target += 1;
        else if (key == back)
            target -= 1;
        else if (key == Qt::Key_Down)
            target += kYearColumns;
        else if (key == Qt::Key_Up)
            target -= kYearColumns;
        else if (key == Qt::Key_Home)
            target = firstYear();
        else if (key == Qt::Key_End)
            target = lastYear();
        else
            return false;
        // At the grid's ends the key is still the grid's: it just stays.
        target = std::clamp(target, firstYear(), lastYear());
        // Down from 2039 aims at 2043 and is held at 2040; a second Down changes nothing and emits
        // nothing.
        if (target != m_year) {
            m_year = target;
            emit changed();
        }
        return true;
    }
    // Counted in months from the first month of the first year, so that a
    // move past December goes on into January.
    int at = (m_year - firstYear()) * 12 + keyMonth() - 1;
    if (key == forward)
        at += 1;
    else if (key == back)
        at -= 1;
    else if (key == Qt::Key_Down)
        at += kMonthColumns;
    else if (key == Qt::Key_Up)
        at -= kMonthColumns;
    else if (key == Qt::Key_PageDown)
        at += 12;
    else if (key == Qt::Key_PageUp)
        at -= 12;
    else if (key == Qt::Key_Home)
        at -= keyMonth() - 1;
    else if (key == Qt::Key_End)
        at += 12 - keyMonth();
    else
        return false;
    // The upper bound is December of the last year: for 2015 to 2040 it is 25 * 12 + 11 = 311.
    // Page Up from June 2015 gives 5 - 12 = -7, held at 0, which is January 2015. With no negative
    // left, the division and remainder below give a valid year and month.
    at = std::clamp(at, 0, (lastYear() - firstYear()) * 12 + 11);
    // With 2015 as first year, December 2025 stands at 10 * 12 + 11 = 131. One month forward is
    // 132, so 132 / 12 = 11 gives 2026 and the remainder 0 gives January.
    const int year = firstYear() + at / 12;
    const int month = at % 12 + 1;
    // Compared with keyMonth() rather than the field, so a move that ends where it began leaves
    // the field at 0 and still following the given month.
    if (year != m_year || month != keyMonth()) {
        m_year = year;
        m_keyMonth = month;
        emit changed();
    }
    return true;
}

QVariant YearMonthModel::chooseKeyed() {
    if (m_yearGridOpen) {
        chooseYear(m_year);
        // The invalid QVariant tells the caller that no month has been chosen yet; chooseYear has
        // gone back to the month grid.
        return {};
    }
    return QVariantList{m_year, keyMonth()};
}

void YearMonthModel::toggleYearGrid() {
    // Forgets the month moved to by key, so the month grid opens again on the given month, or on
    // the first in another year.
    m_keyMonth = 0;
    m_yearGridOpen = !m_yearGridOpen;
    emit changed();
}

void YearMonthModel::chooseYear(int year) {
    if (year < firstYear() || year > lastYear()) return;
    m_year = year;
    m_yearGridOpen = false;
    m_keyMonth = 0;
    // Emitted even for the same year, since the grid may have closed.
    emit changed();
}

#include "moc_year_month_model.cpp"
