/*
 * Collects PIN digits from the on-screen pad or a keyboard and unlocks the app when the PIN is
 * right or a biometric prompt passes. press gathers digits in m_pin and submits by itself at
 * kPinLength; a wrong PIN empties it and sets m_error, which message turns into text. prepare
 * checks for biometrics and opens the prompt at once if it can. forgetPin is the way out without a
 * PIN: it signs out and then removes the lock.
 */
#include "features/security/lock_screen/lock_screen_presenter.h"

#include "core/api/api_client.h"
#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/session.h"
#include "core/utils/formats.h"
#include "core/utils/haptics.h"

LockScreenPresenter::LockScreenPresenter(QObject *parent) : QObject(parent) {
    connect(&localizationProvider(), &Localization::languageChanged, this,
            &LockScreenPresenter::keyLabelsChanged);
}

// The index of each label is its digit, 0 to 9.
QStringList LockScreenPresenter::keyLabels() const {
    QStringList labels;
    for (int digit = 0; digit <= 9; ++digit)
        labels << Formats::faDigitsIfFa(QString::number(digit));
    return labels;
}

QString LockScreenPresenter::message() const {
    return localizationProvider().t(m_error ? QStringLiteral("security.wrong_pin")
                                            : QStringLiteral("security.enter_pin"));
}

void LockScreenPresenter::prepare() {
    ScreenCall::start(this,
                      [this, guard = QPointer(this)]() -> QCoro::Task<void> {
                          // The presenter may be gone by the time this body runs, so the guard is
                          // tested before this is used.
                          if (guard) co_await prepareBiometrics();
                      },
                      {.what = "preparing biometrics"});
}

QCoro::Task<void> LockScreenPresenter::prepareBiometrics() {
    if (!appLockProvider().biometrics()) co_return;
    QPointer<LockScreenPresenter> self(this);
    const bool available = co_await AppLockController::biometricsAvailable();
    if (!self) co_return;
    // Availability is announced before the prompt opens, so the view is up to date while it shows.
    if (available != m_bioAvailable) {
        m_bioAvailable = available;
        emit bioChanged();
    }
    if (available) co_await runBiometricPrompt();
}

void LockScreenPresenter::promptBiometrics() {
    ScreenCall::start(this,
                      [guard = QPointer(this)]() -> QCoro::Task<void> {
                          if (guard) co_await guard->runBiometricPrompt();
                      },
                      {.what = "biometric unlock"});
}

QCoro::Task<void> LockScreenPresenter::runBiometricPrompt() {
    // A second tap while the prompt is open is ignored.
    if (m_bioBusy) co_return;
    // Set before the first wait, so a second call finds it and returns.
    m_bioBusy = true;
    emit bioChanged();
    QPointer<LockScreenPresenter> self(this);
    const bool passed = co_await AppLockController::authenticate(
        localizationProvider().t(QStringLiteral("security.biometric_reason")));
    // If the screen went away during the prompt, even a passed check no longer unlocks.
    if (!self) co_return;
    m_bioBusy = false;
    emit bioChanged();
    if (passed) appLockProvider().unlock();
}

void LockScreenPresenter::press(int digit) {
    if (digit < 0 || digit > 9 || m_pin.size() >= kPinLength) return;
    Haptics::tick();
    // The first digit after a wrong PIN takes the error message away.
    setError(false);
    // Stored as an ASCII digit whichever script was typed or shown, so a Persian five is kept as
    // "5".
    m_pin.append(QChar(u'0' + digit));
    emit pinChanged();
    if (m_pin.size() == kPinLength) submit();
}

void LockScreenPresenter::backspace() {
    if (m_pin.isEmpty()) return;
    m_pin.chop(1);
    emit pinChanged();
}

bool LockScreenPresenter::typeKey(int key, int modifiers, const QString& text) {
    // Shortcuts type nothing, yet every path returns true, for ignored keys too.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    if (key == Qt::Key_Backspace) {
        backspace();
    } else if (text.size() == 1) {
        // digitValue reads Persian and Arabic-Indic digits as well.
        const int digit = text.at(0).digitValue();
        // digitValue gives -1 for anything that isn't a digit, so letters are dropped here.
        if (digit >= 0) press(digit);
    }
    return true;
}

void LockScreenPresenter::submit() {
    if (appLockProvider().verifyPin(m_pin)) {
        // The dots stay full: the screen goes away with the lock.
        Haptics::success();
        appLockProvider().unlock();
        return;
    }
    Haptics::tick();
    setError(true);
    // press ignores digits once kPinLength is reached, so the PIN has to be emptied before another
    // try.
    m_pin.clear();
    emit pinChanged();
}

void LockScreenPresenter::setError(bool error) {
    if (error == m_error) return;
    m_error = error;
    emit errorChanged();
}

void LockScreenPresenter::forgetPin() {
    ScreenCall::start(this, signOutForgottenPin(), "sign-out after a forgotten PIN");
}

QCoro::Task<void> LockScreenPresenter::signOutForgottenPin() {
    // Nothing may leave this device signed in with the lock off, even for a
    // moment: the local sign-out and the data go first, then the lock. The
    // request carries the token, so it is put together before the token is
    // cleared; its answer is never waited for (the server may not answer).
    ApiClient::Options options;
    options.deadline = SessionController::kLogoutTimeout;
    // A QCoro task starts running when it is created, not when it is awaited, so this line has to
    // stay ahead of the logout.
    QCoro::Task<Json> tellServer =
        apiClientProvider().post(QStringLiteral("auth/logout"), std::nullopt, options);
    // Awaited, so the lock is still on until the local sign-out has finished.
    co_await sessionProvider().logout(false);
    appLockProvider().disable();
    // Started without an owner, as this screen may close once the lock is off.
    ScreenCall::start(nullptr, std::move(tellServer), "sign-out request");
}

#include "moc_lock_screen_presenter.cpp"
