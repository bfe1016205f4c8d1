#pragma once

#include "core/models/models.h"

#include <QCoroTask>
#include <QString>

// Every status change of a task (tick, menu, board drop) goes through here:
// it keeps doneAt right, gives the haptic, and brings a finished repeating
// task's next occurrence. The current record is read by uuid (the caller's
// value may be a stale copy), and a further change of a task while one runs
// is ignored, so a double click never makes two occurrences. Save errors
// reach the caller.
QCoro::Task<void> setTaskStatus(TaskItem task, TaskStatus status);

// The same for views: the task by uuid and the status by its index. A bad
// index or a task that is gone throws.
QCoro::Task<void> setTaskStatusOf(QString uuid, int status);

// Whether a change of that task is under way.
[[nodiscard]] bool taskStatusChangeRunning(const QString& uuid);
