/*
 * Keeps one task filter and tells views when it changes. Each setter builds a changed copy of the
 * current filter and hands it to publish(), which replaces m_filter and emits filterChanged. C++
 * reaches the shared holder through taskFilterProvider(), which makes it on first use, and
 * create() gives that holder to QML.
 */
#include "features/tasks/task_filter_controller.h"

#include "core/session/session.h"
#include "core/utils/provider_registry.h"

#include <QDebug>

#include <memory>

TaskFilterController::TaskFilterController(QObject *parent) : QObject(parent) {
    // A throw from the session must not leave the constructor: the filter then still works, only
    // without the clearing at sign-out.
    try {
        // The records are gone at sign-out; a filter on their ids must go too.
        sessionProvider().addSignOutStep([] { taskFilterProvider().clear(); });
    } catch (const std::exception& e) {
        qDebug().noquote() << "task filter: no session to watch:" << e.what();
    }
}

TaskFilterController *TaskFilterController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(taskFilterProvider());
}

void TaskFilterController::publish(TaskFilter next) {
    // Setting the value already held ends here, so bindings are not read again for nothing.
    if (next == m_filter) return;
    m_filter = std::move(next);
    emit filterChanged();
}

void TaskFilterController::setPeriod(TaskPeriod period) {
    publish(m_filter.copyWith({.period = period}));
}

void TaskFilterController::setCustomStart(const QDateTime& date) {
    publish(
        m_filter.copyWith({.period = TaskPeriod::custom, .customStart = setTo<QDateTime>(date)}));
}

void TaskFilterController::setCustomEnd(const QDateTime& date) {
    publish(m_filter.copyWith({.period = TaskPeriod::custom, .customEnd = setTo<QDateTime>(date)}));
}

void TaskFilterController::setProject(std::optional<QString> uuid) {
    publish(m_filter.copyWith({.projectUuid = setTo(std::move(uuid))}));
}

void TaskFilterController::setClient(std::optional<QString> uuid,
                                     const std::vector<Project>& projects) {
    TaskFilter::Changes changes{.clientUuid = setTo(uuid)};
    if (uuid && m_filter.projectUuid) {
        for (const Project& project : projects) {
            // A project missing from the list stays in the filter, as there is no client to
            // compare.
            if (project.uuid != *m_filter.projectUuid) continue;
            if (project.clientUuid != uuid) changes.projectUuid = setTo<QString>(std::nullopt);
            break;
        }
    }
    publish(m_filter.copyWith(changes));
}

void TaskFilterController::clear() {
    publish(TaskFilter{});
}

TaskFilterController& taskFilterProvider() {
    static std::unique_ptr<TaskFilterController> slot;
    return Providers::instance(slot,
                               [] { return std::make_unique<TaskFilterController>(nullptr); });
}

#include "moc_task_filter_controller.cpp"
