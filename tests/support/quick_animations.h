#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>

// Drives every animation of the program (sheets sliding in, pages pushed,
// fades) at a multiple of the clock's speed, so a test that opens many
// screens waits less for each to come to rest. Timers are not touched: a
// long press still takes its time. Installed as it is made, removed with it.
class QuickAnimations : public QAnimationDriver {
  public:
    explicit QuickAnimations(int speed);
    ~QuickAnimations() override;

    [[nodiscard]] qint64 elapsed() const override;

  protected:
    void start() override;
    void stop() override;
    void timerEvent(QTimerEvent *event) override;

  private:
    int m_speed;
    QBasicTimer m_tick;
};
