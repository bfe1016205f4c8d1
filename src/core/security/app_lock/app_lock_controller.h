#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

class QQmlEngine;
class QJSEngine;

struct AppLockState {
    bool enabled = false;
    bool biometrics = false;
    bool locked = false;

    [[nodiscard]] AppLockState copyWith(std::optional<bool> newEnabled = std::nullopt,
                                        std::optional<bool> newBiometrics = std::nullopt,
                                        std::optional<bool> newLocked = std::nullopt) const {
        return {newEnabled.value_or(enabled), newBiometrics.value_or(biometrics),
                newLocked.value_or(locked)};
    }
    bool operator==(const AppLockState&) const = default;
};

// The 4-digit PIN lock. Only a salted SHA-256 of the PIN is stored; the lock
// engages at every start while it is on and again after more than 45 s in
// the background. It survives sign-out.
class AppLockController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(bool biometrics READ biometrics NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)

  public:
    static constexpr qint64 kRelockAfterMs = 45'000;

    // Reads the settings: a lock that is on starts locked.
    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit AppLockController(QObject *parent);
    static AppLockController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const AppLockState& state() const { return m_state; }
    [[nodiscard]] bool enabled() const { return m_state.enabled; }
    [[nodiscard]] bool biometrics() const { return m_state.biometrics; }
    [[nodiscard]] bool locked() const { return m_state.locked; }

    // A new salt every time; also how the PIN is changed.
    void enable(const QString& pin);
    void disable();
    void setBiometrics(bool on);
    [[nodiscard]] Q_INVOKABLE bool verifyPin(const QString& pin) const;
    AppLockState unlock();
    Q_INVOKABLE void unlockNow() { unlock(); }

    // The window was minimised or hidden / came back.
    Q_INVOKABLE void onBackground();
    Q_INVOKABLE void onResume();

    // The platform's prompt; failures answer false.
    static QCoro::Task<bool> authenticate(QString reason);
    // Supported, able to check, and at least one biometric enrolled.
    static QCoro::Task<bool> biometricsAvailable();

    [[nodiscard]] static QString hashPin(const QString& pin, const QString& salt);
    [[nodiscard]] static QString newSalt();

  signals:
    void stateChanged();

  private:
    void setState(AppLockState state);

    AppLockState m_state;
    std::optional<QDateTime> m_backgroundAt;
};

AppLockController& appLockProvider();
