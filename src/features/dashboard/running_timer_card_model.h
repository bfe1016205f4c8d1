/*
 * Exposes the clock string and the slower-changing timer state to QML through separate notify
 * signals, so a new clock text doesn't re-evaluate bindings to the subtitle or the running flag.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class TimerTickWatch;

// The dashboard's timer card while a timer exists: the only part of the
// dashboard that changes every second.
class RunningTimerCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    Q_PROPERTY(QString subLine READ subLine NOTIFY stateChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)

  public:
    explicit RunningTimerCardModel(QObject *parent = nullptr);

    [[nodiscard]] const QString& clockText() const { return m_clock; }
    [[nodiscard]] const QString& subLine() const { return m_subLine; }
    [[nodiscard]] bool running() const { return m_running; }

    Q_INVOKABLE static void pause();
    Q_INVOKABLE static void resume();

  signals:
    void clockTextChanged();
    void stateChanged();

  private:
    void refreshClock();
    void refreshState();

    TimerTickWatch *m_tick;
    // Last text announced; refreshClock compares against it before emitting.
    QString m_clock;
    QString m_subLine;
    // Shares one signal with m_subLine, so both are stored before stateChanged goes out.
    bool m_running = false;
};
