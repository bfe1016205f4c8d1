/*
 * Writes a project's terms as a named template through the base form's saveWith, which is given
 * the write as a lambda. The project is looked up at save time, so later edits to it are included
 * and a deleted one ends as Gone. The lambda hands the template's uuid back through a captured
 * local.
 */
#include "features/projects/template_naming_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"

TemplateNamingFormController::TemplateNamingFormController(QObject *parent)
    : RecordFormController("template save", parent) {}

void TemplateNamingFormController::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this,
                        &TemplateNamingFormController::projectUuidChanged))
        return;
    // This replaces a name already typed, but only when the project is found.
    if (const auto project = projectsRepoProvider().byUuid(uuid)) setName(project->title);
}

void TemplateNamingFormController::setName(const QString& value) {
    updateProperty(m_name, value, this, &TemplateNamingFormController::nameChanged);
}

const char *TemplateNamingFormController::refusal() const {
    return m_name.trimmed().isEmpty() ? "validation.name_required" : nullptr;
}

QString TemplateNamingFormController::save() {
    QString uuid;
    const bool written = saveWith([this, &uuid] {
        const auto project = projectsRepoProvider().byUuid(m_projectUuid);
        if (!project) return Written::Gone;
        const QString name = m_name.trimmed();
        auto& repo = projectTemplatesRepoProvider();
        for (const auto& item : repo.items()) {
            if (item.name == name) {
                uuid = item.uuid;
                break;
            }
        }
        // Still empty means no template has this exact trimmed name, so a new one is made.
        if (uuid.isEmpty()) uuid = newUuid();
        repo.save(ProjectTemplate::fromProject(*project, name, uuid));
        // Reported first: saved closes the sheet that shows it.
        emit done(QStringLiteral("projects.template_saved"));
        return Written::Saved;
    });
    // The uuid may already be filled when the write fails, so written decides whether it is
    // returned.
    return written ? uuid : QString();
}

#include "moc_template_naming_form_controller.cpp"
