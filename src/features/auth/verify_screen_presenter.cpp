/*
 * Confirms an e-mail address by code and requests new codes. open() reads m_resendOnOpen once, so
 * the flag must be set before it; either path leads to startCooldown(), but the one through
 * resendTask() only when the request succeeded.
 */
#include "features/auth/verify_screen_presenter.h"

#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/session/session.h"

#include <QPointer>

void VerifyScreenPresenter::setResendOnOpen(bool resend) {
    if (resend == m_resendOnOpen) return;
    m_resendOnOpen = resend;
    emit resendOnOpenChanged();
}

void VerifyScreenPresenter::open() {
    ScreenCall::start(this, openTask(), "verification code request");
}

QCoro::Task<void> VerifyScreenPresenter::openTask() {
    if (m_resendOnOpen)
        co_await resendTask();
    else
        startCooldown();
}

// Failures of verify() are not caught here but reach whoever awaits the task.
QCoro::Task<void> VerifyScreenPresenter::sendCode(QString code) {
    co_await sessionProvider().verify(email(), code);
}

QCoro::Task<void> VerifyScreenPresenter::resendTask() {
    const auto sent =
        co_await ScreenCall::run(this, [this] { return sessionProvider().resend(email()); },
                                 {.what = "verification code request"});
    // Both branches below use members, so a presenter that has gone must stop here.
    if (sent.gone()) co_return;
    // A refused request leaves the count standing at 90: no code came.
    if (!sent)
        setError(authErrorMessage(sent.failure()));
    else
        startCooldown();
}

#include "moc_verify_screen_presenter.cpp"
