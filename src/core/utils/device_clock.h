#pragma once

#include <QDateTime>

#include <functional>

// The device's own time. Tests replace it to move time by hand.
class DeviceClock {
  public:
    [[nodiscard]] static QDateTime now();
    [[nodiscard]] static qint64 nowMs() { return now().toMSecsSinceEpoch(); }
    [[nodiscard]] static QDateTime nowLocal() { return now().toLocalTime(); }
    // An empty function restores the real clock.
    static void setSourceForTesting(std::function<QDateTime()> source);

  private:
    static inline std::function<QDateTime()> s_source;
};
