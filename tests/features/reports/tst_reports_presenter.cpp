/*
 * Checks a work report from stored records to what the user sees: list rows, copied text, CSV
 * sections and bytes, PDF text and the export flow. Tests save records through the repository
 * providers, then build a ReportsPresenter, which reads the store while it is constructed; the
 * exporter tests pass it through WorkReportExporter::contentOf. Filters and switches set on the
 * presenter take effect at once, but a record saved or removed later arrives through a queued
 * rebuild, so those checks use QTRY_ macros to run the event loop. The store, the language and the
 * clock are shared state, set up in init() and the first and last of them torn down in cleanup().
 */
#include "core/export/export_format.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/reports/reports_presenter.h"
#include "features/reports/work_report_exporter.h"
#include "support/fake_save_panel.h"
#include "support/finance_records.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/text_layout.h"
#include "support/wait_for.h"
#include "test_paths.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>
#include <memory>

namespace tst_reports_presenter {

namespace {

// Saturday 5 October 2024, 10:00 in Tehran: Mehr 1403.
const QDateTime kNow(QDate(2024, 10, 5), QTime(10, 0));

// Local noon in 2024, so a record sits well inside its day and not at a midnight edge.
QDateTime at(int m, int d) {
    return QDateTime(QDate(2024, m, d), QTime(12, 0));
}

// The day is a day of October 2024, so 1 to 21 fall inside the Mehr that kNow selects. The number
// n fixes the uuid: calling again with the same n and saving updates the earlier task instead of
// adding one. Without a project the task keeps no project uuid.
TaskItem doneTask(int n, const QString& title, std::optional<int> project, int day) {
    TaskItem t;
    t.uuid = uuidOf(n);
    t.title = title;
    t.status = TaskStatus::done;
    t.doneAt = at(10, day);
    t.createdAt = at(1, 1);
    if (project) t.projectUuid = uuidOf(*project);
    return t;
}

// Numbers stand for records through uuidOf, so each kind keeps its own range to stay apart:
// clients 1 and 2, projects from 11, invoices from 21, payments from 30, tasks from 41, time
// entries from 51. Reusing a number across kinds would make failures hard to read.
void givenClientsAndProjects() {
    for (int n : {1, 2}) {
        Client c;
        c.uuid = uuidOf(n);
        c.name = n == 1 ? QStringLiteral("Aria") : QStringLiteral("Bahar");
        clientsRepoProvider().save(c);
    }
    // Project 11 belongs to client 1 and project 12 to client 2; the filter tests depend on this
    // pairing.
    for (auto [n, client] : {std::pair{11, 1}, std::pair{12, 2}}) {
        Project p;
        p.uuid = uuidOf(n);
        p.title = QStringLiteral("Site %1").arg(n);
        p.clientUuid = uuidOf(client);
        projectsRepoProvider().save(p);
    }
}

// Two invoices and the two legs of 250,000 moved from the first to the second.
std::pair<PaymentRecord, PaymentRecord> givenATransferOf250000() {
    Invoice giving = testInvoice(21, 1000, InvoiceStatus::paid);
    Invoice taking = testInvoice(22, 1000, InvoiceStatus::partial);
    invoicesRepoProvider().save(giving);
    invoicesRepoProvider().save(taking);
    // The legs mirror each other: both carry group 99, the amounts are -250,000 and 250,000, and
    // each names the other's invoice as its counterpart. Both are dated 1 October, so both land in
    // the default period.
    PaymentRecord out = testPayment(31, 21, -250'000, at(10, 1));
    out.transferGroupUuid = uuidOf(99);
    out.transferInvoiceUuid = taking.uuid;
    PaymentRecord in = testPayment(32, 22, 250'000, at(10, 1));
    in.transferGroupUuid = uuidOf(99);
    in.transferInvoiceUuid = giving.uuid;
    paymentRecordsRepoProvider().save(out);
    paymentRecordsRepoProvider().save(in);
    return {out, in};
}

}  // namespace

// QtTest runs the private slots by itself: initTestCase() once, then init() and cleanup() around
// each test and around each row of a _data table. A test therefore may not count on records left
// by an earlier one.
class TestReportsPresenter : public QObject {
    Q_OBJECT

  private slots:
    // Pins what the machine could otherwise change: with the system locale fixed to en_US, the
    // expected dates and digits do not depend on where the tests run.
    void initTestCase() {
        localizationProvider().init();
        Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
    }
    void init();
    void cleanup();

    void rangeLine_data();
    void rangeLine();
    void aSavedRecordChangesItsRowWithoutReset();
    void aNewFilterResetsTheList();
    void choosingAClientClearsAProjectOfAnother();
    void choosingAClientKeepsAProjectWithoutClient();
    void aDeletedClientResetsTheFilterWithOneSignal();
    void copiedTextFollowsTheSwitches();
    void frenchCopiedTextSpacesEveryColon();
    void transferLegRows();
    void persianTransferRowsKeepTheSignBeforeTheDigits();
    void timeEntryDurationIsPrimary();
    void aSyncedEmptyGroupIsAPaymentRow();
    void switchesOffLeaveThreeColumns();
    void durationCellIsEmptyWithoutTrackedTime();
    void taskDetailsSkipBlankNotes();
    void csvAlwaysHasSummaryAndAttachments();
    void fileNamesFollowTheLanguage();
    void pdfWithoutTimeColumns();
    void csvBytesMatchTheCommittedFiles_data();
    void csvBytesMatchTheCommittedFiles();
    void aSaveBeforeTheRebuildLeavesTheReportReadable();
    void pdfFontFailureShowsTheSnackAndWritesNoFile_data();
    void pdfFontFailureShowsTheSnackAndWritesNoFile();
    void aCsvExportReportsHowItWent_data();
    void aCsvExportReportsHowItWent();
    void aDismissedOptionsSheetExportsNothing_data();
    void aDismissedOptionsSheetExportsNothing();

  private:
    // Made anew by init() and dropped by cleanup(), so records never pass from one test to the
    // next.
    std::unique_ptr<StoreFixture> m_store;
};

// The language goes back to English here because several tests switch to fa or fr and do not
// switch back. The clock is fixed before any presenter exists, since the default period is worked
// out from it.
void TestReportsPresenter::init() {
    localizationProvider().setLanguage(QStringLiteral("en"));
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    DeviceClock::setSourceForTesting([] { return kNow; });
}

// The providers are reset while the store is still alive, and the store goes last. An empty
// function takes the fixed clock away again.
void TestReportsPresenter::cleanup() {
    Providers::resetForTesting();
    DeviceClock::setSourceForTesting({});
    m_store.reset();
}

// Both rows name the same range. With the clock at 5 October the default period is the Persian
// month under either language: 1 Mehr 1403 is 22 September 2024 and 30 Mehr is 21 October. Only
// the calendar and digits of the text differ.
void TestReportsPresenter::rangeLine_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("line");
    QTest::newRow("en") << "en"
                        << "Period: Sep 22, 2024 \u2014 Oct 21, 2024";
    QTest::newRow("fa") << "fa"
                        << "بازه: ۱ مهر ۱۴۰۳ \u2014 ۳۰ مهر ۱۴۰۳";
}

void TestReportsPresenter::rangeLine() {
    QFETCH(QString, language);
    QFETCH(QString, line);
    localizationProvider().setLanguage(language);
    ReportsPresenter report;
    QCOMPARE(report.rangeLine(), line);
}

// A changed record must reach the view as dataChanged, not as a model reset, which would make a
// view drop its state such as the scroll position.
void TestReportsPresenter::aSavedRecordChangesItsRowWithoutReset() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 1));
    tasksRepoProvider().save(doneTask(42, QStringLiteral("Menu"), 11, 2));
    ReportsPresenter report;
    ReportRowsModel *rows = report.rows();
    // Watches the model's signals during the test and fails it if they break the rules of
    // QAbstractItemModel.
    QAbstractItemModelTester tester(rows);
    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    TaskItem renamed = doneTask(41, QStringLiteral("Logo v2"), 11, 1);
    tasksRepoProvider().save(renamed);
    // Saves in one turn give one update.
    tasksRepoProvider().save(renamed);
    // Nothing has run the event loop since the two saves, so both are pending when this starts to
    // wait, and together they must give a single signal.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(resets.count(), 0);
    // Rows are found by a key of kind and uuid: "t:" for a task, "e:" for a time entry, "p:" for a
    // payment.
    QCOMPARE(rows->value(rows->rowOf(QStringLiteral("t:") + uuidOf(41)), QStringLiteral("title")),
             QVariant(QStringLiteral("Logo v2")));
    QCOMPARE(report.tasksDoneText(), QStringLiteral("2"));
}

void TestReportsPresenter::aNewFilterResetsTheList() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 1));
    ReportsPresenter report;
    QSignalSpy resets(report.rows(), &QAbstractItemModel::modelReset);
    // Today is 5 October and the only task was done on the 1st, so the count falls to 0. The reset
    // is compared without waiting, which requires setPeriod to rebuild before it returns.
    report.setPeriod(int(ReportPeriod::today));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(report.tasksDoneText(), QStringLiteral("0"));
    // The empty section still shows its hint.
    QCOMPARE(report.rows()->value(0, QStringLiteral("hint")), QVariant(true));
}

void TestReportsPresenter::choosingAClientClearsAProjectOfAnother() {
    givenClientsAndProjects();
    ReportsPresenter report;
    report.chooseClient(uuidOf(1));
    report.chooseProject(uuidOf(11));
    // An invalid QVariant means no client is chosen. Widening the filter this way keeps project
    // 11; only a client that does not own it, as 2 below, clears it.
    report.chooseClient(QVariant());
    QCOMPARE(report.project(), QVariant(uuidOf(11)));
    report.chooseClient(uuidOf(2));
    QCOMPARE(report.project(), QVariant());
    // Client 2 owns project 12 alone, and the list offered for it still has two options.
    QCOMPARE(report.projectOptions().size(), 2);
}

// A project with no client conflicts with no choice of client, so it stays selected, unlike
// project 11 in the test above.
void TestReportsPresenter::choosingAClientKeepsAProjectWithoutClient() {
    givenClientsAndProjects();
    Project loose;
    loose.uuid = uuidOf(13);
    loose.title = QStringLiteral("Site 13");
    projectsRepoProvider().save(loose);
    ReportsPresenter report;
    report.chooseProject(uuidOf(13));
    report.chooseClient(uuidOf(1));
    QCOMPARE(report.project(), QVariant(uuidOf(13)));
    // The client's list leaves it out; its box still names it.
    QCOMPARE(report.property("projectLabel").toString(), QStringLiteral("Site 13"));
}

void TestReportsPresenter::aDeletedClientResetsTheFilterWithOneSignal() {
    givenClientsAndProjects();
    ReportsPresenter report;
    report.chooseClient(uuidOf(2));
    // Attached after chooseClient, so the signal from that choice is not counted and the one
    // expected here comes from the removal.
    QSignalSpy filter(&report, &ReportsPresenter::filterChanged);
    clientsRepoProvider().remove(uuidOf(2));
    QTRY_COMPARE(filter.count(), 1);
    QCOMPARE(report.client(), QVariant());
    QCOMPARE(report.clientUuid(), std::nullopt);
}

void TestReportsPresenter::copiedTextFollowsTheSwitches() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    tasksRepoProvider().save(doneTask(42, QStringLiteral("Notes"), std::nullopt, 2));
    paymentRecordsRepoProvider().save(testPayment(31, 0, 2'500'000, at(10, 1)));
    ReportsPresenter report;
    // Pins the whole layout. Tasks run from the latest done date back, so Logo of 3 October
    // precedes Notes of the 2nd, and a task without a project gets no parentheses. With no time
    // entries the total still prints, as 0m.
    QCOMPARE(report.reportText(),
             QStringLiteral("Work report\nPeriod: Sep 22, 2024 \u2014 Oct 21, 2024\nTasks done: 2\n"
                            "Tracked time: 0m\nIncome: 2,500,000 tomans\n\nTasks done:\n"
                            "• Logo (Site 11) \u2014 Oct 3, 2024\n• Notes \u2014 Oct 2, 2024\n"));
    // Both switches start on, as the full text above shows; turning one off removes its line.
    report.setIncludeTotalTime(false);
    report.setIncludeIncome(false);
    QVERIFY(!report.reportText().contains(QStringLiteral("Tracked time")));
    QVERIFY(!report.reportText().contains(QStringLiteral("Income")));
}

void TestReportsPresenter::frenchCopiedTextSpacesEveryColon() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    localizationProvider().setLanguage(QStringLiteral("fr"));
    ReportsPresenter report;
    // Dropping empty parts removes the blank line before the task list. That leaves the title at
    // 0, period, tasks done, tracked time and income at 1 to 4, and the list's heading at 5.
    const QStringList lines = report.reportText().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.at(5), QStringLiteral("Tâches terminées\u00A0:"));
    for (const QString& line : lines.mid(1, 5))
        QVERIFY2(line.contains(QStringLiteral("\u00A0:")), qPrintable(line));
}

// The two accents of a row are separate roles: here the row's own accent is faded while its
// trailing text, the duration, is primary.
void TestReportsPresenter::timeEntryDurationIsPrimary() {
    givenClientsAndProjects();
    TimeEntry entry;
    entry.uuid = uuidOf(51);
    entry.projectUuid = uuidOf(11);
    entry.startedAt = at(10, 2);
    entry.durationSeconds = 5400;
    timeEntriesRepoProvider().save(entry);
    ReportsPresenter report;
    ReportRowsModel *rows = report.rows();
    const int row = rows->rowOf(QStringLiteral("e:") + entry.uuid);
    QCOMPARE(rows->value(row, QStringLiteral("accent")), QVariant(QStringLiteral("faded")));
    QCOMPARE(rows->value(row, QStringLiteral("trailingAccent")),
             QVariant(QStringLiteral("primary")));
}

void TestReportsPresenter::transferLegRows() {
    const auto [out, in] = givenATransferOf250000();
    ReportsPresenter report;
    ReportRowsModel *rows = report.rows();
    const int outRow = rows->rowOf(QStringLiteral("p:") + out.uuid);
    const int inRow = rows->rowOf(QStringLiteral("p:") + in.uuid);
    // The minus is U+2212, not the ASCII hyphen, so a search for "-250,000" would not find it. The
    // receiving leg carries an explicit plus, which an ordinary payment does not.
    QCOMPARE(rows->value(outRow, QStringLiteral("trailing")),
             QVariant(QStringLiteral("\u2212250,000 tomans")));
    QCOMPARE(rows->value(outRow, QStringLiteral("accent")), QVariant(QStringLiteral("#F59E0B")));
    QCOMPARE(rows->value(inRow, QStringLiteral("trailing")),
             QVariant(QStringLiteral("+250,000 tomans")));
    QCOMPARE(rows->value(inRow, QStringLiteral("iconName")),
             QVariant(QStringLiteral("call_split")));

    // The exported income table must sign the legs just as the list does; the amount is its last
    // column.
    const WorkReportTables tables =
        WorkReportExporter::tables(WorkReportExporter::contentOf(report), false);
    QStringList amounts;
    for (const QStringList& row : tables.income.rows) amounts.append(row.last());
    QVERIFY(amounts.contains(QStringLiteral("\u2212250,000 tomans")));
    QVERIFY(amounts.contains(QStringLiteral("+250,000 tomans")));
}

// Joined to the unit word, each leg's amount reads with its sign before the
// digits under fa, as the ledger and the PDFs write it.
void TestReportsPresenter::persianTransferRowsKeepTheSignBeforeTheDigits() {
    localizationProvider().setLanguage(QStringLiteral("fa"));
    const auto [out, in] = givenATransferOf250000();
    ReportsPresenter report;
    ReportRowsModel *rows = report.rows();
    // Both legs are tried because one amount leads with a minus and the other with a plus.
    for (const PaymentRecord& leg : {out, in}) {
        const QString amount =
            rows->value(rows->rowOf(QStringLiteral("p:") + leg.uuid), QStringLiteral("trailing"))
                .toString();
        QVERIFY2(signedAmountReadsRightToLeft(amount), qPrintable(amount));
    }
}

void TestReportsPresenter::aSyncedEmptyGroupIsAPaymentRow() {
    invoicesRepoProvider().save(testInvoice(21, 1000, InvoiceStatus::partial));
    Json map = testPayment(31, 21, 250'000, at(10, 1)).toMap();
    // The record enters as a stored map through applyStored, not as a PaymentRecord through save,
    // so it can hold a group that is present but empty. Such a payment must read as a plain one:
    // no plus before 250,000 and no split icon.
    map["transfer_group_uuid"] = "";
    paymentRecordsRepoProvider().applyStored(
        {StoredRecord{uuidOf(31), map, 1, false, false, false}});
    ReportsPresenter report;
    ReportRowsModel *rows = report.rows();
    const int row = rows->rowOf(QStringLiteral("p:") + uuidOf(31));
    QCOMPARE(rows->value(row, QStringLiteral("trailing")),
             QVariant(QStringLiteral("250,000 tomans")));
    QVERIFY(rows->value(row, QStringLiteral("iconName")) != QVariant(QStringLiteral("call_split")));
}

void TestReportsPresenter::switchesOffLeaveThreeColumns() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    ReportsPresenter report;
    report.setIncludeTaskTime(false);
    report.setIncludeTotalTime(false);
    report.setIncludeIncome(false);
    const WorkReportContent content = WorkReportExporter::contentOf(report);
    const WorkReportTables tables = WorkReportExporter::tables(content, false);
    // Each switch takes its part out everywhere: one summary entry is left, and the task and work
    // log tables lose a column. Headers, cells and widths must shrink together, or the columns
    // would no longer line up.
    QCOMPARE(tables.summary.size(), 1);
    QCOMPARE(tables.doneTasks.headers.size(), 3);
    QCOMPARE(tables.doneTasks.rows.first().size(), 3);
    QCOMPARE(tables.workLog.headers.size(), 3);
    QCOMPARE(tables.doneTasks.widths.size(), 3);
    const QList<CsvSection> csv = WorkReportExporter::csvSections(content, false);
    // One section fewer than the five a report has with its default switches.
    QCOMPARE(csv.size(), 4);
    QVERIFY(!CsvKit::encode(csv).contains(Localization::text("reports.col_duration")));
}

void TestReportsPresenter::durationCellIsEmptyWithoutTrackedTime() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    tasksRepoProvider().save(doneTask(42, QStringLiteral("Menu"), 11, 2));
    // Menu gets 3000 seconds on 2 October, shown as 50m. Logo's 600 seconds lie on 2 August,
    // outside the period, so its cell must be empty even though the task itself was done inside
    // it.
    timeEntriesRepoProvider().save({uuidOf(51), uuidOf(11), uuidOf(42), at(10, 2), 3000, {}, true});
    timeEntriesRepoProvider().save({uuidOf(52), uuidOf(11), uuidOf(41), at(8, 2), 600, {}, true});
    ReportsPresenter report;
    const WorkReportTables tables =
        WorkReportExporter::tables(WorkReportExporter::contentOf(report), false);
    QCOMPARE(tables.doneTasks.rows[0], (QStringList{"Logo", "Site 11", "Oct 3, 2024", ""}));
    QCOMPARE(tables.doneTasks.rows[1].last(), QStringLiteral("50m"));
    QCOMPARE(tables.workLog.rows[0], (QStringList{"Site 11", "Menu", "Oct 2, 2024", "50m"}));
}

void TestReportsPresenter::taskDetailsSkipBlankNotes() {
    TaskItem blank = doneTask(41, QStringLiteral("Blank"), std::nullopt, 3);
    blank.note = QStringLiteral("  \n ");
    TaskItem listed = doneTask(42, QStringLiteral("Listed"), std::nullopt, 2);
    listed.note = QStringLiteral("  call back  ");
    listed.checklist = {{QStringLiteral("draft"), true}, {QStringLiteral("send"), false}};
    tasksRepoProvider().save(blank);
    tasksRepoProvider().save(listed);
    ReportsPresenter report;
    // A task earns a details entry by a note with visible text or by a checklist. Blank has only
    // whitespace and is left out; Listed has its note trimmed and its checklist joined one item to
    // a line.
    const auto details = WorkReportExporter::taskDetails(WorkReportExporter::contentOf(report));
    QCOMPARE(details.size(), std::size_t(1));
    QCOMPARE(details[0].title, QStringLiteral("Listed"));
    QCOMPARE(details[0].note, QStringLiteral("call back"));
    QCOMPARE(details[0].checklist, QStringLiteral("[×] draft\n[  ] send"));
}

// Run on an empty store: sections without data stay in the file and carry a note saying so, so
// section positions hold. The summary is the exception, with one row and no such note.
void TestReportsPresenter::csvAlwaysHasSummaryAndAttachments() {
    ReportsPresenter report;
    const QList<CsvSection> csv =
        WorkReportExporter::csvSections(WorkReportExporter::contentOf(report), false);
    QCOMPARE(csv.size(), 5);
    QCOMPARE(csv[0].rows.size(), 1);
    QCOMPARE(csv[0].emptyNote, std::nullopt);
    QCOMPARE(csv[0].title,
             QStringLiteral("Work report \u2014 Period: Sep 22, 2024 \u2014 Oct 21, 2024"));
    QCOMPARE(csv[3].title, QStringLiteral("Files"));
    QVERIFY(csv[3].rows.isEmpty());
    QCOMPARE(csv[3].emptyNote, std::optional(Localization::text("reports.pdf_empty")));
}

void TestReportsPresenter::fileNamesFollowTheLanguage() {
    // The flag picks the Persian name and the extension is added as given, dot included.
    QCOMPARE(WorkReportExporter::fileName(true, QStringLiteral(".pdf")),
             QStringLiteral("گزارش-کارها.pdf"));
    QCOMPARE(WorkReportExporter::fileName(false, QStringLiteral(".csv")),
             QStringLiteral("work-report.csv"));
    TaskItem task = doneTask(41, QStringLiteral("Logo"), std::nullopt, 3);
    task.attachments = {
        {uuidOf(71), QStringLiteral("logo.png"), QStringLiteral("image/png"), 2048}};
    tasksRepoProvider().save(task);
    localizationProvider().setLanguage(QStringLiteral("fa"));
    ReportsPresenter report;
    const WorkReportTables tables =
        WorkReportExporter::tables(WorkReportExporter::contentOf(report), true);
    // 2048 bytes at 1024 to the KB gives 2, written with a Persian digit while the unit stays in
    // Latin letters.
    QCOMPARE(tables.attachments.rows.size(), 1);
    QCOMPARE(tables.attachments.rows[0].last(), QStringLiteral("۲ KB"));
}

// What pdftotext reads from the document; empty when the tool is missing.
QString pdfText(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(pdf) != pdf.size()) return {};
    // Closing flushes the bytes to disk, which must happen before another process reads the file.
    out.close();
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    if (!tool.waitForFinished(20'000)) return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

void TestReportsPresenter::pdfWithoutTimeColumns() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    givenClientsAndProjects();
    TaskItem task = doneTask(41, QStringLiteral("Logo"), 11, 3);
    task.note = QStringLiteral("Three drafts");
    tasksRepoProvider().save(task);
    timeEntriesRepoProvider().save({uuidOf(51), uuidOf(11), uuidOf(41), at(10, 2), 3000, {}, true});
    ReportsPresenter report;
    report.setIncludeTaskTime(false);
    report.setIncludeTotalTime(false);
    report.setIncludeIncome(false);
    const WorkReportContent content = WorkReportExporter::contentOf(report);
    const PdfKit kit = waitForTask(PdfKit::load(false));
    const QList<PdfBlock> blocks = WorkReportExporter::pdfBlocks(kit, content, false);
    // The builder holds its own copy of the block list, so it does not depend on the local
    // variable.
    const QByteArray pdf =
        kit.document([blocks](const PdfPageContext&) { return blocks; }).toBytes();
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Work log")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Three drafts")));
    QVERIFY(text.contains(QStringLiteral("Task details")));
    QVERIFY(!text.contains(Localization::text("reports.col_duration")));
    QVERIFY(!text.contains(QStringLiteral("50m")));

    // Turning task time back on brings 50m (3000 seconds) into the text. This shows that its
    // absence above came from the switch and not from text the tool failed to extract.
    report.setIncludeTaskTime(true);
    const WorkReportContent timed = WorkReportExporter::contentOf(report);
    const QList<PdfBlock> more = WorkReportExporter::pdfBlocks(kit, timed, false);
    const QString withTime =
        pdfText(kit.document([more](const PdfPageContext&) { return more; }).toBytes());
    QVERIFY(withTime.contains(QStringLiteral("50m")));
}

void TestReportsPresenter::csvBytesMatchTheCommittedFiles_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

// The committed files were checked by eye; KORVALT_UPDATE_FIXTURES=1 writes
// them anew after an intended change.
void TestReportsPresenter::csvBytesMatchTheCommittedFiles() {
    QFETCH(QString, language);
    localizationProvider().setLanguage(language);
    givenClientsAndProjects();
    // The comma and the quotes in the title make the encoder quote the field and double the inner
    // quotes, so the files cover escaping too.
    TaskItem logo = doneTask(41, QStringLiteral("Logo, \"final\""), 11, 3);
    logo.attachments = {
        {uuidOf(71), QStringLiteral("logo.svg"), QStringLiteral("image/svg+xml"), 3500}};
    tasksRepoProvider().save(logo);
    timeEntriesRepoProvider().save(
        {uuidOf(51), uuidOf(11), uuidOf(41), at(10, 2), 5400, QStringLiteral("sketches"), true});
    Invoice giving = testInvoice(21, 1000, InvoiceStatus::paid);
    Invoice taking = testInvoice(22, 1000, InvoiceStatus::partial);
    invoicesRepoProvider().save(giving);
    invoicesRepoProvider().save(taking);
    PaymentRecord plain = testPayment(30, 21, 1'250'000, at(10, 1));
    plain.note = QStringLiteral("deposit");
    PaymentRecord out = testPayment(31, 21, -250'000, at(10, 2));
    out.transferGroupUuid = uuidOf(99);
    out.transferInvoiceUuid = taking.uuid;
    for (const PaymentRecord& p : {plain, out}) paymentRecordsRepoProvider().save(p);
    ReportsPresenter report;
    const bool fa = language == QLatin1String("fa");
    const QByteArray bytes = CsvKit::fileBytes(
        CsvKit::encode(WorkReportExporter::csvSections(WorkReportExporter::contentOf(report), fa)));
    const QString path = QStringLiteral(KORVALT_TEST_DATA_DIR "/reports/work-report-") + language +
                         QStringLiteral(".csv");
    // The inner QFile closes at the end of this block, so the new bytes are on disk before the
    // file is opened again for reading. With the variable set, the comparison below only reads
    // back what was just written.
    if (qEnvironmentVariableIsSet("KORVALT_UPDATE_FIXTURES")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(bytes, file.readAll());
}

// The report points into the repositories' lists: a save that grows a list
// before the queued rebuild must not leave it reading freed records.
void TestReportsPresenter::aSaveBeforeTheRebuildLeavesTheReportReadable() {
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    ReportsPresenter report;
    const QString before = report.reportText();
    // The loop never returns to the event loop, so the rebuild stays queued while the list grows
    // by 200 tasks and then loses the one the report shows. The text must stay as it was; once
    // events run, the count is 1 + 200 - 1 = 200.
    for (int n = 0; n < 200; ++n)
        tasksRepoProvider().save(doneTask(100 + n, QStringLiteral("More"), 11, 4));
    tasksRepoProvider().remove(uuidOf(41));
    QCOMPARE(report.reportText(), before);
    QTRY_COMPARE(report.tasksDoneText(), QStringLiteral("200"));
}

void TestReportsPresenter::pdfFontFailureShowsTheSnackAndWritesNoFile_data() {
    QTest::addColumn<QString>("boldFont");  // empty: the bundled one
    QTest::addColumn<bool>("written");
    QTest::newRow("bundled font") << QString() << true;
    QTest::newRow("missing bold font")
        << QStringLiteral("/nonexistent/Vazirmatn-Bold.ttf") << false;
    // A marker, not a path: the test swaps it for a file it writes in its own temporary directory.
    QTest::newRow("bold font not a font") << QStringLiteral("not-a-font") << false;
}

void TestReportsPresenter::pdfFontFailureShowsTheSnackAndWritesNoFile() {
    QFETCH(QString, boldFont);
    QFETCH(bool, written);
    QTemporaryDir dir;
    if (boldFont == QLatin1String("not-a-font")) {
        boldFont = dir.filePath(QStringLiteral("Bold.ttf"));
        QFile file(boldFont);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text, no glyphs");
    }
    PdfKit::setBoldFontPathForTesting(boldFont);
    // The font path is static and would carry over to later rows and tests. The guard clears it
    // even when a failed check returns early.
    const auto restore = qScopeGuard([] { PdfKit::setBoldFontPathForTesting({}); });
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    FakeSavePanel *panel = FakeSavePanel::install();
    // Clears old messages, so the one read at the end comes from this export.
    toolkitSnackBarProvider().removeAll();
    ReportsPresenter report;
    report.exportReport(int(ExportFormat::Pdf));
    QTRY_VERIFY(!report.exporting());
    const QString failed = Localization::text("reports.pdf_failed");
    if (written) {
        QCOMPARE(panel->suggestedNames, QStringList{"work-report.pdf"});
        QTRY_VERIFY(QFileInfo(panel->lastPath).size() > 0);
        QVERIFY(toolkitSnackBarProvider().message() != failed);
    } else {
        QCOMPARE(toolkitSnackBarProvider().message(), failed);
        // The fonts must fail before the user is asked for a place to save: the panel has recorded
        // neither a suggested name nor a path.
        QVERIFY(panel->suggestedNames.isEmpty());
        QVERIFY(panel->lastPath.isEmpty());
    }
}

// The done and failed columns hold localization keys, not finished text, because the signals carry
// the key. Cancelling is neither a success nor a failure, so it expects no signal.
void TestReportsPresenter::aCsvExportReportsHowItWent_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("done");    // empty: none
    QTest::addColumn<QString>("failed");  // empty: none
    QTest::newRow("saved") << int(FakeSavePanel::Answer::Choose) << "reports.csv_saved"
                           << "";
    QTest::newRow("cancelled") << int(FakeSavePanel::Answer::Cancel) << ""
                               << "";
    QTest::newRow("failed") << int(FakeSavePanel::Answer::Fail) << ""
                            << "reports.csv_failed";
}

void TestReportsPresenter::aCsvExportReportsHowItWent() {
    QFETCH(int, answer);
    QFETCH(QString, done);
    QFETCH(QString, failed);
    givenClientsAndProjects();
    tasksRepoProvider().save(doneTask(41, QStringLiteral("Logo"), 11, 3));
    FakeSavePanel *panel = FakeSavePanel::install();
    panel->answer = FakeSavePanel::Answer(answer);
    ReportsPresenter report;
    QSignalSpy doneSpy(&report, &ReportsPresenter::done);
    QSignalSpy failedSpy(&report, &ReportsPresenter::failed);
    report.exportReport(int(ExportFormat::Csv));
    QTRY_VERIFY(!report.exporting());
    // The panel is asked in all three cases; they differ only in its answer.
    QCOMPARE(panel->suggestedNames, QStringList{"work-report.csv"});
    QCOMPARE(doneSpy.count(), done.isEmpty() ? 0 : 1);
    QCOMPARE(failedSpy.count(), failed.isEmpty() ? 0 : 1);
    if (!done.isEmpty()) QCOMPARE(doneSpy.at(0).at(0).toString(), done);
    if (!failed.isEmpty()) QCOMPARE(failedSpy.at(0).at(0).toString(), failed);
}

// The two values QML can hand over when a sheet closes without a choice: undefined arrives as an
// invalid QVariant, null as a variant holding nullptr. Both convert to the integer 0, so they have
// to be told apart from a real format before any conversion.
void TestReportsPresenter::aDismissedOptionsSheetExportsNothing_data() {
    QTest::addColumn<QVariant>("format");
    QTest::newRow("undefined") << QVariant();
    QTest::newRow("null") << QVariant::fromValue(nullptr);
}

void TestReportsPresenter::aDismissedOptionsSheetExportsNothing() {
    QFETCH(QVariant, format);
    FakeSavePanel *panel = FakeSavePanel::install();
    ReportsPresenter report;
    QSignalSpy exporting(&report, &ReportsPresenter::exportingChanged);
    report.exportReport(format);
    // Proving that nothing happens needs a fixed wait: a QTRY_ check for zero would pass at once,
    // before a queued export had its chance to start.
    QTest::qWait(20);
    QCOMPARE(exporting.count(), 0);
    QVERIFY(panel->suggestedNames.isEmpty());
}

KORVALT_TEST_OWN_MAIN(tst_reports_presenter, int argc, char *argv[]) {
    // The zone is set before the application and the tests exist, and tzset() makes the C library
    // read it again. Local times such as those from at() then mean Tehran time, which the day and
    // month limits of the report rest on.
    qputenv("TZ", "Asia/Tehran");
    tzset();
    QGuiApplication app(argc, argv);
    TestReportsPresenter test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace tst_reports_presenter
#include "tst_reports_presenter.moc"
