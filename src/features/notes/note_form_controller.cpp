#include "features/notes/note_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/logging.h"
#include "core/utils/property_update.h"
#include "core/widgets/picker_options.h"
#include "core/widgets/text_limit.h"

#include <exception>

namespace {

bool offeredFor(ProjectStatus status) {
    return status == ProjectStatus::lead || status == ProjectStatus::active ||
           status == ProjectStatus::paused || status == ProjectStatus::review;
}

}  // namespace

NoteFormController::NoteFormController(QObject *parent)
    : ScreenReporter(parent), m_uuid(newUuid()) {
    readProjects();
}

void NoteFormController::setExisting(const QString& uuid) {
    if (m_filled || uuid.isEmpty()) return;
    const auto note = notesRepoProvider().byUuid(uuid);
    if (!note) return;
    m_filled = true;
    m_existing = uuid;
    m_uuid = uuid;
    setTitle(note->title);
    setBody(note->body);
    setPinned(note->pinned);
    m_projectUuid = note->projectUuid.value_or(QString());
    readProjects();
    emit existingChanged();
    emit projectUuidChanged();
}

void NoteFormController::readProjects() {
    PickerOptions options;
    options.none(Localization::text("tasks.no_project"), QVariant::fromValue(nullptr));
    bool linkedOffered = m_projectUuid.isEmpty();
    const auto& projects = projectsRepoProvider().items();
    for (const Project& p : projects) {
        if (!offeredFor(p.status)) continue;
        options.add(p.uuid, p.title);
        if (p.uuid == m_projectUuid) linkedOffered = true;
    }
    if (!linkedOffered) {
        // A finished project stays selectable for its own notes; a deleted
        // one is dropped, and saving then removes the link.
        if (const auto linked = projectsRepoProvider().byUuid(m_projectUuid)) {
            options.add(linked->uuid, linked->title);
        } else {
            m_projectUuid.clear();
        }
    }
    m_options = options.list();
}

void NoteFormController::setTitle(const QString& title) {
    updateProperty(m_title, title, this, &NoteFormController::titleChanged);
}

void NoteFormController::setBody(const QString& body) {
    updateProperty(m_body, TextLimit::limited(body, kBodyLimit), this,
                   &NoteFormController::bodyChanged);
}

void NoteFormController::setPinned(bool pinned) {
    updateProperty(m_pinned, pinned, this, &NoteFormController::pinnedChanged);
}

QVariant NoteFormController::projectUuid() const {
    return m_projectUuid.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(m_projectUuid);
}

void NoteFormController::setProjectUuid(const QVariant& uuid) {
    const QString value = uuid.isNull() || !uuid.isValid() ? QString() : uuid.toString();
    updateProperty(m_projectUuid, value, this, &NoteFormController::projectUuidChanged);
}

void NoteFormController::setBusy(bool busy) {
    updateProperty(m_busy, busy, this, &NoteFormController::busyChanged);
}

bool NoteFormController::save() {
    if (m_busy) return false;
    const QString title = m_title.trimmed();
    const QString body = m_body.trimmed();
    if (title.isEmpty() && body.isEmpty()) {
        emit failed(QStringLiteral("validation.note_empty"));
        return false;
    }
    setBusy(true);
    try {
        NoteItem note;
        note.uuid = m_uuid;
        note.title = title;
        note.body = body;
        if (!m_projectUuid.isEmpty()) note.projectUuid = m_projectUuid;
        note.pinned = m_pinned;
        note.updatedAt = DeviceClock::now();
        notesRepoProvider().save(note);
    } catch (const std::exception& e) {
        setBusy(false);
        qCDebug(lcUi).noquote() << "note save failed:" << e.what();
        emit failed(QStringLiteral("common.error_failed"));
        return false;
    } catch (...) {
        setBusy(false);
        qCDebug(lcUi).noquote() << "note save failed: unknown error";
        emit failed(QStringLiteral("common.error_failed"));
        return false;
    }
    emit saved();
    return true;
}
