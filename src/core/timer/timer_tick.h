#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QTimer>

#include <chrono>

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
