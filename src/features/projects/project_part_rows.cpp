/*
 * Deletes a row of a project's list once the user confirms: askDelete starts deleteTask, which
 * waits for the answer, lets the subclass remove the record and passes what was removed to the
 * view as an undo object.
 */
#include "features/projects/project_part_rows.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"

#include <QPointer>

ProjectPartRows::ProjectPartRows(std::initializer_list<std::pair<int, QByteArray>> roles,
                                 QObject *parent)
    : RowListModel(roles, parent), m_question(new ViewQuestion(this)) {}

void ProjectPartRows::askDelete(const QString& uuid) {
    ScreenCall::start(this, deleteTask(uuid), "project part delete");
}

QCoro::Task<bool> ProjectPartRows::deleteTask(QString uuid) {
    // One question at a time: a second long press while asked does nothing.
    if (m_question->pending()) co_return false;
    QPointer<ProjectPartRows> self(this);
    const bool yes = co_await m_question->ask(Localization::text("common.confirm_delete"), true);
    // The model may be destroyed while the question is open, so self is tested before removeRecord
    // or a signal is reached.
    if (!self || !yes) co_return false;
    try {
        std::optional<DeletedBundle> gone = removeRecord(uuid);
        if (!gone) co_return false;
        emit deleted(new DeletionUndo(std::move(*gone)));
        co_return true;
    } catch (...) {
        ScreenCall::logFailure("project part delete", std::current_exception());
        emit failed(QStringLiteral("common.delete_failed"));
        co_return false;
    }
}

#include "moc_project_part_rows.cpp"
