/*
 * Runs a password sign-in and sorts its outcome: success requests a sync, two API messages hand
 * over to another screen by signal, a disabled account becomes the session notice, and other
 * failures become the error text. The banner is computed from error and notice, so changes of
 * either are relayed as bannerChanged. Both are cleared before a request, but only once validate()
 * has passed.
 */
#include "features/auth/login_screen_presenter.h"

#include "core/api/api_exception.h"
#include "core/l10n/localization.h"
#include "core/providers/state_handles.h"
#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"

#include <QPointer>

LoginScreenPresenter::LoginScreenPresenter(QObject *parent) : AuthScreenPresenter(parent) {
    connect(this, &AuthScreenPresenter::errorChanged, this, &LoginScreenPresenter::bannerChanged);
    // With this as the receiver, Qt drops the connection when the presenter is destroyed, though
    // the notice controller lives on.
    connect(&sessionNoticeProvider(), &SessionNoticeController::noticeChanged, this,
            &LoginScreenPresenter::bannerChanged);
}

void LoginScreenPresenter::setEmail(const QString& email) {
    if (email == m_email) return;
    m_email = email;
    emit emailChanged();
}

void LoginScreenPresenter::setPassword(const QString& password) {
    if (password == m_password) return;
    m_password = password;
    emit passwordChanged();
}

// An error hides the notice; the notice shows again as soon as the error is empty.
QString LoginScreenPresenter::banner() const {
    if (!error().isEmpty()) return error();
    return sessionNoticeMessage(sessionNoticeProvider().notice());
}

void LoginScreenPresenter::toggleObscure() {
    m_obscure = !m_obscure;
    emit obscureChanged();
}

// Both messages are worked out on each call, so a corrected field loses its message at the next
// submit, not while typing. "ab" with an empty password sets both and returns false; "a@b" with a
// single blank sets none and returns true.
bool LoginScreenPresenter::validate() {
    auto *l10n = &localizationProvider();
    const QString emailError =
        m_email.contains(u'@') ? QString() : l10n->t(QStringLiteral("auth.invalid_email"));
    // Blanks are a password too.
    const QString passwordError =
        m_password.isEmpty() ? l10n->t(QStringLiteral("common.required_field")) : QString();
    if (emailError != m_emailError || passwordError != m_passwordError) {
        m_emailError = emailError;
        m_passwordError = passwordError;
        emit fieldErrorsChanged();
    }
    return emailError.isEmpty() && passwordError.isEmpty();
}

void LoginScreenPresenter::submit() {
    ScreenCall::start(this, submitTask(), "sign-in");
}

QCoro::Task<void> LoginScreenPresenter::submitTask() {
    // busy() comes first, so a second submit during a request leaves messages and notice alone.
    if (busy() || !validate()) co_return;
    sessionNoticeProvider().clear();
    setBusy(true);
    setError({});
    // Copies are kept because the fields may be edited during the request, while the signals below
    // must carry what was sent.
    const QString email = m_email.trimmed();
    const QString password = m_password;
    const auto signedIn = co_await ScreenCall::run(
        this, [&] { return sessionProvider().login(email, password); }, {.what = "sign-in"});
    // The root has swapped this screen for the home shell by now.
    if (signedIn) syncEngineProvider().requestSync();
    // Tested after the sync request, since a successful sign-in needs its sync even when this
    // presenter has gone.
    if (signedIn.gone()) co_return;
    // Whoever hears a signal below may take this screen away.
    QPointer<LoginScreenPresenter> self(this);
    if (const ApiException *e = signedIn.apiFailure()) {
        if (e->message() == QLatin1String("email_not_verified")) {
            emit verifyRequested(email);
        } else if (e->message() == QLatin1String("two_factor_required")) {
            // The password goes along because the second step sends it again together with the
            // code.
            emit twoFactorRequested(email, password);
        } else if (e->status() == 403 && e->message() == QLatin1String("account_disabled")) {
            // The banner shows the notice; the next attempt clears it.
            sessionNoticeProvider().set(disabledReason(*e));
        } else {
            setError(authErrorMessage(*e));
        }
    } else if (!signedIn) {
        setError(authErrorMessage(signedIn.failure()));
    }
    // Also after a push: this screen waits ready beneath the new page.
    if (self) setBusy(false);
}

#include "moc_login_screen_presenter.cpp"
