/*
 * Checks the way from raw invoices, projects and payments to a client's statement as a PDF.
 * ClientAccount::of picks and sums what belongs to one client, ClientStatement::build turns that
 * account into text rows, and exportClientStatement writes them out through the save panel. The
 * account and row tests work on lists in memory, mostly from Ledger, whereas the export tests read
 * from the repositories and so must store their records first. The snack bar is shared between
 * tests and is therefore cleared before each one.
 */
#include "core/finance/finance_vocab.h"
#include "core/l10n/localization.h"
#include "core/pdf/pdf_document.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/clients/client_sheet_presenter.h"
#include "features/clients/client_statement.h"
#include "support/fake_save_panel.h"
#include "support/finance_records.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

namespace tst_client_statement {

namespace {

// Small numbers stand for records throughout and become uuids through uuidOf(). In the helper
// calls and data rows 0 means that there is no such link.
constexpr int kA = 1;
constexpr int kB = 2;
constexpr int kProjectOfA = 50;

// Nine o'clock local time on a day of January 2026, so day(10) is shown as "Jan 10, 2026" in the
// expected cells.
QDateTime day(int d) {
    return QDateTime(QDate(2026, 1, d), QTime(9, 0));
}

// Client A: I1 sent 1,000,000 (due long ago: overdue on the statement),
// I2 draft, I3 voided, I4 paid 200,000 but paid 250,000, I5 without client on
// A's project, I6 partial 400,000 without due date.
// P1 300,000 on I1 (no own client); P2 100,000 on the draft I2; P3 is B's own
// payment on I1; P4 50,000 on I5 (A's by the project); a transfer of 300,000
// from I1 to I6 (T1 -300,000, T2 +300,000); P5 250,000 on I4; P6 A's own
// without invoice.
struct Ledger {
    // These hold the records of all clients. They are handed over whole, so the selection is left
    // to the code under test.
    std::vector<Invoice> invoices;
    std::vector<Project> projects;
    std::vector<PaymentRecord> payments;

    Ledger() {
        Project p;
        p.uuid = uuidOf(kProjectOfA);
        p.title = QStringLiteral("Shop");
        p.clientUuid = uuidOf(kA);
        projects = {p};

        Invoice i1 = testInvoice(11, 1'000'000, InvoiceStatus::sent, kA);
        i1.number = QStringLiteral("I1");
        i1.issueDate = day(10);
        i1.dueDate = day(20);
        Invoice i2 = testInvoice(12, 500'000, InvoiceStatus::draft, kA);
        i2.number = QStringLiteral("I2");
        Invoice i3 = testInvoice(13, 700'000, InvoiceStatus::voided, kA);
        i3.number = QStringLiteral("I3");
        Invoice i4 = testInvoice(14, 200'000, InvoiceStatus::paid, kA);
        i4.number = QStringLiteral("I4");
        i4.issueDate = day(2);
        Invoice i5 = testInvoice(15, 90'000, InvoiceStatus::sent, 0, kProjectOfA);
        i5.number = QStringLiteral("I5");
        Invoice i6 = testInvoice(16, 400'000, InvoiceStatus::partial, kA);
        i6.number = QStringLiteral("I6");
        i6.issueDate = day(12);
        invoices = {i1, i2, i3, i4, i5, i6};

        // The list is not in date order: P5 of the 3rd stands after the transfer of the 25th. An
        // account that kept the input order would therefore fail the order check.
        PaymentRecord p1 = testPayment(21, 11, 300'000, day(15));
        PaymentRecord p2 = testPayment(22, 12, 100'000, day(16));
        PaymentRecord p3 = testPayment(23, 11, 80'000, day(17));
        p3.clientUuid = uuidOf(kB);
        PaymentRecord p4 = testPayment(24, 15, 50'000, day(18));
        PaymentRecord t1 = testPayment(25, 11, -300'000, day(25));
        PaymentRecord t2 = testPayment(26, 16, 300'000, day(25));
        // The shared group uuid marks the two halves as one transfer, and each half names the
        // invoice on the other side.
        t1.transferGroupUuid = t2.transferGroupUuid = uuidOf(90);
        t1.transferInvoiceUuid = uuidOf(16);
        t2.transferInvoiceUuid = uuidOf(11);
        PaymentRecord p5 = testPayment(27, 14, 250'000, day(3));
        PaymentRecord p6 = testPayment(28, 0, 10'000, day(19));
        p6.clientUuid = uuidOf(kA);
        p6.method = PayMethod::cash;
        payments = {p1, p2, p3, p4, t1, t2, p5, p6};
    }
    [[nodiscard]] ClientAccount account(int client = kA) const {
        return ClientAccount::of(uuidOf(client), invoices, projects, payments);
    }
    // Needed by tests that export, because exportClientStatement() is given only the client and
    // has to find the rest in the repositories.
    void store() const {
        for (const Invoice& i : invoices) invoicesRepoProvider().save(i);
        for (const Project& p : projects) projectsRepoProvider().save(p);
        for (const PaymentRecord& p : payments) paymentRecordsRepoProvider().save(p);
    }
};

Client clientA() {
    Client c;
    c.uuid = uuidOf(kA);
    c.name = QStringLiteral("Sara");
    c.company = QStringLiteral("Noor Studio");
    c.phone = QStringLiteral("0912 345 6789");
    return c;
}

QStringList numbersOf(const std::vector<Invoice>& invoices) {
    QStringList out;
    for (const Invoice& i : invoices) out.append(i.number);
    return out;
}

// Turns uuids back into the short numbers used above. It relies on uuidOf() ending in the number
// as four decimal digits; an ending that is not a number would come out as 0.
QList<int> paymentIds(const std::vector<PaymentRecord>& payments) {
    QList<int> out;
    for (const PaymentRecord& p : payments) out.append(p.uuid.right(4).toInt());
    return out;
}

// Runs the external pdftotext program, which must be on the search path. The final "-" sends the
// text to standard output and -layout keeps table cells side by side. If the program cannot start,
// the result is an empty string and the checks for expected text fail.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Kept outside the test class because a Qt message handler is a plain function pointer and cannot
// carry an object. While collect() is installed, messages land here instead of being printed.
QStringList s_lines;
void collect(QtMsgType, const QMessageLogContext&, const QString& message) {
    s_lines.append(message);
}

}  // namespace

class TestClientStatement : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() {
        m_env = std::make_unique<FormEnv>();
        m_panel = FakeSavePanel::install();
        // The provider outlives a single test, so a snack left by an earlier one would spoil the
        // isShown() checks.
        toolkitSnackBarProvider().removeAll();
    }
    void cleanup() {
        // Takes out the font loader that a test may have put in, also when that test stopped early
        // at a failed check, since cleanup() still runs then.
        ClientStatementTesting::setKitLoader({});
        m_env.reset();
    }

    void theAccountTakesCountingInvoicesAndTheClientsPayments() {
        const ClientAccount a = Ledger().account();
        // Drafts and voided ones never count; the invoice without client
        // stays out although its payment is A's.
        QCOMPARE(numbersOf(a.invoices), (QStringList{"I4", "I1", "I6"}));
        // 200,000 + 1,000,000 + 400,000.
        QCOMPARE(a.invoicedTotal, 1'600'000);
        // By date; B's own payment on A's invoice is not A's.
        QCOMPARE(paymentIds(a.payments), (QList<int>{27, 21, 22, 24, 28, 25, 26}));
        // The transfer is missing from this sum because its halves, -300,000 and +300,000, cancel
        // out.
        QCOMPARE(a.paidTotal, 250'000 + 300'000 + 100'000 + 50'000 + 10'000);
        // 890,000 is left to pay. The extra 50,000 paid on I4 lowers the balance of the whole
        // account.
        QCOMPARE(a.balance(), 1'600'000 - 710'000);
        // I1 and I6 are open; I4 is paid.
        QCOMPARE(a.openInvoices(), 2);
        // The transfer on the 25th is no payment date.
        QCOMPARE(a.lastPaymentDate(), std::optional<QDateTime>(day(19)));
    }

    void bsAccountHasOnlyItsOwnPayment() {
        const ClientAccount b = Ledger().account(kB);
        QVERIFY(b.invoices.empty());
        QCOMPARE(paymentIds(b.payments), QList<int>{23});
        // Nothing invoiced and 80,000 paid gives a negative balance. The account keeps the sign;
        // only the statement cuts it off at 0.
        QCOMPARE(b.balance(), -80'000);
    }

    void anAccountWithNothingHasNoDates() {
        // No record in the ledger mentions client 77.
        const ClientAccount none = Ledger().account(77);
        QVERIFY(none.isEmpty());
        QVERIFY(!none.lastPaymentDate());
        QCOMPARE(none.openInvoices(), 0);
    }

    // One payment against lists given as {uuid, client, project} invoices
    // and {uuid, client} projects (0 for none); of a uuid listed twice the
    // first listing decides.
    void aPaymentIsTheClientsByTheFullRule_data() {
        using Records = QList<QList<int>>;
        // The rows pin down an order of precedence. The payment's own client decides first, then
        // the client of its invoice, then the payment's own project, and last the project of its
        // invoice. A later step is asked only if the earlier ones name no client.
        QTest::addColumn<Records>("invoices");
        QTest::addColumn<Records>("projects");
        // {invoice, project, client} of the payment.
        QTest::addColumn<QList<int>>("payment");
        QTest::addColumn<bool>("counts");
        const Records noInvoices;
        const Records aProject{{kProjectOfA, kA}};
        QTest::newRow("own client") << noInvoices << Records{} << QList<int>{0, 0, kA} << true;
        QTest::newRow("own client over A's invoice")
            << Records{{11, kA, 0}} << Records{} << QList<int>{11, 0, kB} << false;
        QTest::newRow("A's invoice")
            << Records{{11, kA, 0}} << Records{} << QList<int>{11, 0, 0} << true;
        // The invoice names B, so its project, which is A's, is not asked.
        QTest::newRow("B's invoice on A's project")
            << Records{{11, kB, kProjectOfA}} << aProject << QList<int>{11, 0, 0} << false;
        QTest::newRow("B's invoice, own project A's")
            << Records{{11, kB, 0}} << aProject << QList<int>{11, kProjectOfA, 0} << false;
        QTest::newRow("invoice not listed, own project A's")
            << noInvoices << aProject << QList<int>{11, kProjectOfA, 0} << true;
        QTest::newRow("invoice without client, own project A's")
            << Records{{11, 0, 0}} << aProject << QList<int>{11, kProjectOfA, 0} << true;
        QTest::newRow("invoice without client on A's project")
            << Records{{11, 0, kProjectOfA}} << aProject << QList<int>{11, 0, 0} << true;
        // Project 51 on the payment belongs to B and wins over project 50 on the invoice, which is
        // A's.
        QTest::newRow("own project over the invoice's")
            << Records{{11, 0, kProjectOfA}} << Records{{kProjectOfA, kA}, {51, kB}}
            << QList<int>{11, 51, 0} << false;
        QTest::newRow("project not listed")
            << noInvoices << Records{} << QList<int>{0, 51, 0} << false;
        QTest::newRow("project without client")
            << noInvoices << Records{{51, 0}} << QList<int>{0, 51, 0} << false;
        QTest::newRow("project B's first")
            << noInvoices << Records{{51, kB}, {51, kA}} << QList<int>{0, 51, 0} << false;
        QTest::newRow("project A's first")
            << noInvoices << Records{{51, kA}, {51, kB}} << QList<int>{0, 51, 0} << true;
        // The first listing decides even though it names no client; the search does not go on to
        // the second one, which would give the payment to A.
        QTest::newRow("project without client first")
            << noInvoices << Records{{51, 0}, {51, kA}} << QList<int>{0, 51, 0} << false;
        QTest::newRow("invoice B's first")
            << Records{{11, kB, 0}, {11, kA, 0}} << Records{} << QList<int>{11, 0, 0} << false;
        QTest::newRow("invoice A's first")
            << Records{{11, kA, 0}, {11, kB, 0}} << Records{} << QList<int>{11, 0, 0} << true;
        // The first listing of invoice 11 has no client but lies on A's project, so the payment is
        // A's. The second listing, with client B, is not looked at.
        QTest::newRow("invoice without client first") << Records{{11, 0, kProjectOfA}, {11, kB, 0}}
                                                      << aProject << QList<int>{11, 0, 0} << true;
        QTest::newRow("invoice B's first, own project A's")
            << Records{{11, kB, 0}, {11, 0, 0}} << aProject << QList<int>{11, kProjectOfA, 0}
            << false;
    }
    void aPaymentIsTheClientsByTheFullRule() {
        QFETCH(QList<QList<int>>, invoices);
        QFETCH(QList<QList<int>>, projects);
        QFETCH(QList<int>, payment);
        QFETCH(bool, counts);
        std::vector<Invoice> allInvoices;
        for (const QList<int>& i : invoices)
            allInvoices.push_back(testInvoice(i[0], 1000, InvoiceStatus::sent, i[1], i[2]));
        std::vector<Project> allProjects;
        for (const QList<int>& p : projects) {
            Project project;
            project.uuid = uuidOf(p[0]);
            // A 0 leaves the field unset, which is how a project without client is made.
            if (p[1]) project.clientUuid = uuidOf(p[1]);
            allProjects.push_back(project);
        }
        // The payment among others of nobody's, before and after it.
        PaymentRecord paid = testPayment(21, payment[0], 700);
        if (payment[1]) paid.projectUuid = uuidOf(payment[1]);
        if (payment[2]) paid.clientUuid = uuidOf(payment[2]);
        // Neither neighbour can be A's: one has no invoice, the other is on invoice 99, which no
        // row lists. Their amount of 1 would show in the total, as 701 instead of 700, if one were
        // taken by mistake.
        const std::vector<PaymentRecord> payments = {testPayment(20, 0, 1), paid,
                                                     testPayment(22, 99, 1)};

        const ClientAccount a = ClientAccount::of(uuidOf(kA), allInvoices, allProjects, payments);

        QCOMPARE(paymentIds(a.payments), counts ? QList<int>{21} : QList<int>{});
        QCOMPARE(a.paidTotal, counts ? 700 : 0);
    }

    // Invoices are not reduced to one per uuid: both listings of 11 are A's, so both are kept and
    // 1000 + 2000 are summed. This differs from the lookup for a payment, where the first listing
    // alone decides.
    void everyListingOfTheClientsInvoiceCounts() {
        Invoice first = testInvoice(11, 1000, InvoiceStatus::sent, kA);
        first.number = QStringLiteral("first");
        Invoice again = testInvoice(11, 2000, InvoiceStatus::paid, kA);
        again.number = QStringLiteral("again");
        // A day earlier than the first listing, so sorting by issue date has to swap the two.
        again.issueDate = first.issueDate.addDays(-1);
        Invoice other = testInvoice(12, 4000, InvoiceStatus::sent, kB);

        const ClientAccount a = ClientAccount::of(uuidOf(kA), {first, other, again}, {}, {});

        QCOMPARE(numbersOf(a.invoices), (QStringList{"again", "first"}));
        QCOMPARE(a.invoicedTotal, 3000);
    }

    // Adding the two maxima would overflow a signed 64-bit integer; the sum has to stop at the
    // maximum instead. The balance is then 0 minus that maximum, which still fits, as the smallest
    // qint64 lies one below it.
    void sumsSaturate() {
        const qint64 max = std::numeric_limits<qint64>::max();
        PaymentRecord a = testPayment(21, 0, max);
        a.clientUuid = uuidOf(kA);
        PaymentRecord b = testPayment(22, 0, max);
        b.clientUuid = uuidOf(kA);
        const ClientAccount acc = ClientAccount::of(uuidOf(kA), {}, {}, {a, b});
        QCOMPARE(acc.paidTotal, max);
        QCOMPARE(acc.balance(), -max);
    }

    void statementRows_data() {
        // Row is the position in the statement, which follows the account's order I4, I1, I6. The
        // cells are number, issue date, due date, total, received, remaining and status.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("cells");
        // B's payment still counts in I1's received column; the transfer out
        // lowers it. Overdue shows, without being stored.
        QTest::newRow("I4 overpaid")
            << 0 << QStringList{"I4", "Jan 2, 2026", "\u2014", "200,000", "250,000", "0", "Paid"};
        // Received is 300,000 from P1 plus 80,000 from B less 300,000 moved to I6, so 80,000, and
        // 920,000 remain. The due date, the 20th, lies before the statement's day, the 28th, which
        // makes the invoice overdue.
        QTest::newRow("I1 overdue")
            << 1 << QStringList{"I1",     "Jan 10, 2026", "Jan 20, 2026", "1,000,000",
                                "80,000", "920,000",      "Overdue"};
        // The 300,000 moved over from I1 is all that was received here, so 100,000 of the 400,000
        // remain.
        QTest::newRow("I6 no due date")
            << 2 << QStringList{"I6",      "Jan 12, 2026", "\u2014",        "400,000",
                                "300,000", "100,000",      "Partially paid"};
    }
    void statementRows() {
        QFETCH(int, row);
        QFETCH(QStringList, cells);
        const Ledger l;
        // The full invoice and payment lists go in beside the account, because the received column
        // needs payments that the account leaves out, such as B's on I1. The last argument is the
        // statement's day, passed in so that the result does not depend on the clock.
        const ClientStatement s =
            ClientStatement::build(clientA(), l.account(), l.invoices, l.payments, {}, {}, day(28));
        // Stops the test here if a row is missing, before at() is called with an index out of
        // range.
        QCOMPARE(s.invoiceRows.size(), 3);
        QStringList expected = cells;
        expected[6] = s.invoiceRows.at(row).at(6);  // the label is checked below
        QCOMPARE(s.invoiceRows.at(row), expected);
        // The status words in the data rows are only there for the reader. The cell is compared
        // with the label of the status chosen here, whatever the language gives for it.
        const InvoiceStatus status = row == 0   ? InvoiceStatus::paid
                                     : row == 1 ? InvoiceStatus::overdue
                                                : InvoiceStatus::partial;
        QCOMPARE(s.invoiceRows.at(row).at(6), invoiceStatusLabel(status));
    }

    void paymentRowsSignTransfersWithHyphenMinus() {
        const Ledger l;
        std::vector<Invoice> invoices = l.invoices;
        // Index 4 is I5. The account below is still built from the full list, so P4 stays a
        // payment of A while its invoice can no longer be looked up.
        invoices.erase(invoices.begin() + 4);  // I5 deleted since
        const ClientStatement s =
            ClientStatement::build(clientA(), l.account(), invoices, l.payments, {}, {}, day(28));
        const QString transfer = Localization::text("finance.transfer_method");
        const QString noInvoice = Localization::text("finance.no_invoice");
        // The rows follow the account's payment order: index 3 is P4, 4 is P6, and 5 and 6 are the
        // two halves of the transfer.
        QCOMPARE(s.paymentRows.size(), 7);
        QCOMPARE(s.paymentRows.at(3).at(2), noInvoice);  // I5 gone
        QCOMPARE(s.paymentRows.at(4), (QStringList{"Jan 19, 2026", payMethodLabel(PayMethod::cash),
                                                   noInvoice, "10,000"}));
        // Only transfers carry a sign in front: a plain "-" for money going out and "+" for money
        // coming in. The ordinary payment above is shown as a bare 10,000.
        QCOMPARE(s.paymentRows.at(5), (QStringList{"Jan 25, 2026", transfer, "I1", "-300,000"}));
        QCOMPARE(s.paymentRows.at(6), (QStringList{"Jan 25, 2026", transfer, "I6", "+300,000"}));
    }

    void aTransferBetweenTheClientsInvoicesAddsNothing() {
        Ledger l;
        const ClientAccount before = l.account();
        PaymentRecord out = testPayment(31, 11, -5000, day(27));
        PaymentRecord in = testPayment(32, 16, 5000, day(27));
        // The group uuid is set without naming the other invoices, so the group alone has to be
        // enough to make these a transfer. Dated the 27th, they would move the last payment date
        // on from the 19th if they counted as payments.
        out.transferGroupUuid = in.transferGroupUuid = uuidOf(91);
        l.payments.push_back(out);
        l.payments.push_back(in);
        const ClientAccount after = l.account();
        QCOMPARE(after.paidTotal, before.paidTotal);
        QCOMPARE(after.lastPaymentDate(), before.lastPaymentDate());
        QCOMPARE(after.payments.size(), before.payments.size() + 2);
    }

    void aSyncedEmptyGroupIsAPayment() {
        Ledger l;
        const ClientAccount before = l.account();
        Json map = testPayment(33, 11, 7000, day(27)).toMap();
        // Goes through the map form because that is how a record with an empty group, rather than
        // none at all, comes in. Such a record has to count as a payment: it adds 7000 and moves
        // the last payment date to the 27th.
        map["transfer_group_uuid"] = "";
        l.payments.push_back(PaymentRecord::fromMap(map));
        const ClientAccount after = l.account();
        QCOMPARE(after.paidTotal, before.paidTotal + 7000);
        QCOMPARE(after.lastPaymentDate(), std::optional<QDateTime>(day(27)));
    }

    void headerAndTotals() {
        const Ledger l;
        // Name and contact lines come from the client passed first and the figures from the
        // account passed second. Joining A's details with B's account is therefore possible, and
        // B's negative balance is the case wanted here.
        const ClientStatement s = ClientStatement::build(
            clientA(), l.account(kB), l.invoices, l.payments, QStringLiteral("Ali Rad"),
            {{QStringLiteral("Bank"), QStringLiteral("Melli")}}, day(28));
        QCOMPARE(s.title, Localization::text("clients.statement_title", {{"client", "Sara"}}));
        // The client has no email, and no empty line is expected in its place.
        QCOMPARE(s.headerLines,
                 (QStringList{"Noor Studio", "0912 345 6789",
                              Localization::text("clients.statement_date") + ": Jan 28, 2026",
                              Localization::text("clients.statement_from") + ": Ali Rad"}));
        // B paid more than invoiced: the balance shows 0.
        QCOMPARE(s.totals.at(0).second, QStringLiteral("0 tomans"));
        // B's single payment. Set against 0 invoiced it gives -80,000, which the balance line
        // shows as 0.
        QCOMPARE(s.totals.at(1).second, QStringLiteral("80,000 tomans"));
        QCOMPARE(s.totals.at(2), PdfPair(Localization::text("clients.balance"), "0 tomans"));
    }

    void fileNames_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The "statement-" prefix stays the same in each language, and letters outside ASCII are
        // kept in the name.
        QTest::newRow("en") << "en"
                            << "Sara"
                            << "statement-Sara.pdf";
        QTest::newRow("fa") << "fa"
                            << "سارا"
                            << "statement-سارا.pdf";
        QTest::newRow("tr") << "tr"
                            << "Ayşe"
                            << "statement-Ayşe.pdf";
        // A name of blanks only would leave nothing after the hyphen, so the word "client" takes
        // its place.
        QTest::newRow("blank name") << "fa"
                                    << "   "
                                    << "statement-client.pdf";
        // The slash, colon and asterisk each become one hyphen, as they cannot stand in file names
        // on every platform.
        QTest::newRow("path characters") << "en"
                                         << "a/b:c*d"
                                         << "statement-a-b-c-d.pdf";
    }
    void fileNames() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, file);
        givenLanguage(language);
        QCOMPARE(ClientStatement::fileNameFor(name), file);
    }

    void theExportedPdfReadsBack_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << "en";
        QTest::newRow("fa") << "fa";
    }
    void theExportedPdfReadsBack() {
        QFETCH(QString, language);
        givenLanguage(language);
        Ledger().store();
        // The export is a coroutine task, so the panel and the written PDF can be looked at only
        // once it has finished.
        waitForTask(exportClientStatement(clientA()));
        QCOMPARE(m_panel->suggestedNames, QStringList{"statement-Sara.pdf"});
        QVERIFY(QFile::exists(m_panel->lastPath));
        const QString text = pdfText(m_panel->lastPath);
        // The phone keeps its groups in order under right to left too.
        QVERIFY2(text.contains(QStringLiteral("0912 345 6789")), qPrintable(text));
        if (language == QLatin1String("en")) {
            QVERIFY2(text.contains(QStringLiteral("-300,000")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("+300,000")));
            QVERIFY(text.contains(QStringLiteral("Noor Studio")));
            // What remains on I1. Reading it here shows that B's payment and the transfer were
            // also taken into account when the records came from the repositories.
            QVERIFY(text.contains(QStringLiteral("920,000")));
        }
        // If a snack is up, its text becomes the failure message, which tells why the export went
        // wrong.
        QVERIFY2(!toolkitSnackBarProvider().isShown(),
                 qPrintable(toolkitSnackBarProvider().message()));
        // No payment details, no pay-to block.
        QVERIFY(!text.contains(Localization::text("finance.pay_to")));
    }

    void anEmptyAccountStillGetsAStatement() {
        // Nothing has been stored, so both tables are empty and each has to print its own
        // placeholder text.
        waitForTask(exportClientStatement(clientA()));
        const QString text = pdfText(m_panel->lastPath);
        QVERIFY2(text.contains(Localization::text("finance.empty_invoices")), qPrintable(text));
        QVERIFY(text.contains(Localization::text("clients.no_payments_yet")));
    }

    void missingFontsShowTheSnackAndWriteNoFile() {
        ClientStatementTesting::setKitLoader([](bool) -> QCoro::Task<PdfKit> {
            throw PdfError("font missing");
            // Not reached, but the co_ keywords make the lambda a coroutine. The exception is then
            // kept in the task and comes out where the task is awaited; without them it would be
            // thrown straight from the call.
            co_return co_await PdfKit::load(false);
        });
        s_lines.clear();
        const auto old = qInstallMessageHandler(collect);
        waitForTask(exportClientStatement(clientA()));
        // Put back before the checks, because a failed QCOMPARE returns at once and would leave
        // collect() installed for the tests that follow.
        qInstallMessageHandler(old);
        QCOMPARE(s_lines.filter("client statement PDF export failed: font missing").size(), 1);
        QCOMPARE(toolkitSnackBarProvider().message(), Localization::text("reports.pdf_failed"));
        // No name was suggested, so the fonts are loaded before the panel opens and the user is
        // not asked for a place that would get no PDF.
        QVERIFY(m_panel->suggestedNames.isEmpty());
        QVERIFY(m_panel->lastPath.isEmpty());
    }

    void aCancelledPanelShowsNothing() {
        // Cancelling is the user's choice and not an error: the panel was asked once, and no snack
        // may appear.
        m_panel->answer = FakeSavePanel::Answer::Cancel;
        waitForTask(exportClientStatement(clientA()));
        QCOMPARE(m_panel->suggestedNames.size(), 1);
        QVERIFY(!toolkitSnackBarProvider().isShown());
    }

    void aSecondTapWhileExportingIsIgnored() {
        Ledger().store();
        Client a = clientA();
        // The presenter is given only a uuid, so the client has to be in the repository.
        clientsRepoProvider().save(a);
        ClientSheetPresenter sheet;
        sheet.setClientUuid(a.uuid);
        // Runs while the first export waits in the save panel and so plays the second tap at the
        // moment when it could do harm. A failed QVERIFY in here leaves only the lambda, but still
        // marks the test as failed.
        m_panel->whileOpen = [&] {
            QVERIFY(sheet.exporting());
            sheet.exportStatement();
        };
        sheet.exportStatement();
        // Keeps the event loop running until the export is done; one suggested name shows that the
        // inner call never reached the panel.
        QTRY_VERIFY(!sheet.exporting());
        QCOMPARE(m_panel->suggestedNames.size(), 1);
        // Cleared before the next export, which would otherwise tap again from inside the panel.
        // That export must go through, as the guard holds only while one is running.
        m_panel->whileOpen = {};
        sheet.exportStatement();
        QTRY_COMPARE(m_panel->suggestedNames.size(), 2);
    }

  private:
    // Formats and the localization provider each hold a language of their own. Setting only one
    // would mix the texts of one language with the dates and numbers of another.
    static void givenLanguage(const QString& code) {
        Formats::setLanguage(code);
        localizationProvider().setLanguage(code);
    }

    std::unique_ptr<FormEnv> m_env;
    // Handed out anew by install() in init() and not deleted here. Tests use it to choose the
    // panel's answer and to read the suggested names and the last path.
    FakeSavePanel *m_panel = nullptr;
};

KORVALT_TEST_MAIN(TestClientStatement)

}  // namespace tst_client_statement
#include "tst_client_statement.moc"
