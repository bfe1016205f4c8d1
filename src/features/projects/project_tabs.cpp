/*
 * Builds the lists behind a project's tabs from the repositories: tasks, their files, payments and
 * time entries. In each model a new projectUuid empties the rows and calls rebuild, while a change
 * in a watched repository calls rebuild alone; rebuild filters, orders and hands the rows to
 * update. The file list starts from projectTasksInOrder, so it agrees with the task list on which
 * tasks belong to the project. Removing a file is the one write here: it changes the task first
 * and the server second, with m_removing marking the files under way.
 */
#include "features/projects/project_tabs.h"

#include "core/attachments/attachment_fields.h"
#include "core/attachments/attachment_service.h"
#include "core/attachments/storage_usage.h"
#include "core/finance/invoice_money.h"
#include "core/finance/payment_attribution.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"

#include <QHash>
#include <QPointer>

#include <algorithm>

namespace {

void watchRebuild(RecordRepoModel& repo, QObject *owner, std::function<void()> rebuild) {
    // Passing owner as the context ends the connection when the model is destroyed, so the this
    // captured by its lambda is not used afterwards.
    QObject::connect(&repo, &RecordRepoModel::itemsChanged, owner, rebuild);
}

}  // namespace

std::vector<TaskItem> projectTasksInOrder(const QString& projectUuid,
                                          const std::vector<TaskItem>& all) {
    std::vector<TaskItem> out;
    // An optional that holds an empty string is still set, so it does not equal an unset one.
    const std::optional<QString> uuid = projectUuid;
    for (const TaskItem& t : all) {
        if (t.projectUuid == uuid) out.push_back(t);
    }
    // Stable, so each half keeps its incoming order: A done, B open, C done, D open becomes B, D,
    // A, C.
    std::stable_partition(out.begin(), out.end(),
                          [](const TaskItem& t) { return t.status != TaskStatus::done; });
    return out;
}

std::vector<ProjectFile> projectFiles(const QString& projectUuid,
                                      const std::vector<TaskItem>& all) {
    std::vector<TaskItem> tasks = projectTasksInOrder(projectUuid, all);
    // The done test has to come before the title, or sorting by title would mix the two groups
    // again. Tasks with equal titles keep their earlier order.
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskItem& a, const TaskItem& b) {
        const bool aDone = a.status == TaskStatus::done;
        const bool bDone = b.status == TaskStatus::done;
        if (aDone != bDone) return !aDone;
        return a.title < b.title;
    });
    std::vector<ProjectFile> out;
    for (const TaskItem& t : tasks) {
        for (const TaskAttachment& a : t.attachments) out.push_back({a, t});
    }
    return out;
}

ProjectTasksModel::ProjectTasksModel(QObject *parent) : RowListModel({{UuidRole, "uuid"}}, parent) {
    watchRebuild(tasksRepoProvider(), this, [this] { rebuild(); });
}

void ProjectTasksModel::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ProjectTasksModel::projectUuidChanged)) return;
    // The former project's rows go first, so rebuild fills an empty list instead of updating rows
    // of another project.
    reset({});
    rebuild();
}

void ProjectTasksModel::rebuild() {
    update(projectTasksInOrder(m_projectUuid, tasksRepoProvider().items()), [](const TaskItem& t) {
        return Row{t.uuid, {t.uuid}};
    });
}

ProjectFilesModel::ProjectFilesModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {TaskUuidRole, "taskUuid"},
                    {AttachmentRole, "attachment"},
                    {CaptionRole, "caption"}},
                   parent) {
    watchRebuild(tasksRepoProvider(), this, [this] { rebuild(); });
    // The summary is translated text held in a member, so a new language needs it built again.
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &ProjectFilesModel::rebuild);
}

void ProjectFilesModel::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ProjectFilesModel::projectUuidChanged)) return;
    reset({});
    rebuild();
}

void ProjectFilesModel::rebuild() {
    const auto files = projectFiles(m_projectUuid, tasksRepoProvider().items());
    qint64 total = 0;
    QList<Row> rows;
    rows.reserve(qsizetype(files.size()));
    QSet<QString> seen;
    for (const ProjectFile& f : files) {
        // A file held by two tasks adds its size twice, in step with files.size(), which counts
        // both rows.
        total = InvoiceMoney::addSaturating(total, f.attachment.size);
        // A file listed twice keeps its first row: keys must be unique.
        const QString key = seen.contains(f.attachment.uuid)
                                ? f.task.uuid + u'/' + f.attachment.uuid
                                : f.attachment.uuid;
        seen.insert(f.attachment.uuid);
        rows.append(Row{
            key, {f.attachment.uuid, f.task.uuid, attachmentToMap(f.attachment), f.task.title}});
    }
    update(std::move(rows));
    const QString summary =
        files.empty() ? QString()
                      : Localization::counted("projects.files_summary", qint64(files.size()),
                                              {{"size", AttachmentService::shownSize(total)}});
    updateProperty(m_summary, summary, this, &ProjectFilesModel::summaryChanged);
}

void ProjectFilesModel::removeFile(const QString& taskUuid, const QString& attachmentUuid) {
    ScreenCall::start(
        this,
        [](QPointer<ProjectFilesModel> self, QString task, QString file) -> QCoro::Task<void> {
            try {
                co_await self->removeTask(task, file);
            } catch (...) {
                ScreenCall::logFailure("file removal", std::current_exception());
                if (self) emit self->failed(QStringLiteral("common.delete_failed"));
            }
        }(this, taskUuid, attachmentUuid),
        "file removal");
}

QCoro::Task<void> ProjectFilesModel::removeTask(QString taskUuid, QString attachmentUuid) {
    // A second request for a file whose removal is still running ends here, before the task is
    // read.
    if (m_removing.contains(attachmentUuid)) co_return;
    QPointer<ProjectFilesModel> self(this);
    m_removing.insert(attachmentUuid);
    // Clears the mark on every way out, early co_return and exception included; otherwise the file
    // could not be removed again. The model may be gone by then, hence the QPointer.
    struct Done {
        QPointer<ProjectFilesModel> self;
        QString uuid;
        ~Done() {
            if (self) self->m_removing.remove(uuid);
        }
    } done{self, attachmentUuid};
    auto& repo = tasksRepoProvider();
    const auto task = repo.byUuid(taskUuid);
    if (!task) co_return;
    QList<TaskAttachment> kept;
    std::optional<TaskAttachment> removed;
    for (const TaskAttachment& a : task->attachments) {
        if (a.uuid == attachmentUuid) {
            // Every entry with this uuid leaves the task, but only the first is kept for the
            // server call.
            if (!removed) removed = a;
        } else {
            kept.append(a);
        }
    }
    if (!removed) co_return;
    // Saved before the server is asked: if this throws, the file is still there and the task still
    // lists it. The other order could leave a task listing a deleted file.
    repo.save(task->copyWith({.attachments = kept}));
    try {
        co_await attachmentServiceProvider().remove(*removed);
    } catch (...) {
        // The task no longer lists it; a file left on the server is only space.
        ScreenCall::logFailure("attachment delete on the server", std::current_exception());
    }
    // Reached after a failed server delete as well, since that exception was caught above.
    if (self) invalidateStorageUsage();
}

ProjectPaymentsModel::ProjectPaymentsModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"}, {RecordRole, "record"}}, parent) {
    watchRebuild(paymentRecordsRepoProvider(), this, [this] { rebuild(); });
}

void ProjectPaymentsModel::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ProjectPaymentsModel::projectUuidChanged))
        return;
    reset({});
    rebuild();
}

void ProjectPaymentsModel::rebuild() {
    std::vector<PaymentRecord> list;
    for (const PaymentRecord& p : paymentRecordsRepoProvider().items()) {
        if (PaymentAttribution::countsForOwnProject(p, m_projectUuid)) list.push_back(p);
    }
    // Payments with the same date keep their repository order.
    std::stable_sort(list.begin(), list.end(), [](const PaymentRecord& a, const PaymentRecord& b) {
        return a.date > b.date;
    });
    // The uuid fills both roles; the record role carries it rather than the payment itself.
    update(list, [](const PaymentRecord& p) { return Row{p.uuid, {p.uuid, p.uuid}}; });
}

ProjectTimeModel::ProjectTimeModel(QObject *parent)
    : RowListModel({{UuidRole, "uuid"},
                    {TitleRole, "title"},
                    {SubtitleRole, "subtitle"},
                    {DurationTextRole, "durationText"},
                    {BillableRole, "billable"}},
                   parent) {
    watchRebuild(timeEntriesRepoProvider(), this, [this] { rebuild(); });
    // Subtitles show task titles, so a renamed task must rebuild these rows too.
    watchRebuild(tasksRepoProvider(), this, [this] { rebuild(); });
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &ProjectTimeModel::rebuild);
}

void ProjectTimeModel::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &ProjectTimeModel::projectUuidChanged)) return;
    reset({});
    rebuild();
}

void ProjectTimeModel::rebuild() {
    std::vector<TimeEntry> list;
    qint64 total = 0;
    for (const TimeEntry& e : timeEntriesRepoProvider().items()) {
        if (e.projectUuid != m_projectUuid) continue;
        list.push_back(e);
        total = InvoiceMoney::addSaturating(total, e.durationSeconds);
    }
    std::stable_sort(list.begin(), list.end(), [](const TimeEntry& a, const TimeEntry& b) {
        return a.startedAt > b.startedAt;
    });
    // Task titles of this project's entries only, looked up once each.
    QHash<QString, std::optional<QString>> titles;
    for (const TimeEntry& e : list) {
        // Marks the titles that are wanted with an empty value; the single pass over the tasks
        // below then fills them in, skipping tasks that no entry refers to.
        if (e.taskUuid) titles.insert(*e.taskUuid, std::nullopt);
    }
    if (!titles.isEmpty()) {
        for (const TaskItem& t : tasksRepoProvider().items()) {
            const auto it = titles.find(t.uuid);
            if (it != titles.end() && !it->has_value()) *it = t.title;
        }
    }
    update(list, [&titles](const TimeEntry& e) {
        QStringList parts;
        if (e.taskUuid) {
            // An entry whose task is not in the repository keeps an empty title here, so its
            // subtitle is just the date and time; otherwise the title comes before them.
            if (const auto title = titles.value(*e.taskUuid)) parts << *title;
        }
        parts << Formats::shortDate(e.startedAt) << Formats::time(e.startedAt);
        return Row{e.uuid,
                   {e.uuid, e.note.isEmpty() ? Formats::date(e.startedAt) : e.note,
                    parts.join(QStringLiteral(" \u00B7 ")), Formats::duration(e.durationSeconds),
                    e.billable}};
    });
    const QString text = Formats::duration(total);
    // Set before the text, so that a handler of totalChanged reading total() gets the number that
    // matches it. The signal follows the text, not this number.
    m_total = total;
    updateProperty(m_totalText, text, this, &ProjectTimeModel::totalChanged);
}

#include "moc_project_tabs.cpp"
