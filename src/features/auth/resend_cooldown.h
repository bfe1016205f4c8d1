#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// The wait before a new code may be asked for: 90 at first (without
// counting), then from each start down to 0, one a second.
class ResendCooldown : public QObject {
    Q_OBJECT

  public:
    static constexpr int kSeconds = 90;

    explicit ResendCooldown(QObject *parent = nullptr);

    [[nodiscard]] int seconds() const { return m_seconds; }
    [[nodiscard]] bool running() const { return m_timer.isActive(); }
    // Back to 90, counting.
    void start();

    // Tests count faster than real time.
    void setTickForTesting(std::chrono::milliseconds tick) { m_timer.setInterval(tick); }

  signals:
    void changed();

  private:
    void tick();

    int m_seconds = kSeconds;
    QTimer m_timer;
};
