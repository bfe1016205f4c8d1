/*
 * Confirms a sign-in with its second-factor code, and gets a new code by repeating the login with
 * the same e-mail and password. For that repeat, the failure two_factor_required means a code was
 * sent, while success means none is needed and the user is signed in.
 */
#include "features/auth/two_factor_screen_presenter.h"

#include "core/api/api_exception.h"
#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"

#include <QPointer>

void TwoFactorScreenPresenter::setPassword(const QString& password) {
    if (password == m_password) return;
    m_password = password;
    emit passwordChanged();
}

// Taken by value so the coroutine frame owns the code; a failure passes on to the awaiting caller.
QCoro::Task<void> TwoFactorScreenPresenter::sendCode(QString code) {
    co_await sessionProvider().loginVerify(email(), m_password, code);
}

QCoro::Task<void> TwoFactorScreenPresenter::resendTask() {
    const auto again = co_await ScreenCall::run(
        this, [this] { return sessionProvider().login(email(), m_password); },
        {.what = "second-factor code request"});
    if (again) {
        // The server stopped asking for a second factor.
        syncEngineProvider().requestSync();
        // The sync is requested either way; only the signal needs the presenter to be still there.
        if (!again.gone()) emit signedIn();
        co_return;
    }
    if (again.gone()) co_return;
    // A new code is on its way; the banner keeps what it showed.
    if (const ApiException *e = again.apiFailure();
        e && e->message() == QLatin1String("two_factor_required"))
        startCooldown();
    else
        setError(authErrorMessage(again.failure()));
}

#include "moc_two_factor_screen_presenter.cpp"
