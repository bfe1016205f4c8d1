// The task export: which tasks in which order, the CSV table in en and fa,
// the PDF read back as text, and the room a captioned block takes.
#include "core/export/csv_kit.h"
#include "core/l10n/localization.h"
#include "core/pdf/pdf_kit.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "features/tasks/task_exporter.h"
#include "features/tasks/task_filter_controller.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tst_task_export {

namespace {

// Every date in these tests counts back from this moment, and init() pins the device clock to it,
// so results don't depend on the day of the run.
const QDateTime kNow(QDate(2024, 5, 10), QTime(10, 0));
const QString kProject = QStringLiteral("44444444-4444-4444-8444-444444444444");
const QString kClient = QStringLiteral("55555555-5555-4555-8555-555555555555");

// The number n does two jobs: it is padded into the last twelve digits of the uuid and it counts
// the days back from kNow. With n = 3 the uuid ends in 000000000003 and the task dates from 7 May;
// a done task is also finished that day. Tasks in one test need different n, or they share a uuid,
// and among done tasks the smaller n is the later finish.
TaskItem task(const QString& title, TaskStatus status, TaskPriority priority, int n) {
    TaskItem t;
    t.uuid = QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    t.title = title;
    t.status = status;
    t.priority = priority;
    t.createdAt = kNow.addDays(-n);
    if (status == TaskStatus::done) t.doneAt = kNow.addDays(-n);
    return t;
}

// How tall the blocks stand, laid out one under the other at this width.
qreal flowHeight(const QList<PdfBlock>& blocks, const PdfLayoutContext& context, qreal width) {
    qreal height = 0;
    for (const PdfBlock& block : blocks) {
        const PdfFlow flow = block.layOut(context, width);
        // A flow may come without a header, so its height counts only when there is one; the
        // slices below it are added either way.
        if (flow.header) height += flow.header->height;
        for (const PdfSlice& slice : flow.slices) height += slice.height;
    }
    return height;
}

QStringList titles(const std::vector<TaskItem>& tasks) {
    QStringList out;
    for (const TaskItem& t : tasks) out.append(t.title);
    return out;
}

}  // namespace

// QTest runs init() and cleanup() around each test and each data row, so every row starts with a
// fresh store, the pinned clock and English. A test that needs Persian switches after init() and
// has nothing to restore.
class TestTaskExport : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init();
    void cleanup();

    void selectionOrder_data();
    void selectionOrder();
    void csvTable_data();
    void csvTable();
    void emptyExportSaysSo();
    void baseNameFollowsTheLanguage();
    void pdfReadsBack();
    void aCaptionedBlockTakesTheCaptionsOwnSpacing_data();
    void aCaptionedBlockTakesTheCaptionsOwnSpacing();

  private:
    // Texts and number formats keep their language separately. Both must switch together, because
    // expected values mix Localization::text with Formats::number.
    void language(const QString& code) {
        localizationProvider().setLanguage(code);
        Formats::setLanguage(code);
    }
    std::unique_ptr<StoreFixture> m_store;
};

void TestTaskExport::init() {
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    DeviceClock::setSourceForTesting([] { return kNow; });
    language(QStringLiteral("en"));
}

// Runs after a failed test too, so a pinned clock doesn't leak into the next one. The store goes
// last and is still there while the providers are reset.
void TestTaskExport::cleanup() {
    Providers::resetForTesting();
    DeviceClock::setSourceForTesting({});
    m_store.reset();
}

void TestTaskExport::selectionOrder_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("expected");
    // B (urgent) passes A (low) although A is listed first. X stays before Y because done tasks
    // keep the listed order here, even though Y finished later.
    QTest::newRow("all: open by priority, then done as listed")
        << int(DoneChoice::all) << QStringList{"B", "A", "X", "Y"};
    QTest::newRow("open") << int(DoneChoice::open) << QStringList{"B", "A"};
    // Y finished a day after X.
    QTest::newRow("done: newest finish first") << int(DoneChoice::done) << QStringList{"Y", "X"};
}

void TestTaskExport::selectionOrder() {
    QFETCH(int, choice);
    QFETCH(QStringList, expected);
    const std::vector<TaskItem> listed{task("X", TaskStatus::done, TaskPriority::high, 3),
                                       task("A", TaskStatus::todo, TaskPriority::low, 4),
                                       task("B", TaskStatus::doing, TaskPriority::urgent, 5),
                                       task("Y", TaskStatus::done, TaskPriority::low, 2)};
    QCOMPARE(titles(TaskExporter::select(listed, DoneChoice(choice))), expected);
}

void TestTaskExport::csvTable_data() {
    QTest::addColumn<QString>("lang");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTaskExport::csvTable() {
    QFETCH(QString, lang);
    language(lang);
    Client client;
    client.uuid = kClient;
    client.name = QStringLiteral("Acme");
    clientsRepoProvider().save(client);
    Project project;
    project.uuid = kProject;
    project.title = QStringLiteral("Site");
    // The task names only its project; the client "Acme" in the expected row is reached through
    // this link.
    project.clientUuid = kClient;
    projectsRepoProvider().save(project);

    TaskItem tracked = task("a", TaskStatus::todo, TaskPriority::high, 1);
    tracked.projectUuid = kProject;
    tracked.checklist = {{QStringLiteral("a"), true}, {QStringLiteral("b"), false}};
    tracked.note = QStringLiteral("  note  ");
    // An estimate of zero must come out as an empty cell, unlike the 45 of the second task.
    tracked.estimateMinutes = 0;
    TaskItem untracked = task("b", TaskStatus::todo, TaskPriority::low, 2);
    untracked.estimateMinutes = 45;
    // A note of blanks alone must end as an empty cell, while the first task's note only loses its
    // outer blanks.
    untracked.note = QStringLiteral("   ");
    TimeEntry entry;
    entry.uuid = QStringLiteral("99999999-9999-4999-8999-999999999999");
    entry.projectUuid = kProject;
    entry.taskUuid = tracked.uuid;
    // One second short of a minute: tracked time is cut to whole minutes, so the cell reads "0".
    // The second task has no entry at all and its cell stays empty, which keeps "nothing tracked"
    // apart from "under a minute".
    entry.durationSeconds = 59;
    timeEntriesRepoProvider().save(entry);

    const TaskExporter exporter({tracked, untracked}, DoneChoice::all, TaskFilter{});
    const CsvSection section = exporter.csvSection();
    const auto t = [](const char *key) { return Localization::text(key); };
    QCOMPARE(section.headers.size(), 11);
    QCOMPARE(section.headers.first(), t("tasks.name"));
    QCOMPARE(section.headers.last(), t("tasks.note"));
    QCOMPARE(section.rows.size(), 2);
    // The digits in the cells are the same in both languages; only the status and priority words
    // follow the language. The count in the title, checked below, goes through Formats::number
    // instead.
    QCOMPARE(section.rows[0],
             (QStringList{"a", t("tasks.status_todo"), t("tasks.priority_high"), "Site", "Acme", "",
                          "", "", "0", "[\u00D7] a\n[  ] b", "note"}));
    QCOMPARE(section.rows[1], (QStringList{"b", t("tasks.status_todo"), t("tasks.priority_low"), "",
                                           "", "", "", "45", "", "", ""}));
    QVERIFY(section.title.startsWith(t("tasks.pdf_title") + QStringLiteral(" \u2014 ")));
    QVERIFY(section.title.contains(t("reports.all_clients")));
    QVERIFY(section.title.endsWith(t("tasks.pdf_count") + ": " + Formats::number(2)));
    // The checklist cell is quoted with its line break inside.
    QVERIFY(CsvKit::encode({section}).contains(QStringLiteral("\"[\u00D7] a\n[  ] b\"")));
}

void TestTaskExport::emptyExportSaysSo() {
    const TaskExporter exporter({}, DoneChoice::done, TaskFilter{});
    const CsvSection section = exporter.csvSection();
    QVERIFY(section.rows.isEmpty());
    // Compared as an optional, so a missing note fails as well as a wrong one.
    QCOMPARE(section.emptyNote, std::optional(Localization::text("reports.pdf_empty")));
    QVERIFY(exporter.subLines().last().endsWith(Formats::number(0)));
}

void TestTaskExport::baseNameFollowsTheLanguage() {
    QCOMPARE(TaskExporter::baseName(), QStringLiteral("tasks"));
    language(QStringLiteral("fa"));
    // "تسک‌ها": the zero-width non-joiner keeps "ها" apart without a blank.
    QCOMPARE(TaskExporter::baseName(), QStringLiteral("\u062A\u0633\u06A9\u200C\u0647\u0627"));
}

void TestTaskExport::pdfReadsBack() {
    TaskItem done = task("Write the report", TaskStatus::done, TaskPriority::high, 1);
    done.note = QStringLiteral("  Send it on Monday  ");
    done.checklist = {{QStringLiteral("draft"), true}};
    // Listed second but expected as number 1 in the PDF, since open tasks come before done ones.
    TaskItem bare = task("Call back", TaskStatus::todo, TaskPriority::low, 2);
    const TaskExporter exporter({done, bare}, DoneChoice::all, TaskFilter{});
    const PdfKit kit = waitForTask(PdfKit::load(false));
    const QByteArray bytes = exporter.pdf(kit).toBytes();
    QTemporaryDir dir;
    const QString path = dir.filePath("tasks.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing flushes the bytes to disk before the other process reads the file.
    file.close();
    QProcess tool;
    // Needs pdftotext on the search path; if it can't start, the wait below fails. The final "-"
    // sends the text to standard output, and -layout keeps a number and its title on one line.
    tool.start("pdftotext", {"-layout", path, "-"});
    QVERIFY(tool.waitForFinished(20000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    QVERIFY2(text.contains("1. Call back"), qPrintable(text));
    QVERIFY(text.contains("2. Write the report"));
    QVERIFY(text.contains("Send it on Monday"));
    QVERIFY(text.contains("draft"));
    QVERIFY(text.contains(Localization::text("tasks.pdf_count") + ": 2"));
}

void TestTaskExport::aCaptionedBlockTakesTheCaptionsOwnSpacing_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestTaskExport::aCaptionedBlockTakesTheCaptionsOwnSpacing() {
    QFETCH(QString, language);
    // The fetched variable hides the member function of the same name, hence this->.
    this->language(language);
    const bool rtl = language == u"fa";
    const PdfKit kit = waitForTask(PdfKit::load(rtl));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(300);
    // The scale is device dots per point: 300 / 72 is about 4.17. The writer only serves for
    // measuring, nothing is drawn on it.
    const PdfLayoutContext context(&writer, kit.fontFamily(), rtl, 300 / 72.0);
    const qreal width = context.u(PdfDocument::kPageWidth - 2 * PdfDocument::kMarginSide);

    TaskItem bare = task("Write the report", TaskStatus::todo, TaskPriority::high, 1);
    // Copies of one task, so title, status and dates take the same room in each and cancel out in
    // the subtraction.
    TaskItem noted = bare;
    noted.note = QStringLiteral("Send it on Monday");
    TaskItem listed = bare;
    listed.checklist = {{QStringLiteral("draft"), true}, {QStringLiteral("send"), false}};
    const qreal without =
        flowHeight(TaskExporter({bare}, DoneChoice::all, {}).body(kit), context, width);

    // Each block adds exactly the kit's caption (with its 6 and 3 points)
    // and the paragraph under it.
    const qreal withNote =
        flowHeight(TaskExporter({noted}, DoneChoice::all, {}).body(kit), context, width);
    const qreal note = flowHeight({kit.caption(Localization::text("tasks.note")),
                                   kit.paragraph(QStringLiteral("Send it on Monday"))},
                                  context, width);
    // Any spacing of the exporter's own would show here: 4 extra points would make the difference
    // about 16.7 dots too large.
    QCOMPARE(withNote - without, note);
    const qreal withChecklist =
        flowHeight(TaskExporter({listed}, DoneChoice::all, {}).body(kit), context, width);
    // The expected paragraph uses the exporter's own checklist text, so this checks the room taken
    // and not the wording, which csvTable() covers.
    const qreal checklist =
        flowHeight({kit.caption(Localization::text("tasks.checklist")),
                    kit.paragraph(TaskExporter::checklistText(listed.checklist))},
                   context, width);
    QCOMPARE(withChecklist - without, checklist);
}

KORVALT_TEST_MAIN(TestTaskExport)

}  // namespace tst_task_export
#include "tst_task_export.moc"
