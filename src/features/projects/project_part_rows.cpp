#include "features/projects/project_part_rows.h"

#include "core/l10n/localization.h"
#include "core/utils/screen_call.h"

#include <QPointer>
#include <QQuickItem>

ProjectPartRows::ProjectPartRows(std::initializer_list<std::pair<int, QByteArray>> roles,
                                 QObject *parent)
    : RowListModel(roles, parent), m_question(new ViewQuestion(this)) {}

void ProjectPartRows::askDelete(QQuickItem *context, const QString& uuid) {
    ScreenCall::start(this, deleteTask(SnackHost::capture(context), uuid), "project part delete");
}

QCoro::Task<bool> ProjectPartRows::deleteTask(std::optional<SnackHandle> host, QString uuid) {
    // One question at a time: a second long press while asked does nothing.
    if (m_question->pending()) co_return false;
    QPointer<ProjectPartRows> self(this);
    const bool yes = co_await m_question->ask(Localization::text("common.confirm_delete"), true);
    if (!self || !yes) co_return false;
    try {
        co_return removeRecord(uuid, host);
    } catch (...) {
        ScreenCall::logFailure("project part delete", std::current_exception());
        emit failed(QStringLiteral("common.delete_failed"));
        co_return false;
    }
}
