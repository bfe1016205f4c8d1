/*
 * Hands out one shared provider by reference: whichever setCurrent installed last, or else a
 * function-local static whose coroutines finish at once with false or zero.
 */
#include "core/platform/biometrics.h"

Biometrics& biometricsProvider() {
    static UnavailableBiometrics platform;
    return Biometrics::s_current ? *Biometrics::s_current : platform;
}

void Biometrics::setCurrent(Biometrics *biometrics) {
    s_current = biometrics;
}

QCoro::Task<bool> UnavailableBiometrics::isDeviceSupported() {
    co_return false;
}

QCoro::Task<bool> UnavailableBiometrics::canCheckBiometrics() {
    co_return false;
}

QCoro::Task<int> UnavailableBiometrics::enrolledCount() {
    co_return 0;
}

QCoro::Task<bool> UnavailableBiometrics::authenticate(QString) {
    co_return false;
}
