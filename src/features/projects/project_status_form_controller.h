#pragma once

#include "core/labels/project_labels.h"
#include "core/models/models.h"
#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

// The status sheet of one project: its six rows, the project's status as
// the sheet opened marked, and the save of a tapped status.
class ProjectStatusFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(ProjectStatusRows *rows READ rows CONSTANT)

  public:
    explicit ProjectStatusFormController(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    // Reads the project as it is now; its status is the one marked.
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] ProjectStatusRows *rows() const { return m_rows; }

    // The sheet closed with this status (a stored name), or with none when
    // it was dismissed. The status it opened with saves nothing; another
    // one is saved on the project as it is stored now, only its status
    // changed. True when something was written; a failure is reported
    // through failed before the sheet closes.
    Q_INVOKABLE bool choose(const QVariant& status);
    bool choose(std::optional<ProjectStatus> status);

  signals:
    void projectUuidChanged();

  private:
    [[nodiscard]] const char *refusal() const override { return nullptr; }

    QString m_projectUuid;
    std::optional<ProjectStatus> m_openedWith;
    ProjectStatusRows *m_rows;
};
