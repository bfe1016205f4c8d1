#pragma once

#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QString>

// What the milestone and scope-change sheets share: the project the record
// belongs to, the stored record being edited (read once, as the sheet
// opens) and a name that a save needs.
class ProjectPartFormController : public RecordFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

  public:
    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] QString existing() const { return m_existing; }
    // Fills the fields from the stored record; set once, as the sheet opens.
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& value);

  signals:
    void projectUuidChanged();
    void existingChanged();
    void nameChanged();

  protected:
    using RecordFormController::RecordFormController;

    [[nodiscard]] const char *refusal() const override;
    // Fills the fields from the stored record uuid, when there is one.
    virtual void load(const QString& uuid) = 0;

  private:
    QString m_projectUuid;
    QString m_existing;
    QString m_name;
};
