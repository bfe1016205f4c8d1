#pragma once

#include "features/tasks/task_filter.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

// Holds the task filter for the whole run, so it survives tab switches; a
// sign-out clears it, so the next account starts unfiltered.
class TaskFilterController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int period READ periodIndex NOTIFY filterChanged)
    Q_PROPERTY(QString projectUuid READ projectUuidText NOTIFY filterChanged)
    Q_PROPERTY(QString clientUuid READ clientUuidText NOTIFY filterChanged)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY filterChanged)

  public:
    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit TaskFilterController(QObject *parent);
    static TaskFilterController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const TaskFilter& filter() const { return m_filter; }
    [[nodiscard]] int periodIndex() const { return int(m_filter.period); }
    [[nodiscard]] QString projectUuidText() const {
        return m_filter.projectUuid.value_or(QString());
    }
    [[nodiscard]] QString clientUuidText() const { return m_filter.clientUuid.value_or(QString()); }
    [[nodiscard]] int activeCount() const { return m_filter.activeCount(); }

    // Earlier custom dates stay, so coming back to custom shows them again.
    void setPeriod(TaskPeriod period);
    void setCustomStart(const QDateTime& date);
    void setCustomEnd(const QDateTime& date);
    void setProject(std::optional<QString> uuid);
    // A chosen project of another client (or of none) goes; with no client
    // given the project stays.
    void setClient(std::optional<QString> uuid, const std::vector<Project>& projects);
    Q_INVOKABLE void clear();

  signals:
    void filterChanged();

  private:
    void publish(TaskFilter next);

    TaskFilter m_filter;
};

TaskFilterController& taskFilterProvider();
