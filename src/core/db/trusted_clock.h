#pragma once

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <optional>

// The time that stamps local changes: the device time, but never earlier
// than the newest server time seen (kept across runs in "max_server_ms").
class TrustedClock {
  public:
    // Restores the newest server time from the settings; after LocalStore::init.
    static void init();
    // Takes a server time in ms from a reply. Anything but a positive number
    // is ignored; a time beyond the range of dates throws std::out_of_range.
    // A write failure of the setting throws too; the new time is in force already.
    static void observeServerMs(const nlohmann::ordered_json& value);
    [[nodiscard]] static QDateTime now();
    [[nodiscard]] static qint64 nowMs() { return now().toMSecsSinceEpoch(); }

    // The largest instant a date may hold: 100,000,000 days after the epoch.
    static constexpr qint64 kMaxMs = 8'640'000'000'000'000;

    static void resetForTesting() { s_maxServer.reset(); }

  private:
    static inline std::optional<QDateTime> s_maxServer;
};
