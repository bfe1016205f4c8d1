#pragma once

#include "core/platform/biometrics.h"

#include <QObject>
#include <QStringList>

// Biometrics on demand; installs itself while it lives. With holdPrompt set,
// authenticate() waits until release() answers the open prompt.
class FakeBiometrics final : public QObject, public Biometrics {
    Q_OBJECT

  public:
    FakeBiometrics();
    ~FakeBiometrics() override;

    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<int> enrolledCount() override;
    QCoro::Task<bool> authenticate(QString reason) override;

    // Answers a held prompt with `passed`.
    void release(bool passed) { emit answered(passed); }
    [[nodiscard]] bool promptOpen() const { return m_open; }

    bool supported = true;
    bool canCheck = true;
    int enrolled = 1;
    bool passes = true;
    bool throws = false;  // every call fails
    bool holdPrompt = false;
    QStringList prompts;  // the reason of every prompt

  signals:
    void answered(bool passed);

  private:
    bool m_open = false;
};
