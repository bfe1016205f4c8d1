/*
 * Saves a project's terms as a template under a chosen name and reports the outcome through a
 * snack host. Setting the project suggests its title as the name; save then reads the project
 * afresh, looks for a template of that name and writes it. m_busy blocks a second save and is
 * cleared only when nothing was written, so it stays set after a success.
 */
#include "features/projects/template_naming_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/form_failure.h"
#include "core/utils/property_update.h"

TemplateNamingController::TemplateNamingController(QObject *parent) : QObject(parent) {}

void TemplateNamingController::setProjectUuid(const QString& uuid) {
    if (!updateProperty(m_projectUuid, uuid, this, &TemplateNamingController::projectUuidChanged))
        return;
    // An unknown project leaves the name as it was.
    if (const auto project = projectsRepoProvider().byUuid(uuid)) setName(project->title);
}

void TemplateNamingController::setName(const QString& value) {
    updateProperty(m_name, value, this, &TemplateNamingController::nameChanged);
}

void TemplateNamingController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &TemplateNamingController::busyChanged);
}

QString TemplateNamingController::save(QQuickItem *context) {
    if (m_busy) return {};
    // Captured before any signal is emitted, since the host is still used after saved. It can be
    // null, hence the check before each message.
    const auto host = SnackHost::capture(context);
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        if (host) host->show(Localization::text("validation.name_required"));
        return {};
    }
    setBusy(true);
    try {
        const auto project = projectsRepoProvider().byUuid(m_projectUuid);
        if (!project) {
            setBusy(false);
            if (host) host->show(Localization::text("common.deleted_meanwhile"));
            emit closeRequested();
            return {};
        }
        auto& repo = projectTemplatesRepoProvider();
        QString uuid;
        for (const auto& item : repo.items()) {
            // The match is exact and case-sensitive: " Basic " is trimmed and takes the uuid of
            // "Basic", but not that of "basic". With repeated names the first one is used.
            if (item.name == name) {
                uuid = item.uuid;
                break;
            }
        }
        if (uuid.isEmpty()) uuid = newUuid();
        repo.save(ProjectTemplate::fromProject(*project, name, uuid));
        emit saved(uuid);
        if (host) host->show(Localization::text("projects.template_saved"));
        return uuid;
    } catch (...) {
        setBusy(false);
        reportFormFailure("template save", host);
        return {};
    }
}
