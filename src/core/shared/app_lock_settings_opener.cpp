/*
 * Learns in a coroutine whether biometrics are available and reports the answer through ready; a
 * guarded pointer covers the opener being destroyed during the wait.
 */
#include "core/shared/app_lock_settings_opener.h"

#include "core/screens/screen_call.h"
#include "core/security/app_lock/app_lock_controller.h"

#include <QPointer>

void AppLockSettingsOpener::open() {
    ScreenCall::start(this, openTask(), "opening the app-lock settings");
}

QCoro::Task<void> AppLockSettingsOpener::openTask() {
    QPointer<AppLockSettingsOpener> self(this);
    const bool available = co_await AppLockController::biometricsAvailable();
    if (self) emit ready(available);
}

#include "moc_app_lock_settings_opener.cpp"
