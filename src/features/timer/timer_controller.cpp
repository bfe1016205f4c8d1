/*
 * Keeps a single work timer as a value that is replaced whole at every change. start, pause and
 * resume build a new ActiveTimer, which persist publishes and then stores as JSON; the constructor
 * reads that JSON back at the next run. stop saves a time entry before it clears the timer, and a
 * pause, a discard or a sign-out cancels the reminder. Next to this, one shared beat drives
 * running clocks: a watch acquires it when made and releases it when destroyed, and the two calls
 * must stay paired.
 */
#include "features/timer/timer_controller.h"
#include "core/utils/fire_and_forget.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/models/date_text.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/provider_registry.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/haptics.h"
#include "core/utils/logging.h"

#include <cmath>
#include <stdexcept>

namespace {

QString settingKey() {
    return SettingsKeys::key(SettingsKeys::activeTimer);
}

// Local time is for the stored dates; elapsed time does not depend on the zone, since msecsTo
// compares instants.
QDateTime localNow() {
    return DeviceClock::now().toLocalTime();
}

// The error names the key and tells an absent or non-text value ("missing") from text that is no
// date ("unreadable"), which the constructor then logs.
QDateTime requiredDate(const Json& map, const char *name) {
    const auto it = map.find(name);
    if (it == map.end() || !it->is_string())
        throw std::runtime_error(std::string(name) + " missing");
    const auto date = DateText::parse(QString::fromStdString(it->get<std::string>()));
    if (!date) throw std::runtime_error(std::string(name) + " unreadable");
    return *date;
}

}  // namespace

// While running, adds the time since the last resume to the total of earlier runs: 90 s stored and
// resumed 30.5 s ago gives 90 + 30500 / 1000 = 120.
qint64 ActiveTimer::elapsedSeconds() const {
    if (!resumedAt) return accumulatedSeconds;
    // Integer division truncates toward zero, as a clock set back would need.
    return accumulatedSeconds + resumedAt->msecsTo(DeviceClock::now()) / 1000;
}

// The two arguments treat none differently: no newResumedAt clears the field, no
// newAccumulatedSeconds keeps the current total.
ActiveTimer ActiveTimer::copyWith(std::optional<QDateTime> newResumedAt,
                                  std::optional<qint64> newAccumulatedSeconds) const {
    return {projectUuid, taskUuid, startedAt, newAccumulatedSeconds.value_or(accumulatedSeconds),
            std::move(newResumedAt)};
}

Json ActiveTimer::toMap() const {
    Json map = Json::object();
    map["project_uuid"] = projectUuid.toStdString();
    map["task_uuid"] = taskUuid ? Json(taskUuid->toStdString()) : Json(nullptr);
    map["started_at"] = DateText::fromDate(startedAt).toStdString();
    map["accumulated_seconds"] = accumulatedSeconds;
    // Null must be written for a paused timer: fromMap takes an absent key as running since the
    // start.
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

    // An absent or null total leaves the default 0. A fractional one is cut, not rounded: 90.7
    // becomes 90.
    if (const auto seconds = map.find("accumulated_seconds");
        seconds != map.end() && !seconds->is_null()) {
        if (!seconds->is_number()) throw std::runtime_error("accumulated_seconds is not a number");
        timer.accumulatedSeconds = seconds->is_number_float()
                                       ? qint64(std::trunc(seconds->get<double>()))
                                       : seconds->get<qint64>();
    }

    // An older form had no resumed_at: such a timer runs since its start.
    const auto resumed = map.find("resumed_at");
    if (resumed == map.end()) {
        timer.resumedAt = timer.startedAt;
    } else if (!resumed->is_null()) {
        timer.resumedAt = requiredDate(map, "resumed_at");
    }
    return timer;
}

TimerController::TimerController(QObject *parent) : QObject(parent) {
    try {
        // m_timer is assigned only after fromMap returns, so a text that fails halfway leaves no
        // timer rather than a partly filled one.
        if (const auto text = LocalStore::getSetting(settingKey()))
            m_timer = ActiveTimer::fromMap(Json::parse(text->toStdString()));
    } catch (const std::exception& e) {
        // The text stays until the next timer replaces it.
        qCDebug(lcUi).noquote() << "stored timer unreadable:" << e.what();
    }
    try {
        // Sign-out has already removed the setting; the state and the reminder go here.
        sessionProvider().addSignOutStep([] {
            timerProvider().setTimer(std::nullopt);
            fireAndForget(Reminders::cancelTimerCheck(), "cancelling the timer reminder");
        });
    } catch (const std::exception& e) {
        // Only before the store is open, when there is no session to leave.
        qCDebug(lcUi).noquote() << "timer: no session to watch:" << e.what();
    }
}

TimerController *TimerController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(timerProvider());
}

qint64 TimerController::elapsedSeconds() const {
    return m_timer ? m_timer->elapsedSeconds() : 0;
}

QString TimerController::clockText() const {
    return Formats::clock(elapsedSeconds());
}

void TimerController::setTimer(std::optional<ActiveTimer> timer) {
    // Compares all fields, so timerChanged is emitted only for a real change; discarding without a
    // timer stays silent.
    if (timer == m_timer) return;
    m_timer = std::move(timer);
    emit timerChanged();
}

void TimerController::persist(const ActiveTimer& timer) {
    // Published first: a second pause right after this one must see it.
    setTimer(timer);
    LocalStore::setSetting(settingKey(), QString::fromStdString(timer.toMap().dump()));
}

QCoro::Task<void> TimerController::start(QString projectUuid, std::optional<QString> taskUuid) {
    const QDateTime now = localNow();
    // The same instant serves as start and resume time, so the count begins at 0.
    persist(ActiveTimer{std::move(projectUuid), std::move(taskUuid), now, 0, now});
    Haptics::start();
    armForgottenCheck();
    co_return;
}

QCoro::Task<void> TimerController::pause() {
    if (!m_timer || !m_timer->running()) co_return;
    // Folds the current run into the total: 600 s stored plus 120 s running is kept as 720 with no
    // resume time. The check above stops a second pause from doing this again.
    persist(m_timer->copyWith(std::nullopt, m_timer->elapsedSeconds()));
    Haptics::tick();
    fireAndForget(Reminders::cancelTimerCheck(), "cancelling the timer reminder");
}

QCoro::Task<void> TimerController::resume() {
    if (!m_timer || m_timer->running()) co_return;
    // Only a paused timer gets here. Moving the resume time of a running one would lose the
    // seconds since its last resume.
    persist(m_timer->copyWith(localNow()));
    Haptics::start();
    armForgottenCheck();
    co_return;
}

QCoro::Task<std::optional<TimeEntry>> TimerController::stop(bool billable, QString note) {
    if (!m_timer) co_return std::nullopt;
    const ActiveTimer timer = *m_timer;
    TimeEntry entry;
    entry.uuid = newUuid();
    entry.projectUuid = timer.projectUuid;
    entry.taskUuid = timer.taskUuid;
    entry.startedAt = timer.startedAt;
    // Pauses are not counted, so the start plus the duration can lie before the moment of
    // stopping. A run of 25 s is recorded as 60, one of 3725 s as 3725.
    entry.durationSeconds = std::max(timer.elapsedSeconds(), kMinEntrySeconds);
    entry.note = std::move(note);
    entry.billable = billable;
    // A failed save throws here and leaves the timer as it was.
    timeEntriesRepoProvider().save(entry);
    co_await discard();
    Haptics::success();
    co_return entry;
}

QCoro::Task<void> TimerController::discard() {
    setTimer(std::nullopt);
    LocalStore::setSetting(settingKey(), std::nullopt);
    fireAndForget(Reminders::cancelTimerCheck(), "cancelling the timer reminder");
    co_return;
}

void TimerController::rearmReminder() {
    armForgottenCheck();
}

void TimerController::armForgottenCheck() {
    if (!m_timer || !m_timer->running()) return;
    if (!remindersEnabledProvider().enabled()) return;
    // Counts all time worked, not just the current run: after 1 h the reminder is 3 h away. After
    // 5 h the result is negative and the fallback of one minute applies.
    auto delay = kForgottenAfter - std::chrono::milliseconds(m_timer->elapsedSeconds() * 1000);
    if (delay.count() < 0) delay = kForgottenFallback;
    fireAndForget(Reminders::scheduleTimerCheck(delay, sessionTitle()),
                  "planning the timer reminder");
}

QString TimerController::sessionTitle() const {
    if (!m_timer) return {};
    // The task's title wins; the project's is used when no task is found, and the text is empty
    // when neither is.
    if (const auto task = tasksRepoProvider().byUuid(m_timer->taskUuid)) return task->title;
    if (const auto project = projectsRepoProvider().byUuid(m_timer->projectUuid))
        return project->title;
    return {};
}

void TimerController::pauseNow() {
    fireAndForget(pause(), "pausing the timer");
}

void TimerController::resumeNow() {
    fireAndForget(resume(), "resuming the timer");
}

TimerController& timerProvider() {
    static std::unique_ptr<TimerController> slot;
    return Providers::instance(slot, [] { return std::make_unique<TimerController>(nullptr); });
}

// ---------------------------------------------------------------------------

TimerTick::TimerTick(QObject *parent) : QObject(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TimerTick::beat);
}

TimerTick& timerTickProvider() {
    static TimerTick tick;
    return tick;
}

void TimerTick::acquire() {
    // Only the first watcher starts the beat. Later ones join it without resetting the count or
    // shifting its rhythm.
    if (m_watchers++ == 0) {
        m_value = 0;
        m_timer.start();
    }
}

void TimerTick::release() {
    // An extra release is ignored. A count below zero would keep the next acquire from starting
    // the beat.
    if (m_watchers == 0) return;
    if (--m_watchers == 0) {
        m_timer.stop();
        m_value = 0;
    }
}

void TimerTick::setIntervalForTesting(std::chrono::milliseconds interval) {
    m_timer.setInterval(int(interval.count()));
}

void TimerTick::beat() {
    // Counted before the signal, so the first beat reports 1.
    ++m_value;
    emit ticked(m_value);
}

TimerTickWatch::TimerTickWatch(QObject *parent) : QObject(parent) {
    auto& tick = timerTickProvider();
    tick.acquire();
    // The watch shows 0 until the next beat, even when it joins a beat already at 7; then it shows
    // 8. Passing this as context ends the connection with the watch.
    connect(&tick, &TimerTick::ticked, this, [this](int value) {
        m_value = value;
        emit valueChanged();
    });
}

TimerTickWatch::~TimerTickWatch() {
    timerTickProvider().release();
}
