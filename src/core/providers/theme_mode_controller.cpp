/*
 * Keeps the chosen theme mode in memory and mirrors it as a name in the local settings. The
 * constructor loads it and set() signals a change before saving it. Storage exceptions are logged
 * and not passed on, so the mode in memory holds either way.
 */
#include "core/providers/theme_mode_controller.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

ThemeModeController::ThemeModeController(QObject *parent) : QObject(parent) {
    try {
        // A missing setting becomes an empty name, which fromName() maps to System. If the read
        // throws, m_mode keeps its initial System.
        m_mode = fromName(
            LocalStore::getSetting(SettingsKeys::key(SettingsKeys::themeMode)).value_or(QString()));
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "theme mode read failed:" << e.what();
    }
}

ThemeModeController *ThemeModeController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(themeModeProvider());
}

QString ThemeModeController::nameOf(Mode mode) {
    switch (mode) {
        case Mode::Light:
            return QStringLiteral("light");
        case Mode::Dark:
            return QStringLiteral("dark");
        case Mode::System:
            break;
    }
    return QStringLiteral("system");
}

// The match is case-sensitive: "Dark" gives System.
ThemeModeController::Mode ThemeModeController::fromName(const QString& name) {
    if (name == QLatin1String("light")) return Mode::Light;
    if (name == QLatin1String("dark")) return Mode::Dark;
    return Mode::System;
}

void ThemeModeController::set(Mode mode) {
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    // Outside the change test, so picking the current mode again repeats the save, for instance
    // after one that failed.
    try {
        LocalStore::setSetting(SettingsKeys::key(SettingsKeys::themeMode), nameOf(mode));
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "theme mode save failed:" << e.what();
    }
}

ThemeModeController& themeModeProvider() {
    static std::unique_ptr<ThemeModeController> slot;
    return Providers::instance(slot, [] { return std::make_unique<ThemeModeController>(nullptr); });
}

#include "moc_theme_mode_controller.cpp"
