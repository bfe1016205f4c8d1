/*
 * Runs the app-lock sheet's actions as coroutines that ask for PINs through signals and write the
 * outcome to the shared app lock. Each invokable starts a task that wraps its steps in the form's
 * save. A step that needs a PIN goes through askPin, which emits pinRequested and waits until
 * answerPin stores the reply in m_answer and emits pinAnswered. The form can be destroyed during
 * such a wait, so code that touches it afterwards checks a QPointer first.
 */
#include "features/security/app_lock_settings/app_lock_settings.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/security/app_lock/app_lock_controller.h"

#include <QCoroSignal>

namespace {

// Compares with the ASCII digits on purpose narrowly: "1234" passes, while "123", "12a4" and four
// Persian digits do not.
bool isPin(const QString& text) {
    if (text.size() != AppLockSettingsFormController::kPinLength) return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

}  // namespace

AppLockSettingsFormController::AppLockSettingsFormController(QObject *parent)
    : RecordFormController("app lock change", parent) {
    // The lock's state lives in the controller, so its signal is passed on to refresh the
    // properties read from there.
    connect(&appLockProvider(), &AppLockController::stateChanged, this,
            &AppLockSettingsFormController::stateChanged);
}

bool AppLockSettingsFormController::enabled() const {
    return appLockProvider().enabled();
}

bool AppLockSettingsFormController::biometrics() const {
    return appLockProvider().biometrics();
}

void AppLockSettingsFormController::setBiometricsAvailable(bool available) {
    if (available == m_biometricsAvailable) return;
    m_biometricsAvailable = available;
    emit biometricsAvailableChanged();
    // showBiometrics depends on this flag but notifies through stateChanged, so both signals are
    // needed.
    emit stateChanged();
}

void AppLockSettingsFormController::toggleEnabled() {
    ScreenCall::start(this, toggleEnabledTask(), "switching the app lock");
}

void AppLockSettingsFormController::changePin() {
    ScreenCall::start(this, changePinTask(), "changing the PIN");
}

void AppLockSettingsFormController::toggleBiometrics() {
    ScreenCall::start(this, toggleBiometricsTask(), "switching biometrics");
}

QCoro::Task<void> AppLockSettingsFormController::toggleEnabledTask() {
    co_await saveWithTask([this] { return switchLock(); }, "switching the app lock");
}

QCoro::Task<void> AppLockSettingsFormController::changePinTask() {
    co_await saveWithTask([this] { return replacePin(); }, "changing the PIN");
}

QCoro::Task<void> AppLockSettingsFormController::toggleBiometricsTask() {
    // Only turning biometrics on asks for a check, so only that path goes through saveWithTask.
    if (!appLockProvider().biometrics()) {
        co_await saveWithTask([this] { return allowBiometrics(); }, "switching biometrics");
        co_return;
    }
    // Turning it off asks nothing and so never shows the form busy.
    if (busy()) co_return;
    // This call bypasses saveWithTask, which is why busy is tested by hand just above.
    ScreenCall::now(
        this, [] { appLockProvider().setBiometrics(false); },
        failingWithToast("switching biometrics"));
}

// Turning the lock on takes a new PIN typed twice; turning it off takes the current one. If either
// is not given, the lock stays as it was and the form still ends normally.
QCoro::Task<RecordFormController::Written> AppLockSettingsFormController::switchLock() {
    if (!appLockProvider().enabled()) {
        const auto pin = co_await askNewPin();
        if (pin) appLockProvider().enable(*pin);
    } else if (co_await verify()) {
        appLockProvider().disable();
    }
    co_return Written::StaysOpen;
}

QCoro::Task<RecordFormController::Written> AppLockSettingsFormController::replacePin() {
    QPointer<AppLockSettingsFormController> self(this);
    const bool verified = co_await verify();
    // The current PIN must be confirmed before a new one is asked for; a wrong or dismissed one
    // ends the action here.
    if (!self || !verified) co_return Written::StaysOpen;
    const auto pin = co_await askNewPin();
    if (pin) {
        // A new salt and hash replace the old ones.
        appLockProvider().enable(*pin);
        if (self) emit done(QStringLiteral("security.pin_changed"));
    }
    co_return Written::StaysOpen;
}

QCoro::Task<RecordFormController::Written> AppLockSettingsFormController::allowBiometrics() {
    const bool passed = co_await AppLockController::authenticate(
        Localization::text(QStringLiteral("security.biometric_reason")));
    // Nothing of the form is touched after the wait, so no QPointer is needed here.
    if (passed) appLockProvider().setBiometrics(true);
    co_return Written::StaysOpen;
}

void AppLockSettingsFormController::answerPin(const QVariant& pin) {
    // An undefined or null value becomes empty text, which isPin then turns down like any
    // malformed PIN.
    const QString text = pin.isValid() && !pin.isNull() ? pin.toString() : QString();
    // The outer optional says whether an answer came, the inner one whether it held a PIN. The
    // conditional yields an optional<QString>, so a dismissal still fills the outer one; assigning
    // a bare nullopt would clear it and look like no answer yet.
    m_answer = isPin(text) ? std::optional<QString>(text) : std::nullopt;
    emit pinAnswered();
}

QCoro::Task<std::optional<QString>> AppLockSettingsFormController::askPin(QString titleKey) {
    QPointer<AppLockSettingsFormController> self(this);
    // Must come before the signal: a view that answers during the emit has already set m_answer,
    // and clearing it afterwards would leave the step waiting for a pinAnswered that has passed.
    m_answer.reset();
    emit pinRequested(Localization::text(titleKey));
    // The view may answer at once (a test) or when its sheet closes.
    if (self && !m_answer) co_await qCoro(this, &AppLockSettingsFormController::pinAnswered);
    // self is tested first because m_answer goes away with the form.
    if (!self || !m_answer) co_return std::nullopt;
    std::optional<QString> pin = *m_answer;
    // Cleared once copied, so the PIN doesn't stay in the form.
    m_answer.reset();
    co_return pin;
}

QCoro::Task<std::optional<QString>> AppLockSettingsFormController::askNewPin() {
    QPointer<AppLockSettingsFormController> self(this);
    const auto first = co_await askPin(QStringLiteral("security.new_pin"));
    if (!first || !self) co_return std::nullopt;
    const auto second = co_await askPin(QStringLiteral("security.repeat_pin"));
    if (!second || !self) co_return std::nullopt;
    // Typing "1234" and then "1243" reports a mismatch and gives none, and the user has to start
    // the action again. Dismissing either sheet ends it without a message.
    if (*first == *second) co_return first;
    emit failed(QStringLiteral("security.pin_mismatch"));
    co_return std::nullopt;
}

QCoro::Task<bool> AppLockSettingsFormController::verify() {
    QPointer<AppLockSettingsFormController> self(this);
    const auto pin = co_await askPin(QStringLiteral("security.enter_pin"));
    if (!pin || !self) co_return false;
    // Only a wrong PIN reports a failure; a dismissed sheet returned false above without one.
    if (appLockProvider().verifyPin(*pin)) co_return true;
    emit failed(QStringLiteral("security.wrong_pin"));
    co_return false;
}

PinPromptFormController::PinPromptFormController(QObject *parent)
    : RecordFormController("PIN entry", parent) {}

bool PinPromptFormController::complete(const QString& text) {
    return isPin(text);
}

// nullptr means there is no objection; otherwise this is the localization key of the complaint.
const char *PinPromptFormController::refusal() const {
    return complete(m_text) ? nullptr : "security.pin_length";
}

bool PinPromptFormController::next(const QString& text) {
    // Stored before the save because refusal judges m_text, not the argument.
    m_text = text;
    // Nothing to write: the sheet hands the PIN to the step that asked.
    return saveWith([] { return Written::Saved; });
}

#include "moc_app_lock_settings.cpp"
