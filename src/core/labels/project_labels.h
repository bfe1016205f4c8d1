#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QQmlEngine;
class QJSEngine;

// The words and colours of projects, shared by every screen that shows a
// status or a budget type, so they all name and colour them alike.
[[nodiscard]] QString projectStatusLabel(ProjectStatus status);
[[nodiscard]] QString budgetTypeLabel(BudgetType type);
[[nodiscard]] QString milestoneStatusLabel(MilestoneStatus status);
[[nodiscard]] QColor projectStatusColor(ProjectStatus status);
[[nodiscard]] QColor milestoneStatusColor(MilestoneStatus status);
// Lead, active, paused and review: the project still has work ahead.
[[nodiscard]] bool isOpenStatus(ProjectStatus status);

// The same for views, by the names the records store ("inProgress").
class ProjectVocab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList projectStatuses READ projectStatuses CONSTANT)
    Q_PROPERTY(QStringList budgetTypes READ budgetTypes CONSTANT)

  public:
    static ProjectVocab *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static QStringList projectStatuses();
    [[nodiscard]] static QStringList budgetTypes();

    Q_INVOKABLE [[nodiscard]] static QString projectStatusLabel(const QString& status);
    Q_INVOKABLE [[nodiscard]] static QString budgetTypeLabel(const QString& type);
    Q_INVOKABLE [[nodiscard]] static QString milestoneStatusLabel(const QString& status);
    Q_INVOKABLE [[nodiscard]] static QColor projectStatusColor(const QString& status);
    Q_INVOKABLE [[nodiscard]] static QColor milestoneStatusColor(const QString& status);

  private:
    using QObject::QObject;
};

// The six statuses in declaration order with their labels and colours, one
// of them marked current: the picker's rows and the form's chips.
class ProjectStatusRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the picker and the project form")

  public:
    enum Role { StatusRole = Qt::UserRole + 1, LabelRole, ColorRole, CurrentRole };

    explicit ProjectStatusRows(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] std::optional<ProjectStatus> current() const { return m_current; }
    // Signals the rows whose mark changed, nothing else.
    void setCurrent(std::optional<ProjectStatus> status);

  private:
    std::optional<ProjectStatus> m_current;
};
