/*
 * Checks the lists of invoices, incomes and expenses that can be exported as CSV or PDF.
 * FinanceExports builds a FinanceExportDoc from the rows shown, the wider record lists and a
 * FinanceScope; csvSections and pdfBlocks both render from that document. The last two tests run a
 * whole export through a fake save panel, one that edits the store while it is open and one that
 * fails. Language and clock are fixed before each test, because the expected texts depend on the
 * language and the due dates are counted from kNow.
 */
#include "core/export/csv_kit.h"
#include "core/finance/invoice_money.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/finance/finance_exports.h"
#include "features/finance/finance_list_presenter.h"
#include "features/finance/finance_lists.h"
#include "support/fake_save_panel.h"
#include "support/finance_records.h"
#include "support/report_spy.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tst_finance_exports {

namespace {

const QDateTime kNow(QDate(2026, 3, 11), QTime(12, 0));

// Wraps a list that cannot be changed through the pointer. The vector is taken by value and moved
// in, so listOf(invoices) copies and leaves the caller's list whole.
template <class T>
FinanceScope::List<T> listOf(std::vector<T> items) {
    return std::make_shared<const std::vector<T>>(std::move(items));
}

// Gives empty bytes when the file cannot be opened, so a missing fixture shows up as a failed
// comparison.
QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(KORVALT_TEST_DATA_DIR "/finance/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the text of a PDF with the pdftotext tool and folds line breaks and runs of white space
// into single spaces. A search text that may contain such runs has to be simplified the same way.
// If the tool does not start, the result is empty and the searches fail.
QString pdfText(const QByteArray& bytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    // Closed so that the bytes are written out before another process reads them.
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Invoice 1 (total 1,000, its client record gone) got 700 and gave 200 to
// invoice 2 (total 300).
struct InvoiceFixture {
    std::vector<Invoice> invoices;
    std::vector<PaymentRecord> payments;
    // Invoice 1 ends up with 700 - 200 = 500 received and 500 open, invoice 2 with 200 of its 300.
    // The transfer is two payments, -200 and +200, that share one group uuid and name each other's
    // invoice.
    InvoiceFixture() {
        Invoice first = testInvoice(1, 1000, InvoiceStatus::sent, 5);
        first.clientName = QStringLiteral("Stored name");
        // Five days before kNow, so the invoice is overdue although its status is still sent.
        first.dueDate = kNow.addDays(-5);
        invoices = {first, testInvoice(2, 300, InvoiceStatus::sent)};
        PaymentRecord paid = testPayment(10, 1, 700);
        paid.note = QStringLiteral("First part");
        PaymentRecord out = testPayment(11, 1, -200);
        PaymentRecord in = testPayment(12, 2, 200);
        out.transferGroupUuid = in.transferGroupUuid = uuidOf(90);
        out.transferInvoiceUuid = uuidOf(2);
        in.transferInvoiceUuid = uuidOf(1);
        payments = {paid, out, in};
    }
    // Shows invoice 1 alone but passes the full invoice list beside it, which still holds invoice
    // 2, the target of the transfer.
    [[nodiscard]] FinanceExportDoc doc() const {
        const FinanceScope scope(FinanceFilter{}, listOf<Project>({}), listOf(invoices),
                                 listOf<Client>({}));
        const std::vector<Invoice> shown{invoices.front()};
        return FinanceExports::invoices(shown, payments, InvoiceMoney::receivedByInvoice(payments),
                                        {}, invoices, scope);
    }
};

}  // namespace

class TestFinanceExports : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void invoiceCsvMatchesTheCommittedFile();
    void expenseSummaryFollowsTheNewestCategoryFirst();
    void incomeWithoutNoteIsDescribedByItsMethod();
    void fileNamesFollowTheLanguage_data();
    void fileNamesFollowTheLanguage();
    void pdfIsHeadedByTheFilterInWords();
    void editWhileThePanelIsOpenLeavesTheFileUnchanged();
    void aFailedPdfShowsTheSnackAndWritesNoLine();

  private:
    std::unique_ptr<StoreFixture> m_store;
};

void TestFinanceExports::initTestCase() {
    localizationProvider().init();
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

void TestFinanceExports::init() {
    localizationProvider().setLanguage(QStringLiteral("en"));
    DeviceClock::setSourceForTesting([] { return kNow; });
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
}

void TestFinanceExports::cleanup() {
    // The fake panel of one test must not serve the next.
    SavePanel::setInstance(nullptr);
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    m_store.reset();
}

void TestFinanceExports::invoiceCsvMatchesTheCommittedFile() {
    const InvoiceFixture f;
    // Compares bytes, so line ends and encoding count as well as the text.
    const QByteArray bytes =
        CsvKit::fileBytes(CsvKit::encode(FinanceExports::csvSections(f.doc())));
    QCOMPARE(bytes, fixture(QStringLiteral("invoices_en.csv")));
}

void TestFinanceExports::expenseSummaryFollowsTheNewestCategoryFirst() {
    std::vector<Expense> shown;
    // Dates go back one day per n, so number 1, software, is the newest. Software therefore leads
    // the summary with 300 + 100 = 400, and office follows with 200.
    for (auto [n, category, amount] : {std::tuple{1, ExpenseCategory::software, 300},
                                       std::tuple{2, ExpenseCategory::office, 200},
                                       std::tuple{3, ExpenseCategory::software, 100}}) {
        Expense e;
        e.uuid = uuidOf(n);
        e.amount = amount;
        e.date = kNow.addDays(-n);
        e.category = category;
        shown.push_back(e);
    }
    const FinanceScope scope(FinanceFilter{}, listOf<Project>({}), listOf<Invoice>({}),
                             listOf<Client>({}));
    const FinanceExportDoc doc = FinanceExports::expenses(shown, {}, scope, 600);
    QCOMPARE(doc.totals, (QList<PdfPair>{{"Software", "400 tomans"},
                                         {"Office", "200 tomans"},
                                         {"Total expenses", "600 tomans"}}));
    // A note that is empty is the dash; the amount reaches the CSV plain.
    QCOMPARE(doc.rows.first().at(2), QStringLiteral("\u2014"));
    const QString csv = CsvKit::encode(FinanceExports::csvSections(doc));
    QVERIFY(csv.contains(QStringLiteral("Total expenses,600 tomans\r\n")));
}

void TestFinanceExports::incomeWithoutNoteIsDescribedByItsMethod() {
    const InvoiceFixture f;
    PaymentRecord plain = testPayment(13, 0, 50);
    plain.method = PayMethod::cash;
    // One row for each description checked here: the method when there is no note, the note
    // itself, and the other invoice's number for a transfer. The total handed in below is 50 + 700
    // - 200 = 550.
    const std::vector<PaymentRecord> shown{plain, f.payments[0], f.payments[1]};
    const FinanceScope scope(FinanceFilter{}, listOf<Project>({}), listOf(f.invoices),
                             listOf<Client>({}));
    const FinanceExportDoc doc = FinanceExports::incomes(shown, {}, f.invoices, {}, scope, 550);
    QCOMPARE(doc.rows.at(0).at(1), QStringLiteral("Cash"));
    QCOMPARE(doc.rows.at(1).at(1), QStringLiteral("First part"));
    QCOMPARE(doc.rows.at(2).at(1), QStringLiteral("Transfer to invoice 1404-0002"));
    QCOMPARE(doc.rows.at(2).at(4), QStringLiteral("\u2212200"));
    QCOMPARE(doc.totals.first(), (PdfPair{"Count", "3"}));
}

void TestFinanceExports::fileNamesFollowTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("names");
    // names holds invoices as CSV, incomes as PDF and expenses as CSV, the order in which the test
    // reads them. Persian has names of its own; Turkish and French expect the same as English.
    QTest::newRow("en") << "en" << QStringList{"invoices.csv", "incomes.pdf", "expenses.csv"};
    QTest::newRow("fa") << "fa" << QStringList{"فاکتورها.csv", "دریافتی-ها.pdf", "هزینه-ها.csv"};
    QTest::newRow("tr") << "tr" << QStringList{"invoices.csv", "incomes.pdf", "expenses.csv"};
    QTest::newRow("fr") << "fr" << QStringList{"invoices.csv", "incomes.pdf", "expenses.csv"};
}

void TestFinanceExports::fileNamesFollowTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QStringList, names);
    localizationProvider().setLanguage(language);
    const FinanceScope scope(FinanceFilter{}, listOf<Project>({}), listOf<Invoice>({}),
                             listOf<Client>({}));
    // Documents without rows are enough here: the expected name varies with the kind of list, the
    // language and the format.
    QCOMPARE(FinanceExports::fileName(FinanceExports::invoices({}, {}, {}, {}, {}, scope),
                                      ExportFormat::Csv),
             names.at(0));
    QCOMPARE(FinanceExports::fileName(FinanceExports::incomes({}, {}, {}, {}, scope, 0),
                                      ExportFormat::Pdf),
             names.at(1));
    QCOMPARE(
        FinanceExports::fileName(FinanceExports::expenses({}, {}, scope, 0), ExportFormat::Csv),
        names.at(2));
}

void TestFinanceExports::pdfIsHeadedByTheFilterInWords() {
    const InvoiceFixture f;
    FinanceFilter filter;
    // The filter does not pick the rows, which are passed in by hand below; it is there for the
    // words scope.describe() makes of it.
    filter.query = QStringLiteral("logo");
    filter.statuses = {InvoiceStatus::sent};
    const FinanceScope scope(filter, listOf<Project>({}), listOf(f.invoices), listOf<Client>({}));
    const FinanceExportDoc doc = FinanceExports::invoices(
        {f.invoices.front()}, f.payments, InvoiceMoney::receivedByInvoice(f.payments), {},
        f.invoices, scope);
    const PdfKit kit = waitForTask(PdfKit::load(false));
    const QByteArray bytes = kit.document([kit, doc](const PdfPageContext&) {
                                    return FinanceExports::pdfBlocks(kit, doc);
                                })
                                 .toBytes();
    // Optional: with this variable set, the PDF is also kept in that folder. A copy that cannot be
    // opened for writing does not fail the test.
    if (const QString keep = qEnvironmentVariable("KORVALT_GRAB_DIR"); !keep.isEmpty()) {
        QFile copy(QDir(keep).filePath(QStringLiteral("invoices-list.pdf")));
        if (copy.open(QIODevice::WriteOnly)) copy.write(bytes);
    }
    const QString text = pdfText(bytes);
    QVERIFY2(text.contains(scope.describe().simplified()), qPrintable(text));
    // The details: overdue title without client, the transfer with its sign.
    QVERIFY(text.contains(QStringLiteral("1404-0001 · Overdue")));
    QVERIFY(text.contains(QStringLiteral("\u2212200")));
}

void TestFinanceExports::editWhileThePanelIsOpenLeavesTheFileUnchanged() {
    const InvoiceFixture f;
    // Stored before the presenter is built, so the records are there when the export starts.
    for (const Invoice& i : f.invoices) invoicesRepoProvider().save(i);
    for (const PaymentRecord& p : f.payments) paymentRecordsRepoProvider().save(p);
    FinanceListPresenter tab;
    ReportSpy reports(&tab);
    FakeSavePanel *panel = FakeSavePanel::install();
    // Runs while the panel is open, after the export was asked for. It adds invoice 3 and takes
    // away the 700 payment; neither change may reach the file.
    panel->whileOpen = [] {
        invoicesRepoProvider().save(testInvoice(3, 5000, InvoiceStatus::sent));
        paymentRecordsRepoProvider().remove(uuidOf(10));
    };
    tab.exportAs(int(ExportFormat::Csv));
    QTRY_VERIFY(!panel->lastPath.isEmpty() && QFile::exists(panel->lastPath));
    QFile written(panel->lastPath);
    // The file can exist before its content is there. size() on an unopened QFile asks the disk,
    // so the wait sees it grow.
    QTRY_VERIFY(written.size() > 0);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY(!text.contains(QStringLiteral("1404-0003")));
    // Total 1000, received 700 - 200 = 500, open 500. Without the deleted payment the received sum
    // would have been -200.
    QVERIFY(text.contains(QStringLiteral("1404-0001,\u2014,\"Jan 5, 2026\",1000,500,500")));
    QCOMPARE(panel->suggestedNames, QStringList{"invoices.csv"});
    QTRY_COMPARE(reports.success(), QStringLiteral("reports.csv_saved"));
    QCOMPARE(reports.failures(), 0);
}

namespace {
// Outside the test because qInstallMessageHandler takes a plain function, which cannot capture a
// local list.
QStringList s_lines;
void collectLines(QtMsgType, const QMessageLogContext&, const QString& message) {
    s_lines << message;
}
}  // namespace

void TestFinanceExports::aFailedPdfShowsTheSnackAndWritesNoLine() {
    const InvoiceFixture f;
    FakeSavePanel *panel = FakeSavePanel::install();
    panel->answer = FakeSavePanel::Answer::Fail;
    s_lines.clear();
    const auto old = qInstallMessageHandler(collectLines);
    waitForTask(FinanceExports::run(ExportFormat::Pdf, f.doc()));
    // Put back before the checks, since a failing one returns at once and would leave the
    // collector in place.
    qInstallMessageHandler(old);
    QCOMPARE(toolkitSnackBarProvider().message(), Localization::text("reports.pdf_failed"));
    // Other lines may be logged; just those that contain "PDF" count.
    QVERIFY2(s_lines.filter(QStringLiteral("PDF")).isEmpty(), qPrintable(s_lines.join(u'\n')));
}

KORVALT_TEST_MAIN(TestFinanceExports)

}  // namespace tst_finance_exports
#include "tst_finance_exports.moc"
