#include "year_month_model.h"

#include "picker_texts.h"

#include <QVariantMap>

YearMonthModel::YearMonthModel(QObject *parent) : QObject(parent) {}

void YearMonthModel::setJalali(bool jalali) {
    if (jalali == m_jalali) return;
    m_jalali = jalali;
    emit changed();
}

void YearMonthModel::setGivenYear(int year) {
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
        out.append(QVariantMap{
            {QStringLiteral("month"), m},
            {QStringLiteral("name"), PickerTexts::monthName(m_jalali, m)},
            {QStringLiteral("highlighted"), m == m_givenMonth && m_year == m_givenYear}});
    }
    return out;
}

QVariantList YearMonthModel::years() const {
    QVariantList out;
    for (int y = firstYear(), last = lastYear(); y <= last; ++y) {
        out.append(QVariantMap{{QStringLiteral("year"), y},
                               {QStringLiteral("text"), PickerTexts::number(y)},
                               {QStringLiteral("highlighted"), y == m_year}});
    }
    return out;
}

void YearMonthModel::stepYear(int delta) {
    const int target = m_year + delta;
    if (target < firstYear() || target > lastYear() || target == m_year) return;
    m_year = target;
    emit changed();
}

void YearMonthModel::toggleYearGrid() {
    m_yearGridOpen = !m_yearGridOpen;
    emit changed();
}

void YearMonthModel::chooseYear(int year) {
    if (year < firstYear() || year > lastYear()) return;
    m_year = year;
    m_yearGridOpen = false;
    emit changed();
}
