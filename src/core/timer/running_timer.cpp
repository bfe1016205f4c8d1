/*
 * Keeps a timer as a plain value whose time has two parts: the seconds banked so far and the
 * stretch since resumedAt. toMap() and fromMap() carry that value to and from JSON, the latter
 * throwing std::runtime_error on bad content. RunningTimer holds the current value, if there is
 * one, and announces its replacement.
 */
#include "core/timer/running_timer.h"

#include "core/models/date_text.h"
#include "core/utils/device_clock.h"

#include <cmath>
#include <stdexcept>

namespace {

QDateTime requiredDate(const Json& map, const char *name) {
    const auto it = map.find(name);
    if (it == map.end() || !it->is_string())
        throw std::runtime_error(std::string(name) + " missing");
    const auto date = DateText::parse(QString::fromStdString(it->get<std::string>()));
    if (!date) throw std::runtime_error(std::string(name) + " unreadable");
    return *date;
}

}  // namespace

qint64 ActiveTimer::elapsedSeconds() const {
    // With 120 banked seconds and a resume 30.9 s ago the result is 150; a paused timer returns
    // the 120 alone.
    if (!resumedAt) return accumulatedSeconds;
    // Integer division truncates toward zero, as a clock set back would need.
    return accumulatedSeconds + resumedAt->msecsTo(DeviceClock::now()) / 1000;
}

ActiveTimer ActiveTimer::copyWith(std::optional<QDateTime> newResumedAt,
                                  std::optional<qint64> newAccumulatedSeconds) const {
    // Omitted seconds keep the banked count, not elapsedSeconds(), so a pause that leaves them out
    // drops the stretch since resumedAt.
    return {projectUuid, taskUuid, startedAt, newAccumulatedSeconds.value_or(accumulatedSeconds),
            std::move(newResumedAt)};
}

Json ActiveTimer::toMap() const {
    Json map = Json::object();
    map["project_uuid"] = projectUuid.toStdString();
    map["task_uuid"] = taskUuid ? Json(taskUuid->toStdString()) : Json(nullptr);
    map["started_at"] = DateText::fromDate(startedAt).toStdString();
    map["accumulated_seconds"] = accumulatedSeconds;
    // A paused timer must write an explicit null, because fromMap() takes an absent key to mean
    // running since the start.
    map["resumed_at"] =
        resumedAt ? Json(DateText::fromDate(*resumedAt).toStdString()) : Json(nullptr);
    return map;
}

ActiveTimer ActiveTimer::fromMap(const Json& map) {
    if (!map.is_object()) throw std::runtime_error("not an object");
    ActiveTimer timer;
    const auto project = map.find("project_uuid");
    if (project == map.end() || !project->is_string())
        throw std::runtime_error("project_uuid missing");
    timer.projectUuid = QString::fromStdString(project->get<std::string>());

    if (const auto task = map.find("task_uuid"); task != map.end() && !task->is_null()) {
        if (!task->is_string()) throw std::runtime_error("task_uuid is not text");
        timer.taskUuid = QString::fromStdString(task->get<std::string>());
    }
    timer.startedAt = requiredDate(map, "started_at");

    if (const auto seconds = map.find("accumulated_seconds");
        seconds != map.end() && !seconds->is_null()) {
        if (!seconds->is_number()) throw std::runtime_error("accumulated_seconds is not a number");
        // A fractional count loses its fraction: 90.7 is read as 90.
        timer.accumulatedSeconds = seconds->is_number_float()
                                       ? qint64(std::trunc(seconds->get<double>()))
                                       : seconds->get<qint64>();
    }

    // An older form had no resumed_at: such a timer runs since its start.
    const auto resumed = map.find("resumed_at");
    if (resumed == map.end()) {
        timer.resumedAt = timer.startedAt;
    } else if (!resumed->is_null()) {
        // Null skips both branches and leaves resumedAt unset, which is the paused state.
        timer.resumedAt = requiredDate(map, "resumed_at");
    }
    return timer;
}

qint64 RunningTimer::elapsedSeconds() const {
    return m_timer ? m_timer->elapsedSeconds() : 0;
}

void RunningTimer::setTimer(std::optional<ActiveTimer> timer) {
    // All fields are compared, so setting an equal timer is silent. Passing seconds change no
    // field either: a view showing elapsed time has to ask again by itself.
    if (timer == m_timer) return;
    m_timer = std::move(timer);
    emit timerChanged();
}

#include "moc_running_timer.cpp"
