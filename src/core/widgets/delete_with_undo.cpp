/*
 * Deletes records for the views and offers to bring them back from a toast. The cascades run as
 * coroutines that yield a DeletedBundle, which offerUndo keeps in the toast's action; a single
 * record is removed at once and undone by saving a copy of it. DeletionUndo holds a bundle for one
 * restore asked for from script. The view entry points log a failure and show it as a toast, while
 * deleteTaskWithUndo lets exceptions reach its caller.
 */
#include "core/widgets/delete_with_undo.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/utils/formats.h"
#include "core/utils/logging.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace {

void showFailure(const std::optional<SnackHandle>& host) {
    // Without a host nothing is shown, and the caller's log line is the only trace.
    if (host) host->show(Localization::text(QStringLiteral("common.delete_failed")));
}

// Runs a deletion for a view: nothing escapes into the event loop.
void runForView(std::optional<SnackHandle> host, std::function<QCoro::Task<DeletedBundle>()> work,
                const char *what) {
    // The coroutine lambda captures nothing and takes its values as parameters: those are copied
    // or moved into the coroutine's frame, while captures would die with the temporary lambda at
    // its first suspension. The label is kept as a bare pointer, so it has to be a string literal
    // or live as long.
    ScreenCall::start(
        nullptr,
        [](std::optional<SnackHandle> h, std::function<QCoro::Task<DeletedBundle>()> w,
           const char *label) -> QCoro::Task<void> {
            try {
                // The callable stays in the frame during the wait, so what it captured, such as a
                // uuid, outlives the deletion.
                DeletedBundle bundle = co_await w();
                offerUndo(h, std::move(bundle));
            } catch (const std::exception& e) {
                qCDebug(lcRepos).noquote() << label << "failed:" << e.what();
                showFailure(h);
            } catch (...) {
                qCDebug(lcRepos).noquote() << label << "failed";
                showFailure(h);
            }
        }(std::move(host), std::move(work), what),
        what);
}

template <class T>
void removeFrom(EntityRepo<T>& repo, const std::optional<SnackHandle>& host, const QString& uuid) {
    // Read before the removal, since afterwards there would be nothing left to save back. A uuid
    // with no record gets no undo toast.
    const auto record = repo.byUuid(uuid);
    repo.remove(uuid);
    // The action owns a copy of the record but only refers to the repo, which must outlive the
    // toast.
    if (host && record) CascadeDetail::showUndo(*host, [&repo, r = *record] { repo.save(r); });
}

}  // namespace

QString cascadeConfirmMessage(const DeleteImpact& impact) {
    const QString first = CascadeDetail::defaultConfirmText();
    // With nothing else affected, the bare question is enough.
    if (impact.isEmpty()) return first;
    QStringList parts;
    if (!impact.projects.empty())
        parts << Localization::counted("common.cascade_projects", qint64(impact.projects.size()));
    if (!impact.tasks.empty())
        parts << Localization::counted("common.cascade_tasks", qint64(impact.tasks.size()));
    if (impact.fileCount() > 0)
        parts << Localization::counted("common.cascade_files", impact.fileCount());
    if (impact.milestones > 0)
        parts << Localization::counted("common.cascade_milestones", impact.milestones);
    if (impact.changes > 0)
        parts << Localization::counted("common.cascade_changes", impact.changes);
    if (impact.notes > 0) parts << Localization::counted("common.cascade_notes", impact.notes);
    const QString joined = parts.join(Formats::listSeparator());
    // The question comes first, then a blank line and the note, whose items are the non-zero
    // counts in the order above: two tasks and three files give two parts, and the other kinds are
    // not mentioned.
    return first + QStringLiteral("\n\n") +
           localizationProvider().t(QStringLiteral("common.cascade_note"),
                                    {{QStringLiteral("items"), joined}});
}

// Gives false only when the deletion was not confirmed; a failing one throws. The parameters are
// taken by value because they must last through the waits.
QCoro::Task<bool> deleteTaskWithUndo(std::optional<SnackHandle> host, TaskItem task,
                                     ConfirmDelete confirm, bool confirmed) {
    if (!confirmed) {
        DeleteImpact impact;
        impact.tasks.push_back(task);
        // A missing confirm counts as a refusal, so nothing is deleted unasked unless the caller
        // passes confirmed.
        if (!confirm || !co_await confirm(cascadeConfirmMessage(impact))) co_return false;
    }
    DeletedBundle bundle = co_await deleteTaskCascade(task.uuid);
    offerUndo(host, std::move(bundle));
    co_return true;
}

void offerUndo(const std::optional<SnackHandle>& host, DeletedBundle bundle) {
    // With no place for a toast the bundle is dropped here and the deletion stands.
    if (!host) return;
    // The action is stored in a std::function, which requires a copyable callable, so
    // DeletedBundle has to stay copyable.
    CascadeDetail::showUndo(*host, [bundle = std::move(bundle)] {
        ScreenCall::start(nullptr, bundle.restore(), "undoing a deletion");
    });
}

QString CascadeDetail::defaultConfirmText() {
    return Localization::text(QStringLiteral("common.confirm_delete"));
}

void CascadeDetail::showUndo(const SnackHandle& host, std::function<void()> undo) {
    SnackOptions options;
    options.actionLabel = Localization::text(QStringLiteral("common.undo"));
    options.onAction = [undo = std::move(undo)] {
        // Catches what undo throws while the action runs, such as a failing save from removeFrom;
        // it is logged without a further toast.
        try {
            undo();
        } catch (const std::exception& e) {
            qCDebug(lcRepos).noquote() << "undoing a deletion failed:" << e.what();
        }
    };
    host.show(Localization::text(QStringLiteral("common.deleted")), options);
}

// ---------------------------------------------------------------------------

Cascades *Cascades::create(QQmlEngine *, QJSEngine *) {
    static Cascades instance;
    // The engine would otherwise take ownership of the singleton and delete an object with static
    // storage.
    QQmlEngine::setObjectOwnership(&instance, QQmlEngine::CppOwnership);
    return &instance;
}

QString Cascades::clientConfirmMessage(const QString& clientUuid) const {
    return cascadeConfirmMessage(clientDeleteImpact(clientUuid));
}

QString Cascades::projectConfirmMessage(const QString& projectUuid) const {
    return cascadeConfirmMessage(projectDeleteImpact(projectUuid));
}

QString Cascades::taskConfirmMessage(const QString& taskUuid) const {
    DeleteImpact impact;
    // An unknown uuid adds no task, which leaves the bare question.
    if (const auto task = tasksRepoProvider().byUuid(taskUuid)) impact.tasks.push_back(*task);
    return cascadeConfirmMessage(impact);
}

void Cascades::deleteClient(QQuickItem *context, const QString& clientUuid) {
    // Asks nothing itself: the view confirms first, with the text of clientConfirmMessage. The
    // outcome reaches the user as a toast, not the caller as a result.
    runForView(
        SnackHost::capture(context), [clientUuid] { return deleteClientCascade(clientUuid); },
        "deleting a client");
}

void Cascades::deleteProject(QQuickItem *context, const QString& projectUuid) {
    runForView(
        SnackHost::capture(context), [projectUuid] { return deleteProjectCascade(projectUuid); },
        "deleting a project");
}

void Cascades::deleteTask(QQuickItem *context, const QString& taskUuid) {
    // Calls the cascade directly, without the confirm step of deleteTaskWithUndo.
    runForView(
        SnackHost::capture(context), [taskUuid] { return deleteTaskCascade(taskUuid); },
        "deleting a task");
}

void Cascades::removeRecord(QQuickItem *context, const QString& collection, const QString& uuid) {
    const auto host = SnackHost::capture(context);
    // The removal runs right here rather than through runForView, so its exceptions are caught
    // here. A collection name that matches no branch removes nothing and is only logged.
    try {
        const QString c = collection;
        if (c == QLatin1String(Client::kCollection))
            removeFrom(clientsRepoProvider(), host, uuid);
        else if (c == QLatin1String(Project::kCollection))
            removeFrom(projectsRepoProvider(), host, uuid);
        else if (c == QLatin1String(Milestone::kCollection))
            removeFrom(milestonesRepoProvider(), host, uuid);
        else if (c == QLatin1String(TaskItem::kCollection))
            removeFrom(tasksRepoProvider(), host, uuid);
        else if (c == QLatin1String(TimeEntry::kCollection))
            removeFrom(timeEntriesRepoProvider(), host, uuid);
        else if (c == QLatin1String(NoteItem::kCollection))
            removeFrom(notesRepoProvider(), host, uuid);
        else if (c == QLatin1String(ScopeChange::kCollection))
            removeFrom(scopeChangesRepoProvider(), host, uuid);
        else if (c == QLatin1String(Expense::kCollection))
            removeFrom(expensesRepoProvider(), host, uuid);
        else if (c == QLatin1String(LedgerEntry::kCollection))
            removeFrom(ledgerEntriesRepoProvider(), host, uuid);
        else if (c == QLatin1String(LedgerRule::kCollection))
            removeFrom(ledgerRulesRepoProvider(), host, uuid);
        else if (c == QLatin1String(ProjectTemplate::kCollection))
            removeFrom(projectTemplatesRepoProvider(), host, uuid);
        // Invoices and payments have their own deletions, without undo.
        else
            qCDebug(lcRepos).noquote() << "no undoable removal for collection" << c;
    } catch (const std::exception& e) {
        qCDebug(lcRepos).noquote() << "deleting a record failed:" << e.what();
        showFailure(host);
    }
}

DeletionUndo::DeletionUndo(DeletedBundle bundle, QObject *parent)
    : QObject(parent), m_bundle(std::move(bundle)) {
    // Lets the script engine collect the object once nothing in script refers to it, as long as it
    // has no parent.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::JavaScriptOwnership);
}

void DeletionUndo::restore() {
    // A second call finds no bundle and does nothing, so the records are restored once at most.
    if (!m_bundle) return;
    // The bundle moves into the restoring frame: this object may be
    // collected while the saves run.
    auto restoring = [](DeletedBundle bundle) -> QCoro::Task<void> { co_await bundle.restore(); };
    ScreenCall::start(nullptr, restoring(std::move(*m_bundle)), "undoing a deletion");
    // Moving out of an optional leaves it engaged; only the reset makes the test at the top fail
    // next time.
    m_bundle.reset();
}

#include "moc_delete_with_undo.cpp"
