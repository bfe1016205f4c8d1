/*
 * Counts watchers around one shared QTimer, which runs only between the first acquire() and the
 * last release(). Each TimerTickWatch makes that pair of calls over its lifetime and relays the
 * beats as its own value.
 */
#include "core/timer/timer_tick.h"

TimerTick::TimerTick(QObject *parent) : QObject(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &TimerTick::beat);
}

TimerTick& timerTickProvider() {
    static TimerTick tick;
    return tick;
}

void TimerTick::acquire() {
    if (m_watchers++ == 0) {
        m_value = 0;
        m_timer.start();
    }
}

void TimerTick::release() {
    // A surplus release must not push the count below zero, or the next acquire() would not start
    // the timer.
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
    ++m_value;
    emit ticked(m_value);
}

TimerTickWatch::TimerTickWatch(QObject *parent) : QObject(parent) {
    auto& tick = timerTickProvider();
    tick.acquire();
    connect(&tick, &TimerTick::ticked, this, [this](int value) {
        m_value = value;
        emit valueChanged();
    });
}

TimerTickWatch::~TimerTickWatch() {
    timerTickProvider().release();
}

#include "moc_timer_tick.cpp"
