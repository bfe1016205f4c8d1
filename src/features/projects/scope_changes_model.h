#pragma once

#include "core/models/models.h"
#include "features/projects/project_part_rows.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The due date pushed by extraDays days: the same local date plus the days,
// at midnight; none when that leaves the calendar.
[[nodiscard]] std::optional<QDateTime> pushedDueDate(const QDateTime& due, qint64 extraDays);

// The project's scope changes, newest first.
[[nodiscard]] std::vector<ScopeChange> sortedScopeChanges(const QString& projectUuid,
                                                          const std::vector<ScopeChange>& all);

// The overview's scope-change section: rows, the warning while one is still
// proposed, approve (with the offer to move the due date) and reject.
class ScopeChangesModel : public ProjectPartRows {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(bool showWarning READ showWarning NOTIFY showWarningChanged)

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        StatusLabelRole,
        StatusColorRole,
        CostTextRole,
        DaysTextRole,
        ProposedRole,
    };

    explicit ScopeChangesModel(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] bool showWarning() const { return m_warning; }

    [[nodiscard]] static QString statusLabel(ScopeStatus status);
    [[nodiscard]] static QColor statusColor(ScopeStatus status);

    // Only a change still proposed moves, and only once.
    Q_INVOKABLE void approve(const QString& uuid);
    Q_INVOKABLE void reject(const QString& uuid);
    QCoro::Task<void> approveTask(QString uuid);

    void rebuild();

  signals:
    void projectUuidChanged();
    void showWarningChanged();

  protected:
    std::optional<DeletedBundle> removeRecord(const QString& uuid) override;

  private:
    QString m_projectUuid;
    // The project as the section last read it: the due date the offer uses.
    std::optional<Project> m_project;
    bool m_warning = false;
    QSet<QString> m_acting;
};
