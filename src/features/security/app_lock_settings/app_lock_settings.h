#pragma once

#include "core/screens/record_form_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

// The app-lock sheet: switching the PIN lock, changing the PIN and allowing
// biometrics. The PIN sheets are opened by the view on pinRequested and
// answered through answerPin. Switches only show AppLockState: it changes
// when an action completes, never on the click itself. Each action is a save
// into the app lock's settings that leaves the sheet open.
class AppLockSettingsFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(bool biometrics READ biometrics NOTIFY stateChanged)
    Q_PROPERTY(bool biometricsAvailable READ biometricsAvailable WRITE setBiometricsAvailable NOTIFY
                   biometricsAvailableChanged)
    Q_PROPERTY(bool showBiometrics READ showBiometrics NOTIFY stateChanged)

  public:
    static constexpr int kPinLength = 4;

    explicit AppLockSettingsFormController(QObject *parent = nullptr);

    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool biometrics() const;
    [[nodiscard]] bool biometricsAvailable() const { return m_biometricsAvailable; }
    void setBiometricsAvailable(bool available);
    [[nodiscard]] bool showBiometrics() const { return enabled() && m_biometricsAvailable; }
    // The rows; a tap while another action runs is ignored.
    Q_INVOKABLE void toggleEnabled();
    Q_INVOKABLE void changePin();
    Q_INVOKABLE void toggleBiometrics();
    // A PIN sheet closed: the PIN, or undefined when dismissed.
    Q_INVOKABLE void answerPin(const QVariant& pin);

    QCoro::Task<void> toggleEnabledTask();
    QCoro::Task<void> changePinTask();
    QCoro::Task<void> toggleBiometricsTask();

    // One PIN sheet; none when dismissed.
    QCoro::Task<std::optional<QString>> askPin(QString titleKey);
    // Two PIN sheets that must agree; none otherwise.
    QCoro::Task<std::optional<QString>> askNewPin();
    // True only when the current PIN was typed.
    QCoro::Task<bool> verify();

  signals:
    void stateChanged();
    void biometricsAvailableChanged();
    // Open a PIN sheet with this title; answer with answerPin.
    void pinRequested(const QString& title);
    void pinAnswered();

  private:
    // Every value the sheet sets is checked by the PIN sheets it asks.
    [[nodiscard]] const char *refusal() const override { return nullptr; }
    // The steps of each action, busy all along.
    QCoro::Task<Written> switchLock();
    QCoro::Task<Written> replacePin();
    QCoro::Task<Written> allowBiometrics();

    bool m_biometricsAvailable = false;
    // The answer of the open PIN sheet, kept until the asking step takes it.
    std::optional<std::optional<QString>> m_answer;
};

// The PIN sheet's rules: exactly four digits close it. Its save writes
// nothing: the sheet closes with the PIN for the step that asked.
class PinPromptFormController : public RecordFormController {
    Q_OBJECT
    QML_ELEMENT

  public:
    explicit PinPromptFormController(QObject *parent = nullptr);

    [[nodiscard]] Q_INVOKABLE static bool complete(const QString& text);
    // "common.next": true when the sheet may close with text, otherwise
    // failed with the length key.
    Q_INVOKABLE bool next(const QString& text);

  private:
    [[nodiscard]] const char *refusal() const override;

    // The text next() was given, for refusal().
    QString m_text;
};
