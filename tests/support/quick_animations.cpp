/*
 * Advances animations from a timer of its own: start() sets it going, each tick calls advance(),
 * and the animations take their time from elapsed().
 */
#include "support/quick_animations.h"

#include <QTimerEvent>

namespace {
// About one frame of a 60 Hz screen.
constexpr int kFrameMs = 16;
}  // namespace

QuickAnimations::QuickAnimations(int speed) : m_speed(speed) {
    install();
}

QuickAnimations::~QuickAnimations() {
    uninstall();
}

qint64 QuickAnimations::elapsed() const {
    // At speed 8, 16 ms of real time counts as 128 ms of animation.
    return QAnimationDriver::elapsed() * m_speed;
}

void QuickAnimations::start() {
    QAnimationDriver::start();
    m_tick.start(kFrameMs, Qt::PreciseTimer, this);
}

void QuickAnimations::stop() {
    m_tick.stop();
    QAnimationDriver::stop();
}

void QuickAnimations::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_tick.timerId())
        advance();
    else
        QAnimationDriver::timerEvent(event);
}
