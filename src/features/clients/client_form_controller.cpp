/*
 * Holds the client sheet's texts, loads them from the repo when an existing uuid is set, and
 * writes them back in save(). The setters store text as typed; trimming happens only in refusal()
 * and save(), so both judge and write the same value.
 */
#include "features/clients/client_form_controller.h"

#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/property_update.h"

#include <QRegularExpression>

ClientFormController::ClientFormController(QObject *parent)
    : RecordFormController("client save", parent) {}

void ClientFormController::setExisting(const QString& uuid) {
    // Only a changed uuid loads the texts, so setting the same one again does not overwrite what
    // has been typed.
    if (!updateProperty(m_existing, uuid, this, &ClientFormController::existingChanged)) return;
    const auto client = clientsRepoProvider().byUuid(uuid);
    if (!client) return;
    setName(client->name);
    setCompany(client->company);
    setPhone(client->phone);
    setEmail(client->email);
    setNotes(client->notes);
}

void ClientFormController::setName(const QString& value) {
    updateProperty(m_name, value, this, &ClientFormController::nameChanged);
}

void ClientFormController::setCompany(const QString& value) {
    updateProperty(m_company, value, this, &ClientFormController::companyChanged);
}

void ClientFormController::setPhone(const QString& value) {
    updateProperty(m_phone, value, this, &ClientFormController::phoneChanged);
}

void ClientFormController::setEmail(const QString& value) {
    updateProperty(m_email, value, this, &ClientFormController::emailChanged);
}

void ClientFormController::setNotes(const QString& value) {
    updateProperty(m_notes, value, this, &ClientFormController::notesChanged);
}

bool ClientFormController::isValidEmail(const QString& email) {
    // Unicode \s also counts no-break and other blanks; \z, unlike $, does
    // not match before a final newline.
    static const QRegularExpression pattern(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s]+\z)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(email).hasMatch();
}

// Gives the message key of the first check that fails, the name before the email, or null when
// there is nothing to refuse. An empty email is allowed.
const char *ClientFormController::refusal() const {
    if (m_name.trimmed().isEmpty()) return "validation.name_required";
    const QString email = m_email.trimmed();
    if (!email.isEmpty() && !isValidEmail(email)) return "validation.email_invalid";
    return nullptr;
}

QString ClientFormController::save() {
    // Declared outside the lambda so that its uuid can still be returned once the write is over.
    Client record;
    const bool written = saveWith([this, &record] {
        auto& repo = clientsRepoProvider();
        Client base;
        if (isNew()) {
            base.uuid = newUuid();
        } else {
            // Saving a copy read when the sheet opened would bring back a
            // client deleted meanwhile, here or by a sync.
            const auto current = repo.byUuid(m_existing);
            if (!current) return Written::Gone;
            base = *current;
        }
        // Only the five edited texts are replaced; the uuid and the rest of the record come from
        // base.
        record = base.copyWith(m_name.trimmed(), m_company.trimmed(), m_phone.trimmed(),
                               m_email.trimmed(), m_notes.trimmed());
        repo.save(record);
        return Written::Saved;
    });
    return written ? record.uuid : QString();
}

#include "moc_client_form_controller.cpp"
