/*
 * Answers from public fields that a test may change between calls, and is the current biometrics
 * from construction to destruction. A held prompt suspends on the answered signal.
 */
#include "support/fake_biometrics.h"

#include <QCoroSignal>

#include <stdexcept>

FakeBiometrics::FakeBiometrics() {
    Biometrics::setCurrent(this);
}

FakeBiometrics::~FakeBiometrics() {
    Biometrics::setCurrent(nullptr);
}

QCoro::Task<bool> FakeBiometrics::isDeviceSupported() {
    if (throws) throw std::runtime_error("biometrics failed");
    co_return supported;
}

QCoro::Task<bool> FakeBiometrics::canCheckBiometrics() {
    if (throws) throw std::runtime_error("biometrics failed");
    co_return canCheck;
}

QCoro::Task<int> FakeBiometrics::enrolledCount() {
    if (throws) throw std::runtime_error("biometrics failed");
    co_return enrolled;
}

QCoro::Task<bool> FakeBiometrics::authenticate(QString reason) {
    // Noted before the throw, so a failing prompt is listed too.
    prompts.append(reason);
    if (throws) throw std::runtime_error("biometrics failed");
    if (!holdPrompt) co_return passes;
    // Set before suspending, so a test can wait for promptOpen() before it calls release().
    m_open = true;
    const bool answer = co_await qCoro(this, &FakeBiometrics::answered);
    m_open = false;
    co_return answer;
}
