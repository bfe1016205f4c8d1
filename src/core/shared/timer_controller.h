#pragma once

#include "core/models/models.h"
#include "core/timer/running_timer.h"
#include "core/timer/timer_tick.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class QQmlEngine;
class QJSEngine;

// Owns the timer: restores it from the "active_timer" setting at first read,
// stores every change, and turns a stopped timer into a time entry. Plans the
// forgotten-timer reminder while the timer runs.
class TimerController : public RunningTimer {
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

    // The running clock as the timer bar shows it.
    [[nodiscard]] Q_INVOKABLE QString clockText() const;

    // Replaces any timer without saving it.
    QCoro::Task<void> start(QString projectUuid, std::optional<QString> taskUuid);
    QCoro::Task<void> pause();
    QCoro::Task<void> resume();
    // The saved entry, or none without a timer. A failed save leaves the timer.
    QCoro::Task<std::optional<TimeEntry>> stop(bool billable = true, QString note = {});
    QCoro::Task<void> discard();
    void rearmReminder() override;

    void pauseNow() override;
    void resumeNow() override;

  signals:
    // The translation key of a stop or discard that failed after its sheet closed.
    void failed(const QString& key);

  private:
    void persist(const ActiveTimer& timer);
    void armForgottenCheck();
    [[nodiscard]] QString sessionTitle() const;
};

TimerController& timerProvider();
