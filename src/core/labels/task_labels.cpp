/*
 * Gives task statuses and priorities their translated words and colours, in two layers. The free
 * functions work on enumerators, while TaskLabels takes plain integers from views, checks them
 * against the enumeration's size and then calls the free functions. The choice lists are built
 * from the same functions, so a menu entry and a label shown elsewhere agree. Nothing is cached
 * here: a label is looked up again on each call.
 */
#include "core/labels/task_labels.h"

#include "core/l10n/localization.h"
#include "core/utils/provider_registry.h"

#include <QVariantMap>

QString taskStatusLabel(TaskStatus status) {
    switch (status) {
        case TaskStatus::todo:
            return Localization::text("tasks.status_todo");
        case TaskStatus::doing:
            return Localization::text("tasks.status_doing");
        case TaskStatus::blocked:
            return Localization::text("tasks.status_blocked");
        case TaskStatus::done:
            return Localization::text("tasks.status_done");
    }
    // A value outside the enumeration gets a null string, not the text of some default status.
    return {};
}

QString taskPriorityLabel(TaskPriority priority) {
    switch (priority) {
        case TaskPriority::low:
            return Localization::text("tasks.priority_low");
        case TaskPriority::medium:
            return Localization::text("tasks.priority_medium");
        case TaskPriority::high:
            return Localization::text("tasks.priority_high");
        case TaskPriority::urgent:
            return Localization::text("tasks.priority_urgent");
    }
    return {};
}

QColor taskStatusColor(TaskStatus status) {
    switch (status) {
        case TaskStatus::todo:
            return QColor::fromRgba(0xFF64748B);
        case TaskStatus::doing:
            return QColor::fromRgba(0xFF3B82F6);
        case TaskStatus::blocked:
            return QColor::fromRgba(0xFFF59E0B);
        case TaskStatus::done:
            return QColor::fromRgba(0xFF1DB954);
    }
    // A default-constructed QColor is invalid, which callers can test with isValid.
    return {};
}

QColor taskPriorityColor(TaskPriority priority) {
    switch (priority) {
        case TaskPriority::low:
            return QColor::fromRgba(0xFF64748B);
        case TaskPriority::medium:
            return QColor::fromRgba(0xFF3B82F6);
        case TaskPriority::high:
            return QColor::fromRgba(0xFFF59E0B);
        case TaskPriority::urgent:
            return QColor::fromRgba(0xFFD90429);
    }
    return {};
}

namespace {

// The sign is tested before the cast to an unsigned type. For an enumeration of four values, 0 to
// 3 pass while -1 and 4 fail.
template <RecordEnum E>
bool inEnum(int index) {
    return index >= 0 && std::size_t(index) < EnumInfo<E>::count;
}

// Takes the label and colour functions as plain pointers, so one loop serves statuses and
// priorities alike.
template <RecordEnum E>
QVariantList choices(QString (*label)(E), QColor (*tone)(E)) {
    QVariantList out;
    // The counter doubles as the enumerator's value, which holds while the values run from 0
    // without gaps. The number stored under "value" is the one statusLabel and its siblings
    // accept.
    for (std::size_t i = 0; i < EnumInfo<E>::count; ++i) {
        const E value = E(i);
        out.append(QVariantMap{{QStringLiteral("value"), int(i)},
                               {QStringLiteral("label"), label(value)},
                               {QStringLiteral("tone"), tone(value)}});
    }
    return out;
}

}  // namespace

// The object is a function-local static, built on the first call and shared by later ones, so no
// engine may delete it; it is handed out through Providers::forQml.
TaskLabels *TaskLabels::create(QQmlEngine *, QJSEngine *) {
    static TaskLabels labels;
    return Providers::forQml(labels);
}

// The check runs before the cast, so taskStatusLabel receives real enumerators from here and a
// stray index ends as an empty string. The three methods below follow the same pattern.
QString TaskLabels::statusLabel(int status) {
    return inEnum<TaskStatus>(status) ? taskStatusLabel(TaskStatus(status)) : QString();
}

QString TaskLabels::priorityLabel(int priority) {
    return inEnum<TaskPriority>(priority) ? taskPriorityLabel(TaskPriority(priority)) : QString();
}

QColor TaskLabels::statusColor(int status) {
    return inEnum<TaskStatus>(status) ? taskStatusColor(TaskStatus(status)) : QColor();
}

QColor TaskLabels::priorityColor(int priority) {
    return inEnum<TaskPriority>(priority) ? taskPriorityColor(TaskPriority(priority)) : QColor();
}

QVariantList TaskLabels::statusChoices() {
    return choices<TaskStatus>(taskStatusLabel, taskStatusColor);
}

QVariantList TaskLabels::priorityChoices() {
    return choices<TaskPriority>(taskPriorityLabel, taskPriorityColor);
}

#include "moc_task_labels.cpp"
