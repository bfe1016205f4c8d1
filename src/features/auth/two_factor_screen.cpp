/*
 * Sends the second-factor code, and gets a new one by repeating the sign-in with the stored e-mail
 * and password. The answer hoped for there is a failure, two_factor_required, which restarts the
 * cool-down.
 */
#include "features/auth/two_factor_screen.h"

#include "core/api/api_exception.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "features/auth/auth_common.h"

#include <QPointer>

void TwoFactorScreenState::setPassword(const QString& password) {
    if (password == m_password) return;
    m_password = password;
    emit passwordChanged();
}

QCoro::Task<void> TwoFactorScreenState::sendCode(QString code) {
    co_await sessionProvider().loginVerify(email(), m_password, code);
}

QCoro::Task<void> TwoFactorScreenState::resendTask() {
    // The screen may be destroyed during the await, so members and signals are used afterwards
    // only while self is set.
    QPointer<TwoFactorScreenState> self(this);
    std::exception_ptr failure;
    try {
        co_await sessionProvider().login(email(), m_password);
    } catch (...) {
        // Stored rather than handled here, so that the self check comes before any use of members.
        failure = std::current_exception();
    }
    if (!failure) {
        // The server stopped asking for a second factor.
        syncEngineProvider().requestSync();
        if (self) emit signedIn();
        co_return;
    }
    if (!self) co_return;
    try {
        // Rethrown only to choose a handler by type.
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        // A new code is on its way; the banner keeps what it showed.
        if (e.message() == QLatin1String("two_factor_required"))
            startCooldown();
        else
            setError(authErrorMessage(e));
    } catch (...) {
        setError(authErrorMessage(std::current_exception()));
    }
}
