/*
 * Carries a typed code from setCode to sendCode and reports the outcome as an error text or the
 * signedIn signal. A code of full length submits itself; submit can also be called directly. The
 * request runs as a coroutine, with the busy flag keeping a second one out, and resending depends
 * on the cooldown.
 */
#include "features/auth/code_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/sync/sync_engine.h"
#include "core/utils/digits.h"
#include "core/utils/formats.h"

#include <QPointer>

CodeScreenPresenter::CodeScreenPresenter(QObject *parent) : AuthScreenPresenter(parent) {
    connect(&m_cooldown, &ResendCooldown::changed, this, &CodeScreenPresenter::cooldownChanged);
}

void CodeScreenPresenter::setEmail(const QString& email) {
    if (email == m_email) return;
    m_email = email;
    emit emailChanged();
}

void CodeScreenPresenter::setCode(const QString& code) {
    if (code == m_code) return;
    m_code = code;
    emit codeChanged();
    // While a request runs, a completed code is only stored; it is not sent when that request
    // ends.
    if (m_code.size() == kCodeLength && !busy()) submit();
}

QString CodeScreenPresenter::resendLabel() const {
    auto *l10n = &localizationProvider();
    if (canResend()) return l10n->t(QStringLiteral("auth.resend_code"));
    return l10n->t(QStringLiteral("auth.resend_wait"),
                   {{QStringLiteral("seconds"), Formats::number(cooldown())}});
}

void CodeScreenPresenter::submit() {
    ScreenCall::start(this, submitTask(), "code check");
}

void CodeScreenPresenter::resend() {
    if (!canResend()) return;
    ScreenCall::start(this, resendTask(), "code resend");
}

QCoro::Task<void> CodeScreenPresenter::submitTask() {
    if (busy()) co_return;
    // Persian and Arabic-Indic digits count as the same digits.
    const QString code = Digits::digitsOnly(m_code);
    if (code.size() != kCodeLength) {
        setError(localizationProvider().t(QStringLiteral("auth.invalid_code")));
        co_return;
    }
    // Set before the wait begins, so that a submit arriving meanwhile returns at the busy check
    // above.
    setBusy(true);
    setError({});
    const auto sent =
        co_await ScreenCall::run(this, [&] { return sendCode(code); }, {.what = "code check"});
    // Requested before the gone() check because it needs nothing from this object; after gone() no
    // member is touched.
    if (sent) syncEngineProvider().requestSync();
    if (sent.gone()) co_return;
    // Whoever hears the signal may take this screen away.
    QPointer<CodeScreenPresenter> self(this);
    if (!sent)
        setError(authErrorMessage(sent.failure()));
    else
        emit signedIn();
    // Cleared last, so handlers of the signals above still see busy and a code set by them starts
    // no second request. The pointer is null if one of them deleted this object.
    if (self) setBusy(false);
}

#include "moc_code_screen_presenter.cpp"
