/*
 * Checks the text shown for numbers, money, dates, durations and percentages in Persian, English,
 * Turkish and French, and the marks that keep left-to-right pieces in order inside Persian text.
 * Two process-wide settings steer the results: the interface language, and the system locale from
 * which money takes its symbols. init() puts both back to Persian and US English before each test,
 * and a test then sets its own. Most tests are tables with a language, a value and the exact
 * expected text, including no-break spaces that look like ordinary ones.
 */
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "support/test_main.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace tst_formats {

namespace {

// Pins the interface language of both Formats and the translations.
void givenLanguage(const QString& code) {
    // The two are separate settings. languageCodesAreCanonicalised changes only the first, and
    // init() brings them together again for the next row.
    Formats::setLanguage(code);
    localizationProvider().setLanguage(code);
}

// Groups with a comma and writes Latin digits, which is why the expected amounts have commas in
// all four languages unless a row picks another system.
const QLocale kEnglishSystem(QLocale::English, QLocale::UnitedStates);

}  // namespace

class TestFormats : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void languageCodesAreCanonicalised_data();
    void languageCodesAreCanonicalised();
    void faDigitsReplacesOnlyLatinDigits();
    void number_data();
    void number();
    void money_data();
    void money();
    void moneyUsesTheSystemLocaleSymbols_data();
    void moneyUsesTheSystemLocaleSymbols();
    void date_data();
    void date();
    void shortDate_data();
    void shortDate();
    void missingDatesShowADash_data();
    void missingDatesShowADash();
    void monthName_data();
    void monthName();
    void persianMonthNamesUseThePersianYeh();
    void duration_data();
    void duration();
    void clock_data();
    void clock();
    void time_data();
    void time();
    void ltrRunsAreIsolated_data();
    void ltrRunsAreIsolated();
    void percent_data();
    void percent();
    void colonFollowsTheLanguage_data();
    void colonFollowsTheLanguage();

  private:
    // Receives the settings written during the tests. The directory is deleted with the test
    // object, so nothing is left in the user's own configuration.
    QTemporaryDir m_settings;
};

// The names and the path decide where QSettings reads and writes, so they are set before init() on
// the localization provider.
void TestFormats::initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("KorvaltTest"));
    QCoreApplication::setApplicationName(QStringLiteral("KorvaltFormatsTest"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    localizationProvider().init();
}

// Runs before every row, not just every test, so a row of moneyUsesTheSystemLocaleSymbols cannot
// leave its locale to the next.
void TestFormats::init() {
    Formats::setSystemLocale(kEnglishSystem);
    givenLanguage(QStringLiteral("fa"));
}

// The last test leaves its own language behind; this returns both settings to Persian.
void TestFormats::cleanupTestCase() {
    givenLanguage(QStringLiteral("fa"));
}

// A region is cut off whether it follows an underscore or a hyphen, and the old code iw becomes
// he. Code that compares the language can therefore rely on the short form.
void TestFormats::languageCodesAreCanonicalised_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("fa") << "fa"
                        << "fa";
    QTest::newRow("with a region, underscore") << "fa_IR"
                                               << "fa";
    QTest::newRow("with a region, hyphen") << "fa-IR"
                                           << "fa";
    QTest::newRow("deprecated Hebrew code") << "iw"
                                            << "he";
    QTest::newRow("en_US") << "en_US"
                           << "en";
}

void TestFormats::languageCodesAreCanonicalised() {
    QFETCH(QString, code);
    QFETCH(QString, canonical);
    Formats::setLanguage(code);
    QCOMPARE(Formats::language(), canonical);
    QCOMPARE(Formats::isFa(), canonical == u"fa");
}

void TestFormats::faDigitsReplacesOnlyLatinDigits() {
    QCOMPARE(Formats::faDigits(u"0123456789"_qs), u"۰۱۲۳۴۵۶۷۸۹"_qs);
    QCOMPARE(Formats::faDigits(u"a1 ٢۳,4"_qs), u"a۱ ٢۳,۴"_qs);
    givenLanguage(QStringLiteral("en"));
    QCOMPARE(Formats::faDigitsIfFa(u"12"_qs), u"12"_qs);
    givenLanguage(QStringLiteral("fa"));
    QCOMPARE(Formats::faDigitsIfFa(u"12"_qs), u"۱۲"_qs);
}

// Plain numbers are never grouped here, unlike money: 1234567 stays in one piece. The sign is a
// hyphen-minus in front, also before Persian digits.
void TestFormats::number_data() {
    QTest::addColumn<QString>("language");
    // QtTest requires a streamed value to have exactly the column's type, so literals are wrapped
    // in qint64; a plain string literal is stored as a QString.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fa zero") << "fa" << qint64(0) << u"۰"_qs;
    QTest::newRow("fa negative") << "fa" << qint64(-42) << u"-۴۲"_qs;
    QTest::newRow("en, no grouping") << "en" << qint64(1234567) << u"1234567"_qs;
    QTest::newRow("tr negative") << "tr" << qint64(-5) << u"-5"_qs;
    QTest::newRow("fr") << "fr" << qint64(3) << u"3"_qs;
}

void TestFormats::number() {
    QFETCH(QString, language);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::number(value), text);
}

// Groups of three are counted from the right: 1234567 splits into 1, 234 and 567, 1000 into 1 and
// 000, and 999 needs no separator. The sign stands before the first group and takes no part in the
// count.
void TestFormats::money_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("en million") << "en" << qint64(1234567) << u"1,234,567"_qs;
    QTest::newRow("fa million: the system's separator, Persian digits")
        << "fa" << qint64(1234567) << u"۱,۲۳۴,۵۶۷"_qs;
    QTest::newRow("en zero") << "en" << qint64(0) << u"0"_qs;
    QTest::newRow("fa zero") << "fa" << qint64(0) << u"۰"_qs;
    QTest::newRow("three digits, no separator") << "en" << qint64(999) << u"999"_qs;
    QTest::newRow("four digits") << "tr" << qint64(1000) << u"1,000"_qs;
    QTest::newRow("en negative") << "en" << qint64(-1234) << u"-1,234"_qs;
    QTest::newRow("fa negative") << "fa" << qint64(-1000000) << u"-۱,۰۰۰,۰۰۰"_qs;
    // The smallest qint64 has no positive counterpart: negating -9223372036854775808 overflows. An
    // implementation that formats the absolute value must treat this amount with care.
    QTest::newRow("the most negative amount")
        << "fr" << std::numeric_limits<qint64>::min() << u"-9,223,372,036,854,775,808"_qs;
}

void TestFormats::money() {
    QFETCH(QString, language);
    QFETCH(qint64, amount);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::money(amount), text);
}

// Separator, sign and digits come from the system locale, and the language then adds one step:
// under Persian, Latin digits are replaced. So a German system gives 1.234.567 and the Persian
// interface turns its digits but keeps the dots.
void TestFormats::moneyUsesTheSystemLocaleSymbols_data() {
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    // The digits are Persian although the language is English, because they belong to the system
    // locale.
    QTest::newRow("Persian system") << "fa_IR"
                                    << "en" << qint64(1234567) << u"۱٬۲۳۴٬۵۶۷"_qs << u"٬"_qs;
    // This locale's minus is U+2212 preceded by the invisible left-to-right mark U+200E, so the
    // expected text is spelled with escapes.
    QTest::newRow("Persian system, negative")
        << "fa_IR"
        << "fa" << qint64(-1234) << u"\u200E\u2212۱٬۲۳۴"_qs << u"٬"_qs;
    // Qt itself would write 12,34,567 for India; money always groups in threes.
    QTest::newRow("Indian English system") << "en_IN"
                                           << "en" << qint64(1234567) << u"1,234,567"_qs << u","_qs;
    QTest::newRow("German system, fa language")
        << "de_DE"
        << "fa" << qint64(1234567) << u"۱.۲۳۴.۵۶۷"_qs << u"."_qs;
    // The French separator is U+202F, a narrow no-break space, which keeps an amount from breaking
    // across lines.
    QTest::newRow("French system")
        << "fr_FR"
        << "fr" << qint64(1234567) << u"1\u202F234\u202F567"_qs << u"\u202F"_qs;
    // The digits are Arabic-Indic already, and the Persian step touches only Latin ones, so they
    // stay as the system writes them.
    QTest::newRow("Egyptian Arabic system keeps its digits under fa")
        << "ar_EG"
        << "fa" << qint64(1234) << u"١٬٢٣٤"_qs << u"٬"_qs;
    QTest::newRow("C locale") << "C"
                              << "en" << qint64(-1234567) << u"-1,234,567"_qs << u","_qs;
}

void TestFormats::moneyUsesTheSystemLocaleSymbols() {
    QFETCH(QString, system);
    QFETCH(QString, language);
    QFETCH(qint64, amount);
    QFETCH(QString, text);
    QFETCH(QString, separator);
    Formats::setSystemLocale(QLocale(system));
    givenLanguage(language);
    QCOMPARE(Formats::money(amount), text);
    // groupSeparator() must name the same character that money() inserted.
    QCOMPARE(Formats::groupSeparator(), separator);
}

// Persian dates use the Jalali calendar, and the other languages use the Gregorian one with their
// own month abbreviations and order. The day is not padded in any of them.
void TestFormats::date_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("text");
    // Noon is the default; rows that test the edge of a day pass their own hour.
    const auto at = [](int y, int m, int d, int h = 12, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    QTest::newRow("fa Nowruz 1403") << "fa" << at(2024, 3, 20) << u"۱ فروردین ۱۴۰۳"_qs;
    QTest::newRow("en Nowruz 1403") << "en" << at(2024, 3, 20) << u"Mar 20, 2024"_qs;
    // One minute before midnight is still the old year's last day, so the time of day must not
    // push the date forward.
    QTest::newRow("fa the eve of Nowruz, late at night")
        << "fa" << at(2024, 3, 19, 23, 59) << u"۲۹ اسفند ۱۴۰۲"_qs;
    QTest::newRow("fa Jalali leap day") << "fa" << at(2025, 3, 20, 0, 0) << u"۳۰ اسفند ۱۴۰۳"_qs;
    // Esfand 1402 began on 20 February 2024, so the 29th is its tenth day: 29 - 20 + 1 = 10.
    QTest::newRow("fa Gregorian leap day") << "fa" << at(2024, 2, 29) << u"۱۰ اسفند ۱۴۰۲"_qs;
    QTest::newRow("en Gregorian leap day") << "en" << at(2024, 2, 29) << u"Feb 29, 2024"_qs;
    QTest::newRow("fr Gregorian leap day") << "fr" << at(2024, 2, 29) << u"29 févr. 2024"_qs;
    QTest::newRow("tr Gregorian leap day") << "tr" << at(2024, 2, 29) << u"29 Şub 2024"_qs;
    QTest::newRow("fa 5 Mehr 1403") << "fa" << at(2024, 9, 26) << u"۵ مهر ۱۴۰۳"_qs;
    QTest::newRow("tr October") << "tr" << at(2024, 10, 5) << u"5 Eki 2024"_qs;
    QTest::newRow("fr December") << "fr" << at(2024, 12, 5) << u"5 déc. 2024"_qs;
    QTest::newRow("en October, no padding") << "en" << at(2024, 10, 5) << u"Oct 5, 2024"_qs;
}

void TestFormats::date() {
    QFETCH(QString, language);
    QFETCH(QDateTime, date);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::date(date), text);
    QCOMPARE(Formats::date(std::optional(date)), text);
    // The overloads for a moment, an optional moment and a bare date must agree, so the time of
    // day has no influence on the text.
    QCOMPARE(Formats::date(date.date()), text);
}

// The same form as date() without the year. The rows depend on their order: they ask for one day
// in several languages and return to earlier ones, which would expose a text remembered by date
// alone.
void TestFormats::shortDate_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("fa") << "fa" << QDate(2024, 9, 26) << u"۵ مهر"_qs;
    QTest::newRow("fa Nowruz") << "fa" << QDate(2024, 3, 20) << u"۱ فروردین"_qs;
    QTest::newRow("en") << "en" << QDate(2024, 10, 5) << u"Oct 5"_qs;
    QTest::newRow("fr") << "fr" << QDate(2024, 10, 5) << u"5 oct."_qs;
    QTest::newRow("tr") << "tr" << QDate(2024, 10, 5) << u"5 Eki"_qs;
    // The same day again in other languages: each language its own text.
    QTest::newRow("en again, after fr and tr") << "en" << QDate(2024, 10, 5) << u"Oct 5"_qs;
    QTest::newRow("fa, the same day") << "fa" << QDate(2024, 10, 5) << u"۱۴ مهر"_qs;
    QTest::newRow("fr again, after fa") << "fr" << QDate(2024, 10, 5) << u"5 oct."_qs;
    // The reverse case: the language is unchanged and the day moves on, so a text remembered by
    // language alone would still say 5.
    QTest::newRow("fr, the next day") << "fr" << QDate(2024, 10, 6) << u"6 oct."_qs;
}

void TestFormats::shortDate() {
    QFETCH(QString, language);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::shortDate(date), text);
    QCOMPARE(Formats::shortDate(std::optional(date.startOfDay())), text);
}

// One row per language, named after it, since the dash must not depend on a translation.
void TestFormats::missingDatesShowADash_data() {
    QTest::addColumn<QString>("language");
    for (const char *language : {"fa", "en", "tr", "fr"}) QTest::newRow(language) << language;
}

void TestFormats::missingDatesShowADash() {
    QFETCH(QString, language);
    givenLanguage(language);
    const QString dash = u"\u2014"_qs;
    QCOMPARE(Formats::date(std::optional<QDateTime>()), dash);
    QCOMPARE(Formats::shortDate(std::optional<QDateTime>()), dash);
    // An invalid date is treated like a missing one: both give an em dash instead of an empty or
    // broken text.
    QCOMPARE(Formats::date(QDateTime()), dash);
    QCOMPARE(Formats::shortDate(QDate()), dash);
}

// Jalali months are written in Persian script for Persian and transliterated alike for the others.
// Gregorian months follow the language, except that Persian gets the English abbreviation.
void TestFormats::monthName_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("jalali");
    QTest::addColumn<QString>("name");
    QTest::newRow("fa Jalali 1") << "fa" << 1 << true << u"فروردین"_qs;
    QTest::newRow("fa Jalali 12") << "fa" << 12 << true << u"اسفند"_qs;
    QTest::newRow("en Jalali 1") << "en" << 1 << true << u"Farvardin"_qs;
    QTest::newRow("tr Jalali 1") << "tr" << 1 << true << u"Farvardin"_qs;
    QTest::newRow("fr Jalali 7") << "fr" << 7 << true << u"Mehr"_qs;
    QTest::newRow("en Jalali 12") << "en" << 12 << true << u"Esfand"_qs;
    QTest::newRow("fa Gregorian 1 is English") << "fa" << 1 << false << u"Jan"_qs;
    QTest::newRow("en Gregorian 1") << "en" << 1 << false << u"Jan"_qs;
    QTest::newRow("tr Gregorian 1") << "tr" << 1 << false << u"Oca"_qs;
    QTest::newRow("fr Gregorian 1") << "fr" << 1 << false << u"janv."_qs;
    QTest::newRow("fr Gregorian 8") << "fr" << 8 << false << u"août"_qs;
    QTest::newRow("tr Gregorian 8") << "tr" << 8 << false << u"Ağu"_qs;
}

void TestFormats::monthName() {
    QFETCH(QString, language);
    QFETCH(int, month);
    QFETCH(bool, jalali);
    QFETCH(QString, name);
    givenLanguage(language);
    QCOMPARE(Formats::monthName(month, jalali), name);
    // Leaving out the second argument must mean the Jalali calendar.
    if (jalali) QCOMPARE(Formats::monthName(month), name);
}

// The Arabic yeh U+064A and the Persian yeh U+06CC look alike in many positions but are different
// characters, so mixing them would break searching and comparing. The names are read under the
// Persian language that init() set.
void TestFormats::persianMonthNamesUseThePersianYeh() {
    for (int month = 1; month <= 12; ++month) {
        const QString name = Formats::monthName(month);
        QVERIFY2(!name.contains(QChar(0x064A)), qPrintable(name));
    }
    // Farvardin contains a yeh, so this shows that the right character is present; the loop alone
    // would also pass for names without any yeh.
    QVERIFY(Formats::monthName(1).contains(QChar(0x06CC)));
}

// Seconds are dropped, not rounded: 3725 = 1 * 3600 + 2 * 60 + 5 gives 1h 2m, and 59 gives 0m.
// Hours are left out when zero, minutes never, and hours do not turn into days: 360000 / 3600 =
// 100.
void TestFormats::duration_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("59 s") << "en" << qint64(59) << u"0m"_qs;
    QTest::newRow("zero") << "en" << qint64(0) << u"0m"_qs;
    QTest::newRow("one hour exactly") << "en" << qint64(3600) << u"1h 0m"_qs;
    QTest::newRow("1 h 2 min 5 s") << "en" << qint64(3725) << u"1h 2m"_qs;
    QTest::newRow("2 h 5 min") << "en" << qint64(7500) << u"2h 5m"_qs;
    QTest::newRow("100 h") << "en" << qint64(360000) << u"100h 0m"_qs;
    // The space between number and unit is U+00A0, so the two stay on one line, while an ordinary
    // space between hours and minutes allows a break there.
    QTest::newRow("fa") << "fa" << qint64(3725) << u"۱\u00A0ساعت ۲\u00A0دقیقه"_qs;
    // Turkish writes a no-break space before its units, as French does.
    QTest::newRow("tr") << "tr" << qint64(3725) << u"1\u00A0sa 2\u00A0dk"_qs;
    QTest::newRow("fr minutes only") << "fr" << qint64(1500) << u"25\u00A0min"_qs;
}

void TestFormats::duration() {
    QFETCH(QString, language);
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::duration(seconds), text);
}

// Unlike duration(), this keeps the seconds and always shows three fields: 3723 = 1 * 3600 + 2 *
// 60 + 3 gives 01:02:03. Hours are padded to two digits but not limited to them, so 360000 gives
// 100:00:00.
void TestFormats::clock_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << "en" << qint64(0) << u"00:00:00"_qs;
    QTest::newRow("3723 s") << "en" << qint64(3723) << u"01:02:03"_qs;
    QTest::newRow("a second short of 100 h") << "tr" << qint64(359999) << u"99:59:59"_qs;
    QTest::newRow("100 h") << "fr" << qint64(360000) << u"100:00:00"_qs;
    QTest::newRow("fa") << "fa" << qint64(3723) << u"۰۱:۰۲:۰۳"_qs;
}

void TestFormats::clock() {
    QFETCH(QString, language);
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::clock(seconds), text);
}

void TestFormats::time_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    QTest::newRow("five past nine")
        << "en" << QDateTime(QDate(2024, 1, 1), QTime(9, 5)) << u"09:05"_qs;
    QTest::newRow("fa") << "fa" << QDateTime(QDate(2024, 1, 1), QTime(9, 5)) << u"۰۹:۰۵"_qs;
    // The 59 seconds are cut off; rounding them up would show midnight of the next day.
    QTest::newRow("before midnight")
        << "fr" << QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59)) << u"23:59"_qs;
    // Its own clock fields, whatever the local zone.
    QTest::newRow("a UTC time is not converted")
        << "en" << QDateTime(QDate(2024, 1, 1), QTime(7, 30), Qt::UTC) << u"07:30"_qs;
}

void TestFormats::time() {
    QFETCH(QString, language);
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::time(dateTime), text);
}

// In right-to-left text the parts around a hyphen or sign may be displayed in swapped order, so
// such runs are wrapped in direction marks. A run qualifies when a hyphen joins Latin letters or
// digits, as in 1405-0001, or when a sign leads a number. Words, plain numbers and lone hyphens
// stay as they are.
void TestFormats::ltrRunsAreIsolated_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The marks are U+202A, which opens a left-to-right embedding, and U+202C, which closes it.
    // They are invisible, so the expected texts are put together from these two names.
    const QString lri(QChar(0x202A)), pdi(QChar(0x202C));
    QTest::newRow("invoice number") << "فاکتور 1405-0001"
                                    << "فاکتور " + lri + "1405-0001" + pdi;
    QTest::newRow("two runs") << "A-1 و B-2" << lri + "A-1" + pdi + " و " + lri + "B-2" + pdi;
    QTest::newRow("persian digits") << "۱۴۰۵-۰۰۰۱" << lri + "۱۴۰۵-۰۰۰۱" + pdi;
    QTest::newRow("a plain number stays") << "فاکتور 12"
                                          << "فاکتور 12";
    QTest::newRow("a lone hyphen stays") << "الف - ب"
                                         << "الف - ب";
    QTest::newRow("a signed amount") << "مانده +۱۵,۰۰۰,۰۰۰ تومان"
                                     << "مانده " + lri + "+۱۵,۰۰۰,۰۰۰" + pdi + " تومان";
    // The sign here is the true minus U+2212; a row further down covers the hyphen-minus. Both
    // must be recognised, since money() can write either, depending on the system locale.
    QTest::newRow("a minus amount") << u"\u2212۲۰۰"_qs << lri + u"\u2212۲۰۰"_qs + pdi;
    QTest::newRow("a plus between words stays") << "A+B"
                                                << "A+B";
    // The client statement's transfer legs carry a hyphen-minus.
    QTest::newRow("a hyphen-minus amount") << "-۱,۵۰۰,۰۰۰" << lri + "-۱,۵۰۰,۰۰۰" + pdi;
    // Here the hyphen belongs to the Persian word before it and is not a sign, although a digit
    // follows.
    QTest::newRow("a hyphen after a Persian word stays") << "بند-۲"
                                                         << "بند-۲";
}

void TestFormats::ltrRunsAreIsolated() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Formats::isolateLtrRuns(text), expected);
    // Empty text stays empty: marks around nothing would make it look filled to an isEmpty() test.
    QCOMPARE(Formats::isolateLtr(QString()), QString());
}

// The sign's place depends on the language, and a minus stays outermost: -3 is -%3 in Turkish and
// -۳٪ in Persian.
void TestFormats::percent_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fa") << "fa" << qint64(45) << u"۴۵٪"_qs;
    QTest::newRow("en") << "en" << qint64(45) << u"45%"_qs;
    // Turkish puts the sign before the number, French after a no-break space.
    QTest::newRow("tr") << "tr" << qint64(0) << u"%0"_qs;
    QTest::newRow("tr negative") << "tr" << qint64(-3) << u"-%3"_qs;
    QTest::newRow("fa negative") << "fa" << qint64(-3) << u"-۳٪"_qs;
    QTest::newRow("fr hundred") << "fr" << qint64(100) << u"100\u00A0%"_qs;
}

// French sets a no-break space before the colon, so the colon cannot start a line. The first form
// ends with a space because text follows it; the second is for a label that ends with the colon.
void TestFormats::colonFollowsTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ending");
    QTest::newRow("en") << "en" << u": "_qs << u":"_qs;
    QTest::newRow("tr") << "tr" << u": "_qs << u":"_qs;
    QTest::newRow("fa") << "fa" << u": "_qs << u":"_qs;
    QTest::newRow("fr") << "fr" << u"\u00A0: "_qs << u"\u00A0:"_qs;
}

void TestFormats::colonFollowsTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, ending);
    givenLanguage(language);
    QCOMPARE(Formats::colon(), text);
    QCOMPARE(Formats::endColon(), ending);
}

// Under Persian the document form keeps the Persian digits and swaps just the sign: -3 is -۳٪ on
// screen and -۳% in a document. In the other languages the two texts are equal.
void TestFormats::percent() {
    QFETCH(QString, language);
    QFETCH(qint64, value);
    QFETCH(QString, text);
    givenLanguage(language);
    QCOMPARE(Formats::percent(value), text);
    // Documents differ only in the Persian sign.
    QCOMPARE(Formats::documentPercent(value),
             language == u"fa" ? QString(text).replace(u'٪', u'%') : text);
}

KORVALT_TEST_GUILESS_MAIN(TestFormats)

}  // namespace tst_formats
#include "tst_formats.moc"
