/*
 * Checks the project dossier from raw records to the finished PDF. Most tests fill a DossierData
 * by hand, pass it to DossierBuilder::build and compare the resulting texts, so they need neither
 * storage nor a save panel. One test fills the repositories and lets DossierData::gather pick the
 * records, and two run exportProjectDossier against a fake save panel. Language, device clock,
 * save panel, log handler and snack bar are process-wide state: init() resets the language before
 * each run, and the tests that change the others put them back themselves.
 */
#include "core/l10n/localization.h"
#include "core/platform/save_panel.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/projects/project_dossier.h"
#include "support/fake_save_panel.h"
#include "support/form_env.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/wait_for.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace tst_project_dossier {

namespace {

// The fixed moment behind every date here, so that expected date texts and month membership don't
// depend on the day the tests run.
const QDateTime kNow(QDate(2025, 4, 1), QTime(10, 0));

// Smallest input that build() accepts in these tests: project 1 with a title, a budget type, a
// clock and a month. Each test adds only the records it is about, so every list not mentioned
// there is empty.
DossierData data(BudgetType type) {
    DossierData d;
    d.project.uuid = uuidOf(1);
    d.project.title = QStringLiteral("Shop site");
    d.project.budgetType = type;
    d.now = kNow;
    // kNow, 1 April, lies between these bounds, so a payment() with the default date belongs to
    // this month. Moving kNow out of the window would change what the retainer test measures.
    d.month = {QDate(2025, 3, 21).startOfDay(), QDate(2025, 4, 21).startOfDay()};
    return d;
}

// n becomes the record's uuid, so it must differ between payments of one test. The record belongs
// to project 1 unless the test overwrites projectUuid, and a negative amount stands for money
// going out.
PaymentRecord payment(int n, qint64 amount, const QDateTime& date = kNow) {
    PaymentRecord r;
    r.uuid = uuidOf(n);
    r.amount = amount;
    r.date = date;
    r.projectUuid = uuidOf(1);
    return r;
}

// Finds a table by its translated title, so the language at lookup must be the one the texts were
// built under. The result refers into texts, which has to outlive it.
const DossierTable& table(const DossierTexts& texts, const char *titleKey) {
    for (const DossierTable& t : texts.tables)
        if (t.title == Localization::text(titleKey)) return t;
    // An unknown title gives an empty table, not a crash here, and so reads as zero rows. Indexing
    // its rows would be out of range, which is why several tests compare the row count first.
    static const DossierTable none;
    return none;
}

QString pairValue(const QList<PdfPair>& pairs, const char *key) {
    for (const PdfPair& p : pairs)
        if (p.first == Localization::text(key)) return p.second;
    return QStringLiteral("<none>");
}

// Summary lines and cards carry the currency word after the amount, while table cells hold the
// bare number. Use this helper only for the former.
QString money(qint64 amount) {
    return Formats::money(amount) + u' ' + Localization::text("common.toman");
}

}  // namespace

// Qt Test finds the private slots through the meta-object, which is why the class has Q_OBJECT and
// the .moc is included at the bottom. A slot ending in _data supplies the rows for the slot of the
// same name, which then runs once per row.
class TestProjectDossier : public QObject {
    Q_OBJECT

    // What Qt printed while a test listened.
    static inline QStringList s_lines;

  private slots:
    void initTestCase() { localizationProvider().init(); }
    // Runs before each test and each data row, so the Persian test can't leak its language into
    // the next one. The English literals expected below rely on it.
    void init() { localizationProvider().setLanguage(QStringLiteral("en")); }

    void hourlySummaryAddsApprovedExtras_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("remaining");
        QTest::newRow("part paid") << qint64(300'000) << qint64(550'000);
        // The total is 850,000, so 900,000 received would leave -50,000; the remaining amount
        // stops at 0.
        QTest::newRow("overpaid, never below 0") << qint64(900'000) << qint64(0);
    }
    void hourlySummaryAddsApprovedExtras() {
        QFETCH(qint64, received);
        QFETCH(qint64, remaining);
        DossierData d = data(BudgetType::hourly);
        d.project.hourlyRate = 300'000;
        TimeEntry e;
        e.uuid = uuidOf(40);
        e.projectUuid = d.project.uuid;
        // 9000 seconds are 2.5 hours, and 2.5 x 300,000 gives the base amount of 750,000.
        e.durationSeconds = 9000;
        e.startedAt = kNow;
        d.entries = {e};
        ScopeChange c;
        c.uuid = uuidOf(10);
        c.extraCost = 100'000;
        c.extraDays = 2;
        c.status = ScopeStatus::approved;
        // Same cost and days as the approved change, differing only in uuid and status. If
        // proposed changes counted, the extras would read 200,000 and 4 days instead of 100,000
        // and 2.
        ScopeChange proposed = c;
        proposed.uuid = uuidOf(11);
        proposed.status = ScopeStatus::proposed;
        d.changes = {c, proposed};
        d.payments = {payment(20, received)};
        const DossierTexts x = DossierBuilder::build(d, false);
        QCOMPARE(pairValue(x.summary, "projects.dossier_base_amount"), money(750'000));
        QCOMPARE(pairValue(x.summary, "projects.dossier_approved_extra"), money(100'000));
        QCOMPARE(pairValue(x.summary, "projects.dossier_approved_days"), QStringLiteral("2"));
        // 750,000 for the hours plus 100,000 of approved extras.
        QCOMPARE(pairValue(x.summary, "projects.dossier_final_total"), money(850'000));
        QCOMPARE(x.emphasis, Localization::text("projects.dossier_final_total"));
        QCOMPARE(pairValue(x.summary, "finance.remaining"), money(remaining));
        // The terms show the value of the hours alone, without the extras.
        QCOMPARE(pairValue(x.terms, "projects.billable_value"), money(750'000));
    }

    // Remaining is the fee less what was received, held between 0 and the fee. With a fee of
    // 5,000,000, receiving 6,000,000 would give -1,000,000 and becomes 0, while a net refund of
    // 1,000,000 would give 6,000,000 and becomes 5,000,000.
    void retainerRemainingStaysWithinTheFee_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("remaining");
        QTest::newRow("overpaid") << qint64(6'000'000) << qint64(0);
        QTest::newRow("nothing") << qint64(0) << qint64(5'000'000);
        QTest::newRow("refunded") << qint64(-1'000'000) << qint64(5'000'000);
    }
    void retainerRemainingStaysWithinTheFee() {
        QFETCH(qint64, received);
        QFETCH(qint64, remaining);
        DossierData d = data(BudgetType::retainer);
        d.project.monthlyFee = 5'000'000;
        d.payments = {payment(20, received)};
        const DossierTexts x = DossierBuilder::build(d, false);
        QCOMPARE(pairValue(x.summary, "projects.remaining_this_month"), money(remaining));
        // A retainer has no final total and no prepayment, so both lines must be missing, not zero
        // or blank.
        QCOMPARE(pairValue(x.summary, "projects.dossier_final_total"), "<none>");
        QCOMPARE(pairValue(x.terms, "projects.prepayment_percent"), "<none>");
    }

    void transferRecordsCarryTheirSign() {
        DossierData d = data(BudgetType::fixed);
        // The two halves of one transfer share a group uuid and have opposite amounts. That group
        // is what sets them apart from the plain payment.
        PaymentRecord give = payment(20, -200'000);
        give.transferGroupUuid = uuidOf(90);
        PaymentRecord take = payment(21, 200'000);
        take.transferGroupUuid = uuidOf(90);
        PaymentRecord plain = payment(22, 50'000);
        plain.note = QStringLiteral("cash");
        d.payments = {give, take, plain};
        const DossierTexts x = DossierBuilder::build(d, false);
        const auto& rows = table(x, "finance.payments_section").rows;
        QCOMPARE(rows.size(), 3);
        // The sign is U+2212, the typographic minus, not the ASCII hyphen. Incoming transfers get
        // an explicit plus, while an ordinary payment shows no sign.
        QCOMPARE(rows[0][3], QStringLiteral("\u2212200,000"));
        QCOMPARE(rows[1][3], QStringLiteral("+200,000"));
        QCOMPARE(rows[0][1], Localization::text("finance.transfer_method"));
        QCOMPARE(rows[2][3], QStringLiteral("50,000"));
        QCOMPARE(rows[2][2], QStringLiteral("cash"));
        // The transfer halves cancel out: -200,000 + 200,000 + 50,000 leaves 50,000.
        QCOMPARE(x.cards[2].second, money(50'000));
    }

    void taskDatesOfNoneReadAsADash() {
        DossierData d = data(BudgetType::fixed);
        TaskItem open;
        open.uuid = uuidOf(50);
        open.title = QStringLiteral("Header");
        // Copied before any date is set, so the first task keeps neither a due date nor a
        // completion date and both its cells show the dash.
        TaskItem done = open;
        done.uuid = uuidOf(51);
        done.status = TaskStatus::done;
        done.dueAt = kNow;
        done.doneAt = kNow.addDays(1);
        d.tasks = {open, done};
        const DossierTexts x = DossierBuilder::build(d, false);
        const auto& rows = table(x, "projects.tab_tasks").rows;
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][2], QStringLiteral("\u2014"));
        QCOMPARE(rows[0][3], QStringLiteral("\u2014"));
        QCOMPARE(rows[1][2], Formats::date(kNow));
        QCOMPARE(rows[1][3], Formats::date(kNow.addDays(1)));
    }

    // A payment belongs to the project either directly or through one of the project's invoices.
    // Each saved payment covers one case: by invoice only, by project only, and by neither.
    void paymentsOfTheProjectsInvoicesCount() {
        FormEnv env;
        Project p;
        p.uuid = uuidOf(1);
        p.title = QStringLiteral("Shop");
        projectsRepoProvider().save(p);
        Invoice mine;
        mine.uuid = uuidOf(30);
        mine.projectUuid = p.uuid;
        mine.issueDate = kNow;
        invoicesRepoProvider().save(mine);
        Invoice other = mine;
        other.uuid = uuidOf(31);
        other.projectUuid = uuidOf(2);
        invoicesRepoProvider().save(other);
        PaymentRecord viaInvoice = payment(20, 100'000);
        // payment() sets project 1, so it has to be cleared here; otherwise the record would count
        // directly and the invoice route would go untested.
        viaInvoice.projectUuid = std::nullopt;
        viaInvoice.invoiceUuid = mine.uuid;
        PaymentRecord ownOnOther = payment(21, 30'000);
        // The invoice is project 2's, but the payment still names project 1 and must count once
        // for it.
        ownOnOther.invoiceUuid = other.uuid;
        // The odd amount of 7 makes a leak visible: the total would read 130,007 instead of
        // 130,000.
        PaymentRecord stranger = payment(22, 7);
        stranger.projectUuid = uuidOf(2);
        for (const auto& r : {viaInvoice, ownOnOther, stranger})
            paymentRecordsRepoProvider().save(r);
        const DossierTexts x = DossierBuilder::build(DossierData::gather(p), false);
        QCOMPARE(table(x, "finance.payments_section").rows.size(), 2);
        QCOMPARE(x.cards[2].second, money(130'000));
        QCOMPARE(table(x, "finance.tab_invoices").rows.size(), 1);
        // The invoice row counts only what was paid on that invoice, so the 30,000 paid on the
        // other one stays out.
        QCOMPARE(table(x, "finance.tab_invoices").rows[0][3], QStringLiteral("100,000"));
    }

    void notBillableEntriesAreMarked_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("billable");
        QTest::addColumn<QString>("cell");
        const QString mark = QStringLiteral("not billable");
        // The mark follows the note after a dash, and stands alone without a leading dash when the
        // note is empty.
        QTest::newRow("with a note") << "Call" << false << "Call \u2014 " + mark;
        QTest::newRow("without a note") << "" << false << mark;
        QTest::newRow("billable") << "Call" << true << "Call";
    }
    void notBillableEntriesAreMarked() {
        QFETCH(QString, note);
        QFETCH(bool, billable);
        QFETCH(QString, cell);
        DossierData d = data(BudgetType::fixed);
        TimeEntry e;
        e.uuid = uuidOf(40);
        e.note = note;
        e.billable = billable;
        e.startedAt = kNow;
        e.durationSeconds = 60;
        // No task with this uuid is in d.tasks, so the lookup of its title finds nothing.
        e.taskUuid = uuidOf(99);
        d.entries = {e};
        const DossierTexts x = DossierBuilder::build(d, false);
        const auto& rows = table(x, "projects.tab_time").rows;
        QCOMPARE(rows[0][2], cell);
        // A deleted task leaves the task cell empty.
        QCOMPARE(rows[0][1], QString());
    }

    // Covers the empty states and Persian digits together. The provider language and the flag
    // given to build() are separate inputs, so both are set to Persian.
    void anEmptyProjectUnderFa() {
        localizationProvider().setLanguage(QStringLiteral("fa"));
        DossierData d = data(BudgetType::fixed);
        d.project.prepaymentPercent = 30;
        const DossierTexts x = DossierBuilder::build(d, true);
        QCOMPARE(x.cards[0].second, QStringLiteral("۰/۰"));
        QCOMPARE(table(x, "projects.tab_tasks").emptyText,
                 Localization::text("projects.dossier_empty"));
        QCOMPARE(table(x, "projects.tab_tasks").rows.size(), 0);
        QCOMPARE(table(x, "tasks.attachments").rows.size(), 0);
        QCOMPARE(table(x, "projects.tab_scope").emptyText,
                 Localization::text("projects.dossier_no_changes"));
        // The digits turn Persian but the percent sign stays ASCII.
        QCOMPARE(pairValue(x.terms, "projects.prepayment_percent"), QStringLiteral("۳۰%"));
        // No client: no client line, an empty name to sign under.
        QCOMPARE(x.headerLines.size(), 3);
        QVERIFY(x.headerLines[1].endsWith(QStringLiteral(": ") + QStringLiteral("\u2014")));
        QCOMPARE(x.parties[1].second, QString());
        QCOMPARE(x.scope, Localization::text("projects.dossier_no_scope"));
    }

    // The first two rows take the title part from PdfKit::fileNamePart, so they pin down the
    // prefix and extension. The last spells out the whole name, where an empty title leaves the
    // uuid as the only distinguishing part.
    void fileNamesFollowTheLanguage_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("fa");
        QTest::addColumn<QString>("name");
        QTest::newRow("en") << "Shop site" << false
                            << PdfKit::fileNamePart("Shop site", uuidOf(1)).prepend("project-") +
                                   ".pdf";
        QTest::newRow("fa") << "Shop site" << true
                            << PdfKit::fileNamePart("Shop site", uuidOf(1)).prepend("پرونده-") +
                                   ".pdf";
        QTest::newRow("nothing left: the uuid") << "" << false << "project-" + uuidOf(1) + ".pdf";
    }
    void fileNamesFollowTheLanguage() {
        QFETCH(QString, title);
        QFETCH(bool, fa);
        QFETCH(QString, name);
        DossierData d = data(BudgetType::fixed);
        d.project.title = title;
        // Only the flag varies; the provider stays on English from init(). The Persian prefix
        // therefore has to come from the argument.
        QCOMPARE(DossierBuilder::build(d, fa).fileName, name);
    }

    void aFailedExportShowsItsSnackAndLogsNothing() {
        FormEnv env;
        auto *panel = FakeSavePanel::install();
        panel->answer = FakeSavePanel::Answer::Fail;
        Project p;
        p.uuid = uuidOf(1);
        p.title = QStringLiteral("Shop site");
        projectsRepoProvider().save(p);
        QObject view;
        // Turns on every korvalt category at all levels, so a message that is normally filtered
        // out would still be caught.
        QLoggingCategory::setFilterRules(QStringLiteral("korvalt.*=true"));
        s_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& line) { s_lines << line; });
        waitForTask(exportProjectDossier(&view, p));
        // Restored before the first check, because a failed check returns from the test at once
        // and would leave the handler swallowing later output.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY2(s_lines.isEmpty(), qPrintable(s_lines.join(u'\n')));
        auto *snack = &toolkitSnackBarProvider();
        // The count leaves out the snack on screen. The building message is showing, so the one
        // waiting is the failure snack.
        QCOMPARE(snack->queuedCount(), 1);
        snack->removeAll();
        SavePanel::setInstance(nullptr);
    }

    void anExportWritesAReadablePdfOnce() {
        FormEnv env;
        // Pins the export's clock to kNow; the empty function at the end of the test removes the
        // override.
        DeviceClock::setSourceForTesting([] { return kNow; });
        auto *panel = FakeSavePanel::install();
        Project p;
        p.uuid = uuidOf(1);
        p.title = QStringLiteral("Shop site");
        p.budgetAmount = 9'000'000;
        projectsRepoProvider().save(p);
        TaskItem task;
        task.uuid = uuidOf(50);
        task.title = QStringLiteral("Landing page");
        task.projectUuid = p.uuid;
        task.createdAt = kNow;
        tasksRepoProvider().save(task);
        QObject view;

        // A failing panel: the failure snack, and the flag is free again.
        panel->answer = FakeSavePanel::Answer::Fail;
        waitForTask(exportProjectDossier(&view, p));
        QVERIFY(!ProjectDossier::exporting());
        auto *snack = &toolkitSnackBarProvider();
        QCOMPARE(snack->queuedCount(), 1);
        // Without this the leftover failure snack would still be there for the second run, which
        // expects an empty queue.
        snack->removeAll();

        panel->answer = FakeSavePanel::Answer::Choose;
        waitForTask(exportProjectDossier(&view, p));
        QVERIFY(!ProjectDossier::exporting());
        QCOMPARE(panel->suggestedNames.last(),
                 "project-" + PdfKit::fileNamePart(p.title, p.uuid) + ".pdf");
        // After a success the building message is still the current one and nothing waits behind
        // it, so no failure was reported.
        QCOMPARE(snack->message(), Localization::text("reports.pdf_building"));
        QCOMPARE(snack->queuedCount(), 0);
        QProcess tool;
        // Needs the pdftotext program on the path; the "-" sends the extracted text to standard
        // output. If the program can't start, or takes over 30 seconds, the next check fails.
        tool.start(QStringLiteral("pdftotext"), {panel->lastPath, QStringLiteral("-")});
        QVERIFY(tool.waitForFinished(30000));
        const QString text = QString::fromUtf8(tool.readAllStandardOutput());
        // Reading the words back shows that the PDF holds real text, and that the stored task, the
        // sign-off and the budget all reached it. On failure the whole extracted text is printed.
        QVERIFY2(text.contains(QStringLiteral("Landing page")), qPrintable(text));
        QVERIFY(text.contains(Localization::text("projects.dossier_signoff")));
        QVERIFY(text.contains(QStringLiteral("9,000,000")));
        DeviceClock::setSourceForTesting({});
        SavePanel::setInstance(nullptr);
    }
};

KORVALT_TEST_MAIN(TestProjectDossier)

}  // namespace tst_project_dossier
#include "tst_project_dossier.moc"
