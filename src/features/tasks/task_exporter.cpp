/*
 * Turns a task list into report content and carries out the export. exportTasks builds one
 * TaskExporter, whose constructor picks and orders the tasks and copies the lookup data, so the
 * later const methods read the same snapshot. The PDF path goes from entries through body to pdf,
 * while csvSection builds its rows straight from the selected tasks; both use the same subtitle,
 * project, client and checklist helpers. The constructor has to select before it sums tracked
 * time, because only entries of selected tasks are counted.
 */
#include "features/tasks/task_exporter.h"

#include "core/export/csv_kit.h"
#include "core/l10n/localization.h"
#include "core/labels/task_labels.h"
#include "core/pdf/pdf_kit.h"
#include "core/repos/repos.h"
#include "core/shared/time_entry_sums.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "features/tasks/task_filter_controller.h"
#include "features/tasks/tasks_pipeline.h"

#include <exception>

namespace {

const QString kPartJoin = QStringLiteral("   \u00B7   ");
// Counted in UTF-16 units, the ellipsis included.
constexpr int kCaptionLimit = 200;

QString labelled(const char *key, const QString& value) {
    return Localization::text(key) + Formats::colon() + value;
}

// Text within the limit comes back unchanged. Longer text gives up one unit for the ellipsis: with
// a limit of 200, a text of 250 units keeps its first 199 and ends up 200 long, or 199 if the cut
// had to step back from a surrogate pair.
QString clipped(const QString& text, int limit) {
    if (text.size() <= limit) return text;
    int cut = limit - 1;
    // Never between the halves of a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

}  // namespace

QString doneChoiceLabel(DoneChoice choice) {
    switch (choice) {
        case DoneChoice::all:
            return Localization::text("common.all");
        case DoneChoice::open:
            return Localization::text("tasks.export_open");
        case DoneChoice::done:
            return Localization::text("tasks.status_done");
    }
    return {};
}

// select runs in the initializer list and copies the tasks it keeps, so m_selected is ready when
// the body collects the wanted ids from it.
TaskExporter::TaskExporter(std::vector<TaskItem> listed, DoneChoice choice, TaskFilter filter)
    : m_selected(select(listed, choice)), m_choice(choice), m_filter(std::move(filter)) {
    for (const Project& p : projectsRepoProvider().items()) m_projects.insert(p.uuid, p);
    for (const Client& c : clientsRepoProvider().items()) m_clients.insert(c.uuid, c.name);
    QSet<QString> wanted;
    for (const TaskItem& t : m_selected) wanted.insert(t.uuid);
    for (const TimeEntry& e : timeEntriesRepoProvider().items()) {
        // Skipping before the lookup matters: operator[] below inserts a missing key, so m_tracked
        // would otherwise collect tasks that are not exported.
        if (!e.taskUuid || !wanted.contains(*e.taskUuid)) continue;
        // A first entry starts from zero, since operator[] inserts a value-initialized sum. A
        // plain signed addition would be undefined on overflow.
        qint64& sum = m_tracked[*e.taskUuid];
        sum = saturatingAdd(sum, e.durationSeconds);
    }
}

// Works on pointers into listed, so splitting the list copies no task. With A open, B done, C open
// and D done, the choice all gives A and C in the order TaskSort::sorted puts them, then B and D.
std::vector<TaskItem> TaskExporter::select(const std::vector<TaskItem>& listed, DoneChoice choice) {
    std::vector<const TaskItem *> open;
    std::vector<const TaskItem *> done;
    // A status other than done counts as open, so a new status would land in the open group.
    for (const TaskItem& t : listed) (t.status == TaskStatus::done ? done : open).push_back(&t);
    switch (choice) {
        case DoneChoice::done:
            return TaskSort::sortedByFinish(done);
        case DoneChoice::open:
            return TaskSort::sorted(open);
        case DoneChoice::all:
            break;
    }
    std::vector<TaskItem> out = TaskSort::sorted(open);
    out.reserve(out.size() + done.size());
    for (const TaskItem *t : done) out.push_back(*t);
    return out;
}

QString TaskExporter::baseName() {
    // Export names are fixed: "تسک‌ها", with a zero-width non-joiner before "ها".
    return Formats::isFa() ? QStringLiteral("\u062A\u0633\u06A9\u200C\u0647\u0627")
                           : QStringLiteral("tasks");
}

QString TaskExporter::title() const {
    return Localization::text("tasks.pdf_title");
}

// No id and an unknown id both give an empty string; a caller that must tell an unknown project
// from one with an empty title has to look in m_projects itself, as entries does.
QString TaskExporter::projectTitle(const std::optional<QString>& uuid) const {
    if (!uuid) return {};
    const auto it = m_projects.constFind(*uuid);
    return it == m_projects.cend() ? QString() : it->title;
}

// Goes from project to client in two lookups; a gap at either step, or no project at all, gives an
// empty name.
QString TaskExporter::clientNameOfProject(const std::optional<QString>& uuid) const {
    if (!uuid) return {};
    const auto it = m_projects.constFind(*uuid);
    if (it == m_projects.cend() || !it->clientUuid) return {};
    return m_clients.value(*it->clientUuid);
}

QStringList TaskExporter::subLines() const {
    // Without a client filter the line names all clients. A filter id that is not among the loaded
    // clients leaves the name empty after its label, and the project below behaves the same way.
    const QString client = !m_filter.clientUuid ? Localization::text("reports.all_clients")
                                                : m_clients.value(*m_filter.clientUuid);
    QString project = Localization::text("reports.all_projects");
    if (m_filter.projectUuid) {
        const auto it = m_projects.constFind(*m_filter.projectUuid);
        project = it == m_projects.cend() ? QString() : it->title;
    }
    const QString first =
        QStringList{taskPeriodLabel(m_filter.period), labelled("reports.client", client),
                    labelled("reports.project", project), doneChoiceLabel(m_choice)}
            .join(kPartJoin);
    // Counts the tasks left after the open or done choice, not the whole list that was handed in.
    const QString second = labelled("tasks.pdf_count", Formats::number(qint64(m_selected.size())));
    return {first, second};
}

// Puts one item on each line with no trailing break: "Call" done and "Write" open give "[×] Call",
// then "[  ] Write". An empty list gives an empty string, which body relies on to leave out the
// caption. The reserved size is only a hint, as the string still grows when needed.
QString TaskExporter::checklistText(const QList<ChecklistItem>& checklist) {
    qsizetype size = 0;
    for (const ChecklistItem& item : checklist) size += item.text.size() + 5;
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < checklist.size(); ++i) {
        if (i > 0) out += u'\n';
        out += checklist[i].done ? QStringView(u"[\u00D7] ") : QStringView(u"[  ] ");
        out += checklist[i].text;
    }
    return out;
}

QList<TaskPdfEntry> TaskExporter::entries() const {
    QList<TaskPdfEntry> out;
    out.reserve(qsizetype(m_selected.size()));
    int number = 0;
    for (const TaskItem& t : m_selected) {
        ++number;
        TaskPdfEntry entry;
        // The number is the task's place in the export, counted from 1, so the first task "Plan"
        // starts with "1. Plan".
        entry.heading = Formats::faDigitsIfFa(QString::number(number)) + QStringLiteral(". ") +
                        t.title + QStringLiteral(" \u2014 ") + taskStatusLabel(t.status) +
                        QStringLiteral(" \u00B7 ") + taskPriorityLabel(t.priority);
        QStringList meta;
        const QString project = projectTitle(t.projectUuid);
        // Tests whether the project is known rather than whether its title is empty, so a known
        // project with an empty title still gets its label.
        if (t.projectUuid && m_projects.contains(*t.projectUuid))
            meta.append(labelled("tasks.project", project));
        const QString client = clientNameOfProject(t.projectUuid);
        // The end iterator stands in for a task without a project, so the single check below
        // covers both a missing id and an unknown one.
        const auto p = t.projectUuid ? m_projects.constFind(*t.projectUuid) : m_projects.cend();
        if (p != m_projects.cend() && p->clientUuid && m_clients.contains(*p->clientUuid))
            meta.append(labelled("reports.client", client));
        if (t.dueAt) meta.append(labelled("tasks.due", Formats::date(*t.dueAt)));
        if (t.doneAt) meta.append(labelled("tasks.status_done", Formats::date(*t.doneAt)));
        entry.meta = meta.join(kPartJoin);
        entry.note = t.note.trimmed();
        entry.checklist = checklistText(t.checklist);
        out.append(entry);
    }
    return out;
}

CsvSection TaskExporter::csvSection() const {
    CsvSection section;
    section.title =
        title() + QStringLiteral(" \u2014 ") + subLines().join(QStringLiteral(" \u00B7 "));
    // This sets the column order. The row built below must list its eleven values in the same
    // order, or cells end up under the wrong heading.
    for (const char *key : {"tasks.name", "tasks.status", "tasks.priority", "tasks.project",
                            "reports.client", "tasks.due", "tasks.status_done", "tasks.estimate",
                            "tasks.tracked_time", "tasks.checklist", "tasks.note"})
        section.headers.append(Localization::text(key));
    // Labels and dates repeat across thousands of rows: each is made once.
    QHash<int, QString> statuses;
    QHash<int, QString> priorities;
    QHash<QDate, QString> dates;
    const auto status = [&statuses](TaskStatus v) -> QString {
        auto it = statuses.find(int(v));
        if (it == statuses.end()) it = statuses.insert(int(v), taskStatusLabel(v));
        return *it;
    };
    const auto priority = [&priorities](TaskPriority v) -> QString {
        auto it = priorities.find(int(v));
        if (it == priorities.end()) it = priorities.insert(int(v), taskPriorityLabel(v));
        return *it;
    };
    const auto date = [&dates](const std::optional<QDateTime>& at) -> QString {
        if (!at) return {};
        // Keyed by the day without the time, so two tasks due at 09:00 and 17:00 on one day share
        // the text made for the first.
        const QDate day = at->date();
        auto it = dates.find(day);
        if (it == dates.end()) it = dates.insert(day, Formats::date(*at));
        return *it;
    };
    section.rows.reserve(qsizetype(m_selected.size()));
    for (const TaskItem& t : m_selected) {
        // value() leaves the map untouched when a task has no time entries, where operator[] would
        // insert one and could not be used in a const method.
        const qint64 tracked = m_tracked.value(t.uuid, 0);
        // An estimate below 1 and a tracked sum below one second leave their cells empty. Tracked
        // seconds become whole minutes, rounded down: 150 seconds give 2, and 59 seconds give 0
        // rather than an empty cell. QString::number keeps plain Latin digits in either language,
        // unlike the PDF headings.
        section.rows.append(
            {t.title, status(t.status), priority(t.priority), projectTitle(t.projectUuid),
             clientNameOfProject(t.projectUuid), date(t.dueAt), date(t.doneAt),
             t.estimateMinutes >= 1 ? QString::number(t.estimateMinutes) : QString(),
             tracked >= 1 ? QString::number(tracked / 60) : QString(), checklistText(t.checklist),
             t.note.trimmed()});
    }
    section.emptyNote = Localization::text("reports.pdf_empty");
    return section;
}

// The blocks are built once, up front, and captured by value, so the page callback does not refer
// back to this exporter and returns the same list whenever it is called.
PdfDocument TaskExporter::pdf(const PdfKit& kit) const {
    QList<PdfBlock> blocks = body(kit);
    return kit.document([blocks](const PdfPageContext&) { return blocks; });
}

QList<PdfBlock> TaskExporter::body(const PdfKit& kit) const {
    const QString noteLabel = clipped(Localization::text("tasks.note"), kCaptionLimit);
    const QString checklistLabel = clipped(Localization::text("tasks.checklist"), kCaptionLimit);
    const QList<TaskPdfEntry> all = entries();
    QList<PdfBlock> blocks{kit.header(title(), subLines())};
    // The header is already in place, so an empty selection still gives a titled document with a
    // note in it.
    if (all.isEmpty()) {
        blocks.append(kit.spacer(14));
        blocks.append(kit.paragraph(Localization::text("reports.pdf_empty")));
    }
    // The kit's caption brings its own 6 points above and 3 below.
    const auto captioned = [&](const QString& label, const QString& text) {
        blocks.append(kit.caption(label));
        blocks.append(kit.paragraph(text));
    };
    // Parts without text are skipped together with their caption, so a task with no meta line,
    // note or checklist shows just its heading.
    for (const TaskPdfEntry& e : all) {
        blocks.append(kit.subsectionTitle(e.heading));
        if (!e.meta.isEmpty()) blocks.append(kit.paragraph(e.meta));
        if (!e.note.isEmpty()) captioned(noteLabel, e.note);
        if (!e.checklist.isEmpty()) captioned(checklistLabel, e.checklist);
    }
    return blocks;
}

QCoro::Task<TaskExportOutcome> exportTasks(std::vector<TaskItem> listed, DoneChoice choice,
                                           ExportFormat format) {
    // Read before the first suspension, so a language switch during the export does not change
    // which variant PdfKit loads.
    const bool fa = localizationProvider().language() == u"fa";
    auto *bar = &toolkitSnackBarProvider();
    if (format == ExportFormat::Pdf) {
        bar->removeAll();
        bar->show(Localization::text("reports.pdf_building"), ToolkitSnackBar::kLifetime);
    }
    try {
        // Made before the first co_await: the filter, projects, clients and time entries are those
        // of the moment the export began, even if they change while a save or load is pending. It
        // lives in the coroutine frame and so stays valid across the awaits.
        const TaskExporter exporter(std::move(listed), choice, taskFilterProvider().filter());
        if (format == ExportFormat::Csv) {
            QList<CsvSection> sections{exporter.csvSection()};
            const QString name = TaskExporter::baseName() + QStringLiteral(".csv");
            // The CSV steps have handlers of their own, so their failure is returned as a key for
            // the screen instead of reaching the PDF message in the outer handlers.
            try {
                auto saving = CsvKit::share(CsvKit::encode(sections), name);
                const bool saved = co_await std::move(saving);
                co_return saved ? TaskExportOutcome{.key = "reports.csv_saved"}
                                : TaskExportOutcome{};
            } catch (const std::exception& e) {
                qCDebug(lcExport) << "csv export failed:" << e.what();
            } catch (...) {
                qCDebug(lcExport) << "csv export failed";
            }
            // Both inner handlers fall through to this point after logging.
            co_return TaskExportOutcome{.key = "reports.csv_failed", .failed = true};
        }
        auto loading = PdfKit::load(fa);
        const PdfKit kit = co_await std::move(loading);
        PdfDocument document = exporter.pdf(kit);
        const QString name = TaskExporter::baseName() + QStringLiteral(".pdf");
        auto sharing = PdfKit::share(std::move(document), name);
        co_await std::move(sharing);
    } catch (const std::exception& e) {
        qCDebug(lcExport).noquote() << "tasks PDF export failed: " + QString::fromUtf8(e.what());
        bar->show(Localization::text("reports.pdf_failed"), ToolkitSnackBar::kLifetime);
    } catch (...) {
        qCDebug(lcExport).noquote() << "tasks PDF export failed: unknown error";
        bar->show(Localization::text("reports.pdf_failed"), ToolkitSnackBar::kLifetime);
    }
    // A PDF ends here whether it was shared or failed; failed stays false in both cases, so a
    // caller cannot tell them apart from the outcome.
    co_return TaskExportOutcome{};
}
