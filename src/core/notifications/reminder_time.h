#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// The time of day at which due-date reminders arrive.
struct ReminderTime {
    int hour = 9;
    int minute = 0;

    // "HH:MM".
    [[nodiscard]] QString encode() const;
    // "H:M" with hour 0..23 and minute 0..59; anything else gives 9:00.
    [[nodiscard]] static ReminderTime decode(const std::optional<QString>& text);

    bool operator==(const ReminderTime&) const = default;
};

inline size_t qHash(const ReminderTime& time, size_t seed = 0) {
    return qHashMulti(seed, time.hour, time.minute);
}
