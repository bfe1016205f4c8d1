#pragma once

#include "core/models/models.h"
#include "core/models/row_list_model.h"
#include "features/projects/view_question.h"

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
class ScopeChangesModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(bool showWarning READ showWarning NOTIFY showWarningChanged)
    Q_PROPERTY(ViewQuestion *question READ question CONSTANT)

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
    [[nodiscard]] ViewQuestion *question() const { return m_question; }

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
    // A failed step; key is the toast's translation key.
    void failed(const QString& key);

  private:
    QString m_projectUuid;
    // The project as the section last read it: the due date the offer uses.
    std::optional<Project> m_project;
    bool m_warning = false;
    ViewQuestion *m_question;
    QSet<QString> m_acting;
};

// The add and edit sheet of a scope change; a new one's uuid is made when the
// sheet opens.
class ScopeFormController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY projectUuidChanged)
    Q_PROPERTY(QString existing READ existing WRITE setExisting NOTIFY existingChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY existingChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString extraCost READ extraCost WRITE setExtraCost NOTIFY extraCostChanged)
    Q_PROPERTY(QString extraDays READ extraDays WRITE setExtraDays NOTIFY extraDaysChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

  public:
    // More days than this would not fit a calendar.
    static constexpr int kMaxDayDigits = 4;

    explicit ScopeFormController(QObject *parent = nullptr);

    [[nodiscard]] QString projectUuid() const { return m_projectUuid; }
    void setProjectUuid(const QString& uuid);
    [[nodiscard]] QString existing() const { return m_existing; }
    void setExisting(const QString& uuid);
    [[nodiscard]] bool isNew() const { return m_existing.isEmpty(); }
    [[nodiscard]] QString name() const { return m_name; }
    void setName(const QString& value);
    [[nodiscard]] QString description() const { return m_description; }
    void setDescription(const QString& value);
    [[nodiscard]] QString extraCost() const { return m_extraCost; }
    void setExtraCost(const QString& value);
    [[nodiscard]] QString extraDays() const { return m_extraDays; }
    // At most kMaxDayDigits digits are kept.
    void setExtraDays(const QString& value);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString newUuid() const { return m_newUuid; }

    // Whole days in the text, any script's digits; 0 when empty or not a number.
    [[nodiscard]] static qint64 daysOf(const QString& text);

    Q_INVOKABLE bool save();

  signals:
    void projectUuidChanged();
    void existingChanged();
    void nameChanged();
    void descriptionChanged();
    void extraCostChanged();
    void extraDaysChanged();
    void busyChanged();
    void saved();
    // A refusal or failure; key is the toast's translation key.
    void failed(const QString& key);
    void closeRequested();

  private:
    void setBusy(bool busy);

    QString m_projectUuid;
    QString m_existing;
    QString m_newUuid;
    QString m_name;
    QString m_description;
    QString m_extraCost;
    QString m_extraDays;
    bool m_busy = false;
};
