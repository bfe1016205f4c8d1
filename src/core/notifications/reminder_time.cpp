/*
 * Converts a reminder time to and from its text, with 9:00 standing in for unusable input.
 */
#include "core/notifications/reminder_time.h"

#include <QStringList>

QString ReminderTime::encode() const {
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

ReminderTime ReminderTime::decode(const std::optional<QString>& text) {
    if (!text) return {};
    const QStringList parts = text->split(QLatin1Char(':'));
    if (parts.size() != 2) return {};
    bool hourOk = false;
    bool minuteOk = false;
    const int h = parts[0].toInt(&hourOk);
    const int m = parts[1].toInt(&minuteOk);
    // "7:5" is accepted and encodes as "07:05"; "24:00" and ":30" fall back.
    if (!hourOk || !minuteOk || h < 0 || h > 23 || m < 0 || m > 59) return {};
    return {h, m};
}
