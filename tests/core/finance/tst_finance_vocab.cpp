/*
 * Checks finance wording and colours against the localization provider: status labels, payment
 * method and expense category names, and the payment reminder. That provider is shared by all the
 * tests, so init() puts it back to English before each data row and a test that needs another
 * language switches it itself. Qt Test runs the slots in the order they are declared. The order
 * matters here, since reminderFillsFourArguments overwrites the stored reminder text and no slot
 * restores it.
 */
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/l10n/localization_testing.h"
#include "core/utils/formats.h"
#include "support/test_main.h"

#include <QTest>

namespace tst_finance_vocab {

namespace {

// The bars keep the four values apart, so an empty one shows as a gap: no invoices gives
// "Ali|1,250,000||Sara".
const QString kProbe = QStringLiteral("{client}|{amount}|{invoices}|{me}");

}  // namespace

// As a Q_OBJECT class declared in a .cpp file, it needs the .moc include at the end of the file;
// without it the meta-object code is missing at link time.
class TestFinanceVocab : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void statusesHaveOneKeyAndColour_data();
    void statusesHaveOneKeyAndColour();
    void methodsAndCategoriesFollowTheirNames();
    void everyLabelIsTranslatedInEveryLanguage();
    // Before the test that puts a probe in place of the reminder's text.
    void reminderNamesOneInvoiceInTheSingular_data();
    void reminderNamesOneInvoiceInTheSingular();
    void reminderFillsFourArguments_data();
    void reminderFillsFourArguments();
};

// Fixes the locale given to Formats, so that expected text such as 1,250,000 does not hang on the
// machine's own settings.
void TestFinanceVocab::initTestCase() {
    localizationProvider().init();
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

void TestFinanceVocab::init() {
    localizationProvider().setLanguage(QStringLiteral("en"));
}

void TestFinanceVocab::cleanupTestCase() {
    localizationProvider().setLanguage(QStringLiteral("fa"));
}

// The colours are written as #AARRGGBB, alpha first, to match QColor::HexArgb.
void TestFinanceVocab::statusesHaveOneKeyAndColour_data() {
    QTest::addColumn<InvoiceStatus>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("colour");
    QTest::newRow("draft") << InvoiceStatus::draft << "finance.status_draft"
                           << "#ff64748b";
    QTest::newRow("sent") << InvoiceStatus::sent << "finance.status_sent"
                          << "#ff3b82f6";
    QTest::newRow("partial") << InvoiceStatus::partial << "finance.status_partial"
                             << "#fff59e0b";
    QTest::newRow("paid") << InvoiceStatus::paid << "finance.status_paid"
                          << "#ff1db954";
    QTest::newRow("overdue") << InvoiceStatus::overdue << "finance.status_overdue"
                             << "#ffc2410c";
    // The key ends in "void" while the enumerator is "voided", so this key cannot be built from
    // the enumerator's name.
    QTest::newRow("voided") << InvoiceStatus::voided << "finance.status_void"
                            << "#ff94a3b8";
}

void TestFinanceVocab::statusesHaveOneKeyAndColour() {
    QFETCH(InvoiceStatus, status);
    QFETCH(QString, key);
    QFETCH(QString, colour);
    auto *l10n = &localizationProvider();
    // The comparisons below read their expected text from the same provider, so the key is first
    // shown to exist.
    QVERIFY(l10n->hasKey(QStringLiteral("en"), key));
    QCOMPARE(invoiceStatusLabel(status), l10n->t(key));
    QCOMPARE(invoiceStatusColor(status).name(QColor::HexArgb), colour);
    FinanceVocab vocab;
    QCOMPARE(vocab.statusLabel(int(status)), l10n->t(key));
}

void TestFinanceVocab::methodsAndCategoriesFollowTheirNames() {
    QCOMPARE(payMethodLabel(PayMethod::gateway), QStringLiteral("Payment gateway"));
    QCOMPARE(expenseCategoryLabel(ExpenseCategory::outsourcing), QStringLiteral("Outsourcing"));
    // Labels follow the current language, so the switch has to come before the call; init() undoes
    // it for the next test.
    localizationProvider().setLanguage(QStringLiteral("fa"));
    QCOMPARE(payMethodLabel(PayMethod::cash), QStringLiteral("نقدی"));
}

void TestFinanceVocab::everyLabelIsTranslatedInEveryLanguage() {
    auto *l10n = &localizationProvider();
    QStringList keys{QStringLiteral("finance.status_void"),
                     QStringLiteral("finance.reminder_message")};
    // Building the keys from enumValues and enumName means a new enumerator is checked without
    // editing this test.
    for (PayMethod m : enumValues<PayMethod>())
        keys.append(QStringLiteral("finance.method_") + enumName(m));
    for (ExpenseCategory c : enumValues<ExpenseCategory>())
        keys.append(QStringLiteral("finance.category_") + enumName(c));
    for (const char *language : {"fa", "en", "tr", "fr"}) {
        for (const QString& key : keys)
            QVERIFY2(l10n->hasKey(QString::fromLatin1(language), key), qPrintable(key));
    }
}

void TestFinanceVocab::reminderFillsFourArguments_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("me");
    QTest::addColumn<QString>("expected");
    // Two numbers are enough to show the separator: "، " under fa, ", " under en and fr. In the fa
    // row U+202A and U+202C open and close a left-to-right run around each number.
    const QStringList two{QStringLiteral("1404-0001"), QStringLiteral("1404-0002")};
    // Under fa each number keeps its order inside the Persian sentence.
    QTest::newRow("fa") << "fa"
                        << "Ali" << two << ""
                        << QStringLiteral(
                               "Ali|۱,۲۵۰,۰۰۰|\u202A1404-0001\u202C، \u202A1404-0002\u202C|");
    QTest::newRow("en") << "en"
                        << "Ali" << two << ""
                        << "Ali|1,250,000|1404-0001, 1404-0002|";
    QTest::newRow("fr joins like en") << "fr"
                                      << "Ali" << two << "Sara"
                                      << "Ali|1,250,000|1404-0001, 1404-0002|Sara";
    QTest::newRow("no invoices") << "en"
                                 << "Ali" << QStringList() << "Sara"
                                 << "Ali|1,250,000||Sara";
    // Filling placeholders one after another would turn this client name into the invoice list;
    // the expected text keeps it as typed.
    QTest::newRow("a placeholder-like name stays literal")
        << "en"
        << "{invoices}" << two << ""
        << "{invoices}|1,250,000|1404-0001, 1404-0002|";
}

void TestFinanceVocab::reminderNamesOneInvoiceInTheSingular_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("phrase");
    const QStringList one{QStringLiteral("1404-0001")};
    const QStringList two{QStringLiteral("1404-0001"), QStringLiteral("1404-0002")};
    QTest::newRow("en one") << "en" << one << "for invoice 1404-0001 is";
    QTest::newRow("en two") << "en" << two << "for invoices 1404-0001, 1404-0002 is";
    QTest::newRow("tr one") << "tr" << one << "1404-0001 numaralı fatura için";
    QTest::newRow("fr one") << "fr" << one << "de la facture 1404-0001 restent";
    QTest::newRow("fr two") << "fr" << two << "des factures 1404-0001, 1404-0002 restent";
}

// Looks for a fragment of the real translation, so only the wording around the numbers is fixed:
// one number must give "invoice", two "invoices".
void TestFinanceVocab::reminderNamesOneInvoiceInTheSingular() {
    QFETCH(QString, language);
    QFETCH(QStringList, numbers);
    QFETCH(QString, phrase);
    localizationProvider().setLanguage(language);
    const QString text = paymentReminderText(1250000, QStringLiteral("Ali"), numbers, {});
    QVERIFY2(text.contains(phrase), qPrintable(text));
}

void TestFinanceVocab::reminderFillsFourArguments() {
    QFETCH(QString, language);
    QFETCH(QString, client);
    QFETCH(QStringList, numbers);
    QFETCH(QString, me);
    QFETCH(QString, expected);
    auto *l10n = &localizationProvider();
    // The probe is stored under the row's own language, the one selected next, so the reminder is
    // built from it and not from the real sentence.
    setTranslationForTesting(language, QStringLiteral("finance.reminder_message"), kProbe);
    l10n->setLanguage(language);
    QCOMPARE(paymentReminderText(1250000, client, numbers, me), expected);
}

KORVALT_TEST_GUILESS_MAIN(TestFinanceVocab)

}  // namespace tst_finance_vocab
#include "tst_finance_vocab.moc"
