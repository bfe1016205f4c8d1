// The account screens' state against the real server on a loopback port.
#include "core/api/api_client.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/providers/state_handles.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/digits.h"
#include "features/auth/forgot_screen_presenter.h"
#include "features/auth/login_screen_presenter.h"
#include "features/auth/register_screen_presenter.h"
#include "features/auth/two_factor_screen_presenter.h"
#include "features/auth/verify_screen_presenter.h"

#include "support/counting_transport.h"
#include "support/fake_http_transport.h"
#include "support/qml_test_env.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_auth_screens {

using namespace std::chrono_literals;

namespace {

// In its trimmed form, as the presenters are expected to send and report it; several tests type it
// with blanks around it and compare with this.
const QString kEmail = QStringLiteral("ann@example.com");
// Its 11 characters lie above the minimum of 8 that the registration rows probe.
const QString kPassword = QStringLiteral("password123");

// Looks the text up in the language set at the time of the call, so expected texts follow a
// setLanguage() made earlier in a test.
QString t(const char *key, const QVariantMap& args = {}) {
    return localizationProvider().t(QString::fromLatin1(key), args);
}

QString persian(const QString& digits) {
    return Digits::toPersian(digits);
}

}  // namespace

// A test begins with givenServer(), since the other given helpers use the server it starts. It
// then prepares an account, drives a presenter through its setters and tasks, and compares what
// the screen would show with what was sent and what the session holds. waitForTask() finishes a
// task that the test starts itself; work started by a setter has no task to hold and is awaited
// with the QTRY macros.
class TestAuthScreens : public QObject {
    Q_OBJECT

  private:
    // Exists from givenServer() to cleanup(), apart from the test that stops it early to make it
    // unreachable.
    std::unique_ptr<TestServer> server;
    // The client side of a test. It is taken down before the server, so the client does not
    // outlive what it talks to.
    std::unique_ptr<ClientEnv> env;
    // Records the requests made by the client. Calls through server->post() bypass it, so a path
    // list that is still empty after the set-up shows that the presenter sent nothing.
    std::shared_ptr<CountingTransport> transport;

    // A guest installation against a fresh server started with flags.
    void givenServer(const QStringList& flags = {}) {
        // An environment left from an earlier call goes first, while its server still exists.
        env.reset();
        server = std::make_unique<TestServer>(flags);
        QVERIFY(server->isRunning());
        // The address is known only once the server runs, and it is placed in the environment
        // before ClientEnv is built.
        qputenv("KORVALT_API_URL", server->baseUrl().toUtf8());
        transport = std::make_shared<CountingTransport>();
        env = std::make_unique<ClientEnv>(transport);
    }
    // Registered and verified; signed in nowhere.
    void givenAccount() { QVERIFY(!server->createUser(kEmail, kPassword).isEmpty()); }
    void givenSecondFactorOn() {
        // createUser() returns a token, and an empty one means failure. The token authorises the
        // request that switches the second factor on, which also carries the password again.
        const QString token = server->createUser(kEmail, kPassword);
        QVERIFY(!token.isEmpty());
        const auto on = server->post(
            "me/two-factor", Json{{"enabled", true}, {"password", kPassword.toStdString()}}, token);
        QCOMPARE(on.status, 200);
    }
    // Registers through the server's own endpoint and stops before the verification. The mobile
    // number is a parameter because the tests of refused registrations need to know which number
    // is in use.
    void givenRegisteredUnverified(const QString& mobile = QStringLiteral("09120000001")) {
        const auto reply = server->post("auth/register", Json{{"first_name", "Ann"},
                                                              {"last_name", "Lee"},
                                                              {"mobile", mobile.toStdString()},
                                                              {"email", kEmail.toStdString()},
                                                              {"password", kPassword.toStdString()},
                                                              {"locale", "en"}});
        QCOMPARE(reply.status, 201);
    }
    // The sign-in started a sync: let it finish before the holders go.
    void thenSignedInAndSynced() {
        QVERIFY(sessionProvider().signedIn());
        // Waiting for syncing() to be false would not be enough, as that also holds before a sync
        // has begun. A recorded sync time shows that one has run.
        QTRY_VERIFY(syncEngineProvider().info().lastSyncAt.has_value());
        QTRY_VERIFY(!syncEngineProvider().syncing());
    }

  private slots:
    void initTestCase() {
        prepareQmlTestEnvironment();
        localizationProvider().init();
    }
    // Some tests switch to fa or fr; setting English before each test keeps that from reaching the
    // next one.
    void init() { localizationProvider().setLanguage(QStringLiteral("en")); }
    void cleanup() {
        // The wait comes first, while the server can still answer a running sync. env is null when
        // a test has set up no server, and the session is then left alone.
        if (env && sessionProvider().signedIn()) QTRY_VERIFY(!syncEngineProvider().syncing());
        env.reset();
        server.reset();
        qunsetenv("KORVALT_API_URL");
    }

    // ---- sign-in ----

    void loginValidatesBeforeSending_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("no @") << "ann.example.com" << kPassword << "auth.invalid_email"
                              << "";
        // An empty password is refused on the screen, whereas one made of blanks is sent;
        // blankPasswordIsSentAsTyped() covers that side.
        QTest::newRow("empty password") << kEmail << ""
                                        << ""
                                        << "common.required_field";
        // Both fields are checked in one go: the bad address does not hide the missing password.
        QTest::newRow("both") << ""
                              << ""
                              << "auth.invalid_email"
                              << "common.required_field";
    }
    void loginValidatesBeforeSending() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        givenServer();
        LoginScreenPresenter login;
        login.setEmail(email);
        login.setPassword(password);
        waitForTask(login.submitTask());
        // An empty key in a row means no error, so it is compared with an empty string and not
        // looked up.
        QCOMPARE(login.emailError(), emailError.isEmpty() ? QString() : t(qPrintable(emailError)));
        QCOMPARE(login.passwordError(),
                 passwordError.isEmpty() ? QString() : t(qPrintable(passwordError)));
        // Validation has to stop the submit before any request; the task still ends and leaves the
        // form usable.
        QVERIFY(transport->paths.isEmpty());
        QVERIFY(!login.busy());
    }

    void loginSendsTrimmedEmailAndSignsIn() {
        givenServer();
        givenAccount();
        // A notice from an earlier session is still standing, and a successful sign-in must clear
        // it.
        sessionNoticeProvider().set(QStringLiteral("old reason"));
        LoginScreenPresenter login;
        login.setEmail(QStringLiteral("  ann@example.com \t"));
        login.setPassword(kPassword);
        waitForTask(login.submitTask());
        QVERIFY(!sessionNoticeProvider().hasNotice());
        QVERIFY(login.error().isEmpty());
        QVERIFY(!login.busy());
        // The signed-in user has the trimmed address, although blanks and a tab were typed around
        // it.
        QCOMPARE(sessionProvider().state().user->email, kEmail);
        thenSignedInAndSynced();
    }

    void blankPasswordIsSentAsTyped() {
        givenServer();
        givenAccount();
        LoginScreenPresenter login;
        login.setEmail(kEmail);
        // The password is neither trimmed nor taken for missing: one request goes out, and it is
        // the server that refuses it.
        login.setPassword(QStringLiteral("   "));
        waitForTask(login.submitTask());
        QCOMPARE(transport->count("auth/login"), 1);
        QCOMPARE(login.error(), t("auth.invalid_credentials"));
        // With no session notice standing, the banner is just the error.
        QCOMPARE(login.banner(), login.error());
    }

    void loginFailuresShowInTheBanner_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password")
            << "wrong-password" << QStringList() << 1 << t("auth.invalid_credentials");
        // The server allows one attempt here. The first wrong password uses it up, so the second
        // submit gets the wait message instead of the credentials error.
        QTest::newRow("rate limit") << "wrong-password" << QStringList{"--login-attempts", "1"} << 2
                                    << t("auth.resend_wait", {{"seconds", "90"}});
    }
    void loginFailuresShowInTheBanner() {
        QFETCH(QString, password);
        QFETCH(QStringList, flags);
        QFETCH(int, attempts);
        QFETCH(QString, expected);
        givenServer(flags);
        givenAccount();
        LoginScreenPresenter login;
        login.setEmail(kEmail);
        login.setPassword(password);
        // Each submit is awaited before the next, because a submit made while the form is busy is
        // ignored and the second attempt would not reach the server.
        for (int i = 0; i < attempts; ++i) waitForTask(login.submitTask());
        QCOMPARE(login.error(), expected);
        QVERIFY(!login.busy());
        QVERIFY(!sessionProvider().signedIn());
    }

    void unreachableServerIsANetworkError() {
        givenServer();
        // The client keeps the old address, so its request finds a closed port and gets no reply.
        server.reset();  // nobody listens on that port any more
        LoginScreenPresenter login;
        login.setEmail(kEmail);
        login.setPassword(kPassword);
        waitForTask(login.submitTask());
        QCOMPARE(login.error(), t("common.error_network"));
        QVERIFY(!login.busy());
    }

    void unverifiedAddressOpensVerification() {
        givenServer();
        givenRegisteredUnverified();
        LoginScreenPresenter login;
        // The presenter does not open the other screen itself; it asks for it through this signal.
        // The spy must exist before the submit in order to record it.
        QSignalSpy verify(&login, &LoginScreenPresenter::verifyRequested);
        login.setEmail(QStringLiteral(" ann@example.com "));
        login.setPassword(kPassword);
        waitForTask(login.submitTask());
        QCOMPARE(verify.count(), 1);
        QCOMPARE(verify.at(0).at(0).toString(), kEmail);
        // Being sent on to the verification is not a failure, so nothing may show in the banner.
        QVERIFY(login.error().isEmpty());
        QVERIFY(!login.busy());
    }

    void secondFactorOpensItsScreen() {
        givenServer();
        givenSecondFactorOn();
        LoginScreenPresenter login;
        QSignalSpy twoFactor(&login, &LoginScreenPresenter::twoFactorRequested);
        login.setEmail(QStringLiteral(" ann@example.com"));
        login.setPassword(kPassword);
        waitForTask(login.submitTask());
        QCOMPARE(twoFactor.count(), 1);
        QCOMPARE(twoFactor.at(0).at(0).toString(), kEmail);
        // The password travels along because the two-factor screen is given both e-mail and
        // password. The address is trimmed, the password is passed on as typed.
        QCOMPARE(twoFactor.at(0).at(1).toString(), kPassword);
        QVERIFY(login.error().isEmpty());
        QVERIFY(!login.busy());
        QVERIFY(!sessionProvider().signedIn());
    }

    void disabledAccountShowsItsReason_data() {
        QTest::addColumn<QStringList>("reasonArgs");
        QTest::addColumn<QString>("notice");
        // The padded reason must arrive trimmed, and a reason of blanks must look the same as
        // none.
        QTest::newRow("padded reason")
            << QStringList{"--reason", "  unpaid invoice  "} << "unpaid invoice";
        QTest::newRow("no reason") << QStringList() << QString();
        QTest::newRow("blank reason") << QStringList{"--reason", "   "} << QString();
    }
    void disabledAccountShowsItsReason() {
        QFETCH(QStringList, reasonArgs);
        QFETCH(QString, notice);
        givenServer();
        givenAccount();
        // The row's arguments are appended to the command. A failed command would leave the
        // account enabled and make the rest meaningless, so its exit code is checked.
        QCOMPARE(server->admin(QStringList{"disable-user", kEmail} + reasonArgs).exitCode, 0);
        LoginScreenPresenter login;
        login.setEmail(kEmail);
        login.setPassword(kPassword);
        waitForTask(login.submitTask());
        // A disabled account is reported through the session notice and not as a form error;
        // banner() brings the two sources together.
        QVERIFY(login.error().isEmpty());
        // There is a notice even when its text is empty, which is how the disabled message appears
        // without a reason.
        QVERIFY(sessionNoticeProvider().hasNotice());
        QCOMPARE(sessionNoticeProvider().noticeText(), notice);
        const QString disabled = t("auth.account_disabled");
        // With a reason the banner has two lines: the disabled message, then the label, a colon
        // and "unpaid invoice". Without one, the second line is left out altogether.
        QCOMPARE(login.banner(), notice.isEmpty()
                                     ? disabled
                                     : disabled + "\n" + t("auth.blocked_reason") + ": " + notice);
    }

    void secondTapWhileBusyIsIgnored() {
        givenServer();
        givenAccount();
        LoginScreenPresenter login;
        login.setEmail(kEmail);
        login.setPassword(kPassword);
        // The first task is kept and not awaited, so the second submit falls inside its run.
        // busy() must be true as soon as submitTask() returns, or a quick second tap would slip
        // through.
        auto first = login.submitTask();
        QVERIFY(login.busy());
        waitForTask(login.submitTask());  // returns at once
        waitForTask(std::move(first));
        // A single login request shows that the second submit sent nothing.
        QCOMPARE(transport->count("auth/login"), 1);
        thenSignedInAndSynced();
    }

    // ---- second factor ----

    void secondFactorCodeSignsInFromPersianDigits() {
        givenServer();
        givenSecondFactorOn();
        // The password step is done directly against the server, which makes it issue the login
        // code. It answers 403 because the code is still to come.
        QCOMPARE(server
                     ->post("auth/login", Json{{"email", kEmail.toStdString()},
                                               {"password", kPassword.toStdString()}})
                     .status,
                 403);
        TwoFactorScreenPresenter screen;
        screen.setEmail(kEmail);
        screen.setPassword(kPassword);
        // Opening the screen starts the countdown. It is checked straight away, while it still
        // stands at 90 and resending is barred.
        screen.open();
        QCOMPARE(screen.cooldown(), 90);
        QVERIFY(screen.cooldownRunning());
        QVERIFY(!screen.canResend());
        QCOMPARE(screen.resendLabel(), t("auth.resend_wait", {{"seconds", "90"}}));
        // The signal belongs to the base class, and the verification test below listens to the
        // same one.
        QSignalSpy signedIn(&screen, &CodeScreenPresenter::signedIn);
        // Pasting the six digits submits them at once.
        screen.setCode(persian(server->latestCode(kEmail, "login")));
        // The submit was started by setCode(), so there is no task to wait for and the signal is
        // polled.
        QTRY_COMPARE(signedIn.count(), 1);
        QVERIFY(screen.error().isEmpty());
        QTRY_VERIFY(!screen.busy());
        // Exactly one request: completing the code must not submit it twice.
        QCOMPARE(transport->count("auth/login/verify"), 1);
        thenSignedInAndSynced();
    }

    void secondFactorRefusesWrongAndShortCodes() {
        givenServer();
        givenSecondFactorOn();
        // This login makes the server issue the code that is read further down.
        server->post("auth/login",
                     Json{{"email", kEmail.toStdString()}, {"password", kPassword.toStdString()}});
        TwoFactorScreenPresenter screen;
        screen.setEmail(kEmail);
        screen.setPassword(kPassword);
        screen.setCode(QStringLiteral("12345"));  // five: nothing submits
        QVERIFY(transport->paths.isEmpty());
        // An explicit submit does run with five digits, but it fails on the screen with the
        // wrong-code message and sends nothing.
        waitForTask(screen.submitTask());
        QCOMPARE(screen.error(), t("auth.invalid_code"));
        QVERIFY(transport->paths.isEmpty());

        const QString code = server->latestCode(kEmail, "login");
        // Takes a six-digit code that is certain to be wrong: "000000", or "111111" should the
        // server have issued just that. Being complete, it is submitted at once.
        screen.setCode(code == "000000" ? "111111" : "000000");
        // Waiting for the request first makes sure that the busy check below looks at a submit
        // that has really gone out.
        QTRY_COMPARE(transport->count("auth/login/verify"), 1);
        QTRY_VERIFY(!screen.busy());
        QCOMPARE(screen.error(), t("auth.invalid_code"));
        QVERIFY(!sessionProvider().signedIn());
    }

    void cooldownRunsDownToResendAndResendRestartsIt() {
        givenServer();
        givenSecondFactorOn();
        TwoFactorScreenPresenter screen;
        screen.setEmail(kEmail);
        screen.setPassword(kPassword);
        // With a tick of 1 ms the 90 steps take about a tenth of a second instead of a minute and
        // a half. It is set before open() starts the countdown.
        screen.cooldownForTesting().setTickForTesting(1ms);
        QSignalSpy changes(&screen, &CodeScreenPresenter::cooldownChanged);
        screen.open();
        QTRY_COMPARE(screen.cooldown(), 0);
        QCOMPARE(changes.count(), 91);  // the start and 90 ticks
        QVERIFY(!screen.cooldownRunning());
        QVERIFY(screen.canResend());
        QCOMPARE(screen.resendLabel(), t("auth.resend_code"));

        // Just the difference matters, so the count is taken right before the resend.
        const int sent = server->codesSentTo(kEmail);
        // The tick goes back to a second; at 1 ms the restarted countdown would have left 90
        // before the checks below could read it.
        screen.cooldownForTesting().setTickForTesting(1s);
        waitForTask(screen.resendTask());
        QCOMPARE(server->codesSentTo(kEmail), sent + 1);
        QCOMPARE(screen.cooldown(), 90);
        QVERIFY(screen.cooldownRunning());
        QVERIFY(screen.error().isEmpty());
        // Asking for a new code repeats no sign-in: the session stays a guest's until a code is
        // accepted.
        QVERIFY(!sessionProvider().signedIn());
    }

    void resendLabelUsesPersianDigitsUnderFa() {
        givenServer();
        localizationProvider().setLanguage(QStringLiteral("fa"));
        TwoFactorScreenPresenter screen;
        // The screen has not been opened, so the label already shows the full wait before the
        // countdown runs. The number appears as "۹۰" under fa.
        QCOMPARE(screen.resendLabel(), t("auth.resend_wait", {{"seconds", persian("90")}}));
    }

    // ---- registration and verification ----

    void registrationValidatesEveryField_data() {
        QTest::addColumn<QStringList>("fields");  // first, last, mobile, email, password, confirm
        QTest::addColumn<QStringList>("errors");  // keys, "" for none
        // Each bad row changes this valid set in as few places as it can, so the error it expects
        // has a single cause.
        const QStringList good{"Ann", "Lee", "09120000001", kEmail, "12345678", "12345678"};
        const QStringList none{"", "", "", "", "", ""};
        // The list is taken by value, so good and none stay unchanged and calls can be nested to
        // alter two fields.
        auto with = [](QStringList list, int i, const QString& value) {
            list[i] = value;
            return list;
        };
        QTest::newRow("valid, 8 characters") << good << none;
        // One name is made of blanks and the other is empty; both count as missing.
        QTest::newRow("blank names")
            << with(with(good, 0, "  "), 1, "")
            << with(with(none, 0, "common.required_field"), 1, "common.required_field");
        QTest::newRow("short mobile")
            << with(good, 2, "0912000") << with(none, 2, "auth.invalid_mobile");
        QTest::newRow("no @") << with(good, 3, "ann") << with(none, 3, "auth.invalid_email");
        // Password and confirmation are shortened together, so they still match and only the
        // length rule fails: 7 characters, one below the accepted 8.
        QTest::newRow("7 characters")
            << with(with(good, 4, "1234567"), 5, "1234567") << with(none, 4, "auth.weak_password");
        // The confirmation is compared as typed. Trimming it would hide the difference and let the
        // form through.
        QTest::newRow("confirmation with a trailing blank")
            << with(good, 5, "12345678 ") << with(none, 5, "auth.passwords_mismatch");
    }
    void registrationValidatesEveryField() {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, errors);
        givenServer();
        RegisterScreenPresenter screen;
        screen.setFields({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        QSignalSpy registered(&screen, &RegisterScreenPresenter::registered);
        waitForTask(screen.submitTask());
        // The errors are gathered in the same order as the row's fields and compared as a whole,
        // so an unexpected error on another field fails the row too.
        const QStringList shown{screen.firstNameError(), screen.lastNameError(),
                                screen.mobileError(),    screen.emailError(),
                                screen.passwordError(),  screen.passwordConfirmError()};
        QStringList expected;
        for (const QString& key : errors)
            expected << (key.isEmpty() ? QString() : t(qPrintable(key)));
        QCOMPARE(shown, expected);
        // A row is valid when all six keys are empty. Only then may the form send its one request
        // and announce the registration; otherwise both counts stay 0.
        const bool valid = errors == QStringList{"", "", "", "", "", ""};
        QCOMPARE(registered.count(), valid ? 1 : 0);
        QCOMPARE(transport->count("auth/register"), valid ? 1 : 0);
    }

    void registerThenVerifySignsIn() {
        givenServer();
        // French is chosen because the account's locale is taken from the language in use, which
        // the profile check at the end confirms.
        localizationProvider().setLanguage(QStringLiteral("fr"));
        RegisterScreenPresenter form;
        // The blanks are to be trimmed and the number brought to its national form: "+98 912 000
        // 0001" loses its spaces, and +98 becomes 0, giving 09120000001.
        form.setFields(
            {" Ann ", " Lee", "+98 912 000 0001", " ann@example.com ", kPassword, kPassword});
        QSignalSpy registered(&form, &RegisterScreenPresenter::registered);
        waitForTask(form.submitTask());
        // On failure this prints the message the form shows, which tells more than a false
        // condition.
        QVERIFY2(form.error().isEmpty(), qPrintable(form.error()));
        QCOMPARE(registered.count(), 1);
        QCOMPARE(registered.at(0).at(0).toString(), kEmail);
        QVERIFY(!sessionProvider().signedIn());  // registering stores nothing

        VerifyScreenPresenter verify;
        verify.setEmail(kEmail);
        // Coming from the registration, opening the screen must start the countdown without asking
        // for another code.
        verify.setResendOnOpen(false);
        const int sent = server->codesSentTo(kEmail);
        waitForTask(verify.openTask());
        QCOMPARE(server->codesSentTo(kEmail), sent);  // the first code came with the registration
        QVERIFY(verify.cooldownRunning());
        QSignalSpy signedIn(&verify, &CodeScreenPresenter::signedIn);
        verify.setCode(persian(server->latestCode(kEmail, "verify")));
        QTRY_COMPARE(signedIn.count(), 1);
        // The user is an optional and is read only after signedIn has arrived. The values compared
        // below are the tidied ones, not those typed into the form.
        const UserProfile user = *sessionProvider().state().user;
        QCOMPARE(user.firstName, QStringLiteral("Ann"));
        QCOMPARE(user.lastName, QStringLiteral("Lee"));
        QCOMPARE(user.mobile, QStringLiteral("09120000001"));
        QCOMPARE(user.locale, QStringLiteral("fr"));
        thenSignedInAndSynced();
    }

    void registrationRefusalsShowTheirMessage_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("key");
        // Each row clashes with the existing account in one field and is free in the other, so the
        // message can come from that field alone.
        QTest::newRow("e-mail taken") << kEmail << "09120000002"
                                      << "auth.email_taken";
        QTest::newRow("mobile taken") << "bob@example.com"
                                      << "09120000001"
                                      << "auth.mobile_taken";
    }
    void registrationRefusalsShowTheirMessage() {
        QFETCH(QString, email);
        QFETCH(QString, mobile);
        QFETCH(QString, key);
        givenServer();
        // The existing account is still unverified, and that is enough for its address and number
        // to count as taken.
        givenRegisteredUnverified("09120000001");
        RegisterScreenPresenter form;
        form.setFields({"Bob", "Ray", mobile, email, kPassword, kPassword});
        QSignalSpy registered(&form, &RegisterScreenPresenter::registered);
        waitForTask(form.submitTask());
        QCOMPARE(form.error(), t(qPrintable(key)));
        // A refused form must not announce a registration, since that signal is what reports the
        // address to be verified.
        QCOMPARE(registered.count(), 0);
        QVERIFY(!form.busy());
    }

    void verificationFromSignInAsksForACodeFirst() {
        givenServer();
        givenRegisteredUnverified();
        VerifyScreenPresenter verify;
        verify.setEmail(kEmail);
        verify.setResendOnOpen(true);
        // Before the request is made the wait stands at 90 but does not run, and resending is
        // barred; the screen does not offer a second code while the first is being asked for.
        QCOMPARE(verify.cooldown(), 90);
        QVERIFY(!verify.cooldownRunning());
        QVERIFY(!verify.canResend());
        const int sent = server->codesSentTo(kEmail);
        waitForTask(verify.openTask());
        // Opening sends exactly one code, and the countdown runs once that has succeeded.
        QCOMPARE(server->codesSentTo(kEmail), sent + 1);
        QVERIFY(verify.cooldownRunning());
        QVERIFY(verify.error().isEmpty());
    }

    void refusedCodeRequestLeavesTheWaitStanding() {
        // The server allows one code request, and the registration below already spends it, so the
        // request made on opening is refused.
        givenServer({"--code-requests", "1"});
        givenRegisteredUnverified();  // uses the one code e-mail
        VerifyScreenPresenter verify;
        verify.setEmail(kEmail);
        verify.setResendOnOpen(true);
        waitForTask(verify.openTask());
        QCOMPARE(verify.error(), t("auth.resend_wait", {{"seconds", "90"}}));
        QCOMPARE(verify.cooldown(), 90);
        // No code was sent, so the countdown must not start: it stays at 90, as it was before
        // opening.
        QVERIFY(!verify.cooldownRunning());
    }

    void wrongVerificationCodeShowsInTheBanner() {
        givenServer();
        givenRegisteredUnverified();
        VerifyScreenPresenter verify;
        verify.setEmail(kEmail);
        // The screen is not opened here; the code is the one issued with the registration, read so
        // that the test can avoid it.
        const QString code = server->latestCode(kEmail, "verify");
        // Falls back to another code if the real one is "123456". Six digits submit themselves, so
        // no submit is called.
        verify.setCode(code == "123456" ? "654321" : "123456");
        QTRY_COMPARE(transport->count("auth/verify"), 1);
        QTRY_VERIFY(!verify.busy());
        QCOMPARE(verify.error(), t("auth.invalid_code"));
        QVERIFY(!sessionProvider().signedIn());
    }

    // ---- password reset ----

    void resetWithPersianDigitsSignsIn() {
        givenServer();
        givenAccount();
        ForgotScreenPresenter screen;
        // Without an @ the address is refused on the screen, before any request is made.
        screen.setFields(QStringLiteral("ann.example.com"), {}, {});
        waitForTask(screen.sendCodeTask());
        QCOMPARE(screen.error(), t("auth.invalid_email"));
        QVERIFY(transport->paths.isEmpty());

        screen.setFields(QStringLiteral("  ann@example.com "), {}, {});
        waitForTask(screen.sendCodeTask());
        // The message from the refused address above must be gone once a code has been sent.
        QVERIFY(screen.error().isEmpty());
        QVERIFY(screen.codeSent());
        // Typed in Persian digits with blanks around it: still the e-mailed code.
        const QString code = server->latestCode(kEmail, "reset");
        // The blanks and the Persian digits have to be tidied before the length check and before
        // sending, or the right code would be refused.
        screen.setFields(QStringLiteral("  ann@example.com "), " " + persian(code) + " ",
                         QStringLiteral("new-password"));
        // Two signals report the success: this one is just counted, while the other carries the
        // key of the message to show.
        QSignalSpy done(&screen, &ForgotScreenPresenter::resetDone);
        QSignalSpy reported(&screen, &ForgotScreenPresenter::done);
        waitForTask(screen.resetTask());
        QVERIFY2(screen.error().isEmpty(), qPrintable(screen.error()));
        QCOMPARE(done.count(), 1);
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.at(0).at(0).toString(), QStringLiteral("auth.reset_done"));
        // A reset signs the user in without a further login. The sync this may start is awaited by
        // cleanup().
        QVERIFY(sessionProvider().signedIn());
        QVERIFY(!screen.busy());
    }

    void resetChecksCodeThenPassword_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("key");
        // The password is too short as well, at 7 characters, yet the error is about the code,
        // which shows that the code is checked first.
        QTest::newRow("5 characters") << "12345"
                                      << "1234567"
                                      << "auth.invalid_code";
        // One character too many is refused like one too few: the code must have exactly six.
        QTest::newRow("7 characters") << "1234567"
                                      << "new-password"
                                      << "auth.invalid_code";
        // Once trimmed the code has six characters and passes, so the check moves on to the
        // password.
        QTest::newRow("7-character password") << " 123456 "
                                              << "1234567"
                                              << "auth.weak_password";
    }
    void resetChecksCodeThenPassword() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, key);
        givenServer();
        givenAccount();
        ForgotScreenPresenter screen;
        screen.setFields(kEmail, {}, {});
        waitForTask(screen.sendCodeTask());
        QVERIFY(screen.codeSent());
        screen.setFields(kEmail, code, password);
        waitForTask(screen.resetTask());
        QCOMPARE(screen.error(), t(qPrintable(key)));
        // Both checks happen on the screen; the reset request is not sent in any of the rows.
        QCOMPARE(transport->count("auth/reset"), 0);
    }

    void wrongResetCodeAndResendKeepThePage() {
        givenServer();
        givenAccount();
        ForgotScreenPresenter screen;
        screen.setFields(kEmail, {}, {});
        waitForTask(screen.sendCodeTask());
        const QString code = server->latestCode(kEmail, "reset");
        // A well-formed code that is certain to differ from the issued one, so the refusal comes
        // from the server and not from the length check.
        const QString wrong = code == "123456" ? "654321" : "123456";
        screen.setFields(kEmail, wrong, QStringLiteral("new-password"));
        waitForTask(screen.resetTask());
        QCOMPARE(screen.error(), t("auth.invalid_code"));
        // The code step stays open after the refusal, so the user can correct the code without
        // starting again.
        QVERIFY(screen.codeSent());
        QVERIFY(!sessionProvider().signedIn());

        const int sent = server->codesSentTo(kEmail);
        // Sending again from this step issues one more code and clears the error, but keeps what
        // has been typed.
        waitForTask(screen.sendCodeTask());
        QCOMPARE(server->codesSentTo(kEmail), sent + 1);
        // Read by name through Qt's property system.
        QCOMPARE(screen.property("code").toString(), wrong);
        QCOMPARE(screen.property("newPassword").toString(), QStringLiteral("new-password"));
        QVERIFY(screen.error().isEmpty());
    }
};

KORVALT_TEST_MAIN(TestAuthScreens)

}  // namespace tst_auth_screens
#include "tst_auth_screens.moc"
