/*
 * Confirms an e-mail address by code. Opening either requests a code or just starts the cool-down,
 * as m_resendOnOpen says; set the flag before open(), which reads it once.
 */
#include "features/auth/verify_screen.h"

#include "core/session/session.h"
#include "features/auth/auth_common.h"

#include <QPointer>

void VerifyScreenState::setResendOnOpen(bool resend) {
    if (resend == m_resendOnOpen) return;
    m_resendOnOpen = resend;
    emit resendOnOpenChanged();
}

void VerifyScreenState::open() {
    runDetached(openTask(), "verification code request");
}

QCoro::Task<void> VerifyScreenState::openTask() {
    // With the flag set, the count starts only after resendTask() has succeeded.
    if (m_resendOnOpen)
        co_await resendTask();
    else
        startCooldown();
}

QCoro::Task<void> VerifyScreenState::sendCode(QString code) {
    co_await sessionProvider().verify(email(), code);
}

QCoro::Task<void> VerifyScreenState::resendTask() {
    // Watches for the screen being destroyed during the await; the failure is stored until that is
    // known.
    QPointer<VerifyScreenState> self(this);
    std::exception_ptr failure;
    try {
        co_await sessionProvider().resend(email());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    // A refused request leaves the count standing at 90: no code came.
    if (failure)
        setError(authErrorMessage(failure));
    else
        startCooldown();
}
