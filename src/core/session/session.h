#pragma once

#include "core/models/models.h"
#include "core/models/stored_record.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

class ApiException;
class QQmlEngine;
class QJSEngine;

enum class AuthStage { loading, guest, authenticated };

// "AuthStage.authenticated"
[[nodiscard]] QString authStageText(AuthStage stage);

struct SessionState {
    AuthStage stage = AuthStage::guest;
    std::optional<UserProfile> user;

    [[nodiscard]] SessionState copyWith(std::optional<UserProfile> newUser) const {
        return {stage, std::move(newUser)};
    }
    static SessionState guestState() { return {AuthStage::guest, std::nullopt}; }
    bool operator==(const SessionState&) const = default;
};

// Who is signed in: restored from the settings at first read, changed by the
// account operations and by signing out. Every reply that stores session data
// is dropped when a sign-out happened while it was on its way.
class SessionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    Q_PROPERTY(int stage READ stageIndex NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap user READ userMap NOTIFY stateChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY stateChanged)

  public:
    // Sign-out waits at most this long for the server to hear about it.
    static constexpr std::chrono::milliseconds kLogoutTimeout{10'000};

    // Restores the session from the settings box; makes no request.
    // No default: the QML engine would take it over create() and make a
    // second, unparented holder of its own.
    explicit SessionController(QObject *parent);
    static SessionController *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const SessionState& state() const { return m_state; }
    [[nodiscard]] AuthStage stage() const { return m_state.stage; }
    [[nodiscard]] bool signedIn() const { return m_state.stage == AuthStage::authenticated; }
    [[nodiscard]] int stageIndex() const { return int(m_state.stage); }
    [[nodiscard]] QVariantMap userMap() const;
    [[nodiscard]] QString userName() const;
    // Raised when a sign-out begins and again when it ends: whatever starts
    // while it waits for the server carries neither the old session's
    // generation nor the next one's.
    [[nodiscard]] quint64 generation() const { return m_generation; }
    // From the start of a sign-out until its end.
    [[nodiscard]] bool signingOut() const { return m_signingOut; }
    // Signed in and not signing out: requests may start under this session.
    [[nodiscard]] bool acceptsRequests() const { return signedIn() && !m_signingOut; }

    // Sign-in and account creation: failures go straight to the caller.
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> loginVerify(QString email, QString password, QString code);
    QCoro::Task<void> registerAccount(QString email, QString firstName, QString lastName,
                                      QString locale, QString mobile, QString password);
    QCoro::Task<void> verify(QString email, QString code);
    QCoro::Task<Json> resend(QString email);
    QCoro::Task<Json> forgot(QString email);
    QCoro::Task<void> resetPassword(QString email, QString code, QString newPassword);

    // GET "me"; a server failure ends in handleApiFailure and goes no further.
    QCoro::Task<void> refreshProfile();

    struct ProfileChanges {
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> mobile;
        std::optional<QString> jobTitle;
        std::optional<QString> locale;
        std::optional<QString> bankHolderName;
        std::optional<QString> bankName;
        std::optional<QString> bankCardNumber;
        std::optional<QString> bankSheba;
    };
    // The body of PUT "me": given members only; an empty bank text is null.
    [[nodiscard]] static Json profileBody(const ProfileChanges& changes);

    // Guarded: a server failure goes to handleApiFailure first, then to the caller.
    QCoro::Task<void> updateProfile(ProfileChanges changes);
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<void> setTwoFactor(bool enabled, QString password);
    QCoro::Task<void> deleteAccount(QString password);

    // Signs out: the user's own (remote, telling the server) or forced. A
    // sign-out asked for while one runs leaves the work to that one.
    QCoro::Task<void> logout(bool remote = true);
    // 401 and 403 "account_disabled" while signed in sign out; true when handled.
    QCoro::Task<bool> handleApiFailure(const ApiException& failure);
    // The same for the failure of a request sent under `generation`: when a
    // sign-out happened since, the failure belongs to the old token and is
    // dropped without touching the current session (false).
    QCoro::Task<bool> handleApiFailure(const ApiException& failure, quint64 generation);

    // Work that a sign-out must undo beyond this layer (the running timer).
    // Runs after the records are cleared, before the repositories reload.
    void addSignOutStep(std::function<void()> step);

    // Fire-and-forget forms for views.
    Q_INVOKABLE void signOut();

  signals:
    void stateChanged();

  private:
    void setState(SessionState state);
    // Stores token (when given) and user from a reply, unless a sign-out
    // happened since `generation`. True when stored.
    bool storeAuth(const Json& reply, quint64 generation);
    bool storeUser(const Json& reply, quint64 generation);
    [[nodiscard]] bool stale(quint64 generation, const char *what) const;
    // Throws when a sign-out is under way: no account call starts then.
    void refuseWhileSigningOut() const;
    QCoro::Task<Json> guarded(QCoro::Task<Json> request, quint64 generation);

    SessionState m_state;
    quint64 m_generation = 0;
    bool m_signingOut = false;
    std::vector<std::function<void()>> m_signOutSteps;
};

SessionController& sessionProvider();
