/*
 * Turns the reports page's state into tables of ready-made strings and lays them out as CSV
 * sections or PDF blocks for the share kits. contentOf gathers the presenter's data and the
 * repository lists into one value, and everything after it works from that value alone. tables
 * does the formatting for both outputs, so a column changed there changes in the PDF and the CSV
 * alike, while taskDetails feeds only the PDF. The language flag fa must be the same all the way
 * through one export, since it picks both the digits and the file name.
 */
#include "features/reports/work_report_exporter.h"

#include "core/accounts/settlement.h"
#include "core/attachments/attachment_service.h"
#include "core/finance/money_rules.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/reports/reports_presenter.h"

#include <QHash>

#include <limits>

namespace {

QString tr(const char *key) {
    return Localization::text(key);
}

// "#,###" whatever the system locale, in Persian digits under fa.
QString grouped(qint64 amount, bool fa) {
    // The sign comes off before grouping so it isn't counted as a digit: -123456 would otherwise
    // become "-,123,456". Dropping it from the text instead of negating the number also keeps the
    // lowest qint64 from overflowing.
    const bool negative = amount < 0;
    QString digits = QString::number(amount);
    if (negative) digits.remove(0, 1);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits left, this one included, are a multiple of three:
        // 1234567 has seven digits, so commas land at i = 1 and i = 4, giving "1,234,567". The i >
        // 0 test keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += u',';
        out += digits.at(i);
    }
    if (negative) out.prepend(u'-');
    return fa ? Formats::faDigits(out) : out;
}

qint64 magnitude(qint64 amount) {
    // The lowest qint64 has no positive counterpart and negating it is undefined, so it is clamped
    // to the highest value, one less than the true magnitude.
    if (amount == std::numeric_limits<qint64>::min()) return std::numeric_limits<qint64>::max();
    return amount < 0 ? -amount : amount;
}

// Shared by the done-tasks and work-log tables, which have the same shape. The keys are column
// indexes, and index 3 exists only when the duration column does.
QMap<int, PdfColumnWidth> taskWidths(bool withTime) {
    QMap<int, PdfColumnWidth> widths{
        {0, PdfColumnWidth::flex(3)}, {1, PdfColumnWidth::flex(2)}, {2, PdfColumnWidth::fixed(85)}};
    if (withTime) widths.insert(3, PdfColumnWidth::fixed(58));
    return widths;
}

}  // namespace

WorkReportContent WorkReportExporter::contentOf(const ReportsPresenter& presenter) {
    WorkReportContent content;
    content.data = presenter.data();
    // Filled by position, so the order has to follow the fields of WorkReportSwitches. All three
    // are bool, and a swapped pair would still compile.
    content.switches = {presenter.includeTaskTime(), presenter.includeTotalTime(),
                        presenter.includeIncome()};
    content.rangeLine = presenter.rangeLine();
    content.filterLine = tr("reports.client") + Formats::colon() + presenter.clientLabel() +
                         QStringLiteral("   ·   ") + tr("reports.project") + Formats::colon() +
                         presenter.projectLabel();
    // Lookup lists, not report rows: projects and tasks turn uuids into names, and invoices serve
    // the labels of transfers.
    content.projects = projectsRepoProvider().items();
    content.tasks = tasksRepoProvider().items();
    content.invoices = invoicesRepoProvider().items();
    return content;
}

QString WorkReportExporter::fileName(bool fa, const QString& extension) {
    return (fa ? QStringLiteral("گزارش-کارها") : QStringLiteral("work-report")) + extension;
}

// For each table the headers, the cells of every row and the width indexes must agree in number
// and order. withTime therefore adds the fourth column in three places for the two task tables.
WorkReportTables WorkReportExporter::tables(const WorkReportContent& c, bool fa) {
    const ReportData& d = c.data;
    const bool withTime = c.switches.taskTime;
    const ReportProjectNames names(c.projects);
    const auto name = [&names](const std::optional<QString>& uuid) { return names.of(uuid); };
    QHash<QString, QString> taskTitles;
    taskTitles.reserve(qsizetype(c.tasks.size()));
    // The first task with a given uuid wins; a plain insert would let a later duplicate replace
    // its title.
    for (const TaskItem& task : c.tasks)
        if (!taskTitles.contains(task.uuid)) taskTitles.insert(task.uuid, task.title);
    WorkReportTables t;
    t.summary.append({tr("reports.tasks_done"), Formats::number(qint64(d.doneTasks.size()))});
    if (c.switches.totalTime)
        t.summary.append({tr("reports.tracked_time"), Formats::duration(d.trackedSeconds)});
    if (c.switches.income)
        t.summary.append(
            {tr("reports.income"), Formats::money(d.income) + u' ' + tr("common.toman")});

    // Time is summed per task before the rows are built, so two entries of 600 and 300 seconds on
    // one task show as 900. Entries without a task uuid are skipped here but still get their own
    // row in the work log.
    QHash<QString, qint64> secondsPerTask;
    for (const TimeEntry& entry : d.timeEntries) {
        if (MoneyRules::hasValue(entry.taskUuid))
            secondsPerTask[*entry.taskUuid] += entry.durationSeconds;
    }

    t.doneTasks.headers = {tr("reports.col_task"), tr("reports.col_project"),
                           tr("reports.col_date")};
    if (withTime) t.doneTasks.headers.append(tr("reports.col_duration"));
    t.doneTasks.widths = taskWidths(withTime);
    for (const TaskItem& task : d.doneTasks) {
        QStringList row{task.title, name(task.projectUuid), Formats::date(task.doneAt)};
        if (withTime) {
            // A task with no entries reads as 0 and gets a blank cell. The cell is still appended,
            // because the row must stay as long as the headers.
            const qint64 seconds = secondsPerTask.value(task.uuid);
            row.append(seconds > 0 ? Formats::duration(seconds) : QString());
        }
        t.doneTasks.rows.append(row);
    }

    t.workLog.headers = {tr("reports.col_desc"), tr("tasks.name"), tr("reports.col_date")};
    if (withTime) t.workLog.headers.append(tr("reports.col_duration"));
    t.workLog.widths = taskWidths(withTime);
    for (const TimeEntry& entry : d.timeEntries) {
        // An entry without a task, or with a uuid that isn't in the list, leaves this cell empty;
        // the row itself is kept.
        const QString task = entry.taskUuid ? taskTitles.value(*entry.taskUuid) : QString();
        // Without a note, the project's name stands in as the description.
        QStringList row{entry.note.isEmpty() ? name(entry.projectUuid) : entry.note, task,
                        Formats::date(entry.startedAt)};
        if (withTime) row.append(Formats::duration(entry.durationSeconds));
        t.workLog.rows.append(row);
    }

    t.attachments.headers = {tr("projects.dossier_file"), tr("tasks.name"),
                             tr("reports.col_project"), tr("projects.dossier_file_size")};
    t.attachments.widths = {{0, PdfColumnWidth::flex(3)},
                            {1, PdfColumnWidth::flex(2)},
                            {2, PdfColumnWidth::flex(2)},
                            {3, PdfColumnWidth::fixed(62)}};
    // One row per file, so a task with three attachments fills three rows with its title repeated.
    for (const TaskItem& task : d.attachmentTasks) {
        for (const TaskAttachment& file : task.attachments) {
            // humanSize isn't told the language, so its digits are converted here.
            const QString size = AttachmentService::humanSize(file.size);
            t.attachments.rows.append({file.name, task.title, name(task.projectUuid),
                                       fa ? Formats::faDigits(size) : size});
        }
    }

    t.income.headers = {tr("reports.col_desc"), tr("reports.col_date"), tr("reports.col_amount")};
    t.income.widths = {{0, PdfColumnWidth::flex(3)},
                       {1, PdfColumnWidth::fixed(90)},
                       {2, PdfColumnWidth::fixed(95)}};
    const QString unit = u' ' + tr("common.toman");
    for (const PaymentRecord& p : d.payments) {
        // Transfers carry an explicit sign to show their direction, and take their label from the
        // invoices instead of the note.
        const bool leg = MoneyRules::isTransfer(p);
        QString desc;
        QString amount;
        if (leg) {
            // The sign is written separately, so the number passed on must be a magnitude or it
            // would show twice: -1500 gives a minus sign and "1,500". An amount of zero gets a
            // plus.
            desc = Settlement::transferLabel(c.invoices, p);
            amount = (p.amount < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) +
                     grouped(magnitude(p.amount), fa) + unit;
        } else {
            // Ordinary payments show no plus, and a negative one keeps the hyphen that grouped
            // puts in front.
            desc = p.note.isEmpty() ? name(p.projectUuid) : p.note;
            amount = grouped(p.amount, fa) + unit;
        }
        t.income.rows.append({desc, Formats::date(p.date), amount});
    }
    return t;
}

std::vector<WorkReportTaskDetail> WorkReportExporter::taskDetails(const WorkReportContent& c) {
    std::vector<WorkReportTaskDetail> out;
    for (const TaskItem& task : c.data.doneTasks) {
        const QString note = task.note.trimmed();
        // The note is trimmed first, so one made only of spaces counts as empty. A task with
        // neither note nor checklist has nothing to detail and is left out.
        if (note.isEmpty() && task.checklist.isEmpty()) continue;
        QStringList lines;
        // One line per item, with a mark for its state: a done "Call" and an open "Send" become
        // "[×] Call" and "[  ] Send". An empty checklist joins to an empty string, which pdfBlocks
        // tests for.
        for (const ChecklistItem& item : task.checklist)
            lines.append((item.done ? QStringLiteral("[×]") : QStringLiteral("[  ]")) + u' ' +
                         item.text);
        out.push_back({task.title, note, lines.join(u'\n')});
    }
    return out;
}

QList<CsvSection> WorkReportExporter::csvSections(const WorkReportContent& c, bool fa) {
    const WorkReportTables t = tables(c, fa);
    const QString empty = tr("reports.pdf_empty");
    CsvSection summary;
    summary.title = tr("reports.pdf_title") + QStringLiteral(" \u2014 ") + c.rangeLine;
    // The summary is turned on its side: the labels become the header row and the values the
    // single row beneath it. Both lists grow in the same loop, which keeps each value under its
    // label.
    QStringList values;
    for (const PdfPair& pair : t.summary) {
        summary.headers.append(pair.first);
        values.append(pair.second);
    }
    summary.rows = {values};
    QList<CsvSection> sections{summary};
    // The column widths are dropped, as they only matter to the PDF.
    const auto add = [&sections, &empty](const char *title, const WorkReportTable& table) {
        sections.append({tr(title), table.headers, table.rows, empty});
    };
    add("reports.tasks_done", t.doneTasks);
    add("reports.work_log", t.workLog);
    add("tasks.attachments", t.attachments);
    // tables fills the income table whatever the switch says, so each layout has to leave it out
    // itself.
    if (c.switches.income) add("reports.income", t.income);
    return sections;
}

QList<PdfBlock> WorkReportExporter::pdfBlocks(const PdfKit& kit, const WorkReportContent& c,
                                              bool fa) {
    const WorkReportTables t = tables(c, fa);
    const QString empty = tr("reports.pdf_empty");
    const auto table = [&kit, &empty](const WorkReportTable& table) {
        return kit.table(empty, table.headers, table.rows, table.widths);
    };
    QList<PdfBlock> blocks{kit.header(tr("reports.pdf_title"), {c.rangeLine, c.filterLine}),
                           kit.spacer(14), kit.summaryCards(t.summary),
                           kit.sectionTitle(tr("reports.tasks_done")), table(t.doneTasks)};
    const std::vector<WorkReportTaskDetail> details = taskDetails(c);
    // The details sit between the done tasks and the work log. Their heading is added only when
    // there is at least one, so it never stands alone.
    if (!details.empty()) {
        blocks.append(kit.sectionTitle(tr("reports.task_details")));
        for (const WorkReportTaskDetail& detail : details) {
            blocks.append(kit.subsectionTitle(detail.title));
            // Each caption is tied to its text, so a task with only a checklist gets no empty note
            // part.
            if (!detail.note.isEmpty()) {
                blocks.append(kit.caption(tr("tasks.note")));
                blocks.append(kit.paragraph(detail.note));
            }
            if (!detail.checklist.isEmpty()) {
                blocks.append(kit.caption(tr("tasks.checklist")));
                blocks.append(kit.paragraph(detail.checklist));
            }
        }
    }
    blocks.append(kit.sectionTitle(tr("reports.work_log")));
    blocks.append(table(t.workLog));
    blocks.append(kit.sectionTitle(tr("tasks.attachments")));
    blocks.append(table(t.attachments));
    if (c.switches.income) {
        blocks.append(kit.sectionTitle(tr("reports.income")));
        blocks.append(table(t.income));
    }
    return blocks;
}

// The content is taken by value because a coroutine outlives the call that started it: a reference
// could dangle after the first co_await.
QCoro::Task<void> WorkReportExporter::exportPdf(WorkReportContent content, bool fa) {
    // The toolkit's snack bar belongs to the app, so it shows even when the
    // page has closed meanwhile.
    ToolkitSnackBar *snacks = &toolkitSnackBarProvider();
    try {
        const PdfKit kit = co_await PdfKit::load(fa);
        const QList<PdfBlock> blocks = pdfBlocks(kit, content, fa);
        // The page builder holds its own copy of the blocks, so it doesn't depend on how long the
        // local list lives.
        PdfDocument document = kit.document([blocks](const PdfPageContext&) { return blocks; });
        const QString name = fileName(fa, QStringLiteral(".pdf"));
        co_await PdfKit::share(std::move(document), name);
    } catch (const std::exception& e) {
        // C++ forbids co_await inside a handler, so the reporting here has to stay synchronous.
        qCDebug(lcUi).noquote() << "report PDF export failed:" << e.what();
        snacks->show(tr("reports.pdf_failed"));
    } catch (...) {
        qCDebug(lcUi).noquote() << "report PDF export failed: unknown error";
        snacks->show(tr("reports.pdf_failed"));
    }
}

QCoro::Task<std::optional<bool>> WorkReportExporter::exportCsv(WorkReportContent content, bool fa) {
    const QString name = fileName(fa, QStringLiteral(".csv"));
    const QList<CsvSection> sections = csvSections(content, fa);
    try {
        if (co_await CsvKit::share(CsvKit::encode(sections), name)) co_return true;
        // A false answer from share isn't a failure, so it is returned as none, apart from the
        // false below.
        co_return std::nullopt;
    } catch (const std::exception& e) {
        qCDebug(lcExport) << "csv export failed:" << e.what();
    } catch (...) {
        qCDebug(lcExport) << "csv export failed";
    }
    // Reached only after one of the handlers. Unlike the PDF export, no snack is shown here, so
    // telling the user is up to the caller.
    co_return false;
}
