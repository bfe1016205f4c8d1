#pragma once

#include <QCoroTask>
#include <QString>

// The device's local authentication (fingerprint, face, or the device
// passcode as a fallback). Every call may throw; callers turn failures into
// "no".
class Biometrics {
  public:
    virtual ~Biometrics() = default;

    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<int> enrolledCount() = 0;
    // One system prompt with the reason text; true when the user passed.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;

    // nullptr restores the platform's. The caller keeps ownership.
    static void setCurrent(Biometrics *biometrics);

  private:
    friend Biometrics& biometricsProvider();
    static inline Biometrics *s_current = nullptr;
};

// The seam in use: the platform's unless a test set another.
Biometrics& biometricsProvider();

// Desktop Linux offers no local-authentication service that an application
// can ask, so the device reports itself unsupported and every prompt fails.
class UnavailableBiometrics final : public Biometrics {
  public:
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<int> enrolledCount() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};
