/*
 * Keeps the PIN lock as three flags in memory, backed by settings in LocalStore. The constructor
 * restores them; a change of PIN or biometrics is written to the settings first and then goes
 * through setState(), which signals QML. verifyPin() only compares, so the caller has to follow a
 * match with unlock(). onBackground() and onResume() work as a pair around one timestamp. Whether
 * the lock is engaged is not stored, so each start derives it afresh.
 */
#include "core/security/app_lock/app_lock_controller.h"

#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/platform/biometrics.h"
#include "core/utils/device_clock.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace {

QString key(std::string_view name) {
    return SettingsKeys::key(name);
}

const QString kTrue = QStringLiteral("true");

}  // namespace

AppLockController::AppLockController(QObject *parent) : QObject(parent) {
    try {
        // A lock whose hash went missing counts as off: no PIN could open it.
        const bool on = LocalStore::getSetting(key(SettingsKeys::appLockEnabled)) == kTrue &&
                        LocalStore::getSetting(key(SettingsKeys::appLockHash)).has_value();
        const bool bio =
            on && LocalStore::getSetting(key(SettingsKeys::appLockBiometrics)) == kTrue;
        // The order is enabled, biometrics, locked: a lock that is on begins locked, and
        // biometrics without a lock reads as off.
        m_state = {on, bio, on};
    } catch (const std::exception& e) {
        // Only before the store is open (a view built on its own): no lock to restore.
        qCDebug(lcSecurity).noquote() << "app lock settings unreadable:" << e.what();
    }
}

AppLockController *AppLockController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(appLockProvider());
}

void AppLockController::setState(AppLockState state) {
    // One signal serves all three properties, so an unchanged state must not emit it.
    if (state == m_state) return;
    m_state = state;
    emit stateChanged();
}

void AppLockController::enable(const QString& pin) {
    const QString salt = newSalt();
    LocalStore::setSetting(key(SettingsKeys::appLockSalt), salt);
    LocalStore::setSetting(key(SettingsKeys::appLockHash), hashPin(pin, salt));
    // Written last: a first enable() that stops before this line leaves a lock the constructor
    // reads as off.
    LocalStore::setSetting(key(SettingsKeys::appLockEnabled), kTrue);
    // The empty optional keeps the biometrics flag, and false leaves the user unlocked right after
    // choosing a PIN.
    setState(m_state.copyWith(true, std::nullopt, false));
}

void AppLockController::disable() {
    for (const auto name : {SettingsKeys::appLockEnabled, SettingsKeys::appLockSalt,
                            SettingsKeys::appLockHash, SettingsKeys::appLockBiometrics}) {
        LocalStore::setSetting(key(name), std::nullopt);
    }
    m_backgroundAt.reset();
    setState({false, false, false});
}

void AppLockController::setBiometrics(bool on) {
    LocalStore::setSetting(key(SettingsKeys::appLockBiometrics),
                           on ? std::optional<QString>(kTrue) : std::nullopt);
    setState(m_state.copyWith(std::nullopt, on));
}

bool AppLockController::verifyPin(const QString& pin) const {
    const auto salt = LocalStore::getSetting(key(SettingsKeys::appLockSalt));
    const auto hash = LocalStore::getSetting(key(SettingsKeys::appLockHash));
    if (!salt || !hash) return false;
    return hashPin(pin, *salt) == *hash;
}

AppLockState AppLockController::unlock() {
    setState(m_state.copyWith(std::nullopt, std::nullopt, false));
    return m_state;
}

void AppLockController::onBackground() {
    if (!m_state.enabled) return;
    m_backgroundAt = DeviceClock::now();
}

void AppLockController::onResume() {
    if (!m_state.enabled || m_state.locked) return;
    // Takes the time and clears it together, so a second resume with no onBackground() in between
    // cannot lock on an old time.
    const auto since = std::exchange(m_backgroundAt, std::nullopt);
    if (!since) return;
    // Exactly 45 s away does not lock.
    if (since->msecsTo(DeviceClock::now()) > kRelockAfterMs)
        setState(m_state.copyWith(std::nullopt, std::nullopt, true));
}

// The reason is taken by value because the coroutine may outlive the caller's string.
QCoro::Task<bool> AppLockController::authenticate(QString reason) {
    try {
        co_return co_await biometricsProvider().authenticate(std::move(reason));
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> AppLockController::biometricsAvailable() {
    try {
        auto& platform = biometricsProvider();
        if (!co_await platform.isDeviceSupported()) co_return false;
        if (!co_await platform.canCheckBiometrics()) co_return false;
        co_return co_await platform.enrolledCount() > 0;
    } catch (...) {
        co_return false;
    }
}

QString AppLockController::hashPin(const QString& pin, const QString& salt) {
    // The salt, a colon and the PIN are hashed as UTF-8, and the result is 64 hex digits. A change
    // to this layout makes verifyPin() reject the PINs already stored.
    const QByteArray text = (salt + QLatin1Char(':') + pin).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

QString AppLockController::newSalt() {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    // Four 32-bit words give 16 random bytes, which Base64 turns into 24 characters including
    // padding.
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), 16);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

AppLockController& appLockProvider() {
    static std::unique_ptr<AppLockController> slot;
    return Providers::instance(slot, [] { return std::make_unique<AppLockController>(nullptr); });
}

#include "moc_app_lock_controller.cpp"
