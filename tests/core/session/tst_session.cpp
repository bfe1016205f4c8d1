/*
 * Runs the session controller against a scripted server and a local store, and checks after each
 * call both the state it reports and what it leaves in the settings, the records and the request
 * log. The session tests make a ClientEnv first, set up the server's answers where these matter,
 * and then run the asynchronous call to its end. Holding a request back lets a test sign out, or
 * sign in again, between a request and its reply; that covers replies and failures that come too
 * late. The last tests need none of this and check how card and bank account numbers are
 * formatted.
 */
#include "core/api/api_cache.h"
#include "core/api/api_exception.h"
#include "core/db/local_store.h"
#include "core/db/settings_keys.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/session/payment_info.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"

#include "support/api_failure.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_session {

using namespace std::chrono_literals;

namespace {

// A missing setting and an empty one both come back as an empty string; where the difference
// matters, hasSetting is used.
QString setting(std::string_view key) {
    return LocalStore::getSetting(SettingsKeys::key(key)).value_or(QString());
}

bool hasSetting(std::string_view key) {
    return LocalStore::getSetting(SettingsKeys::key(key)).has_value();
}

// Holds both a token and a user, so it also serves as the reply of calls that read only one of the
// two.
Json authReply(const char *token, qint64 id = 7) {
    return Json{{"token", token}, {"user", userJson(id)}};
}

const QString kClient = QStringLiteral("00000000-0000-4000-8000-000000000001");

}  // namespace

class TestSession : public QObject {
    Q_OBJECT

  private slots:
    void restoresFromTheSettings_data();
    void restoresFromTheSettings();
    void loginStoresTokenAndUserAndReloadsRepos();
    void accountRequestsSendTheirBodies_data();
    void accountRequestsSendTheirBodies();
    void loginFailureReachesTheCallerAndStoresNothing();
    void refreshingAnAuthenticatedUserReloadsNothing();
    void replyArrivingAfterSignOutRestoresNothing_data();
    void replyArrivingAfterSignOutRestoresNothing();
    void updateProfileBody_data();
    void updateProfileBody();
    void guardedFailureIsHandledThenPassedOn();
    void handleApiFailure_data();
    void handleApiFailure();
    void refreshProfileFailureEndsInHandleApiFailure();
    void failureOfTheOldTokenKeepsTheNewSession_data();
    void failureOfTheOldTokenKeepsTheNewSession();
    void logoutClearsTheAccountAndKeepsDeviceSettings();
    void logoutTellsTheServerWithinTenSeconds();
    void logoutWhileOfflineStillEndsAsGuest();
    void deleteAccountSignsOutWithoutTellingTheServer();
    void signOutStepsRunBeforeTheReposReload();
    void groupCard_data();
    void groupCard();
    void formatSheba_data();
    void formatSheba();
    void paymentRowsSkipBlankFields();
};

// A session is restored only from a token and a readable user together. Half of the pair, or a
// user that cannot be parsed, ends as guest and not as an error at start.
void TestSession::restoresFromTheSettings_data() {
    QTest::addColumn<bool>("token");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("signedIn");
    const QString user = QString::fromStdString(userJson().dump());
    QTest::newRow("both") << true << user << true;
    QTest::newRow("token only") << true << QString() << false;
    QTest::newRow("user only") << false << user << false;
    QTest::newRow("undecodable user") << true << "{oops" << false;
}

void TestSession::restoresFromTheSettings() {
    QFETCH(bool, token);
    QFETCH(QString, user);
    QFETCH(bool, signedIn);
    ClientEnv env;
    if (token) LocalStore::setSetting("token", "tok");
    if (!user.isEmpty()) LocalStore::setSetting("user", user);
    // Drops the controllers, so that the next use of the session builds it from the settings just
    // written.
    env.dropHolders();
    QCOMPARE(sessionProvider().signedIn(), signedIn);
    QCOMPARE(sessionProvider().state().user.has_value(), signedIn);
    // Restoring works from the store alone, so the app also starts signed in without a network.
    QVERIFY(env.fake().requests.isEmpty());
}

void TestSession::loginStoresTokenAndUserAndReloadsRepos() {
    ClientEnv env;
    // A record written behind the repository's back shows after a fresh sign-in.
    QCOMPARE(clientsRepoProvider().count(), 0);
    // The count above has already made the repository load its empty list, so this record stays
    // unseen until something reloads it.
    LocalStore::put("clients", kClient, Json{{"uuid", kClient.toStdString()}, {"name", "Acme"}});
    QSignalSpy changed(&sessionProvider(), &SessionController::stateChanged);
    env.fake().enqueueJson(200, authReply("tok-9"));
    waitForTask(sessionProvider().login("ann@example.com", "pw"));
    QCOMPARE(setting(SettingsKeys::token), QString("tok-9"));
    // What is stored is the profile as the client maps it, not the text of the reply.
    QCOMPARE(Json::parse(setting(SettingsKeys::user).toStdString()),
             UserProfile::fromMap(userJson()).toMap());
    QCOMPARE(sessionProvider().stage(), AuthStage::authenticated);
    QCOMPARE(sessionProvider().state().user->email, QString("ann@example.com"));
    // Token and user arrive in one change, so a listener never sees a state with only one of them.
    QCOMPARE(changed.count(), 1);
    // Now 1, so the sign-in has reloaded the repository.
    QCOMPARE(clientsRepoProvider().count(), 1);
}

void TestSession::accountRequestsSendTheirBodies_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // Bodies are compared as bytes, so the order of the keys counts as well as their values.
    QTest::newRow("login") << "login"
                           << "auth/login" << QByteArray(R"({"email":"e","password":"p"})");
    QTest::newRow("loginVerify") << "loginVerify"
                                 << "auth/login/verify"
                                 << QByteArray(R"({"email":"e","password":"p","code":"c"})");
    QTest::newRow("register")
        << "register"
        << "auth/register"
        << QByteArray(
               R"({"first_name":"f","last_name":"l","mobile":"m","email":"e","password":"p","locale":"fa"})");
    QTest::newRow("verify") << "verify"
                            << "auth/verify" << QByteArray(R"({"email":"e","code":"c"})");
    QTest::newRow("resend") << "resend"
                            << "auth/resend" << QByteArray(R"({"email":"e"})");
    QTest::newRow("forgot") << "forgot"
                            << "auth/forgot" << QByteArray(R"({"email":"e"})");
    QTest::newRow("reset") << "reset"
                           << "auth/reset"
                           << QByteArray(R"({"email":"e","code":"c","password":"p"})");
    QTest::newRow("password") << "password"
                              << "me/password"
                              << QByteArray(R"({"current_password":"old","password":"p"})");
    QTest::newRow("two-factor") << "twoFactor"
                                << "me/two-factor"
                                << QByteArray(R"({"enabled":true,"password":"p"})");
}

void TestSession::accountRequestsSendTheirBodies() {
    QFETCH(QString, op);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    ClientEnv env;
    env.givenSignedIn();
    // One reply suits all the operations, as it has a token for those that sign in and a user for
    // those that read the profile.
    env.fake().setHandler([](const HttpRequest&) {
        return HttpResponse::reply(200, QByteArray::fromStdString(authReply("t").dump()));
    });
    SessionController& s = sessionProvider();
    if (op == "login") waitForTask(s.login("e", "p"));
    if (op == "loginVerify") waitForTask(s.loginVerify("e", "p", "c"));
    // The arguments come in another order than the keys of the body: email first, and locale
    // before mobile. The distinct values make a swapped pair show.
    if (op == "register") waitForTask(s.registerAccount("e", "f", "l", "fa", "m", "p"));
    if (op == "verify") waitForTask(s.verify("e", "c"));
    if (op == "resend") waitForTask(s.resend("e"));
    if (op == "forgot") waitForTask(s.forgot("e"));
    if (op == "reset") waitForTask(s.resetPassword("e", "c", "p"));
    if (op == "password") waitForTask(s.changePassword("old", "p"));
    if (op == "twoFactor") waitForTask(s.setTwoFactor(true, "p"));
    // Exactly one request: a sign-in, for example, is not followed by another call for the
    // profile.
    QCOMPARE(env.fake().requests.size(), 1);
    QCOMPARE(env.fake().requests[0].method, QByteArray("POST"));
    QCOMPARE(env.fake().requests[0].url.path(), "/api/v1/" + path);
    QCOMPARE(env.fake().requests[0].body, body);
}

void TestSession::loginFailureReachesTheCallerAndStoresNothing() {
    ClientEnv env;
    env.fake().enqueueJson(403, Json{{"message", "two_factor_required"}});
    const auto e = failureOf(sessionProvider().login("e", "p"));
    QVERIFY(e);
    // The server's code reaches the caller unchanged, who can tell from it that the second factor
    // is due and go on with loginVerify.
    QCOMPARE(e->message(), QString("two_factor_required"));
    // Password and email were right as far as the server is concerned, yet without the second
    // factor no session may begin.
    QVERIFY(!hasSetting(SettingsKeys::token));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);
}

void TestSession::refreshingAnAuthenticatedUserReloadsNothing() {
    ClientEnv env;
    env.givenSignedIn("tok-1");
    QCOMPARE(clientsRepoProvider().count(), 0);
    // Written past the repository, as in the login test, but this time the record must stay
    // unseen.
    LocalStore::put("clients", kClient, Json{{"uuid", kClient.toStdString()}});
    Json me = Json{{"user", userJson()}};
    me["user"]["first_name"] = "Anna";
    env.fake().enqueueJson(200, me);
    waitForTask(sessionProvider().refreshProfile());
    QCOMPARE(sessionProvider().state().user->firstName, QString("Anna"));
    // The reply to a profile request carries no token, so the stored one has to survive the update
    // of the user.
    QCOMPARE(setting(SettingsKeys::token), QString("tok-1"));
    // Still 0: the user was already signed in, so new profile data does not cause a reload of the
    // records.
    QCOMPARE(clientsRepoProvider().count(), 0);
}

void TestSession::replyArrivingAfterSignOutRestoresNothing_data() {
    QTest::addColumn<QString>("op");
    QTest::newRow("refreshProfile") << "refresh";
    QTest::newRow("updateProfile") << "update";
    QTest::newRow("setTwoFactor") << "twoFactor";
    QTest::newRow("login") << "login";
}

void TestSession::replyArrivingAfterSignOutRestoresNothing() {
    QFETCH(QString, op);
    ClientEnv env;
    env.givenSignedIn();
    SessionController& s = sessionProvider();
    // The hold is set before the call, on the path that the chosen operation uses, so that its
    // reply cannot come early.
    env.fake().hold("/api/v1/" + QString(op == "refresh" || op == "update" ? "me"
                                         : op == "login"                   ? "auth/login"
                                                                           : "me/two-factor"));
    // The reply is a success with a token and a user. If it were accepted after the sign-out, it
    // would sign the user in again.
    env.fake().enqueueJson(200, authReply("late-token"));
    QCoro::Task<void> late = op == "refresh"  ? s.refreshProfile()
                             : op == "update" ? s.updateProfile({.firstName = "X"})
                             : op == "login"  ? s.login("e", "p")
                                              : s.setTwoFactor(true, "p");
    // The request has to be on its way before the sign-out begins; otherwise its reply would not
    // be a late one.
    QTRY_COMPARE(env.fake().waiting(), 1);
    waitForTask(s.logout(false));
    env.fake().release();
    // Ends without an exception: the late reply is dropped quietly, and the checks below look for
    // any trace of it.
    waitForTask(std::move(late));
    QCOMPARE(s.stage(), AuthStage::guest);
    QVERIFY(!s.state().user);
    QVERIFY(!hasSetting(SettingsKeys::token));
    QVERIFY(!hasSetting(SettingsKeys::user));
}

void TestSession::updateProfileBody_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QByteArray>("body");
    // An emptied bank name goes out as null, while an emptied first name or job title goes out as
    // an empty string.
    QTest::newRow("bank name emptied") << 0 << QByteArray(R"({"bank_name":null})");
    QTest::newRow("first name emptied") << 1 << QByteArray(R"({"first_name":""})");
    QTest::newRow("several, in order")
        << 2 << QByteArray(R"({"last_name":"L","job_title":"","bank_sheba":"IR1"})");
}

void TestSession::updateProfileBody() {
    QFETCH(int, which);
    QFETCH(QByteArray, body);
    ClientEnv env;
    env.givenSignedIn();
    // Only the fields that are set get into the body, so an untouched field is left out and an
    // emptied one is still sent.
    SessionController::ProfileChanges c;
    if (which == 0) c.bankName = "";
    if (which == 1) c.firstName = "";
    if (which == 2) {
        // Set in another order than they are expected in: the body follows its own fixed order and
        // not that of the assignments.
        c.bankSheba = "IR1";
        c.jobTitle = "";
        c.lastName = "L";
    }
    Json updated = Json{{"user", userJson()}};
    // A value that no row sends, so finding it in the state and the settings proves that the
    // server's reply is kept and not the change asked for.
    updated["user"]["bank_name"] = "Melli";
    env.fake().enqueueJson(200, updated);
    waitForTask(sessionProvider().updateProfile(c));
    QCOMPARE(env.fake().requests[0].method, QByteArray("PUT"));
    QCOMPARE(env.fake().requests[0].body, body);
    QCOMPARE(sessionProvider().state().user->bankName, QString("Melli"));
    QVERIFY(setting(SettingsKeys::user).contains("Melli"));
}

void TestSession::guardedFailureIsHandledThenPassedOn() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(401, Json{{"message", "unauthenticated"}});
    // The 401 does two things: it ends the session, and the exception still reaches the caller,
    // who has a form to update.
    const auto e = failureOf(sessionProvider().changePassword("a", "b"));
    QVERIFY(e);
    QCOMPARE(e->status(), std::optional<int>(401));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);

    // A wrong password (422) signs nobody out.
    env.givenSignedIn();
    env.fake().enqueueJson(422, Json{{"message", "invalid_current_password"}});
    QVERIFY(failureOf(sessionProvider().changePassword("a", "b")));
    QVERIFY(sessionProvider().signedIn());
}

void TestSession::handleApiFailure_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("handled");
    // An empty string is a notice without a reason, which differs from null; the checks therefore
    // ask isNull and not isEmpty.
    QTest::addColumn<QString>("notice");  // null: no notice
    QTest::newRow("401") << true << 401 << QByteArray(R"({"message":"unauthenticated"})") << true
                         << QString();
    // The reason is trimmed: the blanks around it and the line break at its end are gone from the
    // notice.
    QTest::newRow("disabled with reason")
        << true << 403 << QByteArray(R"({"message":"account_disabled","reason":"  overdue \n"})")
        << true << "overdue";
    QTest::newRow("disabled without reason")
        << true << 403 << QByteArray(R"({"message":"account_disabled"})") << true << "";
    // A reason of blanks only is trimmed to nothing and gives the same notice as a missing one.
    QTest::newRow("disabled, blank reason")
        << true << 403 << QByteArray(R"({"message":"account_disabled","reason":"   "})") << true
        << "";
    // The status alone does not decide: among these 403 replies only account_disabled ends the
    // session.
    QTest::newRow("other 403") << true << 403 << QByteArray(R"({"message":"email_not_verified"})")
                               << false << QString();
    QTest::newRow("500") << true << 500 << QByteArray(R"({"message":"boom"})") << false
                         << QString();
    // With nobody signed in there is no session to end, so even a 401 counts as not handled.
    QTest::newRow("guest 401") << false << 401 << QByteArray(R"({"message":"x"})") << false
                               << QString();
}

void TestSession::handleApiFailure() {
    QFETCH(bool, signedIn);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, handled);
    QFETCH(QString, notice);
    ClientEnv env;
    if (signedIn) env.givenSignedIn();
    const Json parsed = Json::parse(body.toStdString());
    // The exception is made by hand, so the handler is tested without any request of its own.
    const ApiException e(QString::fromStdString(parsed["message"].get<std::string>()), status,
                         parsed);
    QCOMPARE(waitForTask(sessionProvider().handleApiFailure(e)), handled);
    // Handled means signed out here: the session lives on only if it was there and the failure was
    // not taken care of.
    QCOMPARE(sessionProvider().signedIn(), signedIn && !handled);
    QCOMPARE(sessionNoticeProvider().notice().has_value(), !notice.isNull());
    if (!notice.isNull()) QCOMPARE(*sessionNoticeProvider().notice(), notice);
    // The server has just refused this token, so the sign-out that follows does not report to it.
    QVERIFY(env.fake().requestsTo("auth/logout").isEmpty());
}

void TestSession::refreshProfileFailureEndsInHandleApiFailure() {
    ClientEnv env;
    env.givenSignedIn();
    env.fake().enqueueJson(500, Json{{"message", "boom"}});
    waitForTask(sessionProvider().refreshProfile());  // nothing passed on
    // A server error says nothing about the token, so the session stays; the 401 below ends it.
    // Neither reaches the caller as an exception.
    QVERIFY(sessionProvider().signedIn());
    env.fake().enqueueJson(401, Json{{"message", "unauthenticated"}});
    waitForTask(sessionProvider().refreshProfile());
    QVERIFY(!sessionProvider().signedIn());
}

void TestSession::failureOfTheOldTokenKeepsTheNewSession_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("status");
    // Five operations with two statuses each give ten rows, so each way of sending the old token
    // meets both failures that end a session.
    for (const char *op : {"refresh", "update", "twoFactor", "password", "delete"}) {
        QTest::addRow("%s 401", op) << op << 401;
        QTest::addRow("%s 403 disabled", op) << op << 403;
    }
}

// A request sent under the old token fails after a sign-out and a new
// sign-in: the new session, its token and its records must stay.
void TestSession::failureOfTheOldTokenKeepsTheNewSession() {
    QFETCH(QString, op);
    QFETCH(int, status);
    ClientEnv env;
    env.givenSignedIn("tok-1");
    // Answers by the token a request carries: tok-1 gets the failure and anything else succeeds.
    // That keeps the new session from failing for a reason of its own.
    env.fake().setHandler([status](const HttpRequest& r) {
        if (r.url.path().endsWith("/auth/login"))
            return HttpResponse::reply(200, QByteArray::fromStdString(authReply("tok-2").dump()));
        if (r.header("Authorization") == "Bearer tok-1") {
            const Json body = status == 401 ? Json{{"message", "unauthenticated"}}
                                            : Json{{"message", "account_disabled"}};
            return HttpResponse::reply(status, QByteArray::fromStdString(body.dump()));
        }
        return HttpResponse::reply(200, QByteArray::fromStdString(authReply("tok-2").dump()));
    });
    SessionController& s = sessionProvider();
    // Refresh, update and delete share the path "me" and differ only in their method, so one hold
    // covers the three.
    env.fake().hold("/api/v1/" + QString(op == "twoFactor"  ? "me/two-factor"
                                         : op == "password" ? "me/password"
                                                            : "me"));
    QCoro::Task<void> late = op == "refresh"     ? s.refreshProfile()
                             : op == "update"    ? s.updateProfile({.firstName = "X"})
                             : op == "twoFactor" ? s.setTwoFactor(true, "p")
                             : op == "password"  ? s.changePassword("a", "b")
                                                 : s.deleteAccount("p");
    // Waits until the request is out with tok-1. Signing out any earlier would leave no request of
    // the old session.
    QTRY_COMPARE(env.fake().waiting(), 1);
    waitForTask(s.logout(false));
    waitForTask(s.login("ann@example.com", "p"));
    QVERIFY(s.signedIn());
    // Written after the new sign-in, so only a clearing set off by the old failure could remove
    // it.
    LocalStore::put("clients", kClient, Json{{"uuid", kClient.toStdString()}});

    env.fake().release();
    // A refresh keeps its failure to itself while the others may throw, so both endings are
    // accepted and only the status of a thrown one is checked.
    try {
        waitForTask(std::move(late));
    } catch (const ApiException& e) {
        QCOMPARE(e.status(), std::optional<int>(status));  // the caller still hears of it
    }
    QVERIFY(s.signedIn());
    QCOMPARE(setting(SettingsKeys::token), QString("tok-2"));
    QVERIFY(LocalStore::record("clients", kClient));
    // The disabled account was the old one, so its notice must not appear in the new session
    // either.
    QVERIFY(!sessionNoticeProvider().notice());
}

void TestSession::logoutClearsTheAccountAndKeepsDeviceSettings() {
    ClientEnv env;
    env.givenSignedIn();
    // Fills every known setting, so a key added to the table later is covered by the check below
    // without a change here.
    for (const SettingSpec& setting : SettingsKeys::all)
        LocalStore::setSetting(SettingsKeys::key(setting.key), "v");
    ApiCache::write("attachments", Json{{"used", 1}});
    LocalStore::put("clients", kClient, Json{{"uuid", kClient.toStdString()}, {"name", "Acme"}});
    // Brings the record into the repository's memory, so the count of 0 at the end shows that the
    // list was emptied too and not only the store.
    clientsRepoProvider().reload();
    QCOMPARE(clientsRepoProvider().count(), 1);
    const quint64 generation = sessionProvider().generation();

    waitForTask(sessionProvider().logout(false));
    // Raised as the sign-out begins and again as it ends.
    QCOMPARE(sessionProvider().generation(), generation + 2);
    QCOMPARE(sessionProvider().state(), SessionState::guestState());
    for (const SettingSpec& setting : SettingsKeys::all) {
        // Checked both ways: a setting marked as kept must still be there, and one not marked must
        // be gone. The key is the failure message, as one loop covers them all.
        QVERIFY2(hasSetting(setting.key) == setting.keptAtSignOut, setting.key.data());
    }
    QVERIFY(!ApiCache::readAny("attachments"));
    QVERIFY(!LocalStore::record("clients", kClient));
    QCOMPARE(clientsRepoProvider().count(), 0);
    // The sync state is back at its defaults, so the next account does not see the figures of this
    // one.
    QCOMPARE(syncEngineProvider().info(), SyncInfo{});
}

void TestSession::logoutTellsTheServerWithinTenSeconds() {
    ClientEnv env;
    env.givenSignedIn("tok-5");
    // Without an argument the server is told; the calls with false elsewhere in these tests skip
    // that request.
    waitForTask(sessionProvider().logout());
    const auto sent = env.fake().requestsTo("auth/logout");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QByteArray("POST"));
    QVERIFY(sent[0].body.isEmpty());
    // The token still goes with it: the server must know which session ends.
    QCOMPARE(sent[0].header("Authorization"), QByteArray("Bearer tok-5"));
    // The time limit travels with the request, so a server that never answers cannot keep it open
    // for longer.
    QCOMPARE(sent[0].deadline, std::optional<std::chrono::milliseconds>(10'000ms));
}

void TestSession::logoutWhileOfflineStillEndsAsGuest() {
    ClientEnv env;
    env.givenSignedIn();
    // The request fails as it would without a network. The failure is swallowed, since the user
    // must be able to leave the account on this device anyway.
    env.fake().enqueue(HttpResponse::failure("offline"));
    waitForTask(sessionProvider().logout());
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);
    QVERIFY(!hasSetting(SettingsKeys::token));
}

void TestSession::deleteAccountSignsOutWithoutTellingTheServer() {
    ClientEnv env;
    env.givenSignedIn();
    waitForTask(sessionProvider().deleteAccount("pw"));
    // The DELETE is the only request: once the account is gone there is no session left to report
    // as ended.
    QCOMPARE(env.fake().requests.size(), 1);
    QCOMPARE(env.fake().requests[0].method, QByteArray("DELETE"));
    QCOMPARE(env.fake().requests[0].body, QByteArray(R"({"password":"pw"})"));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);

    env.givenSignedIn();
    env.fake().enqueueJson(422, Json{{"message", "invalid_password"}});
    // A refused deletion reaches the caller and leaves the session as it was; signing out here
    // would look as if the account were gone.
    QVERIFY(failureOf(sessionProvider().deleteAccount("bad")));
    QVERIFY(sessionProvider().signedIn());
}

void TestSession::signOutStepsRunBeforeTheReposReload() {
    ClientEnv env;
    env.givenSignedIn();
    QStringList seen;
    sessionProvider().addSignOutStep([&seen] {
        // Writes down what the step finds: no client records are in the store any more when it
        // runs.
        seen << QString("step, records %1").arg(LocalStore::records("clients").size());
        // The throw must not stop the sign-out, which still has to end as guest.
        throw std::runtime_error("a failing step");
    });
    waitForTask(sessionProvider().logout(false));
    // One entry: the step ran once, and its failure did not cause a second try.
    QCOMPARE(seen, (QStringList{"step, records 0"}));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);
}

void TestSession::groupCard_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks") << "1234 5678 9012 3456"
                            << "1234-5678-9012-3456";
    // Only 16 digits are grouped. One short of that, the number loses the blanks around it and is
    // otherwise left alone.
    QTest::newRow("15 digits") << " 123456789012345 "
                               << "123456789012345";
    // The digits stay in the script they were typed in; only the dashes are added.
    QTest::newRow("persian") << QString::fromUtf8("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶")
                             << QString::fromUtf8("۱۲۳۴-۵۶۷۸-۹۰۱۲-۳۴۵۶");
    // A number that mixes both scripts and already has its dashes comes out as it went in.
    QTest::newRow("mixed scripts")
        << QString::fromUtf8("۱234-5678-9012-345۶") << QString::fromUtf8("۱234-5678-9012-345۶");
}

void TestSession::groupCard() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PaymentInfo::groupCard(input), expected);
}

void TestSession::formatSheba_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The blanks are taken out and IR is put in front, which turns the 24 digits into 26
    // characters.
    QTest::newRow("24 digits with blanks") << "1234 5678 9012 3456 7890 1234"
                                           << "IR123456789012345678901234";
    // A prefix that is already there is raised to capitals and not added twice. The length is not
    // enforced: six digits pass as well.
    QTest::newRow("already prefixed") << "ir12 3456"
                                      << "IR123456";
    QTest::newRow("persian digits") << QString::fromUtf8("۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷۸۹۰۱۲۳۴")
                                    << QString::fromUtf8("IR۱۲۳۴۵۶۷۸۹۰۱۲۳۴۵۶۷۸۹۰۱۲۳۴");
}

void TestSession::formatSheba() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PaymentInfo::formatSheba(input), expected);
}

void TestSession::paymentRowsSkipBlankFields() {
    // One field holds only blanks, two are empty and one is a card number, so a single row may
    // come out.
    PaymentInfo info{"  ", "", "1234567890123456", ""};
    const auto rows = info.rows();
    QCOMPARE(rows.size(), 1);
    // The row holds the grouped number, so whoever shows the rows need not format them again.
    QCOMPARE(rows[0].second, QString("1234-5678-9012-3456"));
}

KORVALT_TEST_GUILESS_MAIN(TestSession)

}  // namespace tst_session
#include "tst_session.moc"
