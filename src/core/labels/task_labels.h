#pragma once

#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>

class QQmlEngine;
class QJSEngine;

// The one naming and colouring of task statuses and priorities: every screen
// that names them goes through these.
[[nodiscard]] QString taskStatusLabel(TaskStatus status);
[[nodiscard]] QString taskPriorityLabel(TaskPriority priority);
[[nodiscard]] QColor taskStatusColor(TaskStatus status);
[[nodiscard]] QColor taskPriorityColor(TaskPriority priority);

// The same for views, by the enumerations' indexes; an index outside
// gives an empty text or an invalid colour.
class TaskLabels : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static TaskLabels *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE [[nodiscard]] static QString statusLabel(int status);
    Q_INVOKABLE [[nodiscard]] static QString priorityLabel(int priority);
    Q_INVOKABLE [[nodiscard]] static QColor statusColor(int status);
    Q_INVOKABLE [[nodiscard]] static QColor priorityColor(int priority);
    // Every status or priority in the enumeration's order, as maps of value
    // (the index), label and tone: what the chips and menus of a view repeat.
    Q_INVOKABLE [[nodiscard]] static QVariantList statusChoices();
    Q_INVOKABLE [[nodiscard]] static QVariantList priorityChoices();
};
