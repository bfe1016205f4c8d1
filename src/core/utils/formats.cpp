/*
 * Turns numbers, money, dates and durations into display text for the language held in s_language,
 * which is "fa" until setLanguage changes it. Much of the text is first built with Latin digits
 * and then passed through faDigitsIfFa, which puts Persian ones in their place under fa. Money
 * also takes its separator, minus sign and digits from the system locale, while dates pick a
 * calendar, a month table and a word order by language. Invalid or absent dates come back as
 * kNoDate. Units for durations and file sizes are looked up through the localization code.
 */
#include "core/utils/formats.h"

#include "core/l10n/localization.h"
#include "core/utils/formats_qml.h"
#include "core/utils/jalali.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace {

using MonthTable = std::array<const char16_t *, 12>;

constexpr MonthTable kJalaliFa = {u"فروردین", u"اردیبهشت", u"خرداد", u"تیر", u"مرداد", u"شهریور",
                                  u"مهر",     u"آبان",     u"آذر",   u"دی",  u"بهمن",  u"اسفند"};
constexpr MonthTable kJalaliLatin = {u"Farvardin", u"Ordibehesht", u"Khordad", u"Tir",
                                     u"Mordad",    u"Shahrivar",   u"Mehr",    u"Aban",
                                     u"Azar",      u"Dey",         u"Bahman",  u"Esfand"};
constexpr MonthTable kGregorianTr = {u"Oca", u"Şub", u"Mar", u"Nis", u"May", u"Haz",
                                     u"Tem", u"Ağu", u"Eyl", u"Eki", u"Kas", u"Ara"};
constexpr MonthTable kGregorianFr = {u"janv.", u"févr.", u"mars",  u"avr.", u"mai",  u"juin",
                                     u"juil.", u"août",  u"sept.", u"oct.", u"nov.", u"déc."};
constexpr MonthTable kGregorianOther = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                        u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// Months count from 1 while the table counts from 0. An out-of-range month stops a debug build at
// the assertion and gives an empty string in a release build, so the table is not read past its
// ends.
QString monthOf(const MonthTable& table, int month) {
    Q_ASSERT(month >= 1 && month <= 12);
    if (month < 1 || month > 12) return {};
    return QString::fromUtf16(table[static_cast<std::size_t>(month - 1)]);
}

const MonthTable& gregorianTable(const QString& language) {
    if (language == u"tr") return kGregorianTr;
    if (language == u"fr") return kGregorianFr;
    // English, Persian and languages without a table of their own share these abbreviations.
    return kGregorianOther;
}

QString canonicalLanguage(const QString& code) {
    // QLocale knows the deprecated codes (iw, in, ji...) and region suffixes.
    const QLocale locale(code);
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage) {
        return QLocale::languageToCode(locale.language());
    }
    // QLocale did not recognise the code, so the part before the first hyphen or underscore is
    // kept in lower case: "XX_yy" would become "xx".
    return code.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
}

// Pads but does not cut: 5 becomes "05" and 100 stays "100", which clock() relies on for long hour
// counts.
QString twoDigits(qint64 value) {
    return QString::number(value).rightJustified(2, u'0');
}

// A non-negative remainder, whatever the sign of value.
qint64 floorMod(qint64 value, qint64 divisor) {
    return ((value % divisor) + divisor) % divisor;
}

}  // namespace

void Formats::setLanguage(const QString& code) {
    const QString canonical = canonicalLanguage(code);
    // Compared after canonicalising, so going from "fa" to "fa-IR" neither changes the state nor
    // makes the views re-evaluate.
    if (canonical == s_language) return;
    // Stored before the views are told, because their bindings read the language back while the
    // signal is being delivered.
    s_language = canonical;
    FormatsQml::languageWasSet();
}

QString Formats::language() {
    return s_language;
}

void Formats::setSystemLocale(const QLocale& locale) {
    s_systemLocale = locale;
}

QLocale Formats::systemLocale() {
    // Captured once and then kept, so a later change of the system's locale has no effect unless
    // setSystemLocale is called.
    if (!s_systemLocale) s_systemLocale = QLocale::system();
    return *s_systemLocale;
}

QString Formats::groupSeparator() {
    return systemLocale().groupSeparator();
}

bool Formats::isFa() {
    return s_language == u"fa";
}

QString Formats::faDigits(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        // Both digit blocks run in order from zero, so the offset carries over: '7' is 7 past '0'
        // and becomes U+06F7.
        if (c >= u'0' && c <= u'9') c = QChar(0x06F0 + (c.unicode() - u'0'));
    }
    return out;
}

QString Formats::faDigitsIfFa(const QString& text) {
    return isFa() ? faDigits(text) : text;
}

QString Formats::number(qint64 value) {
    return faDigitsIfFa(QString::number(value));
}

QString Formats::money(qint64 amount) {
    // Grouped by hand: QLocale's own grouping follows the locale's pattern
    // (12,34,567 under en_IN), while money is always "#,###".
    const QLocale locale = systemLocale();
    const QString separator = locale.groupSeparator();
    // Read as UCS-4 because a script's zero may lie outside the BMP and take two UTF-16 units. The
    // other nine digits follow the zero in Unicode, so adding 0 to 9 to it gives each of them.
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    const char32_t zeroDigit = zero.isEmpty() ? U'0' : zero.first();

    // The magnitude as unsigned, so the most negative amount does not overflow.
    quint64 magnitude =
        amount < 0 ? 0 - static_cast<quint64>(amount) : static_cast<quint64>(amount);
    // Its decimal digits, the last first.
    std::array<char32_t, 20> digits{};
    std::size_t count = 0;
    // The body runs at least once, so an amount of 0 still yields one digit.
    do {
        digits[count++] = zeroDigit + static_cast<char32_t>(magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    QString out;
    // Two units for each digit leave room for surrogate pairs; the rest is for separators and the
    // sign.
    out.reserve(qsizetype(2 * count + (count / 3) * separator.size() + 2));
    if (amount < 0) out += locale.negativeSign();
    // Walks from the highest digit down; i is also the number of digits still to its right. For
    // 1234567 separators go in at i = 5 and i = 2, giving "1,234,567" with a comma. The test i + 1
    // < count keeps 123456 from starting with one.
    for (std::size_t i = count; i-- > 0;) {
        // A separator before every group of three from the right.
        if (i + 1 < count && (i + 1) % 3 == 0) out += separator;
        const char32_t d = digits[i];
        if (QChar::requiresSurrogates(d)) {
            out += QChar(QChar::highSurrogate(d));
            out += QChar(QChar::lowSurrogate(d));
        } else {
            out += QChar(static_cast<char16_t>(d));
        }
    }
    // Changes only Latin digits, so digits the locale supplied in another script stay as they are,
    // and so does the separator.
    return faDigitsIfFa(out);
}

QString Formats::date(const QDate& day) {
    if (!day.isValid()) return kNoDate;
    if (isFa()) {
        // The digits are converted after the text is assembled, which covers day and year in one
        // pass. 2024-10-05, for example, is day 14 of month 7 in 1403.
        const JalaliDate j = Jalali::fromGregorian(day);
        return faDigits(
            QStringLiteral("%1 %2 %3").arg(j.day).arg(monthOf(kJalaliFa, j.month)).arg(j.year));
    }
    const QString month = monthOf(gregorianTable(s_language), day.month());
    // Only English puts the month first; the other Gregorian languages use day, month, year.
    if (s_language == u"en")
        return QStringLiteral("%1 %2, %3").arg(month).arg(day.day()).arg(day.year());
    return QStringLiteral("%1 %2 %3").arg(day.day()).arg(month).arg(day.year());
}

QString Formats::date(const QDateTime& dateTime) {
    // Takes the calendar day in the date-time's own zone, without converting it to local time.
    return dateTime.isValid() ? date(dateTime.date()) : kNoDate;
}

QString Formats::date(const std::optional<QDateTime>& dateTime) {
    return dateTime ? date(*dateTime) : kNoDate;
}

QString Formats::shortDate(const QDate& day) {
    if (!day.isValid()) return kNoDate;
    // Long lists show the same few hundred days again and again: each day's
    // text is made once for the language.
    static QString cachedLanguage;
    // Keyed by Julian day alone, so the texts are valid for one language only and must be dropped
    // when s_language differs from cachedLanguage. A new input that affects the text would have to
    // join the key or this check.
    static QHash<qint64, QString> cached;
    if (cachedLanguage != s_language) {
        cached.clear();
        cachedLanguage = s_language;
    }
    const auto it = cached.constFind(day.toJulianDay());
    if (it != cached.cend()) return *it;
    QString text;
    if (isFa()) {
        const JalaliDate j = Jalali::fromGregorian(day);
        text = faDigits(QStringLiteral("%1 %2").arg(j.day).arg(monthOf(kJalaliFa, j.month)));
    } else {
        const QString month = monthOf(gregorianTable(s_language), day.month());
        text = s_language == u"en" ? QStringLiteral("%1 %2").arg(month).arg(day.day())
                                   : QStringLiteral("%1 %2").arg(day.day()).arg(month);
    }
    // Bounds the memory: at 4096 days the whole cache is emptied and refills as days are asked for
    // again.
    if (cached.size() >= 4096) cached.clear();
    cached.insert(day.toJulianDay(), text);
    return text;
}

QString Formats::shortDate(const QDateTime& dateTime) {
    return dateTime.isValid() ? shortDate(dateTime.date()) : kNoDate;
}

QString Formats::shortDate(const std::optional<QDateTime>& dateTime) {
    return dateTime ? shortDate(*dateTime) : kNoDate;
}

// The jalali flag picks the calendar whatever the language, unlike date(), where the language
// decides.
QString Formats::monthName(int month, bool jalali) {
    if (!jalali) return monthOf(gregorianTable(s_language), month);
    return monthOf(isFa() ? kJalaliFa : kJalaliLatin, month);
}

QString Formats::duration(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    // What is left after the whole hours, in minutes: 7500 seconds are 2 hours and 300 seconds, so
    // 5 minutes. A duration of 59 seconds shows 0 minutes.
    const qint64 minutes = floorMod(seconds, 3600) / 60;
    const auto *l10n = &localizationProvider();
    const QString minuteUnit = l10n->t(QStringLiteral("common.minute_short"));
    if (hours < 1) return faDigitsIfFa(QString::number(minutes) + minuteUnit);
    return faDigitsIfFa(QString::number(hours) + l10n->t(QStringLiteral("common.hour_short")) +
                        u' ' + QString::number(minutes) + minuteUnit);
}

QString Formats::clock(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = floorMod(seconds, 3600) / 60;
    // 3723 seconds split into 1 hour, 2 minutes and 3 seconds, shown as "01:02:03".
    const qint64 secs = floorMod(seconds, 60);
    return faDigitsIfFa(twoDigits(hours) + u':' + twoDigits(minutes) + u':' + twoDigits(secs));
}

QString Formats::time(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return kNoDate;
    const QTime t = dateTime.time();
    return faDigitsIfFa(twoDigits(t.hour()) + u':' + twoDigits(t.minute()));
}

QString Formats::percent(qint64 value) {
    // Under fa the sign is the Arabic percent sign, U+066A; documentPercent swaps it for the ASCII
    // one.
    if (isFa()) return faDigits(QString::number(value)) + u'\u066A';
    // Turkish writes the sign first, French after a no-break space.
    if (s_language == u"tr")
        return (value < 0 ? QStringLiteral("-%") : QStringLiteral("%")) +
               QString::number(value).remove(u'-');
    // The minus sign has to stand before the percent sign in Turkish, so it is written by hand and
    // removed from the number: -45 gives "-%45".
    if (s_language == u"fr") return QString::number(value) + QStringLiteral("\u00A0%");
    return QString::number(value) + u'%';
}

QString Formats::documentPercent(qint64 value) {
    return isFa() ? faDigits(QString::number(value)) + u'%' : percent(value);
}

QString Formats::colon() {
    return s_language == u"fr" ? QStringLiteral("\u00A0: ") : QStringLiteral(": ");
}

QString Formats::listSeparator() {
    return isFa() ? QStringLiteral("\u060C ") : QStringLiteral(", ");
}

QString Formats::endColon() {
    return s_language == u"fr" ? QStringLiteral("\u00A0:") : QStringLiteral(":");
}

QString Formats::unitSpace() {
    return s_language == u"fr" ? QStringLiteral("\u00A0") : QStringLiteral(" ");
}

QString Formats::fileSize(qint64 n) {
    // The decimal sign follows the localization provider's language, while the digits and the
    // space before the unit follow s_language.
    const QString language = localizationProvider().language();
    QString figure;
    const char *unit = "common.size_b";
    if (n >= 1'048'576) {
        // Formatted with one decimal and a '.', which is then replaced: 1'572'864 bytes give "1.5"
        // before the replacement.
        figure = QString::number(double(n) / 1'048'576.0, 'f', 1);
        // The language's decimal sign: the Persian one (U+066B) under fa.
        figure.replace(u'.', language == QLatin1String("fa") ? QString(QChar(0x066B))
                                                             : QLocale(language).decimalPoint());
        unit = "common.size_mb";
    } else if (n >= 1024) {
        // Rounded to a whole number, with halves going up: 1536 bytes are 1.5 and show as 2.
        figure = QString::number(qint64(std::round(double(n) / 1024.0)));
        unit = "common.size_kb";
    } else {
        figure = QString::number(n);
    }
    return Formats::faDigitsIfFa(figure) + Formats::unitSpace() + Localization::text(unit);
}

QString Formats::isolateLtr(const QString& text) {
    // Empty text stays empty instead of becoming a pair of invisible control characters.
    if (text.isEmpty()) return text;
    // LRE … PDF rather than the isolates: the app's fonts have these two,
    // so neither the window nor a PDF falls back to another font for them.
    return QChar(0x202A) + text + QChar(0x202C);
}

QString Formats::bidiSafe(const QString& text) {
    return isFa() ? isolateLtrRuns(text) : text;
}

QString Formats::isolateLtrRuns(const QString& text) {
    // Runs of digits and Latin letters joined by hyphens, and a signed amount
    // ("+15,000", "\u22122.5", or a hyphen-minus as the client statement
    // writes it, where no word stands right before it), whose sign stays
    // before its digits as the window shows it.
    static const QRegularExpression run([] {
        // Latin, Persian and Arabic-Indic digits all count, so a run is found whether or not its
        // digits were converted first.
        const QString digit = QStringLiteral("0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}");
        const QString word = QStringLiteral("A-Za-z") + digit;
        // The first alternative needs at least one hyphen between word characters, as in
        // "1405-0001". The second needs a digit right after the sign and ends on a digit, so in
        // "+15,000, paid" the comma after the amount stays outside. The lookbehinds keep a sign
        // that directly follows a word from being read as the start of an amount.
        return QStringLiteral(
                   "[%1]+(?:-[%1]+)+|(?:(?<![%1])[+\\x{2212}]|(?<![\\p{L}\\p{N}])-)[%2]"
                   "(?:[%2,.\\x{066B}\\x{066C}]*[%2])?")
            .arg(word, digit);
    }());
    QString out;
    qsizetype from = 0;
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the text between the previous run and this one unchanged.
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += isolateLtr(m.captured());
        from = m.capturedEnd();
    }
    // A match is never empty, so from is still 0 only when nothing matched, and the text can be
    // returned as it came.
    if (from == 0) return text;
    out += QStringView(text).mid(from);
    return out;
}
