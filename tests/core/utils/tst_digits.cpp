/*
 * Checks how typed text with Latin, Persian or Arabic-Indic digits is turned into Latin digits,
 * and how mobile numbers are brought to the form 09 plus nine digits and validated. QtTest runs a
 * test once for each row its function of the same name ending in _data adds. The cases build on
 * each other: digit conversion, then dropping everything else, then rewriting the country prefix,
 * then judging the result.
 */
#include "core/utils/digits.h"
#include "support/test_main.h"

#include <QTest>

namespace tst_digits {

class TestDigits : public QObject {
    Q_OBJECT

  private slots:
    void toLatin_data();
    void toLatin();
    void toPersianTouchesOnlyLatinDigits();
    void digitsOnly_data();
    void digitsOnly();
    void normalizeMobile_data();
    void normalizeMobile();
    void isValidMobile_data();
    void isValidMobile();
};

void TestDigits::toLatin_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("latin");
    QTest::newRow("Persian, letters, Arabic-Indic") << u"۱۲۳abc٤٥"_qs << u"123abc45"_qs;
    QTest::newRow("all Persian digits") << u"۰۱۲۳۴۵۶۷۸۹"_qs << u"0123456789"_qs;
    QTest::newRow("all Arabic-Indic digits") << u"٠١٢٣٤٥٦٧٨٩"_qs << u"0123456789"_qs;
    QTest::newRow("Persian words stay") << u"فاکتور ۱۲"_qs << u"فاکتور 12"_qs;
    // A surrogate pair (an emoji) is one code point and stays whole.
    QTest::newRow("emoji between digits") << u"۱😀۲"_qs << u"1😀2"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestDigits::toLatin() {
    QFETCH(QString, text);
    QFETCH(QString, latin);
    QCOMPARE(Digits::toLatin(text), latin);
    // latinDigits() is held to the same table, so both functions must give the same text.
    QCOMPARE(Digits::latinDigits(text), latin);
}

// The Arabic-Indic ٤ and the comma pass through unchanged, so the direction to Persian is not a
// full reverse of toLatin(), which converts both scripts. Latin digits alone survive the round
// trip.
void TestDigits::toPersianTouchesOnlyLatinDigits() {
    QCOMPARE(Digits::toPersian(u"a1 2,345 ٤"_qs), u"a۱ ۲,۳۴۵ ٤"_qs);
    QCOMPARE(Digits::toLatin(Digits::toPersian(u"0123456789"_qs)), u"0123456789"_qs);
}

void TestDigits::digitsOnly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digits");
    QTest::newRow("mixed") << u"۱۲۳abc٤٥"_qs << u"12345"_qs;
    QTest::newRow("phone with blanks and hyphens") << u"+98 912-345 6789"_qs << u"989123456789"_qs;
    QTest::newRow("no digits") << u"abc"_qs << QString();
    // Other scripts' digits (Devanagari) are not ours to read.
    QTest::newRow("Devanagari digits are dropped") << u"१२3"_qs << u"3"_qs;
}

void TestDigits::digitsOnly() {
    QFETCH(QString, text);
    QFETCH(QString, digits);
    QCOMPARE(Digits::digitsOnly(text), digits);
}

// The prefix 0098 is replaced by 0 whatever follows, but a bare 98 is replaced only when the
// number has 12 digits in all, and a leading 9 gets its 0 only at ten digits. So 989123456789
// becomes 09123456789, while 98912345678, one digit shorter, stays.
void TestDigits::normalizeMobile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("0098 and ten digits") << u"00989123456789"_qs << u"09123456789"_qs;
    QTest::newRow("0098 with any length") << u"0098123"_qs << u"0123"_qs;
    QTest::newRow("+98 with blanks") << u"+98 912 345 6789"_qs << u"09123456789"_qs;
    QTest::newRow("98 and ten digits (12 in all)") << u"989123456789"_qs << u"09123456789"_qs;
    QTest::newRow("98 and nine digits (11 in all) stays") << u"98912345678"_qs << u"98912345678"_qs;
    QTest::newRow("ten digits starting with 9") << u"9123456789"_qs << u"09123456789"_qs;
    QTest::newRow("nine digits starting with 9 stay") << u"912345678"_qs << u"912345678"_qs;
    QTest::newRow("national form stays") << u"0912-345-6789"_qs << u"09123456789"_qs;
    QTest::newRow("Persian digits") << u"۰۹۱۲۳۴۵۶۷۸۹"_qs << u"09123456789"_qs;
    QTest::newRow("Arabic-Indic digits with +98") << u"+٩٨٩١٢٣٤٥٦٧٨٩"_qs << u"09123456789"_qs;
    QTest::newRow("a landline stays as its digits") << u"021-8888 1234"_qs << u"02188881234"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TestDigits::normalizeMobile() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(Digits::normalizeMobile(text), normalized);
}

// Accepted forms include those normalizeMobile() rewrites: +989123456789 passes as 09123456789.
// The near misses have a wrong second digit or are one digit too short or too long.
void TestDigits::isValidMobile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("09 and nine digits") << u"09123456789"_qs << true;
    QTest::newRow("+98 form") << u"+989123456789"_qs << true;
    QTest::newRow("Persian digits") << u"۰۹۱۲ ۳۴۵ ۶۷۸۹"_qs << true;
    QTest::newRow("08 and nine digits") << u"08123456789"_qs << false;
    QTest::newRow("09 and eight digits") << u"0912345678"_qs << false;
    QTest::newRow("09 and ten digits") << u"091234567890"_qs << false;
    QTest::newRow("empty") << QString() << false;
}

void TestDigits::isValidMobile() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(Digits::isValidMobile(text), valid);
}

KORVALT_TEST_GUILESS_MAIN(TestDigits)

}  // namespace tst_digits
#include "tst_digits.moc"
