#pragma once

#include <QString>

// Typed digits and Iranian mobile numbers. Users type Latin, Persian (U+06F0..)
// or Arabic-Indic (U+0660..) digits and mobile numbers in many forms; these
// reduce them to one.
class Digits {
  public:
    // Persian and Arabic-Indic digits become Latin ones; everything else stays.
    [[nodiscard]] static QString toLatin(const QString& text);
    [[nodiscard]] static QString latinDigits(const QString& text) { return toLatin(text); }
    // Latin digits become Persian ones; everything else stays.
    [[nodiscard]] static QString toPersian(const QString& text);
    // Only the digits of text, as Latin digits.
    [[nodiscard]] static QString digitsOnly(const QString& text);
    // An Iranian mobile number in national form (09 and nine digits) when the
    // digits can be brought to it (+98, 0098, 98, leading 0 or none), else the bare digits.
    [[nodiscard]] static QString normalizeMobile(const QString& text);
    // normalizeMobile(text) is 09 followed by nine digits.
    [[nodiscard]] static bool isValidMobile(const QString& text);

    [[nodiscard]] static bool isPersianDigit(QChar c) { return c >= u'\u06F0' && c <= u'\u06F9'; }
    [[nodiscard]] static bool isArabicIndicDigit(QChar c) {
        return c >= u'\u0660' && c <= u'\u0669';
    }
};
