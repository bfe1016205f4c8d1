/*
 * Holds an editable copy of the signed-in user's profile and payment details, and runs four
 * operations through the session: saving, password change, second-factor switch and account
 * deletion. Edits touch only the copy until saveTask has checked it and sent it in normal form.
 * The operations are coroutines with a busy flag each: refuse early, raise the flag, await the
 * session, ask whether the page is gone, lower the flag, report. A failed save shows in the error
 * property; the other operations report through done and failed. The void methods at the end start
 * the coroutines for the view.
 */
#include "features/settings/profile_screen_presenter.h"

#include "core/l10n/localization.h"
#include "core/screens/screen_call.h"
#include "core/session/auth_errors.h"
#include "core/session/payment_info.h"
#include "core/session/session.h"
#include "core/utils/digits.h"
#include "core/utils/property_update.h"

#include <QRegularExpression>

#include <exception>

ProfileScreenPresenter::ProfileScreenPresenter(QObject *parent) : QObject(parent) {
    // Filled once: later changes of the user do not rewrite what is being edited.
    const auto& user = sessionProvider().state().user;
    // With nobody signed in the fields stay empty, and firstFailedCheck refuses a save until the
    // names are typed.
    if (user) {
        m_firstName = user->firstName;
        m_lastName = user->lastName;
        m_mobile = user->mobile;
        m_email = user->email;
        // A missing job title becomes empty text, and saveTask sends it as such: absent and empty
        // are not told apart on the way back.
        m_jobTitle = user->jobTitle.value_or(QString());
        const PaymentInfo& pay = paymentInfoProvider().info();
        m_payHolder = pay.holderName;
        m_payBank = pay.bankName;
        m_payCard = pay.cardNumber;
        m_paySheba = pay.sheba;
    }
    // The last value told to the view, kept only for the comparison below; the getter reads the
    // session. It is set before connecting, so that the first state change is compared with a real
    // value.
    m_twoFactor = twoFactorEnabled();
    connect(&sessionProvider(), &SessionController::stateChanged, this, [this] {
        const bool now = twoFactorEnabled();
        // The session signals changes of every kind here; without this test each of them would
        // make the view reread an unchanged switch.
        if (now == m_twoFactor) return;
        m_twoFactor = now;
        emit twoFactorEnabledChanged();
    });
}

// This setter and those below pass the text on as typed. Trimming and digit conversion wait for
// firstFailedCheck and saveTask, so a half-typed value is neither rewritten nor refused here.
void ProfileScreenPresenter::setFirstName(const QString& v) {
    updateProperty(m_firstName, v, this, &ProfileScreenPresenter::firstNameChanged);
}
void ProfileScreenPresenter::setLastName(const QString& v) {
    updateProperty(m_lastName, v, this, &ProfileScreenPresenter::lastNameChanged);
}
void ProfileScreenPresenter::setMobile(const QString& v) {
    updateProperty(m_mobile, v, this, &ProfileScreenPresenter::mobileChanged);
}
void ProfileScreenPresenter::setJobTitle(const QString& v) {
    updateProperty(m_jobTitle, v, this, &ProfileScreenPresenter::jobTitleChanged);
}
void ProfileScreenPresenter::setPayHolder(const QString& v) {
    updateProperty(m_payHolder, v, this, &ProfileScreenPresenter::payHolderChanged);
}
void ProfileScreenPresenter::setPayBank(const QString& v) {
    updateProperty(m_payBank, v, this, &ProfileScreenPresenter::payBankChanged);
}
void ProfileScreenPresenter::setPayCard(const QString& v) {
    updateProperty(m_payCard, v, this, &ProfileScreenPresenter::payCardChanged);
}
void ProfileScreenPresenter::setPaySheba(const QString& v) {
    updateProperty(m_paySheba, v, this, &ProfileScreenPresenter::payShebaChanged);
}

bool ProfileScreenPresenter::twoFactorEnabled() const {
    const auto& user = sessionProvider().state().user;
    return user && user->twoFactorEnabled;
}

// Used by both firstFailedCheck and saveTask, so the text that passed the check is the text that
// is sent.
QString ProfileScreenPresenter::cardValue(const QString& text) {
    return Digits::latinDigits(text.trimmed());
}

// " ir12 3456 " becomes "IR123456". The capitals matter, as the check accepts only "IR";
// separators other than the blank stay in and fail it.
QString ProfileScreenPresenter::shebaValue(const QString& text) {
    return Digits::latinDigits(text.trimmed()).remove(QLatin1Char(' ')).toUpper();
}

// The first failure wins, so the order here decides which message a save shows. Holder and bank
// name are not checked at all.
std::optional<QString> ProfileScreenPresenter::firstFailedCheck() const {
    static const QRegularExpression card(QStringLiteral("^[0-9]{16}$"));
    // The prefix may be left out: 24 digits pass, and so does "IR" with 24 digits. It is sent as
    // typed, as shebaValue adds no prefix.
    static const QRegularExpression sheba(QStringLiteral("^(IR)?[0-9]{24}$"));
    if (m_firstName.trimmed().isEmpty() || m_lastName.trimmed().isEmpty())
        return QStringLiteral("validation.first_last_required");
    if (!Digits::isValidMobile(m_mobile)) return QStringLiteral("validation.mobile_invalid");
    const QString cardText = cardValue(m_payCard);
    // Tested after trimming, so a card of blanks only counts as left out, which is allowed.
    if (!cardText.isEmpty() && !card.match(cardText).hasMatch())
        return QStringLiteral("validation.card_invalid");
    const QString shebaText = shebaValue(m_paySheba);
    if (!shebaText.isEmpty() && !sheba.match(shebaText).hasMatch())
        return QStringLiteral("validation.sheba_invalid");
    return std::nullopt;
}

QString ProfileScreenPresenter::fieldInError() const {
    // Runs the checks again instead of remembering a refusal, so the answer fits what the fields
    // hold now. A new key in firstFailedCheck needs a branch below, or the page gets no field to
    // focus.
    const QString key = firstFailedCheck().value_or(QString());
    if (key == QLatin1String("validation.first_last_required"))
        return m_firstName.trimmed().isEmpty() ? QStringLiteral("firstName")
                                               : QStringLiteral("lastName");
    if (key == QLatin1String("validation.mobile_invalid")) return QStringLiteral("mobile");
    if (key == QLatin1String("validation.card_invalid")) return QStringLiteral("payCard");
    if (key == QLatin1String("validation.sheba_invalid")) return QStringLiteral("paySheba");
    return {};
}

QString ProfileScreenPresenter::deletePhrase() {
    return Localization::text("settings.delete_phrase");
}

namespace {

// Turkish writes the phrase "SİL", which most keyboards give as "SIL" or
// "sil": under tr the four forms of the letter I are one and case does not
// count. Elsewhere the phrase is typed as shown.
QString foldedPhrase(const QString& text) {
    QString out = text.trimmed();
    if (localizationProvider().language() != u"tr") return out;
    // U+0130 is the dotted capital and U+0131 the dotless small letter. They are replaced before
    // toLower, which follows no language and would not turn them into a plain "i". "SİL" and "SIL"
    // both become "SiL" here and "sil" below.
    for (QChar& c : out) {
        if (c == u'I' || c == QChar(0x0130) || c == QChar(0x0131)) c = u'i';
    }
    return out.toLower();
}

}  // namespace

bool ProfileScreenPresenter::canDelete(const QString& typedPhrase, const QString& phrase,
                                       const QString& password) const {
    // The test for blank text keeps an empty phrase from matching empty input. deleteAccountTask
    // looks at the password but not at the phrase, so the view has to ask here first.
    return !m_deleteBusy && !password.isEmpty() && !typedPhrase.trimmed().isEmpty() &&
           foldedPhrase(typedPhrase) == foldedPhrase(phrase);
}

void ProfileScreenPresenter::setError(const QString& error) {
    updateProperty(m_error, error, this, &ProfileScreenPresenter::errorChanged);
}

ProfileOutcome ProfileScreenPresenter::announce(bool succeeded, const AuthErrorText& text) {
    // The outcome carries the text in the present language, the signals only the key. done takes
    // no arguments, so a success text must do without them.
    ProfileOutcome outcome{succeeded, localizationProvider().t(text.key, text.args)};
    if (succeeded)
        emit done(text.key);
    else
        emit failed(text.key, text.args);
    return outcome;
}

QCoro::Task<ProfileOutcome> ProfileScreenPresenter::saveTask() {
    // Nothing is awaited between this test and raising the flag, so a second call cannot slip in
    // between.
    if (m_busy) co_return ProfileOutcome{};
    if (const auto failed = firstFailedCheck()) {
        setError(localizationProvider().t(*failed));
        co_return ProfileOutcome{};
    }
    updateProperty(m_busy, true, this, &ProfileScreenPresenter::busyChanged);
    setError(QString());
    // Every editable field is sent, changed or not; the email has no setter and is left out.
    SessionController::ProfileChanges changes;
    changes.firstName = m_firstName.trimmed();
    changes.lastName = m_lastName.trimmed();
    changes.mobile = Digits::normalizeMobile(m_mobile);
    changes.jobTitle = m_jobTitle.trimmed();
    changes.bankHolderName = m_payHolder.trimmed();
    changes.bankName = m_payBank.trimmed();
    changes.bankCardNumber = cardValue(m_payCard);
    changes.bankSheba = shebaValue(m_paySheba);
    // The lambda refers to changes, which lives in the coroutine's frame and so outlasts the wait.
    // It is moved from, so the call can be made only once.
    const auto saved = co_await ScreenCall::run(
        this, [&] { return sessionProvider().updateProfile(std::move(changes)); },
        {.what = "profile save"});
    // Has to come before any use of a member: the presenter may have been destroyed during the
    // wait.
    if (saved.gone()) co_return ProfileOutcome{};
    ProfileOutcome outcome;
    if (!saved) {
        setError(authErrorMessage(saved.failure()));
    } else {
        outcome = announce(true, {QStringLiteral("settings.profile_saved"), {}});
    }
    // Lowered last, so busy still holds while done is emitted; the other operations lower their
    // flag before they report.
    updateProperty(m_busy, false, this, &ProfileScreenPresenter::busyChanged);
    co_return outcome;
}

// The strings are taken by value: the frame keeps its own copies, while references from the view
// could dangle after the first wait.
QCoro::Task<ProfileOutcome> ProfileScreenPresenter::changePasswordTask(QString current,
                                                                       QString next) {
    if (m_passwordBusy) co_return ProfileOutcome{};
    auto refuse = [this](const char *key) {
        return announce(false, {QString::fromLatin1(key), {}});
    };
    if (current.isEmpty()) co_return refuse("validation.current_password_required");
    // Counts the text as typed, blanks included: 7 characters are refused, 8 go to the server.
    if (next.size() < kMinPasswordLength) co_return refuse("validation.password_short");
    updateProperty(m_passwordBusy, true, this, &ProfileScreenPresenter::passwordBusyChanged);
    const auto changed = co_await ScreenCall::run(
        this, [&] { return sessionProvider().changePassword(current, next); },
        {.what = "password change"});
    if (changed.gone()) co_return ProfileOutcome{};
    updateProperty(m_passwordBusy, false, this, &ProfileScreenPresenter::passwordBusyChanged);
    // The sheet closes first, then the page's toast.
    if (changed) emit passwordDone();
    co_return announce(bool(changed),
                       changed ? AuthErrorText{QStringLiteral("settings.password_changed"), {}}
                               : authErrorText(changed.failure()));
}

QCoro::Task<ProfileOutcome> ProfileScreenPresenter::setTwoFactorTask(bool enabled,
                                                                     QString password) {
    if (m_twoFactorBusy) co_return ProfileOutcome{};
    // The password is needed for switching off as well as on.
    if (password.isEmpty())
        co_return announce(false, {QStringLiteral("validation.current_password_required"), {}});
    updateProperty(m_twoFactorBusy, true, this, &ProfileScreenPresenter::twoFactorBusyChanged);
    const auto switched = co_await ScreenCall::run(
        this, [&] { return sessionProvider().setTwoFactor(enabled, password); },
        {.what = "second factor switch"});
    if (switched.gone()) co_return ProfileOutcome{};
    updateProperty(m_twoFactorBusy, false, this, &ProfileScreenPresenter::twoFactorBusyChanged);
    // The switch itself is not set here: the view learns its new state through the session's
    // stateChanged, handled in the constructor.
    if (switched) emit twoFactorDone();
    co_return announce(bool(switched),
                       switched ? AuthErrorText{enabled ? QStringLiteral("settings.two_factor_on")
                                                        : QStringLiteral("settings.two_factor_off"),
                                                {}}
                                : authErrorText(switched.failure()));
}

QCoro::Task<ProfileOutcome> ProfileScreenPresenter::deleteAccountTask(QString password) {
    // Refuses without a toast; canDelete tests the same two conditions beforehand.
    if (m_deleteBusy || password.isEmpty()) co_return ProfileOutcome{};
    updateProperty(m_deleteBusy, true, this, &ProfileScreenPresenter::deleteBusyChanged);
    const auto deleted =
        co_await ScreenCall::run(this, [&] { return sessionProvider().deleteAccount(password); },
                                 {.what = "account deletion"});
    // Success signs out, and the root view takes this page away: no toast.
    if (deleted) {
        // Success is looked at before gone(), unlike in the other operations: the account is
        // deleted even if the page went away meanwhile, and the caller must still hear so.
        if (!deleted.gone()) {
            updateProperty(m_deleteBusy, false, this, &ProfileScreenPresenter::deleteBusyChanged);
            emit deleteDone();
        }
        co_return ProfileOutcome{true, {}};
    }
    if (deleted.gone()) co_return ProfileOutcome{};
    updateProperty(m_deleteBusy, false, this, &ProfileScreenPresenter::deleteBusyChanged);
    co_return announce(false, authErrorText(deleted.failure()));
}

void ProfileScreenPresenter::save() {
    ScreenCall::start(this, saveTask(), "profile save");
}

void ProfileScreenPresenter::changePassword(const QString& current, const QString& next) {
    ScreenCall::start(this, changePasswordTask(current, next), "password change");
}

void ProfileScreenPresenter::setTwoFactor(bool enabled, const QString& password) {
    ScreenCall::start(this, setTwoFactorTask(enabled, password), "second factor switch");
}

void ProfileScreenPresenter::deleteAccount(const QString& password) {
    ScreenCall::start(this, deleteAccountTask(password), "account deletion");
}

#include "moc_profile_screen_presenter.cpp"
