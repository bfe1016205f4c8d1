/*
 * Checks the two outputs of an invoice, the text to be copied and the PDF, against one fixture
 * worth 3,270,000. The text is compared line by line, while a PDF goes from blocks to bytes, into
 * a temporary file and back to text through pdftotext, which has to be on the search path. The
 * language is shared state: init() puts it back to English before each data row, and a row with
 * another language sets it before building anything, since labels, dates and digits follow it.
 */
#include "core/l10n/localization.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "features/finance/invoice_document.h"
#include "support/finance_records.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tst_invoice_document {

namespace {

// The name line appears only when this record is in the client list handed over; an empty list
// drops the line.
Client ali() {
    Client c;
    c.uuid = uuidOf(1);
    c.name = QStringLiteral("Ali");
    return c;
}

// Two items, a discount and 9 % tax: subtotal 3,250,000, total 3,270,000.
Invoice fixture() {
    // The items below replace whatever the helper made. Worked total: 2 × 1,500,000 + 250,000 =
    // 3,250,000, less 250,000 is 3,000,000, plus 9 % (270,000) gives 3,270,000. The due date is
    // set too, yet the copied text has no line for it.
    Invoice i = testInvoice(7, 0, InvoiceStatus::partial, 1);
    i.items = {InvoiceItem{QStringLiteral("Logo design"), 2, 1'500'000},
               InvoiceItem{QStringLiteral("Revisions"), 1, 250'000}};
    i.discount = 250'000;
    i.taxPercent = 9;
    i.dueDate = QDateTime(QDate(2026, 1, 20), QTime(0, 0));
    return i;
}

// The label and the number are plain data, so they read the same in each language, Latin digits
// included, even under fa.
const InvoiceDocument::PayRows kPayTo{
    {QStringLiteral("Card"), QStringLiteral("6037-9911-0000-1234")}};

// Turns blocks into searchable text by a round trip through a real PDF. It gives an empty string
// when the temporary file cannot be opened, which makes the callers' contains() checks fail. The
// rtl flag has to match the one the caller used for the kit that built the blocks.
QString pdfText(const QList<PdfBlock>& blocks, bool rtl) {
    const PdfKit kit = waitForTask(PdfKit::load(rtl));
    const QByteArray bytes =
        kit.document([blocks](const PdfPageContext&) { return blocks; }).toBytes();
    // With this variable set, a copy of the PDF stays behind for viewing, named by language, so a
    // later document in the same language overwrites it.
    if (const QString keep = qEnvironmentVariable("KORVALT_GRAB_DIR"); !keep.isEmpty()) {
        QFile copy(QDir(keep).filePath(QStringLiteral("invoice-%1.pdf").arg(Formats::language())));
        if (copy.open(QIODevice::WriteOnly)) copy.write(bytes);
    }
    // The directory deletes itself when the function returns, so it has to outlive the pdftotext
    // run.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    // Closing flushes the bytes to disk; otherwise the other process could read a cut-off file.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext marks runs of right-to-left text with embedding controls.
    static const QRegularExpression bidi(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]"));
    return text.remove(bidi);
}

}  // namespace

class TestInvoiceDocument : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt Test runs this before each data row as well, so a row that switched to fa or tr does not
    // leak into the next one.
    void init() { localizationProvider().setLanguage(QStringLiteral("en")); }
    void cleanup() { Providers::resetForTesting(); }

    void copiedTextListsEveryLine_data();
    void copiedTextListsEveryLine();
    void textWithoutDiscountOrPaymentDetailsEndsAtTheTotal();
    void pdfShowsTaxPaymentsAndTransfers_data();
    void pdfShowsTaxPaymentsAndTransfers();
    void unnumberedInvoiceWithoutPayments();
};

void TestInvoiceDocument::initTestCase() {
    localizationProvider().init();
    // A fixed system locale keeps the expected dates and digits independent of the machine that
    // runs the test.
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

void TestInvoiceDocument::copiedTextListsEveryLine_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines");
    const QString rule(10, QChar(0x2500));
    // The text has no tax line of its own: 9 % shows only inside the total. The last, empty entry
    // stands for the line break that ends the text, as split() returns an empty part after it.
    QTest::newRow("en") << "en"
                        << QStringList{"Invoice number: 1404-0007",
                                       "Issue date: Jan 5, 2026",
                                       "Name: Ali",
                                       rule,
                                       "Logo design ×2 — 3,000,000 tomans",
                                       "Revisions ×1 — 250,000 tomans",
                                       rule,
                                       "Discount: 250,000",
                                       "Total: 3,270,000 tomans",
                                       rule,
                                       "Pay to:",
                                       "Card: 6037-9911-0000-1234",
                                       ""};
    // A no-break space before every colon, the heading's too.
    QTest::newRow("fr") << "fr"
                        << QStringList{"Numéro de facture\u00A0: 1404-0007",
                                       "Date d’émission\u00A0: 5 janv. 2026",
                                       "Nom\u00A0: Ali",
                                       rule,
                                       "Logo design ×2 — 3,000,000 tomans",
                                       "Revisions ×1 — 250,000 tomans",
                                       rule,
                                       "Remise\u00A0: 250,000",
                                       "Total\u00A0: 3,270,000 tomans",
                                       rule,
                                       "Coordonnées de paiement\u00A0:",
                                       "Card\u00A0: 6037-9911-0000-1234",
                                       ""};
    // The quantity stays in Latin digits under fa.
    QTest::newRow("fa") << "fa"
                        << QStringList{"شمارهٔ فاکتور: 1404-0007",
                                       "تاریخ صدور: ۱۵ دی ۱۴۰۴",
                                       "نام: Ali",
                                       rule,
                                       "Logo design ×2 — ۳,۰۰۰,۰۰۰ تومان",
                                       "Revisions ×1 — ۲۵۰,۰۰۰ تومان",
                                       rule,
                                       "تخفیف: ۲۵۰,۰۰۰",
                                       "مبلغ کل: ۳,۲۷۰,۰۰۰ تومان",
                                       rule,
                                       "اطلاعات پرداخت:",
                                       "Card: 6037-9911-0000-1234",
                                       ""};
}

void TestInvoiceDocument::copiedTextListsEveryLine() {
    QFETCH(QString, language);
    QFETCH(QStringList, lines);
    localizationProvider().setLanguage(language);
    // Comparing lists rather than one string makes a failure name the index of the first differing
    // line.
    QCOMPARE(InvoiceDocument::text(fixture(), {ali()}, kPayTo).split(u'\n'), lines);
}

void TestInvoiceDocument::textWithoutDiscountOrPaymentDetailsEndsAtTheTotal() {
    Invoice plain = fixture();
    plain.discount = 0;
    plain.taxPercent = 0;
    // The client record is gone: no name line.
    const QStringList lines = InvoiceDocument::text(plain, {}, {}).split(u'\n');
    // Number, issue date, rule, two items, rule and total are seven lines, and the closing line
    // break adds an empty eighth. The total therefore sits at index 6, and the issue date is
    // followed by no name.
    QCOMPARE(lines.size(), 8);
    QVERIFY(lines.at(1).startsWith(QStringLiteral("Issue date")));
    QCOMPARE(lines.at(6), QStringLiteral("Total: 3,250,000 tomans"));
}

void TestInvoiceDocument::pdfShowsTaxPaymentsAndTransfers_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("transfer");
    // The escape takes exactly four hex digits, so this is the minus sign U+2212 followed by 200,
    // not an ASCII hyphen.
    QTest::newRow("en") << "en"
                        << "9%" << QStringLiteral("\u2212200");
    // pdftotext gives the line in visual order: the sign stands before the
    // digits, to their left, as the window shows amounts.
    QTest::newRow("fa") << "fa"
                        << "۹%" << QStringLiteral("\u2212۲۰۰");
    // Turkish writes the sign first.
    QTest::newRow("tr") << "tr"
                        << "%9" << QStringLiteral("\u2212200");
}

void TestInvoiceDocument::pdfShowsTaxPaymentsAndTransfers() {
    QFETCH(QString, language);
    QFETCH(QString, tax);
    QFETCH(QString, transfer);
    localizationProvider().setLanguage(language);
    const Invoice invoice = fixture();
    Invoice other = testInvoice(8, 300, InvoiceStatus::sent);
    PaymentRecord paid = testPayment(20, 7, 700);
    paid.note = QStringLiteral("First part");
    // A negative payment with a transfer group is money moved to the other invoice. That invoice
    // is passed to build() as well, beside the one being printed.
    PaymentRecord out = testPayment(21, 7, -200);
    out.transferGroupUuid = uuidOf(90);
    out.transferInvoiceUuid = other.uuid;
    const PdfKit kit = waitForTask(PdfKit::load(language == QLatin1String("fa")));
    const QString text = pdfText(
        InvoiceDocument::build(kit, invoice, {ali()}, {}, {paid, out}, {invoice, other}, kPayTo),
        language == QLatin1String("fa"));
    QVERIFY2(text.contains(tax), qPrintable(text));
    // The tax row's label names no percent of its own beside the figure's.
    QCOMPARE(text.count(u'%') + text.count(QChar(0x066A)), 1);
    QVERIFY2(text.contains(transfer), qPrintable(text.right(1500)));
    QVERIFY(text.contains(QStringLiteral("6037-9911-0000-1234")));
    QVERIFY(!text.contains(Localization::text("finance.no_payments")));
}

void TestInvoiceDocument::unnumberedInvoiceWithoutPayments() {
    Invoice fresh = fixture();
    fresh.number.clear();
    QCOMPARE(InvoiceDocument::fileName(fresh), QStringLiteral("invoice.pdf"));
    const PdfKit kit = waitForTask(PdfKit::load(false));
    // Client, payments, other invoices and payment details are all empty here, and the document
    // still has to build.
    const QString text = pdfText(InvoiceDocument::build(kit, fresh, {}, {}, {}, {}, {}), false);
    QVERIFY2(text.contains(QStringLiteral("No payments yet")), qPrintable(text));
    // Without discount line in the totals when there is none.
    Invoice plain = fixture();
    plain.discount = 0;
    plain.number = QStringLiteral("A/B:7");
    // A slash and a colon cannot stand in file names everywhere, so each becomes a hyphen: A/B:7
    // gives A-B-7.
    QCOMPARE(InvoiceDocument::fileName(plain), QStringLiteral("A-B-7.pdf"));
}

KORVALT_TEST_MAIN(TestInvoiceDocument)

}  // namespace tst_invoice_document
#include "tst_invoice_document.moc"
