/*
 * Runs the password reset in two steps: submit() picks the request by m_codeSent, which the first
 * successful code request sets and nothing here clears. Both tasks check their input before
 * setBusy(true), await the session call through ScreenCall::run, and touch no member once gone()
 * is true. The busy flag is shared, so neither request starts while the other runs.
 */
#include "features/auth/forgot_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/session/session.h"
#include "core/utils/digits.h"

// Writes the three together and signals once, even when no value differs.
void ForgotScreenPresenter::setFields(const QString& email, const QString& code,
                                      const QString& newPassword) {
    m_email = email;
    m_code = code;
    m_newPassword = newPassword;
    emit fieldsChanged();
}

void ForgotScreenPresenter::toggleObscure() {
    m_obscure = !m_obscure;
    emit obscureChanged();
}

void ForgotScreenPresenter::submit() {
    ScreenCall::start(this, m_codeSent ? resetTask() : sendCodeTask(), "password reset");
}

void ForgotScreenPresenter::sendCode() {
    ScreenCall::start(this, sendCodeTask(), "reset code request");
}

QCoro::Task<void> ForgotScreenPresenter::sendCodeTask() {
    if (busy()) co_return;
    // Only the presence of an @ is asked for, so "a@" goes on to the request.
    if (!m_email.contains(u'@')) {
        setError(Localization::text("auth.invalid_email"));
        co_return;
    }
    setBusy(true);
    setError({});
    const auto sent = co_await ScreenCall::run(
        this, [this] { return sessionProvider().forgot(m_email.trimmed()); },
        {.what = "reset code request"});
    if (sent.gone()) co_return;
    // A resend finds m_codeSent already true, so codeSentChanged fires on the first success only;
    // a failed resend leaves the second step open.
    if (!sent) {
        setError(authErrorMessage(sent.failure()));
    } else if (!m_codeSent) {
        m_codeSent = true;
        emit codeSentChanged();
    }
    setBusy(false);
}

QCoro::Task<void> ForgotScreenPresenter::resetTask() {
    if (busy()) co_return;
    // Codes typed with Persian or Arabic-Indic digits are the same code.
    const QString code = Digits::toLatin(m_code.trimmed());
    if (code.size() != kCodeLength) {
        setError(Localization::text("auth.invalid_code"));
        co_return;
    }
    if (m_newPassword.size() < kMinPasswordLength) {
        setError(Localization::text("auth.weak_password"));
        co_return;
    }
    setBusy(true);
    setError({});
    const auto reset = co_await ScreenCall::run(
        this,
        [&] { return sessionProvider().resetPassword(m_email.trimmed(), code, m_newPassword); },
        {.what = "password reset"});
    if (reset.gone()) co_return;
    if (!reset) {
        setError(authErrorMessage(reset.failure()));
    } else {
        // Taken before the first emit, while the object surely exists, and tested after each of
        // the two signals.
        QPointer<ForgotScreenPresenter> self(this);
        // Shown while this page still stands; it lands over the home shell.
        emit done(QStringLiteral("auth.reset_done"));
        if (!self) co_return;
        emit resetDone();
        // Whoever hears the signal may take this screen away.
        if (!self) co_return;
    }
    setBusy(false);
}

#include "moc_forgot_screen_presenter.cpp"
