#include "features/projects/template_naming_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"
#include "core/utils/screen_call.h"

#include <exception>

TemplateNamingFormController::TemplateNamingFormController(QObject *parent)
    : ScreenReporter(parent) {}

void TemplateNamingFormController::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this,
                        &TemplateNamingFormController::projectUuidChanged))
        return;
    if (const auto project = projectsRepoProvider().byUuid(uuid)) setName(project->title);
}

void TemplateNamingFormController::setName(const QString& value) {
    updateProperty(m_name, value, this, &TemplateNamingFormController::nameChanged);
}

void TemplateNamingFormController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &TemplateNamingFormController::busyChanged);
}

QString TemplateNamingFormController::save() {
    if (m_busy) return {};
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        emit failed(QStringLiteral("validation.name_required"));
        return {};
    }
    setBusy(true);
    try {
        const auto project = projectsRepoProvider().byUuid(m_projectUuid);
        if (!project) {
            setBusy(false);
            emit failed(QStringLiteral("common.deleted_meanwhile"));
            emit closeRequested();
            return {};
        }
        auto& repo = projectTemplatesRepoProvider();
        QString uuid;
        for (const auto& item : repo.items()) {
            if (item.name == name) {
                uuid = item.uuid;
                break;
            }
        }
        if (uuid.isEmpty()) uuid = newUuid();
        repo.save(ProjectTemplate::fromProject(*project, name, uuid));
        // Reported first: saved closes the sheet that shows it.
        emit done(QStringLiteral("projects.template_saved"));
        emit saved(uuid);
        return uuid;
    } catch (...) {
        ScreenCall::logFailure("template save", std::current_exception());
        setBusy(false);
        emit failed(QStringLiteral("common.error_failed"));
        return {};
    }
}
