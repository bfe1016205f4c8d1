/*
 * Checks the registration form and sends it: submitTask() goes on only when validate() leaves no
 * message, then awaits registerAccount() and either shows the failure or emits registered(). The
 * messages are kept as one Fields value and compared as a whole, so fieldErrorsChanged fires only
 * when one of them differs. While a request runs, busy() turns further submits away.
 */
#include "features/auth/register_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/session/session.h"
#include "core/utils/digits.h"

#include <QPointer>

namespace {

// An empty string stands for a field that passed; validate() builds its result on that.
QString failsWith(bool failed, const char *key) {
    return failed ? localizationProvider().t(QString::fromLatin1(key)) : QString();
}

// A member added to Fields must be compared here too, or a change in it alone would not be
// signalled.
bool sameErrors(const RegisterScreenPresenter::Fields& a,
                const RegisterScreenPresenter::Fields& b) {
    return a.firstName == b.firstName && a.lastName == b.lastName && a.mobile == b.mobile &&
           a.email == b.email && a.password == b.password && a.passwordConfirm == b.passwordConfirm;
}

}  // namespace

// Messages from an earlier check stay as they are until the next submit.
void RegisterScreenPresenter::setFields(const Fields& fields) {
    m_firstName = fields.firstName;
    m_lastName = fields.lastName;
    m_mobile = fields.mobile;
    m_email = fields.email;
    m_password = fields.password;
    m_passwordConfirm = fields.passwordConfirm;
    emit fieldsChanged();
}

void RegisterScreenPresenter::toggleObscure() {
    m_obscure = !m_obscure;
    emit obscureChanged();
}

// Every check runs even after one has failed, so all messages appear at once. With "abc1234" typed
// in both password fields, the 7 characters fall short of 8 and set the length message, but no
// mismatch.
bool RegisterScreenPresenter::validate() {
    Fields errors;
    errors.firstName = failsWith(m_firstName.trimmed().isEmpty(), "common.required_field");
    errors.lastName = failsWith(m_lastName.trimmed().isEmpty(), "common.required_field");
    errors.mobile = failsWith(!Digits::isValidMobile(m_mobile), "auth.invalid_mobile");
    errors.email = failsWith(!m_email.contains(u'@'), "auth.invalid_email");
    // Counted as typed: blanks are characters of a password.
    errors.password = failsWith(m_password.size() < kMinPasswordLength, "auth.weak_password");
    errors.passwordConfirm = failsWith(m_passwordConfirm != m_password, "auth.passwords_mismatch");
    if (!sameErrors(errors, m_errors)) {
        m_errors = errors;
        emit fieldErrorsChanged();
    }
    return errors.firstName.isEmpty() && errors.lastName.isEmpty() && errors.mobile.isEmpty() &&
           errors.email.isEmpty() && errors.password.isEmpty() && errors.passwordConfirm.isEmpty();
}

void RegisterScreenPresenter::submit() {
    ScreenCall::start(this, submitTask(), "registration");
}

QCoro::Task<void> RegisterScreenPresenter::submitTask() {
    if (busy() || !validate()) co_return;
    setBusy(true);
    setError({});
    // One trimmed copy serves both the request and registered(), so the next step gets the very
    // address that was sent.
    const QString email = m_email.trimmed();
    const auto done = co_await ScreenCall::run(
        this,
        [&] {
            return sessionProvider().registerAccount(
                email, m_firstName.trimmed(), m_lastName.trimmed(),
                localizationProvider().language(), Digits::normalizeMobile(m_mobile), m_password);
        },
        {.what = "registration"});
    if (done.gone()) co_return;
    // Whoever hears the signal may take this screen away.
    QPointer<RegisterScreenPresenter> self(this);
    if (!done)
        setError(authErrorMessage(done.failure()));
    else
        emit registered(email);
    // Reached after success too, so a screen that is still there can submit again.
    if (self) setBusy(false);
}

#include "moc_register_screen_presenter.cpp"
