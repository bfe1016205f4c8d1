/*
 * Holds the current timer in memory and mirrors it as JSON in a setting, so a restart can pick it
 * up again. Starting, pausing and resuming go through persist(), which publishes the new state and
 * then writes it. Stopping first saves a time entry and then discards the timer, which clears both
 * copies. The reminder follows the state: planned on start and resume, cancelled on pause, discard
 * and sign-out. Reminder calls are launched through ScreenCall and not awaited, so the timer never
 * waits for them.
 */
#include "core/shared/timer_controller.h"
#include "core/screens/screen_call.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/models/date_text.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/repos/repos.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/haptics.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

#include <cmath>
#include <stdexcept>

namespace {

QString settingKey() {
    return SettingsKeys::key(SettingsKeys::activeTimer);
}

QDateTime localNow() {
    return DeviceClock::now().toLocalTime();
}

}  // namespace

TimerController::TimerController(QObject *parent) : RunningTimer(parent) {
    // An absent setting and unreadable text both leave the controller without a timer. m_timer is
    // set directly because nothing can be connected to this object yet.
    try {
        if (const auto text = LocalStore::getSetting(settingKey()))
            m_timer = ActiveTimer::fromMap(Json::parse(text->toStdString()));
    } catch (const std::exception& e) {
        // The text stays until the next timer replaces it.
        qCDebug(lcUi).noquote() << "stored timer unreadable:" << e.what();
    }
    try {
        // Sign-out has already removed the setting; the state and the reminder go here.
        sessionProvider().addSignOutStep([] {
            // The controller is looked up when the step runs, not captured here.
            timerProvider().setTimer(std::nullopt);
            ScreenCall::start(nullptr, Reminders::cancelTimerCheck(),
                              "cancelling the timer reminder");
        });
    } catch (const std::exception& e) {
        // Only before the store is open, when there is no session to leave.
        qCDebug(lcUi).noquote() << "timer: no session to watch:" << e.what();
    }
}

TimerController *TimerController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(timerProvider());
}

QString TimerController::clockText() const {
    return Formats::clock(elapsedSeconds());
}

void TimerController::persist(const ActiveTimer& timer) {
    // Published first: a second pause right after this one must see it.
    setTimer(timer);
    LocalStore::setSetting(settingKey(), QString::fromStdString(timer.toMap().dump()));
}

QCoro::Task<void> TimerController::start(QString projectUuid, std::optional<QString> taskUuid) {
    // One clock reading fills both times of the new timer, so they cannot differ.
    const QDateTime now = localNow();
    persist(ActiveTimer{std::move(projectUuid), std::move(taskUuid), now, 0, now});
    Haptics::start();
    armForgottenCheck();
    co_return;
}

QCoro::Task<void> TimerController::pause() {
    if (!m_timer || !m_timer->running()) co_return;
    // Pausing passes the seconds counted so far and no new moment; resume() does the reverse,
    // passing a moment and leaving the seconds alone.
    persist(m_timer->copyWith(std::nullopt, m_timer->elapsedSeconds()));
    Haptics::tick();
    ScreenCall::start(this, Reminders::cancelTimerCheck(), "cancelling the timer reminder");
}

QCoro::Task<void> TimerController::resume() {
    if (!m_timer || m_timer->running()) co_return;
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
    // A 25 second run is recorded as 60 seconds, while one of 61 stays 61.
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
    // Clears memory before the setting, in the same order as persist(); the empty value removes
    // the stored text.
    setTimer(std::nullopt);
    LocalStore::setSetting(settingKey(), std::nullopt);
    ScreenCall::start(this, Reminders::cancelTimerCheck(), "cancelling the timer reminder");
    co_return;
}

void TimerController::rearmReminder() {
    armForgottenCheck();
}

void TimerController::armForgottenCheck() {
    if (!m_timer || !m_timer->running()) return;
    if (!remindersEnabledProvider().enabled()) return;
    // After one hour, 14,400,000 - 3,600,000 leaves 10,800,000 ms, so the check comes three hours
    // from now. After five hours the result is negative and the one minute fallback applies; at
    // exactly four hours the delay stays zero.
    auto delay = kForgottenAfter - std::chrono::milliseconds(m_timer->elapsedSeconds() * 1000);
    if (delay.count() < 0) delay = kForgottenFallback;
    ScreenCall::start(this, Reminders::scheduleTimerCheck(delay, sessionTitle()),
                      "planning the timer reminder");
}

QString TimerController::sessionTitle() const {
    if (!m_timer) return {};
    // A task that is not found falls back to the project, and a missing project gives an empty
    // title.
    if (const auto task = tasksRepoProvider().byUuid(m_timer->taskUuid)) return task->title;
    if (const auto project = projectsRepoProvider().byUuid(m_timer->projectUuid))
        return project->title;
    return {};
}

void TimerController::pauseNow() {
    // QCoro runs a task as soon as it is called and pause() awaits nothing, so the state has
    // already changed when ScreenCall receives the task.
    ScreenCall::start(this, pause(), "pausing the timer");
}

void TimerController::resumeNow() {
    ScreenCall::start(this, resume(), "resuming the timer");
}

TimerController& timerProvider() {
    static std::unique_ptr<TimerController> slot;
    return Providers::instance(slot, [] { return std::make_unique<TimerController>(nullptr); });
}

RunningTimer& runningTimerProvider() {
    return timerProvider();
}

#include "moc_timer_controller.cpp"
