/*
 * Keeps the project, the record and the name that sheets for parts of a project edit; a changed
 * record uuid makes the subclass fill its fields through load.
 */
#include "features/projects/project_part_form_controller.h"

#include "core/utils/property_update.h"

void ProjectPartFormController::setProjectUuid(const QString& uuid) {
    updateProperty(m_projectUuid, uuid, this, &ProjectPartFormController::projectUuidChanged);
}

void ProjectPartFormController::setExisting(const QString& uuid) {
    if (!updateProperty(m_existing, uuid, this, &ProjectPartFormController::existingChanged))
        return;
    load(uuid);
}

void ProjectPartFormController::setName(const QString& value) {
    updateProperty(m_name, value, this, &ProjectPartFormController::nameChanged);
}

const char *ProjectPartFormController::refusal() const {
    // The name is tested trimmed, so one made of blanks alone is refused too.
    return m_name.trimmed().isEmpty() ? "validation.title_required" : nullptr;
}

#include "moc_project_part_form_controller.cpp"
