/*
 * Holds who is signed in and runs the account requests that change it. A reply that carries a user
 * passes through storeAuth() or storeUser(), which write the settings before publishing the new
 * state; a failed request of a signed-in user passes through handleApiFailure(), which may end in
 * logout(). Since requests can overlap with a sign-out, they remember m_generation before waiting,
 * and stale() drops the outcome if a sign-out began since. m_signingOut covers the time the
 * sign-out itself takes. The session restored at construction comes from the settings alone,
 * without asking the server.
 */
#include "core/session/session.h"

#include "core/api/api_cache.h"
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/screens/screen_call.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"

namespace {

QString setting(std::string_view key) {
    return SettingsKeys::key(key);
}

QString str(const Json& v) {
    return QString::fromStdString(v.get<std::string>());
}

Json text(const QString& value) {
    return value.toStdString();
}

// Bank fields are cleared on the server by null, not by an empty text.
Json textOrNull(const QString& value) {
    return value.isEmpty() ? Json(nullptr) : text(value);
}

// Throws std::runtime_error and not ApiException, so a malformed reply passes by the handlers that
// may sign the user out.
UserProfile userFrom(const Json& reply) {
    if (!reply.is_object()) throw std::runtime_error("the reply is not an object");
    const auto user = reply.find("user");
    if (user == reply.end() || !user->is_object())
        throw std::runtime_error("the reply carries no user object");
    return UserProfile::fromMap(*user);
}

// Values passed to bodyOf() must be QString or bool: a plain character literal would convert to
// bool and be sent as true.
Json toJson(const QString& value) {
    return value.toStdString();
}
Json toJson(bool value) {
    return value;
}
// Ends the recursion below, which takes one key and one value per step: an email pair and a code
// pair set body email, then body code, then arrive here with nothing left. An odd number of
// arguments does not compile.
void addFields(Json&) {}
template <class V, class... Rest>
void addFields(Json& body, const char *key, const V& value, const Rest&...rest) {
    body[key] = toJson(value);
    addFields(body, rest...);
}
// Request bodies are built outside the coroutines: GCC mishandles
// initializer lists inside a coroutine frame.
template <class... Args>
Json bodyOf(const Args&...args) {
    Json body = Json::object();
    addFields(body, args...);
    return body;
}

}  // namespace

QString authStageText(AuthStage stage) {
    switch (stage) {
        case AuthStage::loading:
            return QString::fromLatin1("AuthStage.loading");
        case AuthStage::guest:
            return QString::fromLatin1("AuthStage.guest");
        case AuthStage::authenticated:
            break;
    }
    return QString::fromLatin1("AuthStage.authenticated");
}

SessionController::SessionController(QObject *parent) : QObject(parent) {
    const auto token = LocalStore::getSetting(setting(SettingsKeys::token));
    const auto user = LocalStore::getSetting(setting(SettingsKeys::user));
    if (!token || !user) {
        m_state = SessionState::guestState();
        return;
    }
    try {
        const Json map = Json::parse(user->toStdString());
        m_state = {AuthStage::authenticated, UserProfile::fromMap(map)};
    } catch (const std::exception& e) {
        // Nothing readable to show for the account: ask for a sign-in again.
        qCDebug(lcSession).noquote() << "stored user unreadable, starting as guest:" << e.what();
        m_state = SessionState::guestState();
    }
}

SessionController *SessionController::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(sessionProvider());
}

QVariantMap SessionController::userMap() const {
    return m_state.user ? jsonToVariant(m_state.user->toMap()).toMap() : QVariantMap();
}

QString SessionController::userName() const {
    return m_state.user ? m_state.user->fullName() : QString();
}

void SessionController::setState(SessionState state) {
    if (state == m_state) return;
    m_state = std::move(state);
    emit stateChanged();
}

// The flag is needed beside the number, because a request begun during a sign-out already carries
// the raised generation and would otherwise match until logout() raises it again.
bool SessionController::stale(quint64 generation, const char *what) const {
    if (generation == m_generation && !m_signingOut) return false;
    qCDebug(lcSession).noquote() << "dropping the" << what << "reply: signed out meanwhile";
    return true;
}

void SessionController::refuseWhileSigningOut() const {
    if (m_signingOut) throw ApiException(QStringLiteral("signed_out"), std::nullopt);
}

bool SessionController::storeAuth(const Json& reply, quint64 generation) {
    if (stale(generation, "sign-in")) return false;
    const auto token = reply.find("token");
    const bool hasToken = token != reply.end() && token->is_string();
    // Read the user before storing anything: a reply without one stores nothing.
    const UserProfile user = userFrom(reply);
    // A reply without a token keeps the stored one.
    if (hasToken) LocalStore::setSetting(setting(SettingsKeys::token), str(*token));
    LocalStore::setSetting(setting(SettingsKeys::user),
                           QString::fromStdString(user.toMap().dump()));
    // Read before setState() overwrites it: only the step into authenticated reloads the
    // repositories, so refreshProfile() on a live session does not.
    const AuthStage before = m_state.stage;
    setState({AuthStage::authenticated, user});
    if (before != AuthStage::authenticated) reloadAllRepos();
    return true;
}

bool SessionController::storeUser(const Json& reply, quint64 generation) {
    if (stale(generation, "profile")) return false;
    const UserProfile user = userFrom(reply);
    LocalStore::setSetting(setting(SettingsKeys::user),
                           QString::fromStdString(user.toMap().dump()));
    setState(m_state.copyWith(user));
    return true;
}

// Awaits a request of a signed-in user and lets a failure end the session where it must. C++
// forbids co_await inside a catch block, so the exception is copied out and handled after it.
QCoro::Task<Json> SessionController::guarded(QCoro::Task<Json> request, quint64 generation) {
    std::optional<ApiException> failure;
    try {
        co_return co_await std::move(request);
    } catch (const ApiException& e) {
        failure = e;
    }
    co_await handleApiFailure(*failure, generation);
    // Thrown again after the handling, so the caller can still show the error; by then a sign-out
    // it caused has finished.
    throw *failure;
}

QCoro::Task<void> SessionController::login(QString email, QString password) {
    // Must be read before the first co_await; read afterwards it would match a session that began
    // in between. The request is not wrapped in guarded(), so a 401 here goes to the caller and
    // signs nobody out.
    const quint64 generation = m_generation;
    const Json reply = co_await apiClientProvider().post(
        QString::fromLatin1("auth/login"), bodyOf("email", email, "password", password));
    storeAuth(reply, generation);
}

QCoro::Task<void> SessionController::loginVerify(QString email, QString password, QString code) {
    const quint64 generation = m_generation;
    const Json reply = co_await apiClientProvider().post(
        QString::fromLatin1("auth/login/verify"),
        bodyOf("email", email, "password", password, "code", code));
    storeAuth(reply, generation);
}

// Signs nobody in: the reply is dropped, and verify() is the step that stores a session.
QCoro::Task<void> SessionController::registerAccount(QString email, QString firstName,
                                                     QString lastName, QString locale,
                                                     QString mobile, QString password) {
    co_await apiClientProvider().post(
        QString::fromLatin1("auth/register"),
        bodyOf("first_name", firstName, "last_name", lastName, "mobile", mobile, "email", email,
               "password", password, "locale", locale));
}

QCoro::Task<void> SessionController::verify(QString email, QString code) {
    const quint64 generation = m_generation;
    const Json reply = co_await apiClientProvider().post(QString::fromLatin1("auth/verify"),
                                                         bodyOf("email", email, "code", code));
    storeAuth(reply, generation);
}

QCoro::Task<Json> SessionController::resend(QString email) {
    co_return co_await apiClientProvider().post(QString::fromLatin1("auth/resend"),
                                                bodyOf("email", email));
}

QCoro::Task<Json> SessionController::forgot(QString email) {
    co_return co_await apiClientProvider().post(QString::fromLatin1("auth/forgot"),
                                                bodyOf("email", email));
}

QCoro::Task<void> SessionController::resetPassword(QString email, QString code,
                                                   QString newPassword) {
    const quint64 generation = m_generation;
    const Json reply = co_await apiClientProvider().post(
        QString::fromLatin1("auth/reset"),
        bodyOf("email", email, "code", code, "password", newPassword));
    storeAuth(reply, generation);
}

// Unlike the calls through guarded(), this one does not pass an ApiException on: a failure either
// signs out or is dropped, leaving the held profile as it was. A reply without a user still
// throws.
QCoro::Task<void> SessionController::refreshProfile() {
    if (m_signingOut) co_return;
    const quint64 generation = m_generation;
    std::optional<ApiException> failure;
    try {
        const Json reply = co_await apiClientProvider().get(QString::fromLatin1("me"));
        storeAuth(reply, generation);
        co_return;
    } catch (const ApiException& e) {
        failure = e;
    }
    co_await handleApiFailure(*failure, generation);
}

// An unset optional is left out of the body, while a set but empty one is sent. With lastName and
// bankName both set to empty, the body holds last_name as an empty text and bank_name as null.
Json SessionController::profileBody(const ProfileChanges& c) {
    Json body = Json::object();
    if (c.firstName) body["first_name"] = text(*c.firstName);
    if (c.lastName) body["last_name"] = text(*c.lastName);
    if (c.mobile) body["mobile"] = text(*c.mobile);
    if (c.jobTitle) body["job_title"] = text(*c.jobTitle);
    if (c.locale) body["locale"] = text(*c.locale);
    if (c.bankHolderName) body["bank_holder_name"] = textOrNull(*c.bankHolderName);
    if (c.bankName) body["bank_name"] = textOrNull(*c.bankName);
    if (c.bankCardNumber) body["bank_card_number"] = textOrNull(*c.bankCardNumber);
    if (c.bankSheba) body["bank_sheba"] = textOrNull(*c.bankSheba);
    return body;
}

QCoro::Task<void> SessionController::updateProfile(ProfileChanges changes) {
    refuseWhileSigningOut();
    const quint64 generation = m_generation;
    const Json reply = co_await guarded(
        apiClientProvider().put(QString::fromLatin1("me"), profileBody(changes)), generation);
    storeUser(reply, generation);
}

QCoro::Task<void> SessionController::changePassword(QString currentPassword, QString newPassword) {
    refuseWhileSigningOut();
    const quint64 generation = m_generation;
    co_await guarded(apiClientProvider().post(
                         QString::fromLatin1("me/password"),
                         bodyOf("current_password", currentPassword, "password", newPassword)),
                     generation);
}

QCoro::Task<void> SessionController::setTwoFactor(bool enabled, QString password) {
    refuseWhileSigningOut();
    const quint64 generation = m_generation;
    const Json reply =
        co_await guarded(apiClientProvider().post(QString::fromLatin1("me/two-factor"),
                                                  bodyOf("enabled", enabled, "password", password)),
                         generation);
    storeUser(reply, generation);
}

QCoro::Task<void> SessionController::deleteAccount(QString password) {
    refuseWhileSigningOut();
    const quint64 generation = m_generation;
    // A failed request throws out of guarded() and does not get to the sign-out below. That one
    // passes false, because the account no longer exists to be signed out remotely.
    co_await guarded(
        apiClientProvider().del(QString::fromLatin1("me"), bodyOf("password", password)),
        generation);
    // A sign-out meanwhile has already done the rest.
    if (generation == m_generation) co_await logout(false);
}

// Returns at once when a sign-out is already running, so a second caller resumes before the first
// has finished. Otherwise raises the flag, tells the server if asked, erases the local data and
// publishes the guest state last.
QCoro::Task<void> SessionController::logout(bool remote) {
    if (m_signingOut) co_return;
    // Nothing may start under the old token while the server hears of the
    // sign-out, and what starts or answers meanwhile is already stale.
    m_signingOut = true;
    // With the generation at 4, for example, earlier requests carry 4, those begun during the
    // sign-out carry 5 and the next session starts at 6, so neither kind matches.
    ++m_generation;
    if (remote) {
        try {
            ApiClient::Options options;
            // The local clearing waits for this call, so the deadline bounds how long an
            // unreachable server can hold it up.
            options.deadline = kLogoutTimeout;
            co_await apiClientProvider().post(QString::fromLatin1("auth/logout"), std::nullopt,
                                              options);
        } catch (const std::exception& e) {
            qCDebug(lcSession).noquote() << "sign-out request failed:" << e.what();
        } catch (...) {
            qCDebug(lcSession) << "sign-out request failed";
        }
    }
    // Each step runs even when an earlier one failed: the account's data must go.
    const auto step = [](const char *what, const auto& run) {
        try {
            run();
        } catch (const std::exception& e) {
            qCDebug(lcSession).noquote() << "sign-out:" << what << "failed:" << e.what();
        }
    };
    step("clearing the session settings", [] {
        for (const SettingSpec& setting : SettingsKeys::all) {
            if (!setting.keptAtSignOut)
                LocalStore::setSetting(SettingsKeys::key(setting.key), std::nullopt);
        }
    });
    step("clearing the records", [] { LocalStore::clearAllData(); });
    step("dropping cached replies", [] { ApiCache::clearAll(); });
    for (const auto& signOutStep : m_signOutSteps) step("a clean-up step", signOutStep);
    // Has to follow the clearing, or the repositories could load the old account's records again.
    step("reloading the repositories", [] { reloadAllRepos(); });
    // The next session's generation is one no request of this one carries.
    ++m_generation;
    // Lowered before the state changes, so that a listener of stateChanged can already start
    // requests.
    m_signingOut = false;
    setState(SessionState::guestState());
}

// Answers true only when it signed the user out. The failure is held by reference across co_await,
// so the caller must keep it alive until the task ends.
QCoro::Task<bool> SessionController::handleApiFailure(const ApiException& failure) {
    // A sign-out under way does the rest itself.
    if (!acceptsRequests()) co_return false;
    if (failure.status() == 401) {
        co_await logout(false);
        co_return true;
    }
    if (failure.status() == 403 && failure.message() == QLatin1String("account_disabled")) {
        QString notice;
        if (const auto& body = failure.body(); body && body->is_object()) {
            const auto reason = body->find("reason");
            // A reason that is missing or not a text leaves the notice empty, which still
            // announces the disabled account.
            if (reason != body->end() && reason->is_string()) notice = str(*reason).trimmed();
        }
        co_await logout(false);
        sessionNoticeProvider().set(notice);
        co_return true;
    }
    co_return false;
}

// The check keeps a late 401 of an earlier session from signing out the present one.
QCoro::Task<bool> SessionController::handleApiFailure(const ApiException& failure,
                                                      quint64 generation) {
    if (stale(generation, "failed")) co_return false;
    co_return co_await handleApiFailure(failure);
}

// Steps run in the order added, at every sign-out, after the records and cached replies are
// cleared and while state() still holds the old user. One that throws a std::exception is logged
// and the rest go on.
void SessionController::addSignOutStep(std::function<void()> step) {
    m_signOutSteps.push_back(std::move(step));
}

void SessionController::signOut() {
    ScreenCall::start(this, logout(true), "sign-out");
}

SessionController& sessionProvider() {
    static std::unique_ptr<SessionController> slot;
    return Providers::instance(slot, [] { return std::make_unique<SessionController>(nullptr); });
}

#include "moc_session.cpp"
