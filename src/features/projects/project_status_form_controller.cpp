#include "features/projects/project_status_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"
#include "core/utils/screen_call.h"

#include <exception>

ProjectStatusFormController::ProjectStatusFormController(QObject *parent)
    : ScreenReporter(parent), m_rows(new ProjectStatusRows(this)) {}

void ProjectStatusFormController::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this,
                        &ProjectStatusFormController::projectUuidChanged))
        return;
    const auto project = projectsRepoProvider().byUuid(uuid);
    m_openedWith = project ? std::optional(project->status) : std::nullopt;
    m_rows->setCurrent(m_openedWith);
}

bool ProjectStatusFormController::choose(const QVariant& status) {
    if (!status.isValid() || status.isNull() || status.toString().isEmpty())
        return choose(std::optional<ProjectStatus>());
    return choose(std::optional(enumFromName<ProjectStatus>(status.toString())));
}

bool ProjectStatusFormController::choose(std::optional<ProjectStatus> status) {
    if (!status || status == m_openedWith) return false;
    try {
        auto& repo = projectsRepoProvider();
        // A copy taken when the sheet opened may be stale: saving it would
        // bring back a project deleted meanwhile, or undo a synced edit.
        const auto current = repo.byUuid(m_projectUuid);
        if (!current) {
            emit failed(QStringLiteral("common.deleted_meanwhile"));
            return false;
        }
        if (current->status == *status) return false;
        repo.save(current->copyWith({.status = *status}));
        return true;
    } catch (...) {
        ScreenCall::logFailure("project status change", std::current_exception());
        emit failed(QStringLiteral("common.error_failed"));
        return false;
    }
}
