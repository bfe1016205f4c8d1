#pragma once

#include "core/models/models.h"
#include "core/screens/screen_reporter.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// What to do with a timer that already runs when a new one starts.
enum class RunningTimerAction { none, save, discard };

// The decisions behind the timer bar and the start and stop sheets; the
// views only ask and show. Every verb catches its failures (a debug line
// and a reported key) so nothing reaches the event loop.
class TimerFlows : public ScreenReporter {
    Q_OBJECT
    QML_ELEMENT
    // The bar's title: the task's, else the project's, else "timer.title";
    // " · " and "timer.paused" after it while paused.
    Q_PROPERTY(QString barTitle READ barTitle NOTIFY changed)
    // The name the existing-timer question gives the timer.
    Q_PROPERTY(QString timerName READ timerName NOTIFY changed)
    Q_PROPERTY(bool hasTimer READ hasTimer NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QVariantList openProjects READ openProjects NOTIFY projectsChanged)

  public:
    enum Action { NoAction = 0, Save = 1, Discard = 2 };
    Q_ENUM(Action)

    explicit TimerFlows(QObject *parent = nullptr);

    [[nodiscard]] QString barTitle() const;
    [[nodiscard]] QString timerName() const;
    [[nodiscard]] bool hasTimer() const;
    [[nodiscard]] bool running() const;
    // {value: uuid, label: title} of the projects in an open status.
    [[nodiscard]] QVariantList openProjects() const;

    // The timer's start in ms since the epoch, or -1 without a timer: the
    // question remembers it to see whether the timer was replaced meanwhile.
    Q_INVOKABLE [[nodiscard]] qint64 timerStartedAt() const;
    Q_INVOKABLE [[nodiscard]] QString runningQuestionText() const;
    // The clock as the bar and the stop sheet show it.
    Q_INVOKABLE [[nodiscard]] QString clockText() const;

    // The existing timer resolved by the answer (none: nothing happens),
    // then the new timer started. startedAt: what timerStartedAt() gave
    // when the question was asked (-1: there was no timer).
    Q_INVOKABLE void answerAndStart(int action, qint64 startedAt, const QString& projectUuid,
                                    const QString& taskUuid);
    // The stop sheet's stop: the trimmed note, the switch; "timer.entry_saved"
    // in the toolkit's snack bar only when an entry was made. The sheet has
    // closed by then: the timer reports a failure of this and of discard.
    Q_INVOKABLE void stop(bool billable, const QString& note);
    Q_INVOKABLE void discard();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();

    // True when the caller may start a new timer.
    QCoro::Task<bool> clearRunningTimer(RunningTimerAction action, qint64 startedAt);
    QCoro::Task<void> answerAndStartTask(RunningTimerAction action, qint64 startedAt,
                                         QString projectUuid, std::optional<QString> taskUuid);
    static QCoro::Task<void> stopTask(bool billable, QString note);

  signals:
    void changed();
    void projectsChanged();
};
