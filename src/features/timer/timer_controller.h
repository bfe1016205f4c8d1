#pragma once

#include "core/db/stored_record.h"
#include "core/models/models.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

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

// Owns the timer: restores it from the "active_timer" setting at first read,
// stores every change, and turns a stopped timer into a time entry. Plans the
// forgotten-timer reminder while the timer runs.
class TimerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasTimer READ hasTimer NOTIFY timerChanged)
    Q_PROPERTY(bool running READ running NOTIFY timerChanged)
    Q_PROPERTY(QString projectUuid READ projectUuid NOTIFY timerChanged)
    Q_PROPERTY(QString taskUuid READ taskUuid NOTIFY timerChanged)

  public:
    // A timer that has run this long is probably forgotten.
    static constexpr std::chrono::milliseconds kForgottenAfter{4 * 3600 * 1000};
    static constexpr std::chrono::milliseconds kForgottenFallback{60'000};
    // Shorter stops are recorded as this much.
    static constexpr qint64 kMinEntrySeconds = 60;

    explicit TimerController(QObject *parent);
    static TimerController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const std::optional<ActiveTimer>& timer() const { return m_timer; }
    [[nodiscard]] bool hasTimer() const { return m_timer.has_value(); }
    [[nodiscard]] bool running() const { return m_timer && m_timer->running(); }
    [[nodiscard]] QString projectUuid() const { return m_timer ? m_timer->projectUuid : QString(); }
    [[nodiscard]] QString taskUuid() const {
        return m_timer ? m_timer->taskUuid.value_or(QString()) : QString();
    }
    // 0 without a timer.
    [[nodiscard]] Q_INVOKABLE qint64 elapsedSeconds() const;
    // The running clock as the timer bar shows it.
    [[nodiscard]] Q_INVOKABLE QString clockText() const;

    // Replaces any timer without saving it.
    QCoro::Task<void> start(QString projectUuid, std::optional<QString> taskUuid);
    QCoro::Task<void> pause();
    QCoro::Task<void> resume();
    // The saved entry, or none without a timer. A failed save leaves the timer.
    QCoro::Task<std::optional<TimeEntry>> stop(bool billable = true, QString note = {});
    QCoro::Task<void> discard();
    void rearmReminder();

    // Fire-and-forget forms for views.
    Q_INVOKABLE void pauseNow();
    Q_INVOKABLE void resumeNow();

  signals:
    void timerChanged();

  private:
    void setTimer(std::optional<ActiveTimer> timer);
    void persist(const ActiveTimer& timer);
    void armForgottenCheck();
    [[nodiscard]] QString sessionTitle() const;

    std::optional<ActiveTimer> m_timer;
};

TimerController& timerProvider();

// The 1-second beat of running clocks: counts 0, 1, 2 ... while at least one
// watcher lives; the last watcher leaving stops it and the count starts over.
class TimerTick : public QObject {
    Q_OBJECT

  public:
    void acquire();
    void release();
    [[nodiscard]] int watchers() const { return m_watchers; }
    [[nodiscard]] bool active() const { return m_timer.isActive(); }
    [[nodiscard]] int value() const { return m_value; }

    // Tests shorten the beat, or beat by hand.
    void setIntervalForTesting(std::chrono::milliseconds interval);
    void beatForTesting() { beat(); }

  signals:
    void ticked(int value);

  private:
    friend TimerTick& timerTickProvider();
    explicit TimerTick(QObject *parent = nullptr);
    void beat();

    QTimer m_timer;
    int m_watchers = 0;
    int m_value = 0;
};

// The run-long 1-second beat.
TimerTick& timerTickProvider();

// A view that shows a running clock holds one: `value` changes once a second.
class TimerTickWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int value READ value NOTIFY valueChanged)

  public:
    explicit TimerTickWatch(QObject *parent = nullptr);
    ~TimerTickWatch() override;
    [[nodiscard]] int value() const { return m_value; }

  signals:
    void valueChanged();

  private:
    int m_value = 0;
};
