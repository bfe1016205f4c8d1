/*
 * Saves a task's new status and, when that finishes a repeating task, a second record for its next
 * occurrence. A static set of uuids marks the tasks whose change is under way: the guard object
 * enters a uuid when built and takes it out on every exit, a throwing save included. The entry
 * point for views checks the index, looks the task up and hands both on.
 */
#include "core/shared/task_status_change.h"

#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/haptics.h"

#include <QSet>

#include <stdexcept>

namespace {

QSet<QString>& running() {
    static QSet<QString> uuids;
    return uuids;
}

// Frees the task for the next change however the change ends.
class RunningChange {
  public:
    explicit RunningChange(QString uuid) : m_uuid(std::move(uuid)) { running().insert(m_uuid); }
    ~RunningChange() { running().remove(m_uuid); }
    RunningChange(const RunningChange&) = delete;
    RunningChange& operator=(const RunningChange&) = delete;

  private:
    QString m_uuid;
};

}  // namespace

bool taskStatusChangeRunning(const QString& uuid) {
    return running().contains(uuid);
}

QCoro::Task<void> setTaskStatus(TaskItem task, TaskStatus status) {
    if (running().contains(task.uuid)) co_return;
    const RunningChange guard(task.uuid);
    auto& repo = tasksRepoProvider();
    // From here only current is used, since task may have been moved from; the guard holds its own
    // copy of the uuid.
    const TaskItem current = repo.byUuid(task.uuid).value_or(std::move(task));

    const bool justFinished = status == TaskStatus::done && current.status != TaskStatus::done;
    std::optional<QDateTime> doneAt;
    // Choosing done again keeps the doneAt already stored; any other status leaves it empty.
    if (status == TaskStatus::done) doneAt = current.doneAt ? current.doneAt : DeviceClock::now();
    repo.save(current.copyWith({.status = status, .doneAt = setTo(doneAt)}));

    if (justFinished) {
        Haptics::success();
        if (current.repeat != TaskRepeat::none) repo.save(current.nextOccurrence(newUuid()));
    } else if (status != current.status) {
        Haptics::tick();
    }
    co_return;
}

QCoro::Task<void> setTaskStatusOf(QString uuid, int status) {
    if (status < 0 || status > int(TaskStatus::done)) throw std::invalid_argument("no such status");
    const auto task = tasksRepoProvider().byUuid(uuid);
    if (!task) throw std::runtime_error("the task is gone");
    co_await setTaskStatus(*task, TaskStatus(status));
}
