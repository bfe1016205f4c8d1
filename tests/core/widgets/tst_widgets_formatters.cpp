/*
 * Checks how typed or pasted text is turned into grouped amounts and plain whole numbers, and how
 * a decimal sign is kept in sight but refused. Most cases are tables of text before and after an
 * edit, with the caret written into the strings, and go straight through formatEditUpdate. Others
 * run apply on a bare QObject whose dynamic properties play the part of a text field, then read
 * the text back. Language and system locale are shared state in Formats, reset before each run
 * because some cases change them.
 */
#include "core/utils/formats.h"
#include "core/widgets/int_input_formatter.h"
#include "core/widgets/money_input_formatter.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace tst_widgets_formatters {

namespace {

// "|" marks the caret in the test tables.
TextEditValue edit(const QString& withCaret) {
    // Without a bar indexOf gives -1, which is passed on as the caret and stands for "no caret".
    // With one, its index is already the caret position once the bar is removed: "12|3" becomes
    // "123" with caret 2.
    const int caret = static_cast<int>(withCaret.indexOf(u'|'));
    QString text = withCaret;
    if (caret >= 0) text.remove(caret, 1);
    return {text, caret};
}

// Writes the caret back into the text, so that one string comparison checks both. A negative caret
// prints no bar, so an expected "1,234|" also fails when the formatter leaves the caret unset.
QString show(const TextEditValue& v) {
    QString s = v.text;
    if (v.selectionEnd >= 0) s.insert(v.selectionEnd, u'|');
    return s;
}

}  // namespace

class TestMoneyInputFormatter : public QObject {
    Q_OBJECT

  private slots:
    // QTest calls init before each test function and each of its data rows. Without it, the
    // language and locale set by aFractionIsToldFromAGroupMark would leak into the cases that run
    // after it.
    void init() {
        Formats::setLanguage(QStringLiteral("en"));
        Formats::setSystemLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void formatEdit_data() {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");

        const QString c = QStringLiteral(",");
        QTest::newRow("first digit") << c << false << "|"
                                     << "1|"
                                     << "1|";
        QTest::newRow("third digit") << c << false << "12|"
                                     << "123|"
                                     << "123|";
        QTest::newRow("fourth digit groups") << c << false << "123|"
                                             << "1234|"
                                             << "1,234|";
        QTest::newRow("persian digits under fa") << QStringLiteral("٬") << true << "۱۲۳|"
                                                 << "۱۲۳۴|"
                                                 << "۱٬۲۳۴|";
        // Leading zeros go when text is inserted, so a lone 0 typed into an empty field leaves it
        // empty. The deletion row further down shows the opposite rule.
        QTest::newRow("zero into empty stays empty") << c << false << "|"
                                                     << "0|"
                                                     << "|";
        QTest::newRow("pasted leading zeros dropped") << c << false << "|"
                                                      << "0012|"
                                                      << "12|";
        // Deleting the 1 of "1,005" must not eat the zeros after it: the user may be about to type
        // another first digit. Three digits need no separator, so ",005" becomes "005".
        QTest::newRow("deleting keeps leading zeros") << c << false << "1,005|"
                                                      << "|,005"
                                                      << "|005";
        QTest::newRow("insert in the middle keeps caret after it") << c << false << "1,234|"
                                                                   << "15|,234"
                                                                   << "15|,234";
        // The caret is held by the digits before it, not by its index. In "1293|,456" four digits
        // precede it; after regrouping to "1,293,456" those four end at index 5, one further on
        // because of the new separator.
        QTest::newRow("insert regroups before caret") << c << false << "123,456|"
                                                      << "1293|,456"
                                                      << "1,293|,456";
        QTest::newRow("16th digit at end ignored") << c << false << "123,456,789,012,345|"
                                                   << "123,456,789,012,3456|"
                                                   << "123,456,789,012,345|";
        // The limit is fifteen digits, counted without separators. A 9 put in front of fifteen
        // digits makes sixteen, so the final 5 falls off and the rest regroups as
        // 912,345,678,901,234, with the caret still after the 9. At the end of the text the same
        // cut removes the digit just typed.
        QTest::newRow("16th digit inside drops the last") << c << false << "|123,456,789,012,345"
                                                          << "9|123,456,789,012,345"
                                                          << "9|12,345,678,901,234";
        QTest::newRow("arabic-indic digits accepted") << c << false << "|"
                                                      << "١٢٣٤|"
                                                      << "1,234|";
        QTest::newRow("letters and signs removed") << c << false << "12|"
                                                   << "12a-3|"
                                                   << "123|";
        QTest::newRow("all digits deleted") << c << false << "5|"
                                            << "|"
                                            << "|";
        // An edit that comes without a caret gets one after the last digit, so the result has a
        // bar although the input had none.
        QTest::newRow("no caret goes to the end") << c << false << ""
                                                  << "1234"
                                                  << "1,234|";
    }

    void formatEdit() {
        QFETCH(QString, separator);
        QFETCH(bool, persian);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        // The separator column must hold at least one character, as at(0) on an empty string is
        // out of range. Separator and digit style are passed in here, so the rows vary them
        // without touching the Formats settings.
        const MoneyInputFormatter formatter(separator.at(0), persian);
        QCOMPARE(show(formatter.formatEditUpdate(edit(before), edit(after))), expected);
    }

    // Amounts are whole tomans: a decimal sign is kept where the user typed
    // it, with the digits after it, and the field refuses the text; the
    // language's own group separator still only groups.
    void aDecimalSignStaysAndIsRefused_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("refused");
        const QString c = QStringLiteral(",");
        QTest::newRow("a point under a comma") << "en" << c << false << "1,500|"
                                               << "1,500.|"
                                               << "1,500.|" << true;
        // The text before this edit already holds a refused sign. Typing must go on working in
        // that state, and the digits after the sign stay as they are.
        QTest::newRow("digits after the point") << "en" << c << false << "1,500.|"
                                                << "1,500.5|"
                                                << "1,500.5|" << true;
        QTest::newRow("typed at once") << "en" << c << false << "|"
                                       << "1500.5|"
                                       << "1,500.5|" << true;
        // Grouping covers the digits before the sign: 1500 becomes 1,500 while ".5" is left alone,
        // and the caret moves from index 4 to 5 to stay after the same digit.
        QTest::newRow("a digit typed before the point regroups") << "en" << c << false << "150|.5"
                                                                 << "1500|.5"
                                                                 << "1,500|.5" << true;
        QTest::newRow("the persian decimal sign") << "fa" << c << true << "|"
                                                  << "۱۵۰۰٫۵|"
                                                  << "۱,۵۰۰٫۵|" << true;
        QTest::newRow("a comma is a group under a comma") << "en" << c << false << "|"
                                                          << "1,500|"
                                                          << "1,500|" << false;
        // The same comma that groups in the rows above is a decimal sign once the separator is a
        // point, so "2,5" stays as typed and is refused instead of turning into 25.
        QTest::newRow("a comma is a decimal under a point")
            << "tr" << QStringLiteral(".") << false << "|"
            << "2,5|"
            << "2,5|" << true;
        QTest::newRow("a point groups under a point") << "tr" << QStringLiteral(".") << false << "|"
                                                      << "1.500|"
                                                      << "1.500|" << false;
        // With a narrow space as the group mark, neither the point nor the comma groups, so "2.5"
        // has to be read as a fraction.
        QTest::newRow("both are decimals under a narrow space")
            << "fr" << QStringLiteral("\u202F") << false << "|"
            << "2.5|"
            << "2.5|" << true;
        // Refusal depends on the text as it now stands: once the point is deleted, the amount is
        // accepted again.
        QTest::newRow("removing the point leaves the amount") << "en" << c << false << "1,500.|"
                                                              << "1,500|"
                                                              << "1,500|" << false;
    }

    void aDecimalSignStaysAndIsRefused() {
        QFETCH(QString, language);
        QFETCH(QString, separator);
        QFETCH(bool, persian);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        QFETCH(bool, refused);
        const MoneyInputFormatter formatter(separator.at(0), persian, language);
        const TextEditValue result = formatter.formatEditUpdate(edit(before), edit(after));
        QCOMPARE(show(result), expected);
        // Asked about the formatted result, which is what the field would hold, not about the raw
        // input. This works because formatting leaves the decimal sign in place.
        QCOMPARE(formatter.refuses(result.text), refused);
    }

    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("amount");
        // The qint64 casts are needed: QTest stops on a value whose type differs from the
        // column's, and a bare 0 is an int. Text without digits gives 0 just like empty text, so
        // the result alone can't tell them apart.
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("no digits") << "abc" << qint64(0);
        QTest::newRow("leading zeros") << "005" << qint64(5);
        QTest::newRow("persian grouped") << "۱٬۲۳۴" << qint64(1234);
        // All nineteen digits would fit in a qint64, so it is the fifteen-digit limit that cuts
        // the number to its first fifteen, not an overflow.
        QTest::newRow("fifteen digits at most") << "1234567890123456789" << qint64(123456789012345);
    }

    void parse() {
        QFETCH(QString, text);
        QFETCH(qint64, amount);
        QCOMPARE(MoneyInputFormatter::parse(text), amount);
    }

    // Each language's decimal mark is a fraction, its group mark is not.
    void aFractionIsToldFromAGroupMark_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QLocale>("system");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("amount");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale france(QLocale::French, QLocale::France);
        const QLocale turkey(QLocale::Turkish, QLocale::Turkey);
        const QLocale iran(QLocale::Persian, QLocale::Iran);
        const QString nnbsp = QStringLiteral("\u202F");
        struct Row {
            const char *name;
            QString language;
            QLocale system;
            QString typed;
            QString shown;
            bool whole;
            qint64 amount;
        };
        // Digits follow the language while a decimal sign stays as typed, so "۲٫۵" shows as "2٫5"
        // in en. A group mark in the wrong place is dropped: "2,5" in en leaves the digits 25, too
        // short to group, and the amount is 25. In the last three rows the language is fa but the
        // system locale is US: digits stay Persian while the group mark becomes a comma. Rows with
        // a fraction expect amount 0, not the whole part.
        const Row rows[] = {
            {"en 2.5", "en", us, "2.5", "2.5", false, 0},
            {"en 2,5 is grouped", "en", us, "2,5", "25", true, 25},
            {"en ۲٫۵", "en", us, "۲٫۵", "2٫5", false, 0},
            {"en group mark", "en", us, "1,000", "1,000", true, 1000},
            {"en digits", "en", us, "12345", "12,345", true, 12345},
            {"en empty", "en", us, "", "", true, 0},
            {"fr 2.5", "fr", france, "2.5", "2.5", false, 0},
            {"fr 2,5", "fr", france, "2,5", "2,5", false, 0},
            {"fr ۲٫۵", "fr", france, "۲٫۵", "2٫5", false, 0},
            {"fr group mark", "fr", france, "1" + nnbsp + "000", "1" + nnbsp + "000", true, 1000},
            {"fr a plain space", "fr", france, "1 000", "1" + nnbsp + "000", true, 1000},
            {"fr digits", "fr", france, "12345", "12" + nnbsp + "345", true, 12345},
            {"fr empty", "fr", france, "", "", true, 0},
            {"tr 2.5 is grouped", "tr", turkey, "2.5", "25", true, 25},
            {"tr 2,5", "tr", turkey, "2,5", "2,5", false, 0},
            {"tr ۲٫۵", "tr", turkey, "۲٫۵", "2٫5", false, 0},
            {"tr group mark", "tr", turkey, "1.000", "1.000", true, 1000},
            {"tr digits", "tr", turkey, "12345", "12.345", true, 12345},
            {"tr empty", "tr", turkey, "", "", true, 0},
            {"fa 2.5", "fa", iran, "2.5", "۲.۵", false, 0},
            {"fa 2,5 is grouped", "fa", iran, "2,5", "۲۵", true, 25},
            {"fa ۲٫۵", "fa", iran, "۲٫۵", "۲٫۵", false, 0},
            {"fa ۲/۵", "fa", iran, "۲/۵", "۲/۵", false, 0},
            {"fa group mark", "fa", iran, "۱٬۰۰۰", "۱٬۰۰۰", true, 1000},
            {"fa digits", "fa", iran, "12345", "۱۲٬۳۴۵", true, 12345},
            {"fa empty", "fa", iran, "", "", true, 0},
            {"fa grouped with a comma, 2,5", "fa", us, "2,5", "۲۵", true, 25},
            {"fa grouped with a comma, ۲٫۵", "fa", us, "۲٫۵", "۲٫۵", false, 0},
            {"fa grouped with a comma, ۱٬۰۰۰", "fa", us, "۱٬۰۰۰", "۱,۰۰۰", true, 1000},
        };
        for (const Row& r : rows)
            QTest::newRow(r.name) << r.language << r.system << r.typed << r.shown << r.whole
                                  << r.amount;
    }

    void aFractionIsToldFromAGroupMark() {
        QFETCH(QString, language);
        QFETCH(QLocale, system);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, whole);
        QFETCH(qint64, amount);
        // Set before the formatter is built, since it is given no separator, digit style or
        // language of its own.
        Formats::setLanguage(language);
        Formats::setSystemLocale(system);
        const MoneyInputFormatter formatter;

        // setProperty on a plain QObject creates dynamic properties, which is enough for apply to
        // read and write. The caret sits at the end and lastText is empty, so the typed text
        // arrives like one paste into an empty field. The int cast stores the position as an int
        // instead of the wider type that size() returns.
        QObject field;
        field.setProperty("text", typed);
        field.setProperty("cursorPosition", int(typed.size()));
        field.setProperty("lastText", QString());
        formatter.apply(&field);

        const QString kept = field.property("text").toString();
        QCOMPARE(kept, shown);
        QCOMPARE(formatter.refuses(kept), !whole);
        QCOMPARE(MoneyInputFormatter::holdsFraction(kept), !whole);
        // Checked on the raw text as well as the kept one, so formatting must neither create nor
        // hide a fraction. The static call gets nothing but the text, yet "2.5" is a fraction in
        // en and a grouped number in tr, so its answer depends on the language set above.
        QCOMPARE(MoneyInputFormatter::holdsFraction(typed), !whole);
        QCOMPARE(MoneyInputFormatter::parse(kept), amount);
    }

    void initialForNonPositiveIsEmpty() {
        // A zero or negative amount starts the field empty, so the user doesn't have to delete a 0
        // before typing.
        QVERIFY(MoneyInputFormatter::initialFor(0).isEmpty());
        QVERIFY(MoneyInputFormatter::initialFor(-5).isEmpty());
        QVERIFY(!MoneyInputFormatter::initialFor(1200).isEmpty());
    }

    void settingsFromSample_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<bool>("persian");
        QTest::newRow("en") << "1,000"
                            << "," << false;
        QTest::newRow("fa") << "۱٬۰۰۰"
                            << "٬" << true;
        QTest::newRow("fr narrow space")
            << QStringLiteral("1\u202F000") << QStringLiteral("\u202F") << false;
        // A sample without a separator must still leave a usable one. The formatter starts out on
        // a comma, so this row can't tell a kept setting from a default.
        QTest::newRow("no separator") << "1000"
                                      << "," << false;
    }

    void settingsFromSample() {
        QFETCH(QString, sample);
        QFETCH(QString, separator);
        QFETCH(bool, persian);
        MoneyInputFormatter formatter(u',', false);
        // Both settings are read off one formatted number: the mark between its digits gives the
        // separator, and the script of the digits gives the digit style.
        formatter.useSample(sample);
        QCOMPARE(formatter.separator(), separator);
        QCOMPARE(formatter.persianDigits(), persian);
    }

    void intFormatter_data() {
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        // A maxLength of 0 means no limit, not an empty field: all three digits stay.
        QTest::newRow("plain digits unchanged") << 0 << false << "12|3"
                                                << "12|3";
        QTest::newRow("fifth digit of a PIN dropped") << 4 << false << "12345|"
                                                      << "1234|";
        // Other characters are removed before the limit is applied. Cutting "12-34" to four
        // characters first would lose the 4.
        QTest::newRow("pasted with a hyphen") << 4 << false << "12-34|"
                                              << "1234|";
        QTest::newRow("persian digits become latin") << 6 << false << "۱۲۳|"
                                                     << "123|";
        QTest::newRow("caret stays after the same digit") << 0 << false << "1a|23"
                                                          << "1|23";
        QTest::newRow("a persian field writes latin digits in persian") << 3 << true << "9|"
                                                                        << "۹|";
        // Both kinds of digit are accepted in one text and rewritten in the field's own style. The
        // limit of 3 drops the last digit, and the caret, which stood after it, moves back to the
        // new end.
        QTest::newRow("a persian field keeps persian digits") << 3 << true << "۱2۳4|"
                                                              << "۱۲۳|";
    }

    void intFormatter() {
        QFETCH(int, maxLength);
        QFETCH(bool, persian);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        IntInputFormatter formatter(maxLength);
        formatter.setPersianDigits(persian);
        // The earlier value is empty, so each row reads as one insertion into a blank field.
        QCOMPARE(show(formatter.formatEditUpdate({}, edit(after))), expected);
    }

    void aQuantityFieldSaysItRefusesASeparator_data() {
        QTest::addColumn<bool>("refusesFractions");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("refusals");
        QTest::newRow("a point") << true << "2." << 1;
        QTest::newRow("a comma") << true << "2,5" << 1;
        QTest::newRow("the persian decimal sign") << true << "۲٫۵" << 1;
        // Unlike an amount field, a quantity field refuses the group sign too: "۱٬۰۰۰" counts as
        // holding a separator, not as 1000.
        QTest::newRow("the persian group sign") << true << "۱٬۰۰۰" << 1;
        QTest::newRow("digits alone") << true << "25" << 0;
        // A letter goes without a signal, so a refusal is announced for a separator and not for
        // other characters that are dropped.
        QTest::newRow("a letter is only dropped") << true << "2a" << 0;
        QTest::newRow("a card number drops it quietly") << false << "1234.5678" << 0;
    }

    void aQuantityFieldSaysItRefusesASeparator() {
        QFETCH(bool, refusesFractions);
        QFETCH(QString, typed);
        QFETCH(int, refusals);
        IntInputFormatter formatter;
        formatter.setRefusesFractions(refusesFractions);
        // The spy has to be connected before apply runs, because it records just the signals sent
        // after it was created.
        QSignalSpy refused(&formatter, &IntInputFormatter::refused);
        QObject field;
        field.setProperty("text", typed);
        field.setProperty("cursorPosition", int(typed.size()));
        field.setProperty("lastText", QString());
        formatter.apply(&field);
        QCOMPARE(refused.count(), refusals);
        // A quantity keeps the separator in sight, for its form to refuse; a
        // card number is digits only.
        const QString kept = field.property("text").toString();
        // The signal and the kept text must agree. If the separator were removed after the
        // refusal, "2,5" would turn into a valid-looking 25 and the form would have nothing left
        // to refuse. With refusesFractions off the separator is gone, so both checks are false.
        QCOMPARE(IntInputFormatter::hasSeparator(kept), refusals > 0);
        QCOMPARE(formatter.refuses(kept), refusals > 0);
    }

    void aQuantityKeepsWhatWasTyped_data() {
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a point") << 0 << false << "2.5|"
                                 << "2.5|";
        QTest::newRow("persian digits become latin") << 0 << false << "۲٫۵|"
                                                     << "2٫5|";
        QTest::newRow("a letter still goes") << 0 << false << "2a.5|"
                                             << "2.5|";
        // The separator takes no room in the limit: "1.2345" keeps the digits 1, 2 and 3, giving
        // "1.23", four characters under a limit of 3.
        QTest::newRow("the limit counts digits") << 3 << false << "1.2345|"
                                                 << "1.23|";
        // Digits change to Persian but the point stays the one typed; it is not swapped for the
        // Persian decimal sign.
        QTest::newRow("written in persian") << 0 << true << "2.5|"
                                            << "۲.۵|";
    }

    void aQuantityKeepsWhatWasTyped() {
        QFETCH(int, maxLength);
        QFETCH(bool, persian);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        IntInputFormatter formatter(maxLength);
        // This switch is what keeps the separators in the text; the intFormatter cases leave it at
        // its default. It is set before the edit, as is the digit style, so both apply to the same
        // pass.
        formatter.setRefusesFractions(true);
        formatter.setPersianDigits(persian);
        QCOMPARE(show(formatter.formatEditUpdate({}, edit(typed))), expected);
    }
};

// No fonts or windows are needed here: the fields are plain QObjects, so the cases run without a
// GUI application.
KORVALT_TEST_GUILESS_MAIN(TestMoneyInputFormatter)

}  // namespace tst_widgets_formatters
#include "tst_widgets_formatters.moc"
