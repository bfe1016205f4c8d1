#include "core/utils/jalali.h"

#include <array>

namespace {

// Jalali years at which the 33-year leap cycle is broken (Borkowski).
constexpr std::array<int, 20> kBreaks = {-61,  9,    38,   199,  426,  686,  756,
                                         818,  1111, 1181, 1210, 1635, 2060, 2097,
                                         2192, 2262, 2324, 2394, 2456, 3178};

// Truncating division and remainder, as the published algorithm uses them.
constexpr int tdiv(int a, int b) {
    return a / b;
}
constexpr int tmod(int a, int b) {
    return a % b;
}

struct YearInfo {
    int gregorianYear;  // the Gregorian year in which Farvardin 1 falls
    int march;          // the March day of Farvardin 1
    int leap;           // years since the last leap year; 0 means a leap year
};

YearInfo yearInfo(int jy) {
    const int gy = jy + 621;
    int leapJ = -14;
    int jp = kBreaks.front();
    int jump = 0;
    for (std::size_t i = 1; i < kBreaks.size(); ++i) {
        const int jm = kBreaks[i];
        jump = jm - jp;
        if (jy < jm) break;
        leapJ += tdiv(jump, 33) * 8 + tdiv(tmod(jump, 33), 4);
        jp = jm;
    }
    int n = jy - jp;

    // Leap years from AD 621 to the start of this Jalali year, in both calendars.
    leapJ += tdiv(n, 33) * 8 + tdiv(tmod(n, 33) + 3, 4);
    if (tmod(jump, 33) == 4 && jump - n == 4) leapJ += 1;
    const int leapG = tdiv(gy, 4) - tdiv((tdiv(gy, 100) + 1) * 3, 4) - 150;
    const int march = 20 + leapJ - leapG;

    if (jump - n < 6) n = n - jump + tdiv(jump + 4, 33) * 33;
    int leap = tmod(tmod(n + 1, 33) - 1, 4);
    if (leap == -1) leap = 4;
    return {gy, march, leap};
}

qint64 farvardinFirst(const YearInfo& info) {
    return QDate(info.gregorianYear, 3, info.march).toJulianDay();
}

}  // namespace

bool Jalali::isLeapYear(int jy) {
    return yearInfo(jy).leap == 0;
}

int Jalali::monthLength(int jy, int jm) {
    if (jm <= 6) return 31;
    if (jm <= 11) return 30;
    return isLeapYear(jy) ? 30 : 29;
}

qint64 Jalali::julianDay(int jy, int jm, int jd) {
    // Months before jm: 31 days each up to Shahrivar, 30 after.
    return farvardinFirst(yearInfo(jy)) + (jm - 1) * 31 - tdiv(jm, 7) * (jm - 7) + jd - 1;
}

JalaliDate Jalali::fromJulianDay(qint64 jdn) {
    const int gy = QDate::fromJulianDay(jdn).year();
    int jy = gy - 621;
    const YearInfo info = yearInfo(jy);
    auto k = static_cast<int>(jdn - farvardinFirst(info));
    if (k >= 0) {
        if (k <= 185) return {jy, 1 + tdiv(k, 31), tmod(k, 31) + 1};
        k -= 186;
    } else {
        // Before Farvardin 1 of this Gregorian year: the end of the previous Jalali year.
        jy -= 1;
        k += 179;
        if (info.leap == 1) k += 1;
    }
    return {jy, 7 + tdiv(k, 30), tmod(k, 30) + 1};
}

JalaliDate Jalali::fromGregorian(const QDate& date) {
    return fromJulianDay(date.toJulianDay());
}

QDate Jalali::toGregorian(int jy, int jm, int jd) {
    return QDate::fromJulianDay(julianDay(jy, jm, jd));
}
