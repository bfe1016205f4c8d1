#pragma once

#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The sheet that keeps a project's terms as a named template. A name that
// is already taken (exactly) replaces that template in place.
class TemplateNamingFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

  public:
    explicit TemplateNamingFormController(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    // The name starts as the project's title.
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& value);

    // Writes the template from the project as stored now; the template's
    // uuid, or empty when nothing was written (each case reported through
    // done or failed). A second tap while busy is ignored; busy stays set
    // after a success, since the sheet then closes.
    Q_INVOKABLE QString save();

  signals:
    void projectUuidChanged();
    void nameChanged();

  private:
    [[nodiscard]] const char *refusal() const override;

    QString m_projectUuid;
    QString m_name;
};
