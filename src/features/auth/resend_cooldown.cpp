#include "features/auth/resend_cooldown.h"

ResendCooldown::ResendCooldown(QObject *parent) : QObject(parent) {
    m_timer.setInterval(std::chrono::seconds(1));
    connect(&m_timer, &QTimer::timeout, this, &ResendCooldown::tick);
}

void ResendCooldown::start() {
    m_timer.stop();
    m_seconds = kSeconds;
    m_timer.start();
    // Counting or not is part of what the resend button shows.
    emit changed();
}

void ResendCooldown::tick() {
    if (m_seconds <= 1) m_timer.stop();
    --m_seconds;
    emit changed();
}

#include "moc_resend_cooldown.cpp"
