/*
 * Saves a status picked for one project. Setting the uuid reads the project's status and marks it
 * in the rows; choose compares the pick with that status and writes through saveWith, on the
 * project as it is stored at that moment.
 */
#include "features/projects/project_status_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"

ProjectStatusFormController::ProjectStatusFormController(QObject *parent)
    : RecordFormController("project status change", parent), m_rows(new ProjectStatusRows(this)) {}

void ProjectStatusFormController::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this,
                        &ProjectStatusFormController::projectUuidChanged))
        return;
    const auto project = projectsRepoProvider().byUuid(uuid);
    // An unknown project leaves this empty: no row is marked, and a pick then ends as Gone inside
    // the save.
    m_openedWith = project ? std::optional(project->status) : std::nullopt;
    m_rows->setCurrent(m_openedWith);
}

bool ProjectStatusFormController::choose(const QVariant& status) {
    if (!status.isValid() || status.isNull() || status.toString().isEmpty())
        return choose(std::optional<ProjectStatus>());
    return choose(std::optional(enumFromName<ProjectStatus>(status.toString())));
}

bool ProjectStatusFormController::choose(std::optional<ProjectStatus> status) {
    // Compared with the status at opening, not the stored one: opened on active, picking active
    // writes nothing even if the project has changed since.
    if (!status || status == m_openedWith) return false;
    return saveWith([this, status] {
        auto& repo = projectsRepoProvider();
        // A copy taken when the sheet opened may be stale: saving it would
        // bring back a project deleted meanwhile, or undo a synced edit.
        const auto current = repo.byUuid(m_projectUuid);
        if (!current) return Written::Gone;
        if (current->status == *status) return Written::StaysOpen;
        repo.save(current->copyWith({.status = *status}));
        return Written::Saved;
    });
}

#include "moc_project_status_form_controller.cpp"
