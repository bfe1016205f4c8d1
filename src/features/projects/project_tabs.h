#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

#include <vector>

// The project's tasks, not done before done; nothing else is compared.
[[nodiscard]] std::vector<TaskItem> projectTasksInOrder(const QString& projectUuid,
                                                        const std::vector<TaskItem>& all);

// One file of the project with the task that holds it.
struct ProjectFile {
    TaskAttachment attachment;
    TaskItem task;
};
// Tasks not done first, then by title (code units); each task's files in
// their stored order.
[[nodiscard]] std::vector<ProjectFile> projectFiles(const QString& projectUuid,
                                                    const std::vector<TaskItem>& all);

// The tasks tab: one row per task, read by the task tile itself.
class ProjectTasksModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)

  public:
    enum Role { UuidRole = Qt::UserRole + 1 };
    explicit ProjectTasksModel(QObject *parent = nullptr);
    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    void rebuild();

  signals:
    void projectUuidChanged();

  private:
    QString m_projectUuid;
};

// The file section under the tasks: every attachment of the project's tasks,
// their count and total size, and removal.
class ProjectFilesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        TaskUuidRole,
        // The attachment as the attachment tile takes it.
        AttachmentRole,
        CaptionRole,
    };
    explicit ProjectFilesModel(QObject *parent = nullptr);
    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] QString summary() const { return m_summary; }
    void rebuild();

    // After the view's confirmation: the task is saved without the file,
    // then the file leaves the server (a server failure stays silent). A
    // file whose task is gone stays, since undo may bring the task back.
    // A failure is reported through failed.
    Q_INVOKABLE void removeFile(const QString& taskUuid, const QString& attachmentUuid);
    QCoro::Task<void> removeTask(QString taskUuid, QString attachmentUuid);

  signals:
    void projectUuidChanged();
    void summaryChanged();
    // A translation key: the file was not removed.
    void failed(const QString& key);

  private:
    QString m_projectUuid;
    QString m_summary;
    QSet<QString> m_removing;
};

// The money tab: payments of the project by their own project, newest first;
// each row is read by the income tile itself.
class ProjectPaymentsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)

  public:
    // "record" is the name the income tile takes its record by.
    enum Role { UuidRole = Qt::UserRole + 1, RecordRole };
    explicit ProjectPaymentsModel(QObject *parent = nullptr);
    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    void rebuild();

  signals:
    void projectUuidChanged();

  private:
    QString m_projectUuid;
};

// The time tab: the project's entries, newest first, and their total.
class ProjectTimeModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalChanged)

  public:
    enum Role {
        UuidRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        DurationTextRole,
        BillableRole,
    };
    explicit ProjectTimeModel(QObject *parent = nullptr);
    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] QString totalText() const { return m_totalText; }
    [[nodiscard]] qint64 total() const { return m_total; }
    void rebuild();

  signals:
    void projectUuidChanged();
    void totalChanged();

  private:
    QString m_projectUuid;
    QString m_totalText;
    qint64 m_total = 0;
};
