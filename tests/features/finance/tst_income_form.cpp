/*
 * Checks the form that records a payment, the removal of payments and the texts of a payment's
 * tile. The form tests follow one path: open with a payment, invoice and project uuid, set the
 * fields, save, then read the payment and the status of its invoice back from the repositories.
 * The tile tests either call incomeTileTexts with plain lists or watch an IncomeTileState follow
 * the repositories. A new FormEnv surrounds each test, and tests that switch the language put it
 * back themselves.
 */
#include "core/accounts/settlement.h"
#include "core/db/local_store.h"
#include "core/db/store_write_failure.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/widgets/snack_host.h"
#include "features/finance/income_form_controller.h"
#include "support/finance_records.h"
#include "support/form_env.h"
#include "support/report_spy.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/text_layout.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>

#include <functional>
#include <memory>

namespace tst_income_form {

namespace {

// Each project carries client 90, so a form that copied the client from its project would show up
// in the saved payment.
Project project(int n, const QString& title) {
    Project p;
    p.uuid = uuidOf(n);
    p.title = title;
    p.clientUuid = uuidOf(90);
    return p;
}

// Asks the provider at each use instead of keeping a reference, as the environment is rebuilt for
// each test.
auto& payments() {
    return paymentRecordsRepoProvider();
}
auto& invoices() {
    return invoicesRepoProvider();
}

}  // namespace

// Needs the .moc include at the end of the file, since a class with Q_OBJECT is defined here in a
// .cpp.
class TestIncomeForm : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init() { m_env = std::make_unique<FormEnv>(); }
    void cleanup() {
        // Takes back a write failure that a test armed but did not use up, for example because it
        // stopped early, so that it cannot hit the next test.
        failStoreWriteForTesting(0);
        m_env.reset();
    }

    void presetsChooseInvoiceAndProjectButNoClient() {
        projectsRepoProvider().save(project(5, QStringLiteral("Site")));
        // The last two arguments link the invoice to client 90 and project 5.
        invoices().save(testInvoice(1, 1000, InvoiceStatus::sent, 90, 5));
        IncomeFormController form;
        // An empty first uuid means a new payment; the other two are presets for the invoice and
        // the project.
        form.open(QString(), uuidOf(1), uuidOf(5));
        QCOMPARE(form.invoiceValue().toString(), uuidOf(1));
        QCOMPARE(form.projectValue().toString(), uuidOf(5));
        QCOMPARE(form.method(), int(PayMethod::card));
        form.setAmountText(QStringLiteral("700"));
        QVERIFY(form.save());
        const auto saved = payments().items().front();
        // Both the invoice and the project name client 90, yet the payment is saved without a
        // client.
        QCOMPARE(saved.clientUuid, std::nullopt);
        QCOMPARE(saved.projectUuid, std::optional(uuidOf(5)));
        // 700 of 1000 is paid, and saving the payment also updates the status of its invoice.
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, InvoiceStatus::partial);
    }

    void linksToDeletedRecordsBecomeNone() {
        projectsRepoProvider().save(project(5, QStringLiteral("Site")));
        invoices().save(testInvoice(1, 1000, InvoiceStatus::sent));
        // Saved first and removed after, so the presets point at records that did exist.
        projectsRepoProvider().remove(uuidOf(5));
        invoices().remove(uuidOf(1));
        IncomeFormController form;
        form.open(QString(), uuidOf(1), uuidOf(5));
        // An invalid QVariant is how the form says that no record is chosen.
        QVERIFY(!form.invoiceValue().isValid());
        QVERIFY(!form.projectValue().isValid());
        // The pickers list what is there: only "none".
        QCOMPARE(form.projectOptions().size(), 1);
        QCOMPARE(form.invoiceOptions().size(), 1);
    }

    // One sheet opened again and again offers, each time, what a sheet opened
    // afresh offers: after an invoice is renumbered, one is added, one is
    // deleted, a project is renamed, a sync pull and another language.
    void theSheetOpenedAgainOffersWhatAFreshSheetOffers() {
        // Kept because the last change switches to the other language; it is put back at the end.
        const QString language = localizationProvider().language();
        projectsRepoProvider().save(project(5, QStringLiteral("Site")));
        for (int n = 1; n <= 30; ++n)
            invoices().save(testInvoice(n, 1000 * n, InvoiceStatus::sent));
        // The changes add up, as each round keeps what the earlier ones did. The text beside each
        // change is the message shown if its round fails.
        const std::vector<std::pair<const char *, std::function<void()>>> changes{
            {"nothing", [] {}},
            {"an invoice renumbered",
             [] {
                 Invoice renumbered = *invoices().byUuid(uuidOf(7));
                 renumbered.number = QStringLiteral("renumbered");
                 invoices().save(renumbered);
             }},
            {"an invoice added", [] { invoices().save(testInvoice(40, 5, InvoiceStatus::sent)); }},
            {"an invoice deleted", [] { invoices().remove(uuidOf(3)); }},
            {"a project renamed",
             [] { projectsRepoProvider().save(project(5, QStringLiteral("Shop"))); }},
            {"a sync pull",
             [] {
                 // Number 12 already exists, so the pull replaces an invoice and does not lengthen
                 // the list. It goes through applyStored, not save, the other way in which records
                 // change.
                 Invoice pulled = testInvoice(12, 77, InvoiceStatus::sent);
                 pulled.number = QStringLiteral("pulled");
                 invoices().applyStored(
                     {StoredRecord{pulled.uuid, pulled.toMap(), 1, false, false, false}});
             }},
            {"another language", [&language] {
                 localizationProvider().setLanguage(language == u"fa" ? QStringLiteral("en")
                                                                      : QStringLiteral("fa"));
             }}};
        // Opened once before any change, so whatever lists it keeps are already filled and could
        // go stale.
        IncomeFormController form;
        form.open(QString(), QString(), QString());
        for (const auto& [what, change] : changes) {
            change();
            form.open(QString(), QString(), QString());
            // A new controller has nothing left from earlier rounds, which makes its lists the
            // measure for the reused one.
            IncomeFormController fresh;
            fresh.open(QString(), QString(), QString());
            QVERIFY2(form.invoiceOptions() == fresh.invoiceOptions(), what);
            QVERIFY2(form.projectOptions() == fresh.projectOptions(), what);
        }
        // 30 invoices, one added and one deleted, leave 30; the entry for "none" makes 31.
        QCOMPARE(form.invoiceOptions().size(), 31);
        localizationProvider().setLanguage(language);
    }

    void anEditKeepsUuidClientAndTransferLinks() {
        // Number 0 gives a payment without an invoice. The client and the transfer links have no
        // setter used here, so the edit has to carry them over from the stored record.
        PaymentRecord p = testPayment(100, 0, 300);
        p.clientUuid = uuidOf(90);
        p.transferInvoiceUuid = uuidOf(2);
        p.transferGroupUuid = uuidOf(77);
        p.note = QStringLiteral("old");
        payments().save(p);
        projectsRepoProvider().save(project(5, QStringLiteral("Site")));
        IncomeFormController form;
        // The first uuid opens an existing payment for editing.
        form.open(uuidOf(100), QString(), uuidOf(5));
        form.setAmountText(QStringLiteral("450"));
        // The spaces around the note are dropped on saving, as the check for "new" below shows.
        form.setNoteText(QStringLiteral("  new  "));
        form.setMethod(int(PayMethod::cash));
        QVERIFY(form.save());
        // Still one record: the edit replaces the payment under its uuid and does not add a
        // second.
        QCOMPARE(payments().items().size(), std::size_t(1));
        const auto saved = *payments().byUuid(uuidOf(100));
        QCOMPARE(saved.amount, 450);
        QCOMPARE(saved.note, QStringLiteral("new"));
        QCOMPARE(saved.method, PayMethod::cash);
        QCOMPARE(saved.clientUuid, std::optional(uuidOf(90)));
        QCOMPARE(saved.transferInvoiceUuid, std::optional(uuidOf(2)));
        QCOMPARE(saved.transferGroupUuid, std::optional(uuidOf(77)));
        // A record without project takes the preset one.
        QCOMPARE(saved.projectUuid, std::optional(uuidOf(5)));
    }

    void movingAPaymentSettlesTheNewInvoiceThenTheFormer() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
        invoices().save(testInvoice(2, 1000, InvoiceStatus::sent));
        payments().save(testPayment(100, 1, 1000));
        IncomeFormController form;
        form.open(uuidOf(100), QString(), QString());
        form.setInvoiceValue(uuidOf(2));
        // Created after the setup, so it records just the invoice writes that the save causes.
        QSignalSpy writes(&invoices(), &QAbstractItemModel::dataChanged);
        QVERIFY(form.save());
        QStringList order;
        for (const auto& args : writes)
            order << invoices().items()[std::size_t(args[0].toModelIndex().row())].uuid;
        // One write for each invoice, the one that receives the payment first.
        QCOMPARE(order, QStringList({uuidOf(2), uuidOf(1)}));
        QCOMPARE(invoices().byUuid(uuidOf(2))->status, InvoiceStatus::paid);
        // Left with no payment, the former invoice is owed again.
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, InvoiceStatus::sent);
    }

    void deletingPartOfThePaymentsDropsToPartialWithoutUndo() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
        payments().save(testPayment(100, 1, 600));
        payments().save(testPayment(101, 1, 400));
        // 600 and 400 settled the invoice; without the 400 there is 600 of 1000, so it falls back
        // to partial, not to sent.
        QVERIFY(IncomeRemoval::removeIncome(*payments().byUuid(uuidOf(101))));
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, InvoiceStatus::partial);
        QCOMPARE(payments().items().size(), std::size_t(1));
        // No action in the snack bar means that no undo is offered.
        QVERIFY(!snackHostProvider().hasAction());
    }

    void removingATransferRecordUndoesTheWholeTransfer() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
        invoices().save(testInvoice(2, 500, InvoiceStatus::sent));
        // 1500 paid on an invoice of 1000 leaves 500 too much, which the transfer moves to invoice
        // 2 and so settles it.
        payments().save(testPayment(100, 1, 1500));
        QVERIFY(Settlement::transfer(payments(), invoices(), 500, *invoices().byUuid(uuidOf(1)),
                                     *invoices().byUuid(uuidOf(2))));
        QCOMPARE(invoices().byUuid(uuidOf(2))->status, InvoiceStatus::paid);
        PaymentRecord incoming;
        for (const auto& p : payments().items())
            if (p.transferGroupUuid && p.amount > 0) incoming = p;
        QVERIFY(IncomeRemoval::removeIncome(incoming));
        // Removing one half takes the other with it and leaves the original payment of 1500.
        // Invoice 2 then has nothing paid and is owed again.
        QCOMPARE(payments().items().size(), std::size_t(1));
        QCOMPARE(invoices().byUuid(uuidOf(2))->status, InvoiceStatus::sent);
    }

    void aDoubleSaveMakesOneRecord() {
        IncomeFormController form;
        form.open(QString(), QString(), QString());
        form.setAmountText(QStringLiteral("500"));
        QVERIFY(form.save());
        // The form stays busy after a successful save, and that is what turns the second call
        // away.
        QVERIFY(form.busy());
        QVERIFY(!form.save());
        QCOMPARE(payments().items().size(), std::size_t(1));
    }

    void aFailingWriteKeepsTheSheetOpenWithItsValues() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::sent));
        IncomeFormController form;
        // Both spies are in place before the form is opened, so no report or signal can be missed.
        ReportSpy reports(&form);
        QSignalSpy saved(&form, &IncomeFormController::saved);
        form.open(QString(), uuidOf(1), QString());
        form.setAmountText(QStringLiteral("1,000"));
        form.setNoteText(QStringLiteral("rent"));
        // Makes the next store write fail, and that one alone: the second save below goes through
        // without resetting it.
        failStoreWriteForTesting(1);
        QVERIFY(!form.save());
        QCOMPARE(reports.failure(), QStringLiteral("common.error_failed"));
        QCOMPARE(saved.count(), 0);
        // Unlike after a success, busy is released here, otherwise the retry would be refused.
        QVERIFY(!form.busy());
        // The text stays as typed, grouping comma included, and is not rewritten from the number
        // read from it.
        QCOMPARE(form.amountText(), QStringLiteral("1,000"));
        QCOMPARE(form.noteText(), QStringLiteral("rent"));
        // The failed payment must not leave a settled invoice behind.
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, InvoiceStatus::sent);
        // The retry writes the same record once.
        QVERIFY(form.save());
        QCOMPARE(payments().items().size(), std::size_t(1));
        QCOMPARE(invoices().byUuid(uuidOf(1))->status, InvoiceStatus::paid);
    }

    // A stored value of 0 marks the rows that must be refused.
    void amountsAreReadFromTheirDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("persian digits") << "۱۲۳۴" << qint64(1234);
        QTest::newRow("grouped") << "12,500" << qint64(12500);
    }
    void amountsAreReadFromTheirDigits() {
        QFETCH(QString, text);
        QFETCH(qint64, stored);
        IncomeFormController form;
        ReportSpy reports(&form);
        form.open(QString(), QString(), QString());
        form.setAmountText(text);
        // The same condition covers both outcomes: save succeeds exactly when the amount read is
        // above zero.
        QCOMPARE(form.save(), stored > 0);
        if (stored > 0) {
            QCOMPARE(payments().items().front().amount, stored);
        } else {
            QCOMPARE(reports.failure(), QStringLiteral("validation.amount_invalid"));
            QVERIFY(payments().items().empty());
            // A refused entry stays in the field for the user to correct.
            QCOMPARE(form.amountText(), text);
        }
    }

    // "1500.5" is refused as it stands and kept, never read as 15,005.
    void aFractionOfATomanIsRefused() {
        IncomeFormController form;
        ReportSpy reports(&form);
        form.open(QString(), QString(), QString());
        form.setAmountText(QStringLiteral("1,500.5"));
        QVERIFY(!form.save());
        // A different message from the one for zero or letters: the entry has a valid amount in
        // it, but not a whole number.
        QCOMPARE(reports.failure(), QStringLiteral("common.whole_number_only"));
        QVERIFY(payments().items().empty());
        QCOMPARE(form.amountText(), QStringLiteral("1,500.5"));
    }

    void tileTexts_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("transfer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("color");
        QTest::addColumn<bool>("tinted");
        // Qt Test calls a _data slot before init, so m_env is not there yet; the unit word comes
        // from a static function instead.
        const QString toman = FormEnv::text("common.toman");
        // The sign is U+2212, the true minus, not a hyphen. Outgoing transfers are the ones shown
        // in amber with a tinted title.
        QTest::newRow("outgoing transfer")
            << qint64(-200) << true << QStringLiteral("\u2212200 ") + toman
            << QStringLiteral("Transfer to invoice 1404-0002 \u00B7 Site") << "#f59e0b" << true;
        QTest::newRow("incoming transfer")
            << qint64(200) << true << QStringLiteral("+200 ") + toman
            << QStringLiteral("Transfer from invoice 1404-0002 \u00B7 Site") << "#1db954" << false;
        // A plain payment has no plus sign, and its line gives method, project and note. The
        // transfer rows name the other invoice instead and leave out the method and the note,
        // although the record has both.
        QTest::newRow("plain payment")
            << qint64(1500) << false << QStringLiteral("1,500 ") + toman
            << QStringLiteral("Cash \u00B7 Site \u00B7 deposit") << "#1db954" << false;
    }
    void tileTexts() {
        QFETCH(qint64, amount);
        QFETCH(bool, transfer);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, color);
        QFETCH(bool, tinted);
        const std::vector<Invoice> list{testInvoice(1, 1000, InvoiceStatus::paid),
                                        testInvoice(2, 1000, InvoiceStatus::sent)};
        const std::vector<Project> projects{project(5, QStringLiteral("Site"))};
        PaymentRecord p = testPayment(100, 1, amount);
        p.method = PayMethod::cash;
        p.projectUuid = uuidOf(5);
        p.note = QStringLiteral("deposit");
        if (transfer) {
            // The group uuid makes the record a transfer, and the second link names the invoice at
            // the other end, here 2 while the payment itself belongs to 1.
            p.transferGroupUuid = uuidOf(77);
            p.transferInvoiceUuid = uuidOf(2);
        }
        const IncomeTileTexts t = incomeTileTexts(p, list, projects);
        QCOMPARE(t.title, title);
        QCOMPARE(t.subtitle, subtitle);
        // QColor::name gives lower-case #rrggbb, so the expected colors are written that way.
        QCOMPARE(t.color.name(), color);
        QCOMPARE(t.titleTinted, tinted);
        QCOMPARE(t.transfer, transfer);
    }

    // A transfer's tile names the other invoice as it is numbered now.
    void aTransferTileFollowsTheOtherInvoice() {
        invoices().save(testInvoice(1, 1000, InvoiceStatus::paid));
        invoices().save(testInvoice(2, 1000, InvoiceStatus::sent));
        PaymentRecord p = testPayment(100, 1, -200);
        p.transferGroupUuid = uuidOf(77);
        p.transferInvoiceUuid = uuidOf(2);
        payments().save(p);
        IncomeTileState tile;
        // Connected before the record is set, so that the first filling of the texts is counted
        // too.
        QSignalSpy texts(&tile, &RecordTileState::textsChanged);
        tile.setRecord(uuidOf(100));
        QVERIFY(tile.transfer());
        QVERIFY(tile.titleTinted());
        QCOMPARE(tile.iconName(), QStringLiteral("call_made"));
        QCOMPARE(tile.subtitle(), QStringLiteral("Transfer to invoice 1404-0002"));
        Invoice renumbered = testInvoice(2, 1000, InvoiceStatus::sent);
        renumbered.number = QStringLiteral("1404-0099");
        // The payment itself is untouched; the tile has to notice the change of an invoice it
        // merely names.
        invoices().save(renumbered);
        QCOMPARE(tile.subtitle(), QStringLiteral("Transfer to invoice 1404-0099"));
        // One signal for setting the record and one for the new number, so the texts are not
        // announced more often than they change.
        QCOMPARE(texts.size(), 2);
    }

    // Read right to left, the Persian tile line names the invoice, then the
    // project: the project's Latin title stands left of the invoice number.
    void persianTransferLineKeepsTheProjectAfterTheNumber() {
        localizationProvider().setLanguage(QStringLiteral("fa"));
        const std::vector<Invoice> list{testInvoice(1, 1000, InvoiceStatus::paid),
                                        testInvoice(2, 1000, InvoiceStatus::sent)};
        const std::vector<Project> projects{project(5, QStringLiteral("Site"))};
        PaymentRecord p = testPayment(100, 1, -200);
        p.projectUuid = uuidOf(5);
        p.transferGroupUuid = uuidOf(77);
        p.transferInvoiceUuid = uuidOf(2);
        const QString line = incomeTileTexts(p, list, projects).subtitle;
        // Put back before the first check, since a failing one returns at once and would leave
        // Persian on for the tests after it.
        localizationProvider().setLanguage(QStringLiteral("en"));
        const qsizetype number = line.indexOf(QStringLiteral("1404-0002"));
        const qsizetype site = line.indexOf(QStringLiteral("Site"));
        // This is the order in memory, number before title. It says nothing yet about where they
        // stand on screen, which the layout below finds out.
        QVERIFY(number >= 0 && site > number);
        QTextLayout layout(line);
        QTextOption option;
        // Without a fixed direction the Latin title or the digits could influence how the line is
        // laid out.
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine row = layout.createLine();
        // Wide enough to keep the text on a single line, so that positions along it can be
        // compared.
        row.setLineWidth(2000);
        layout.endLayout();
        // Inside each run, where a cursor has one place: after "S" and after "1".
        QVERIFY2(row.cursorToX(site + 1) < row.cursorToX(number + 1), qPrintable(line));
    }

    // Joined to the unit word, a transfer's amount keeps its sign before the
    // digits under fa, as the ledger's rows and the PDFs write it.
    void persianTransferAmountKeepsItsSignBeforeTheDigits_data() {
        QTest::addColumn<qint64>("amount");
        QTest::newRow("outgoing") << qint64(-200'000);
        QTest::newRow("incoming") << qint64(200'000);
    }
    void persianTransferAmountKeepsItsSignBeforeTheDigits() {
        QFETCH(qint64, amount);
        // Set before the texts are built, because incomeTileTexts writes them in the language of
        // that moment.
        localizationProvider().setLanguage(QStringLiteral("fa"));
        const std::vector<Invoice> list{testInvoice(1, 1000, InvoiceStatus::paid),
                                        testInvoice(2, 1000, InvoiceStatus::sent)};
        PaymentRecord p = testPayment(100, 1, amount);
        p.transferGroupUuid = uuidOf(77);
        p.transferInvoiceUuid = uuidOf(2);
        const QString title = incomeTileTexts(p, list, {}).title;
        localizationProvider().setLanguage(QStringLiteral("en"));
        // The helper judges the whole title, sign, digits and unit together, as the unit word is
        // what can move the sign.
        QVERIFY2(signedAmountReadsRightToLeft(title), qPrintable(title));
    }

  private:
    // Rebuilt by init for each test, so no payment, invoice or project is carried over.
    std::unique_ptr<FormEnv> m_env;
};

// QTextLayout, used above, needs a QGuiApplication for its fonts, so a core application alone
// would not do.
KORVALT_TEST_MAIN(TestIncomeForm)

}  // namespace tst_income_form
#include "tst_income_form.moc"
