#pragma once

#include <QDate>
#include <QtGlobal>

// A day of the Jalali (Solar Hijri) calendar.
struct JalaliDate {
    int year;
    int month;
    int day;

    friend bool operator==(const JalaliDate&, const JalaliDate&) = default;
};

// Jalali <-> Gregorian conversion after Borkowski's break-year algorithm,
// valid for Jalali years -61 to 3177. Our own code on purpose: Qt's built-in
// Jalali calendar uses another leap rule and disagrees from 1436 on.
//
// Months 1 to 6 have 31 days, 7 to 11 have 30, month 12 has 30 in a leap year
// and 29 otherwise. Out-of-range days and months are normalised by day count
// (day 31 of Mehr is 1 Aban), which the date ranges rely on.
class Jalali {
  public:
    [[nodiscard]] static JalaliDate fromGregorian(const QDate& date);
    [[nodiscard]] static QDate toGregorian(int jy, int jm, int jd);
    [[nodiscard]] static QDate toGregorian(const JalaliDate& date) {
        return toGregorian(date.year, date.month, date.day);
    }
    [[nodiscard]] static bool isLeapYear(int jy);
    // 29 to 31; jm must be 1 to 12.
    [[nodiscard]] static int monthLength(int jy, int jm);
    // The Julian day number of a Jalali date (the same count as QDate::toJulianDay).
    [[nodiscard]] static qint64 julianDay(int jy, int jm, int jd);
    [[nodiscard]] static JalaliDate fromJulianDay(qint64 jdn);

    static constexpr int kFirstYear = -61;
    static constexpr int kLastYear = 3177;
};
