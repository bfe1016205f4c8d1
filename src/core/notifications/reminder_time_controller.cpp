/*
 * Holds the reminder time in memory and writes it through to the local settings. The stored value
 * is read once, at construction; after that the member is what readers see, and changes go through
 * set().
 */
#include "core/notifications/reminder_time_controller.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

namespace {
std::unique_ptr<ReminderTimeController> s_timeController;
}

ReminderTimeController::ReminderTimeController(QObject *parent)
    : QObject(parent)
    , m_time(ReminderTime::decode(
          LocalStore::getSetting(SettingsKeys::key(SettingsKeys::remindersTime)))) {}

ReminderTimeController& reminderTimeProvider() {
    return Providers::instance(s_timeController, [] {
        return std::unique_ptr<ReminderTimeController>(new ReminderTimeController);
    });
}

ReminderTimeController *ReminderTimeController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(reminderTimeProvider());
}

void ReminderTimeController::set(ReminderTime time) {
    if (!(time == m_time)) {
        m_time = time;
        emit timeChanged();
    }
    // Written even when the time is unchanged, so setting the same time again retries a write that
    // failed.
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::remindersTime), time.encode());
}

void ReminderTimeController::setTime(int hour, int minute) {
    // Out-of-range input is dropped here, since decode() would read it back as 9:00.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return;
    try {
        set({hour, minute});
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << "reminder time:" << e.what();
    }
}

#include "moc_reminder_time_controller.cpp"
