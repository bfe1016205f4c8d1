/*
 * Holds the state of one note being edited and writes it back to the notes repository. The
 * constructor builds the project choices for a new note; setExisting then fills the fields from a
 * stored note and builds the choices again around its project. Edits go through the setters, and
 * save() turns the fields into a NoteItem inside the callback it gives saveWith.
 */
#include "features/notes/note_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/property_update.h"
#include "core/widgets/picker_options.h"
#include "core/widgets/text_limit.h"

namespace {

bool offeredFor(ProjectStatus status) {
    return status == ProjectStatus::lead || status == ProjectStatus::active ||
           status == ProjectStatus::paused || status == ProjectStatus::review;
}

}  // namespace

NoteFormController::NoteFormController(QObject *parent)
    : RecordFormController("note save", parent) {
    readProjects();
}

void NoteFormController::setExisting(const QString& uuid) {
    // An unknown uuid also returns before m_filled is set, so a later call can still fill the
    // editor.
    if (m_filled || uuid.isEmpty()) return;
    const auto note = notesRepoProvider().byUuid(uuid);
    if (!note) return;
    m_filled = true;
    m_existing = uuid;
    setTitle(note->title);
    setBody(note->body);
    setPinned(note->pinned);
    m_projectUuid = note->projectUuid.value_or(QString());
    // Runs after m_projectUuid is set, because the choices depend on it, and before the signals,
    // because projectOptions notifies through existingChanged and readProjects may clear the uuid.
    readProjects();
    emit existingChanged();
    emit projectUuidChanged();
}

void NoteFormController::readProjects() {
    PickerOptions options;
    options.none(Localization::text("tasks.no_project"), QVariant::fromValue(nullptr));
    // With no link there is nothing to look for, so the lookup after the loop is skipped.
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
    // The same null value that the none option carries in readProjects.
    return m_projectUuid.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(m_projectUuid);
}

void NoteFormController::setProjectUuid(const QVariant& uuid) {
    const QString value = uuid.isNull() || !uuid.isValid() ? QString() : uuid.toString();
    updateProperty(m_projectUuid, value, this, &NoteFormController::projectUuidChanged);
}

const char *NoteFormController::refusal() const {
    // Either text is enough: a title of spaces with the body "x" passes, while spaces and line
    // breaks alone are refused.
    return m_title.trimmed().isEmpty() && m_body.trimmed().isEmpty() ? "validation.note_empty"
                                                                     : nullptr;
}

bool NoteFormController::save() {
    return saveWith([this] {
        NoteItem note;
        note.uuid = uuid();
        note.title = m_title.trimmed();
        note.body = m_body.trimmed();
        // Left unset for an empty uuid, so choosing none removes an earlier link.
        if (!m_projectUuid.isEmpty()) note.projectUuid = m_projectUuid;
        note.pinned = m_pinned;
        note.updatedAt = DeviceClock::now();
        notesRepoProvider().save(note);
        return Written::Saved;
    });
}

#include "moc_note_form_controller.cpp"
