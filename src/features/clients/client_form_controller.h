#pragma once

#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The client sheet's five texts and its save. Made for a new client (no
// existing uuid) or for the stored client it then edits.
class ClientFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    // The uuid the sheet writes: the edited client's, or the one a new
    // client gets.
    Q_PROPERTY(QString uuid READ uuid NOTIFY existingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY companyChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)

  public:
    explicit ClientFormController(QObject *parent = nullptr);

    [[nodiscard]] QString existing() const { return m_existing; }
    // Fills the five texts from the stored client (empty when there is none).
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] QString uuid() const { return isNew() ? newUuid() : m_existing; }

    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] QString company() const { return m_company; }
    [[nodiscard]] QString phone() const { return m_phone; }
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] QString notes() const { return m_notes; }
    void setName(const QString& value);
    void setCompany(const QString& value);
    void setPhone(const QString& value);
    void setEmail(const QString& value);
    void setNotes(const QString& value);

    // The whole text is one address: no blank (of any script) and exactly
    // one at sign, with a dot after it.
    [[nodiscard]] static bool isValidEmail(const QString& email);

    // Checks, then writes the client and emits saved(); the saved uuid, or
    // empty when a check refused it, the client was deleted meanwhile
    // (closeRequested()) or the write failed (each reported through
    // failed(key)). Ignored while busy; busy stays set after a success,
    // since the sheet then closes.
    Q_INVOKABLE QString save();

  signals:
    void existingChanged();
    void nameChanged();
    void companyChanged();
    void phoneChanged();
    void emailChanged();
    void notesChanged();

  private:
    [[nodiscard]] const char *refusal() const override;

    QString m_existing;
    QString m_name;
    QString m_company;
    QString m_phone;
    QString m_email;
    QString m_notes;
};
