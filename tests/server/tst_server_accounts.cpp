// Account endpoints of the real server, over HTTP.
#include "support/test_main.h"
#include "support/test_server.h"

#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>

namespace tst_server_accounts {

namespace {

// Drives the account endpoints of a running server over HTTP and checks status codes, message
// codes and the JSON that comes back. Each test slot starts its own TestServer, so accounts,
// tokens, codes and rate counts are not meant to carry over, and the same addresses can be
// registered again. Most slots get a token from createUser, then send it with later requests.
// One-time codes are read back through latestCode, by address and in most cases by purpose, and
// admin commands run against the same server. The helpers turn error replies into plain strings,
// so a failed comparison shows the text received.
const QString kPassword = QStringLiteral("password123");

// Builds a body that is valid by default, so a caller changes only the value under test. The
// default password repeats kPassword as a std::string, and the two must stay equal because tests
// register with one and sign in with the other.
Json registration(const std::string& email, const std::string& mobile,
                  const std::string& password = "password123") {
    return Json{{"first_name", "Sara"}, {"last_name", "Karimi"}, {"mobile", mobile},
                {"email", email},       {"password", password},  {"locale", "fa"}};
}

// Gives an empty string for a body that is not a JSON object, where calling value() would throw. A
// comparison with an expected code then fails normally instead of ending the test with an
// exception.
std::string message(const TestServer::Reply& reply) {
    return reply.json.is_object() ? reply.json.value("message", "") : "";
}

// The first text under errors.<field>, or empty.
std::string firstError(const TestServer::Reply& reply, const char *field) {
    // The checks must stay in this order: each one guards the lookup after it, since operator[] on
    // a const object needs the key to exist.
    if (!reply.json.is_object() || !reply.json.contains("errors") ||
        !reply.json["errors"].contains(field))
        return {};
    // Errors are a list of texts per field, so index 0 is the first complaint about that field.
    return reply.json["errors"][field][0].get<std::string>();
}

}  // namespace

class TstServerAccounts : public QObject {
    Q_OBJECT

  private slots:
    void registrationVerifiesTheAddressAndSignsIn() {
        TestServer server;
        QVERIFY(server.isRunning());
        // The address is sent in mixed case, and every later step uses another spelling, so the
        // test also shows that addresses are matched without regard to case.
        const auto registered =
            server.post("auth/register", registration("Sara@Example.com", "09121234567"));
        QCOMPARE(registered.status, 201);

        // Not verified yet: refused only after the password checked out.
        QCOMPARE(message(server.post(
                     "auth/login", Json{{"email", "sara@example.com"}, {"password", "wrong-one"}})),
                 "invalid_credentials");
        // Same account, now with the right password: only here does the reply admit that the
        // address is waiting for verification. The 403 separates this from bad credentials.
        const auto early = server.post("auth/login", Json{{"email", "sara@example.com"},
                                                          {"password", kPassword.toStdString()}});
        QCOMPARE(early.status, 403);
        QCOMPARE(message(early), "email_not_verified");

        const QString code = server.latestCode("sara@example.com", "verify");
        QCOMPARE(code.size(), 6);
        // Verifying also signs the user in: the reply carries both the profile and a token, so no
        // separate login is needed.
        const auto verified = server.post(
            "auth/verify", Json{{"email", "sara@example.com"}, {"code", code.toStdString()}});
        QCOMPARE(verified.status, 200);
        // Kept as a whole object because the reply of "me" is compared with it further down.
        const Json user = verified.json["user"];
        QVERIFY(user["id"].is_number_integer());
        QCOMPARE(user["email"], "sara@example.com");
        QCOMPARE(user["locale"], "fa");
        // Two kinds of "not set" exist in the profile: job_title is null, while the bank fields
        // are empty strings. A client has to handle both.
        QVERIFY(user["job_title"].is_null());
        QCOMPARE(user["two_factor_enabled"], false);
        QCOMPARE(user["bank_sheba"], "");
        // The full list of profile keys in the order sent. A field added to, removed from or moved
        // within the reply has to be changed here too.
        const std::vector<std::string> keys = {"id",
                                               "first_name",
                                               "last_name",
                                               "mobile",
                                               "email",
                                               "locale",
                                               "job_title",
                                               "two_factor_enabled",
                                               "bank_holder_name",
                                               "bank_name",
                                               "bank_card_number",
                                               "bank_sheba"};
        std::vector<std::string> got;
        for (const auto& item : user.items()) got.push_back(item.key());
        // Comparing vectors checks order as well as names, so this relies on Json keeping keys in
        // the order they were received.
        QVERIFY(got == keys);
        QCOMPARE(verified.json["token"].get<std::string>().size(), 64u);

        // Proves that the token from verification is accepted, and that "me" returns exactly the
        // same profile as the sign-in reply.
        const auto me =
            server.get("me", QString::fromStdString(verified.json["token"].get<std::string>()));
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json["user"], user);

        const auto login = server.post("auth/login", Json{{"email", "SARA@example.com "},
                                                          {"password", kPassword.toStdString()}});
        QCOMPARE(login.status, 200);
        // Each sign-in makes a token of its own instead of handing out the one from verification
        // again.
        QVERIFY(login.json["token"] != verified.json["token"]);
    }

    void registrationRefusals_data() {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QByteArray>("mobile");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("taken");
        // Only the address clashes: the mobile ends in 2, the existing one in 1. The capitals
        // check that uniqueness ignores case.
        QTest::newRow("e-mail taken, any case")
            << QByteArray("FIRST@example.com") << QByteArray("09120000002")
            << QByteArray("password123") << QByteArray("email") << true;
        QTest::newRow("mobile taken")
            << QByteArray("other@example.com") << QByteArray("09120000001")
            << QByteArray("password123") << QByteArray("mobile") << true;
        // Seven characters, so the minimum length must be above seven.
        QTest::newRow("short password")
            << QByteArray("other@example.com") << QByteArray("09120000002") << QByteArray("1234567")
            << QByteArray("password") << false;
        QTest::newRow("bad e-mail") << QByteArray("no-at-sign") << QByteArray("09120000002")
                                    << QByteArray("password123") << QByteArray("email") << false;
        QTest::newRow("bad mobile") << QByteArray("other@example.com") << QByteArray("12ab")
                                    << QByteArray("password123") << QByteArray("mobile") << false;
    }
    void registrationRefusals() {
        QFETCH(QByteArray, email);
        QFETCH(QByteArray, mobile);
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, field);
        QFETCH(bool, taken);
        TestServer server;
        // This account is never verified, yet its address and mobile already count as taken.
        QCOMPARE(
            server.post("auth/register", registration("first@example.com", "09120000001")).status,
            201);
        const auto reply = server.post(
            "auth/register",
            registration(email.toStdString(), mobile.toStdString(), password.toStdString()));
        QCOMPARE(reply.status, 422);
        // Looks only under the field the row expects, so an error reported under another field
        // leaves the text empty and fails the next check.
        const std::string text = firstError(reply, field.constData());
        QVERIFY2(!text.empty(), reply.body.constData());
        // Works in both directions: a clash has to say "taken", and a malformed value must not.
        // For "no-at-sign" the find gives npos, the left side is false and matches the row.
        QCOMPARE(text.find("taken") != std::string::npos, taken);
    }

    void disabledAccountIsRefusedWithItsReason() {
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        QVERIFY(!token.isEmpty());
        // Disables the account while a session is open, so the next request shows what happens to
        // a token issued earlier.
        const auto result =
            server.admin({"disable-user", "ann@example.com", "--reason", "unpaid invoice"});
        QCOMPARE(result.exitCode, 0);

        // The old token is still recognised: the answer is 403 with the reason, not the 401 that
        // an unknown token gets.
        const auto me = server.get("me", token);
        QCOMPARE(me.status, 403);
        QCOMPARE(message(me), "account_disabled");
        QCOMPARE(me.json["reason"], "unpaid invoice");
        // Without the right password nothing about the account is revealed.
        QCOMPARE(message(server.post("auth/login", Json{{"email", "ann@example.com"},
                                                        {"password", "not-it-at-all"}})),
                 "invalid_credentials");
        // With the right password the sign-in is refused too, but now the reason is shown.
        const auto login = server.post("auth/login", Json{{"email", "ann@example.com"},
                                                          {"password", kPassword.toStdString()}});
        QCOMPARE(login.status, 403);
        QCOMPARE(login.json["reason"], "unpaid invoice");

        QCOMPARE(server.admin({"enable-user", "ann@example.com"}).exitCode, 0);
        // The token from before the disabling works again, so disabling blocks sessions without
        // deleting them.
        QCOMPARE(server.get("me", token).status, 200);
        // An unknown address has to show in the exit code, since scripts that call the command can
        // rely on nothing else.
        QCOMPARE(server.admin({"disable-user", "nobody@example.com"}).exitCode, 1);
    }

    void secondFactorSendsACodeAndChecksIt() {
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        // Turning the second factor on needs the password as well as the token, so holding a
        // session is not enough.
        const auto wrong = server.post(
            "me/two-factor", Json{{"enabled", true}, {"password", "wrong-password"}}, token);
        QCOMPARE(wrong.status, 422);
        QCOMPARE(message(wrong), "invalid_password");
        const auto on = server.post(
            "me/two-factor", Json{{"enabled", true}, {"password", kPassword.toStdString()}}, token);
        QCOMPARE(on.status, 200);
        QCOMPARE(on.json["user"]["two_factor_enabled"], true);

        const Json credentials = {{"email", "ann@example.com"},
                                  {"password", kPassword.toStdString()}};
        // Counted first because creating the user may already have sent codes. Only the difference
        // of one matters below.
        const int sentBefore = server.codesSentTo("ann@example.com");
        // A correct password alone now gives no token: it triggers a code e-mail and answers 403
        // with two_factor_required.
        const auto login = server.post("auth/login", credentials);
        QCOMPARE(login.status, 403);
        QCOMPARE(message(login), "two_factor_required");
        QCOMPARE(server.codesSentTo("ann@example.com"), sentBefore + 1);
        const QString code = server.latestCode("ann@example.com", "login");

        Json withWrongCode = credentials;
        // Picks a value that cannot be the real code: if the code happens to be 000000, 111111 is
        // sent, otherwise 000000.
        withWrongCode["code"] = code == "000000" ? "111111" : "000000";
        QCOMPARE(message(server.post("auth/login/verify", withWrongCode)), "invalid_code");
        // The second step sends address and password again along with the code, so the server
        // checks both factors in a single request.
        Json withCode = credentials;
        withCode["code"] = code.toStdString();
        // A right code does not make up for a wrong password. This attempt and the wrong code
        // before it must leave the code usable, because the next request signs in with it.
        Json withCodeBadPassword = withCode;
        withCodeBadPassword["password"] = "wrong-password";
        QCOMPARE(message(server.post("auth/login/verify", withCodeBadPassword)),
                 "invalid_credentials");
        const auto verified = server.post("auth/login/verify", withCode);
        QCOMPARE(verified.status, 200);
        QVERIFY(verified.json["token"].is_string());
        // Single use.
        QCOMPARE(message(server.post("auth/login/verify", withCode)), "invalid_code");
    }

    void codesDieAfterTooManyWrongAttempts() {
        TestServer server;
        QCOMPARE(
            server.post("auth/register", registration("ann@example.com", "09120000001")).status,
            201);
        const QString code = server.latestCode("ann@example.com");
        // Has to differ from the real code, or the first pass of the loop would verify the
        // account.
        const std::string wrong = code == "123456" ? "654321" : "123456";
        // Five wrong attempts use up the code. Each one gets the same invalid_code, so the replies
        // do not show when the limit is reached.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(message(server.post("auth/verify",
                                         Json{{"email", "ann@example.com"}, {"code", wrong}})),
                     "invalid_code");
        // The correct code comes sixth and is refused with the same message as a wrong one.
        const auto right = server.post(
            "auth/verify", Json{{"email", "ann@example.com"}, {"code", code.toStdString()}});
        QCOMPARE(right.status, 422);
        QCOMPARE(message(right), "invalid_code");
    }

    void signInAndCodeRequestsAreRateLimited() {
        // Small limits keep the test short: three sign-in attempts and two code e-mails.
        TestServer server({"--login-attempts", "3", "--code-requests", "2"});
        server.createUser("ann@example.com");  // one code e-mail used
        for (int i = 0; i < 3; ++i)
            QCOMPARE(message(server.post("auth/login", Json{{"email", "ann@example.com"},
                                                            {"password", "bad-password"}})),
                     "invalid_credentials");
        // The fourth attempt has the right password and still gets 429, so the limit is applied
        // whether or not the credentials are correct.
        const auto limited = server.post("auth/login", Json{{"email", "ann@example.com"},
                                                            {"password", kPassword.toStdString()}});
        QCOMPARE(limited.status, 429);
        QCOMPARE(message(limited), "too_many_requests");

        // Registration used one of the two code e-mails and this request uses the second, so the
        // next one is over the limit.
        QCOMPARE(server.post("auth/forgot", Json{{"email", "ann@example.com"}}).status, 200);
        const auto tooMany = server.post("auth/forgot", Json{{"email", "ann@example.com"}});
        QCOMPARE(tooMany.status, 429);
        QCOMPARE(message(tooMany), "too_many_requests");
    }

    // Two processes on one database share the counts: wrong passwords and
    // code e-mails sent at once to both are refused as soon as the window's
    // allowance is spent, however the requests interleave.
    void limitsHoldAcrossProcesses() {
        if (qEnvironmentVariableIsEmpty("KORVALT_TEST_DATABASE_URL"))
            QSKIP("needs KORVALT_TEST_DATABASE_URL (scripts/test sets it)");
        // Must be set before TestServer is constructed, as that is when the server processes are
        // started.
        qputenv("KORVALT_TEST_SERVER_PROCESSES", "2");
        // No cap on connections per address: a process that has not yet seen
        // the first burst's connections close would refuse some of the
        // second's with 503, which says nothing about the counts.
        TestServer server(
            {"--login-attempts", "4", "--code-requests", "2", "--max-connections-per-ip", "0"});
        // Cleared before the first check, because a failing QVERIFY returns at once and would
        // leave the variable set for the tests that follow.
        qunsetenv("KORVALT_TEST_SERVER_PROCESSES");
        QVERIFY(server.isRunning());
        // One further port besides the main one means that two processes are running.
        QCOMPARE(server.otherPorts().size(), 1);
        server.createUser("ann@example.com");  // one code e-mail used
        const QList<quint16> ports{server.port(), server.otherPorts().front()};

        // Posts the same body `count` times without waiting in between, alternating between the
        // two ports, and returns how often each status came back. With 12 requests each process
        // gets six. It returns the counts instead of checking them because QCOMPARE needs to
        // return from the test slot itself.
        auto statuses = [&](const QString& path, const QByteArray& body, int count) {
            QNetworkAccessManager network;
            QList<QNetworkReply *> replies;
            for (int i = 0; i < count; ++i) {
                QNetworkRequest request(QUrl(
                    QStringLiteral("http://127.0.0.1:%1/api/v1/%2").arg(ports[i % 2]).arg(path)));
                request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
                replies << network.post(request, body);
            }
            QMap<int, int> seen;
            for (QNetworkReply *reply : replies) {
                // A reply can finish while the loop for an earlier one is running. Its signal has
                // then already gone, and waiting for it would last until the timer fires.
                if (!reply->isFinished()) {
                    QEventLoop loop;
                    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                    // Upper bound on the wait. A reply that is still open afterwards has no status
                    // and is counted under 0, so the totals below fail instead of the test
                    // hanging.
                    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
                    loop.exec();
                }
                ++seen[reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()];
                reply->deleteLater();
            }
            return seen;
        };
        const auto logins =
            statuses("auth/login", R"({"email":"ann@example.com","password":"bad-password"})", 12);
        // Four of the 12 are judged on the password and eight are refused by the limit. If each
        // process kept its own count, each would let four of its six through, giving 8 and 4
        // instead.
        QCOMPARE(logins.value(422), 4);
        QCOMPARE(logins.value(429), 8);
        const auto forgot = statuses("auth/forgot", R"({"email":"ann@example.com"})", 6);
        // The allowance is two and creating the user spent one, so just one of the six requests
        // passes, whichever process it reaches.
        QCOMPARE(forgot.value(200), 1);
        QCOMPARE(forgot.value(429), 5);
    }

    void passwordResetRevealsNothingAndEndsOldSessions() {
        TestServer server;
        const QString oldToken = server.createUser("ann@example.com");
        const auto unknown = server.post("auth/forgot", Json{{"email", "nobody@example.com"}});
        const auto known = server.post("auth/forgot", Json{{"email", "ann@example.com"}});
        QCOMPARE(unknown.status, 200);
        QCOMPARE(known.status, unknown.status);
        // Status and body must be identical, or the reply would show which addresses have an
        // account.
        QCOMPARE(known.body, unknown.body);
        QCOMPARE(server.codesSentTo("nobody@example.com"), 0);

        const QString code = server.latestCode("ann@example.com", "reset");
        // An unknown address with a code that is valid for someone else gets the same answer as a
        // wrong code.
        QCOMPARE(message(server.post("auth/reset", Json{{"email", "nobody@example.com"},
                                                        {"code", code.toStdString()},
                                                        {"password", "new-password"}})),
                 "invalid_code");
        // A new password that is too short is reported under its field and must not use up the
        // code, since the next request sends the same code again.
        QVERIFY(!firstError(server.post("auth/reset", Json{{"email", "ann@example.com"},
                                                           {"code", code.toStdString()},
                                                           {"password", "short"}}),
                            "password")
                     .empty());
        // A successful reset signs the user in, with a token and profile as after verification.
        const auto reset = server.post("auth/reset", Json{{"email", "ann@example.com"},
                                                          {"code", code.toStdString()},
                                                          {"password", "new-password"}});
        QCOMPARE(reset.status, 200);
        QVERIFY(reset.json["token"].is_string());
        QCOMPARE(reset.json["user"]["email"], "ann@example.com");

        // Tokens issued before the reset stop working, so someone who was signed in with the old
        // password is signed out.
        QCOMPARE(server.get("me", oldToken).status, 401);
        QCOMPARE(server
                     .post("auth/login", Json{{"email", "ann@example.com"},
                                              {"password", kPassword.toStdString()}})
                     .status,
                 422);
        QCOMPARE(server
                     .post("auth/login",
                           Json{{"email", "ann@example.com"}, {"password", "new-password"}})
                     .status,
                 200);
    }

    // A 401 would make the app sign out and drop its local records.
    void wrongPasswordOnAccountChangesIsNever401_data() {
        // One row for each change that asks for the password again. Bodies are raw JSON because
        // the rows differ in method and keys, and "code" is the message expected for that
        // endpoint.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("code");
        // This endpoint takes two passwords, so its message says which one was wrong. The other
        // two rows share the plain invalid_password.
        QTest::newRow("password")
            << QByteArray("POST") << "me/password"
            << QByteArray(R"({"current_password":"wrong-one","password":"another-one"})")
            << QByteArray("invalid_current_password");
        QTest::newRow("two-factor") << QByteArray("POST") << "me/two-factor"
                                    << QByteArray(R"({"enabled":true,"password":"wrong-one"})")
                                    << QByteArray("invalid_password");
        QTest::newRow("delete") << QByteArray("DELETE") << "me"
                                << QByteArray(R"({"password":"wrong-one"})")
                                << QByteArray("invalid_password");
    }
    void wrongPasswordOnAccountChangesIsNever401() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, code);
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        // Uses the general request call because one of the rows is a DELETE with a body.
        const auto reply = server.request(method, path, body, token);
        QCOMPARE(reply.status, 422);
        QCOMPARE(message(reply), code.toStdString());
        // The failed change must leave the session working, and for the "delete" row this also
        // shows that the account still exists.
        QCOMPARE(server.get("me", token).status, 200);
    }

    void passwordChangeTakesEffect() {
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        // The current password is right here, so the error can only be about the length of the new
        // one.
        QVERIFY(!firstError(server.post("me/password",
                                        Json{{"current_password", kPassword.toStdString()},
                                             {"password", "short"}},
                                        token),
                            "password")
                     .empty());
        QCOMPARE(server
                     .post("me/password",
                           Json{{"current_password", kPassword.toStdString()},
                                {"password", "brand-new-pw"}},
                           token)
                     .status,
                 200);
        QCOMPARE(server
                     .post("auth/login",
                           Json{{"email", "ann@example.com"}, {"password", "brand-new-pw"}})
                     .status,
                 200);
        // Unlike a reset by code, the token that made the change stays valid, so the user is not
        // signed out on that device.
        QCOMPARE(server.get("me", token).status, 200);
    }

    void profileUpdateChangesOnlyWhatIsSent() {
        TestServer server;
        // Two accounts with different mobiles, so that the first can later try to take the second
        // one's number.
        const QString token = server.createUser("ann@example.com", kPassword, "09120000001");
        server.createUser("bob@example.com", kPassword, "09120000002");
        // PUT works as a partial update here: first_name is not sent and keeps the value the
        // account was created with.
        const auto first = server.put("me",
                                      Json{{"job_title", "Designer"},
                                           {"bank_name", "Melli"},
                                           {"bank_sheba", "IR123456789012345678901234"}},
                                      token);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json["user"]["job_title"], "Designer");
        QCOMPARE(first.json["user"]["first_name"], "Test");
        QCOMPARE(first.json["user"]["bank_name"], "Melli");

        // Null clears a bank field to an empty string, while bank_sheba is left out of the request
        // and keeps its value. Absent and null therefore mean different things.
        const auto cleared = server.put(
            "me", Json{{"bank_name", nullptr}, {"last_name", "Ahmadi"}, {"locale", "tr"}}, token);
        QCOMPARE(cleared.status, 200);
        QCOMPARE(cleared.json["user"]["bank_name"], "");
        QCOMPARE(cleared.json["user"]["bank_sheba"], "IR123456789012345678901234");
        QCOMPARE(cleared.json["user"]["last_name"], "Ahmadi");
        QCOMPARE(cleared.json["user"]["locale"], "tr");

        // The number belongs to the other account, so uniqueness is enforced on updates as well as
        // on registration.
        const auto taken = server.put("me", Json{{"mobile", "09120000002"}}, token);
        QCOMPARE(taken.status, 422);
        QVERIFY(firstError(taken, "mobile").find("taken") != std::string::npos);
        // Two spaces count as empty, so a required name cannot be blanked out this way.
        QCOMPARE(server.put("me", Json{{"first_name", "  "}}, token).status, 422);
        QCOMPARE(server.put("me", Json{{"locale", "de"}}, token).status, 422);
        // The refused updates left the stored profile alone: the mobile is still the first one.
        QCOMPARE(server.get("me", token).json["user"]["mobile"], "09120000001");
    }

    void tokensAreCheckedAndSignOutRevokesThem() {
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        QCOMPARE(server.get("me").status, 401);
        QCOMPARE(message(server.get("me")), "unauthenticated");
        // A valid token with one extra character has to fail, so the whole string must match and
        // not just its beginning.
        QCOMPARE(server.get("me", token + "0").status, 401);
        // Public endpoints ignore a stale token.
        QCOMPARE(server.get("app/meta", "stale").status, 200);
        // After this the same string gives 401, so signing out ends the session on the server and
        // not only in the client.
        QCOMPARE(server.post("auth/logout", Json::object(), token).status, 200);
        QCOMPARE(server.get("me", token).status, 401);
    }

    void deletingTheAccountRemovesEverything() {
        TestServer server;
        const QString token = server.createUser("ann@example.com");
        // Serves as the id of the note and of the attachment, and the attachment names it as its
        // owner too. The lookup at the end uses it again.
        const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
        // Gives the account a synced record; an attachment and a ticket follow. Each kind of data
        // is checked again after the deletion.
        QCOMPARE(server
                     .post("sync",
                           Json{{"last_pulled_ms", 0},
                                {"changes",
                                 {{"notes", Json::array({Json{{"uuid", uuid},
                                                              {"payload", {{"t", 1}}},
                                                              {"updated_ms", 5},
                                                              {"deleted", false}}})}}}},
                           token)
                     .status,
                 200);
        // Each part is a name, a value and a file name. Only "file" has a file name, the other
        // parts are plain form fields.
        QCOMPARE(server
                     .upload("attachments",
                             {{"uuid", uuid.c_str(), {}},
                              {"owner_uuid", uuid.c_str(), {}},
                              {"file", "hello", "a.txt"}},
                             token)
                     .status,
                 201);
        QCOMPARE(server
                     .upload("tickets",
                             {{"subject", "Hi", {}},
                              {"category", "other", {}},
                              {"priority", "low", {}},
                              {"body", "Help", {}}},
                             token)
                     .status,
                 201);

        // Deleting asks for the password besides the token, like the other sensitive changes.
        const auto deleted = server.del("me", Json{{"password", kPassword.toStdString()}}, token);
        QCOMPARE(deleted.status, 200);
        QCOMPARE(server.get("me", token).status, 401);
        // The login fails with 422, as a wrong password does, and not with the 403 of a disabled
        // account.
        QCOMPARE(server
                     .post("auth/login", Json{{"email", "ann@example.com"},
                                              {"password", kPassword.toStdString()}})
                     .status,
                 422);

        // The address is free again, and nothing of the old account comes back.
        const QString fresh = server.createUser("ann@example.com");
        QVERIFY(!fresh.isEmpty());
        // A cursor of 0 asks for everything from the start, so an empty pull means the old note is
        // not attached to the new account.
        QVERIFY(server.post("sync", Json{{"last_pulled_ms", 0}}, fresh).json["pull"].empty());
        QCOMPARE(server.get("attachments/" + QString::fromStdString(uuid), fresh).status, 404);
        QVERIFY(server.get("tickets", fresh).json["tickets"].empty());
        // The uploaded content lies on disk outside the database, so the folder is checked
        // separately from the 404 above.
        QVERIFY(QDir(server.dataDir() + "/files").entryList(QDir::Files).isEmpty());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc file has to be included below,
// or the program would not link.
KORVALT_TEST_GUILESS_MAIN(TstServerAccounts)

}  // namespace tst_server_accounts
#include "tst_server_accounts.moc"
