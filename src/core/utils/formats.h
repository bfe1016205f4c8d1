#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The one text form of numbers, money, dates, durations, clocks and
// percentages for every screen, document and export.
//
// It follows the interface language (not the device's): under fa, Persian
// digits and Jalali dates with Persian month names; under en, tr and fr,
// Latin digits and Gregorian dates. Money is grouped with the number symbols
// of the locale the operating system reported at start, whatever the
// interface language.
//
// The language and the system locale are injected (Localization calls
// setLanguage on every switch; main captures the system locale), so tests pin
// both. Everything else is a pure function of the arguments.
class Formats {
  public:
    // Canonicalised ("fa-IR" and "fa_IR" read as "fa", "iw" as "he"). Default "fa".
    static void setLanguage(const QString& code);
    [[nodiscard]] static QString language();
    // The OS locale whose group separator, digits and minus sign money uses.
    // Captured from QLocale::system() on first use when nobody set it.
    static void setSystemLocale(const QLocale& locale);
    [[nodiscard]] static QLocale systemLocale();
    // The captured locale's group separator ("," for en, "٬" for fa, U+202F for fr).
    [[nodiscard]] static QString groupSeparator();

    [[nodiscard]] static bool isFa();
    // Latin digits to Persian ones; Persian and Arabic-Indic digits stay.
    [[nodiscard]] static QString faDigits(const QString& text);
    [[nodiscard]] static QString faDigitsIfFa(const QString& text);

    // Plain decimal, no grouping.
    [[nodiscard]] static QString number(qint64 value);
    // Grouped in threes, no currency word: callers append " " + "common.toman".
    [[nodiscard]] static QString money(qint64 amount);

    // "۵ مهر ۱۴۰۳" (fa), "Oct 5, 2024" (en), "5 oct. 2024" (fr), "5 Eki 2024" (tr).
    // Only the calendar day counts; no date (or an invalid one) gives "—".
    [[nodiscard]] static QString date(const QDate& day);
    [[nodiscard]] static QString date(const QDateTime& dateTime);
    [[nodiscard]] static QString date(const std::optional<QDateTime>& dateTime);
    // Day and month without the year: "۵ مهر", "Oct 5", "5 oct.".
    [[nodiscard]] static QString shortDate(const QDate& day);
    [[nodiscard]] static QString shortDate(const QDateTime& dateTime);
    [[nodiscard]] static QString shortDate(const std::optional<QDateTime>& dateTime);

    // month is 1 to 12. Jalali: the Persian name under fa, else the Latin
    // transliteration (Mehr). Gregorian: the abbreviation of the language's
    // row (the English one under fa).
    [[nodiscard]] static QString monthName(int month, bool jalali = true);

    // "2h 5m" with the translated short units; seconds are dropped.
    [[nodiscard]] static QString duration(qint64 seconds);
    // "01:02:03"; hours grow past two digits ("100:00:00").
    [[nodiscard]] static QString clock(qint64 seconds);
    // The date-time's own hour and minute, "09:05" (no zone conversion); "—" when invalid.
    [[nodiscard]] static QString time(const QDateTime& dateTime);
    // "45%", or "۴۵٪" under fa.
    [[nodiscard]] static QString percent(qint64 value);
    // The percent as documents write it: the ASCII sign after Persian digits
    // under fa ("۴۵%"), the language's own form elsewhere ("%45", "45 %").
    [[nodiscard]] static QString documentPercent(qint64 value);
    // What joins a label to its value: ": ", under fr with a no-break space
    // before the colon ("Reçu : 4 000").
    [[nodiscard]] static QString colon();
    // What joins the parts of a list ("Paid, 4,000"): the Arabic comma under
    // fa ("پرداخت‌شده، ۴٬۰۰۰").
    [[nodiscard]] static QString listSeparator();
    // The colon that ends a heading line ("Pay to:", "Payer à :").
    [[nodiscard]] static QString endColon();
    // The blank between a figure and its unit ("100,0 Mo"): under fr a
    // no-break space, so a wrapping line never leaves the unit alone.
    [[nodiscard]] static QString unitSpace();
    // A size in bytes as the interface writes it: the language's units
    // ("common.size_b", "_kb", "_mb"), its decimal sign and its digits.
    [[nodiscard]] static QString fileSize(qint64 bytes);

    // A left-to-right run (an invoice number, a phone's groups) kept whole
    // and in order inside a sentence of either direction: between Persian
    // words, "1405-0001" would otherwise read "0001-1405".
    [[nodiscard]] static QString isolateLtr(const QString& text);
    // The same for every run of digits and Latin letters joined by hyphens,
    // and for every amount led by "+" or "\u2212", inside text, as a
    // right-to-left PDF line needs.
    [[nodiscard]] static QString isolateLtrRuns(const QString& text);
    // A text for the window: isolateLtrRuns under right to left, else as is.
    [[nodiscard]] static QString bidiSafe(const QString& text);

    static inline const QString kNoDate = QStringLiteral("\u2014");

  private:
    static inline QString s_language = QStringLiteral("fa");
    static inline std::optional<QLocale> s_systemLocale;
};
