#pragma once

#include "core/models/stored_record.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// The one running or paused timer. It runs while resumedAt is set.
struct ActiveTimer {
    QString projectUuid;
    std::optional<QString> taskUuid;
    QDateTime startedAt;
    qint64 accumulatedSeconds = 0;
    std::optional<QDateTime> resumedAt;

    [[nodiscard]] bool running() const { return resumedAt.has_value(); }
    // Whole seconds counted so far, by the device clock.
    [[nodiscard]] qint64 elapsedSeconds() const;
    // A none resumedAt pauses.
    [[nodiscard]] ActiveTimer copyWith(
        std::optional<QDateTime> newResumedAt,
        std::optional<qint64> newAccumulatedSeconds = std::nullopt) const;

    [[nodiscard]] Json toMap() const;
    // Throws on a missing required key, a wrong type or an unreadable date.
    static ActiveTimer fromMap(const Json& map);
    bool operator==(const ActiveTimer&) const = default;
};

// What screens other than the timer's own read of the one timer and do to it.
// The timer feature's TimerController is the one timer: it keeps the state
// here up to date and does the pausing, resuming and planning.
class RunningTimer : public QObject {
    Q_OBJECT

  public:
    [[nodiscard]] const std::optional<ActiveTimer>& timer() const { return m_timer; }
    [[nodiscard]] bool hasTimer() const { return m_timer.has_value(); }
    [[nodiscard]] bool running() const { return m_timer && m_timer->running(); }
    [[nodiscard]] QString projectUuid() const { return m_timer ? m_timer->projectUuid : QString(); }
    [[nodiscard]] QString taskUuid() const {
        return m_timer ? m_timer->taskUuid.value_or(QString()) : QString();
    }
    // 0 without a timer.
    [[nodiscard]] Q_INVOKABLE qint64 elapsedSeconds() const;

    // Fire-and-forget forms for views.
    Q_INVOKABLE virtual void pauseNow() = 0;
    Q_INVOKABLE virtual void resumeNow() = 0;
    // Plans the forgotten-timer reminder again, as after a start.
    virtual void rearmReminder() = 0;

  signals:
    void timerChanged();

  protected:
    using QObject::QObject;
    void setTimer(std::optional<ActiveTimer> timer);

    std::optional<ActiveTimer> m_timer;
};

// The one timer, as other screens see it.
RunningTimer& runningTimerProvider();
