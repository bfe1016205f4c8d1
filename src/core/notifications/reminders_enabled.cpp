/*
 * Keeps the reminder switch in memory and in the local settings, and cancels planned notifications
 * when it is turned off. One shared instance serves both C++ and QML. Turning it on plans nothing
 * here.
 */
#include "core/notifications/reminders_enabled.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/notifications/reminders.h"
#include "core/screens/screen_call.h"
#include "core/utils/provider_registry.h"

namespace {
std::unique_ptr<RemindersEnabled> s_remindersEnabled;
}

RemindersEnabled::RemindersEnabled(QObject *parent) : QObject(parent) {
    m_enabled = LocalStore::getSetting(SettingsKeys::key(SettingsKeys::remindersEnabled)) !=
                QStringLiteral("false");
}

RemindersEnabled& remindersEnabledProvider() {
    // The constructor is private, so std::make_unique could not reach it; this function is a
    // friend.
    return Providers::instance(
        s_remindersEnabled, [] { return std::unique_ptr<RemindersEnabled>(new RemindersEnabled); });
}

RemindersEnabled *RemindersEnabled::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(remindersEnabledProvider());
}

QCoro::Task<void> RemindersEnabled::set(bool on) {
    if (on != m_enabled) {
        // Changed before the signal, so handlers read the new value.
        m_enabled = on;
        emit enabledChanged();
    }
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::remindersEnabled),
                           on ? QStringLiteral("true") : QStringLiteral("false"));
    // Runs even if the switch was already off.
    if (!on) co_await Reminders::cancelAll();
}

void RemindersEnabled::setEnabled(bool on) {
    ScreenCall::start(this, set(on), "reminder switch");
}

void RemindersEnabled::markPrompted() {
    LocalStore::setSetting(SettingsKeys::key(SettingsKeys::remindersPermissionAsked),
                           QStringLiteral("true"));
}

bool RemindersEnabled::shouldPrompt() {
    // A setting that was never stored also means the question is still open.
    return LocalStore::getSetting(SettingsKeys::key(SettingsKeys::remindersPermissionAsked)) !=
           QStringLiteral("true");
}

#include "moc_reminders_enabled.cpp"
