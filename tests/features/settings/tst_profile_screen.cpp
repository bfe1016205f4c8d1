// The profile page's decisions against the real server on a loopback port.
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/session/payment_info.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/digits.h"
#include "features/settings/profile_screen_presenter.h"

#include "support/counting_transport.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace tst_profile_screen {

namespace {

const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("password123");
// Eleven digits. The server's user is created with this number and fillValid types the same one,
// so the mobile check passes unless a row overrides it.
const QString kMobile = QStringLiteral("09121234567");

}  // namespace

// Each test that needs an account starts its own server and signs in through givenSignedIn, then
// runs the presenter's tasks and compares the outcome, the session and the requests sent. Tests
// that only look at local decisions build a ClientEnv without a server.
class TestProfileScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> server;
    std::unique_ptr<ClientEnv> env;
    // Shared with the client environment: the client sends through it while the test reads the
    // paths it has recorded.
    std::shared_ptr<CountingTransport> transport;

    // Signed in against a fresh server as a user with a mobile number.
    void givenSignedIn() {
        server = std::make_unique<TestServer>();
        QVERIFY(server->isRunning());
        // The address is known only once the server runs, so it is set here, before any part of
        // the client is built.
        qputenv("KORVALT_API_URL", server->baseUrl().toUtf8());
        transport = std::make_shared<CountingTransport>();
        env = std::make_unique<ClientEnv>(transport);
        QVERIFY(!server->createUser(kEmail, kPassword, kMobile).isEmpty());
        waitForTask(sessionProvider().login(kEmail, kPassword));
        QVERIFY(sessionProvider().signedIn());
        // Forgets the requests made while signing in, so that a test counts its own.
        transport->paths.clear();
    }
    // A valid form as the page opened it, with names set.
    static void fillValid(ProfileScreenPresenter& page) {
        page.setFirstName(QStringLiteral("Ann"));
        page.setLastName(QStringLiteral("Lee"));
        page.setMobile(kMobile);
    }

  private slots:
    void initTestCase() { localizationProvider().init(); }
    // Set before every row, because messages are compared in the current language and one test
    // below switches it.
    void init() { localizationProvider().setLanguage(QStringLiteral("en")); }
    void cleanup() {
        // Lets a running sync finish while the server can still answer. The session is only asked
        // for when an environment exists, and a test that ended signed out skips the wait.
        if (env && sessionProvider().signedIn()) QTRY_VERIFY(!syncEngineProvider().syncing());
        // The client goes before the server it talks to. The variable is cleared last, so that a
        // test without a server does not inherit a dead address.
        env.reset();
        server.reset();
        qunsetenv("KORVALT_API_URL");
    }

    // The presenter is built with nobody signed in, so it must cope with a missing user and fall
    // back to empty fields.
    void noUserGivesEmptyFieldsAndSwitchOff() {
        env = std::make_unique<ClientEnv>();
        ProfileScreenPresenter page;
        QVERIFY(page.firstName().isEmpty());
        QVERIFY(page.email().isEmpty());
        QVERIFY(page.payCard().isEmpty());
        QVERIFY(!page.twoFactorEnabled());
    }

    void checksFailInOrderAndSendNothing_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("sheba");
        QTest::addColumn<QString>("key");
        // Three blanks count as no name, so the length alone is not enough to pass.
        QTest::newRow("blank first name") << "   " << kMobile << ""
                                          << ""
                                          << "validation.first_last_required";
        // Mobile and card are both wrong here; expecting the mobile message is what fixes the
        // order of the checks.
        QTest::newRow("bad mobile wins over bad card") << "Ann"
                                                       << "12"
                                                       << "123"
                                                       << ""
                                                       << "validation.mobile_invalid";
        // One digit short of the 16-digit card that the saving test below accepts.
        QTest::newRow("15-digit card") << "Ann" << kMobile << "123456789012345"
                                       << ""
                                       << "validation.card_invalid";
        // One digit short: a prefix needs 24 digits after it.
        QTest::newRow("IR and 23 digits") << "Ann" << kMobile << ""
                                          << "IR12345678901234567890123"
                                          << "validation.sheba_invalid";
    }
    void checksFailInOrderAndSendNothing() {
        QFETCH(QString, first);
        QFETCH(QString, mobile);
        QFETCH(QString, card);
        QFETCH(QString, sheba);
        QFETCH(QString, key);
        givenSignedIn();
        ProfileScreenPresenter page;
        // Starts from a form that would pass and then overrides four fields, so that only the
        // row's own mistakes are left.
        fillValid(page);
        page.setFirstName(first);
        page.setMobile(mobile);
        page.setPayCard(card);
        page.setPaySheba(sheba);
        const auto outcome = waitForTask(page.saveTask());
        QVERIFY(!outcome.succeeded);
        QCOMPARE(page.error(), Localization::text(qPrintable(key)));
        QVERIFY(transport->paths.isEmpty());
        // A refusal has to release the form, or the user could not correct the field and save
        // again.
        QVERIFY(!page.busy());
    }

    // The first two columns are typed into the form, the last two are what the session's user must
    // hold after the save.
    void saveSendsNormalisedPaymentDetails_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("sheba");
        QTest::addColumn<QString>("savedCard");
        QTest::addColumn<QString>("savedSheba");
        const QString digits24 = QStringLiteral("123456789012345678901234");
        // Persian digits become Latin ones, blanks inside and around are dropped and "ir" is
        // capitalised: " ir " with twelve Persian digits, a blank and twelve Latin ones ends as
        // "IR" and 24 digits.
        QTest::newRow("lower-case prefix, blanks and Persian digits")
            << Digits::toPersian(QStringLiteral("6037991234567890"))
            << QStringLiteral(" ir ") + Digits::toPersian(digits24.left(12)) + QStringLiteral(" ") +
                   digits24.mid(12)
            << "6037991234567890" << QStringLiteral("IR") + digits24;
        // Without a prefix the 24 digits are accepted and saved as they are; no "IR" is added.
        QTest::newRow("bare 24 digits") << "" << digits24 << "" << digits24;
        // Payment details are optional, so empty ones pass the checks and are saved empty.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << ""
                                    << "";
    }
    void saveSendsNormalisedPaymentDetails() {
        QFETCH(QString, card);
        QFETCH(QString, sheba);
        QFETCH(QString, savedCard);
        QFETCH(QString, savedSheba);
        givenSignedIn();
        ProfileScreenPresenter page;
        fillValid(page);
        page.setJobTitle(QStringLiteral("  Designer "));
        page.setPayCard(card);
        page.setPaySheba(sheba);
        const auto outcome = waitForTask(page.saveTask());
        // Compared before the success flag, so a failing run prints the form's message and not
        // just a false.
        QCOMPARE(page.error(), QString());
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.toast, Localization::text("settings.profile_saved"));
        // Read from the session and not from the form, which would still hold the text as typed.
        const auto& user = *sessionProvider().state().user;
        QCOMPARE(user.bankCardNumber, savedCard);
        QCOMPARE(user.bankSheba, savedSheba);
        // Typed with blanks around it and saved without them. A missing title would read as empty
        // here and fail.
        QCOMPARE(user.jobTitle.value_or(QString()), QStringLiteral("Designer"));
        QVERIFY(!page.busy());
    }

    void secondSaveWhileBusyIsIgnored() {
        givenSignedIn();
        ProfileScreenPresenter page;
        fillValid(page);
        // Started but not waited for. The page must be busy as soon as the call returns, before
        // the event loop turns, or a quick second tap could slip in.
        auto first = page.saveTask();
        QVERIFY(page.busy());
        const auto second = waitForTask(page.saveTask());
        QVERIFY(!second.succeeded);
        // The task is handed over by move, and its result is still there even if it finished while
        // the second one was awaited.
        QVERIFY(waitForTask(std::move(first)).succeeded);
        // Two calls but a single request to "me", so the refused one never reached the network.
        QCOMPARE(transport->paths.count(QStringLiteral("me")), 1);
    }

    // The refresh brings in a new user from the server after the page was opened. The fields are
    // filled once, so text being typed must survive it.
    void fieldsAreNotRewrittenByLaterChanges() {
        givenSignedIn();
        ProfileScreenPresenter page;
        page.setFirstName(QStringLiteral("Typed"));
        waitForTask(sessionProvider().refreshProfile());
        QCOMPARE(page.firstName(), QStringLiteral("Typed"));
    }

    void passwordChecks_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("toastKey");
        QTest::newRow("no current") << ""
                                    << "newpass12"
                                    << "validation.current_password_required";
        // The current password is right, so the length of the new one is the only mistake: seven
        // characters, where eight are accepted further down.
        QTest::newRow("seven characters") << kPassword << "1234567"
                                          << "validation.password_short";
    }
    // Unlike the checks on saving, these report through the outcome's toast. They too stop before
    // any request is made.
    void passwordChecks() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, toastKey);
        givenSignedIn();
        ProfileScreenPresenter page;
        const auto outcome = waitForTask(page.changePasswordTask(current, next));
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.toast, Localization::text(qPrintable(toastKey)));
        QVERIFY(transport->paths.isEmpty());
    }

    // The new password has eight characters, so the local checks pass and the refusal comes from
    // the server. It must be told apart from an expired session, which is why the user has to stay
    // signed in.
    void wrongCurrentPasswordKeepsTheUserSignedIn() {
        givenSignedIn();
        ProfileScreenPresenter page;
        QSignalSpy done(&page, &ProfileScreenPresenter::passwordDone);
        const auto outcome = waitForTask(
            page.changePasswordTask(QStringLiteral("wrong-pass"), QStringLiteral("12345678")));
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.toast, Localization::text("auth.invalid_credentials"));
        QVERIFY(sessionProvider().signedIn());
        // The signal stands for success only, so a refused change must not emit it.
        QCOMPARE(done.count(), 0);
        QVERIFY(!page.passwordBusy());
    }

    void passwordOfEightCharactersIsChanged() {
        givenSignedIn();
        ProfileScreenPresenter page;
        QSignalSpy done(&page, &ProfileScreenPresenter::passwordDone);
        // Eight blanks make a valid password: it is counted as typed and not trimmed, unlike the
        // names and the job title.
        const auto outcome =
            waitForTask(page.changePasswordTask(kPassword, QStringLiteral("        ")));
        QVERIFY(outcome.succeeded);
        QCOMPARE(outcome.toast, Localization::text("settings.password_changed"));
        QCOMPARE(done.count(), 1);
        QVERIFY(sessionProvider().signedIn());
    }

    // The page shows what the session says, not what was asked for. The spy keeps counting through
    // all three steps: 0 after the refusal, 1 after switching on, 2 after switching off.
    void secondFactorOnAndOffFollowsTheSession() {
        givenSignedIn();
        ProfileScreenPresenter page;
        QSignalSpy changed(&page, &ProfileScreenPresenter::twoFactorEnabledChanged);
        auto refused = waitForTask(page.setTwoFactorTask(true, QStringLiteral("wrong-pass")));
        QVERIFY(!refused.succeeded);
        QVERIFY(!page.twoFactorEnabled());
        QCOMPARE(changed.count(), 0);
        QVERIFY(sessionProvider().signedIn());

        auto on = waitForTask(page.setTwoFactorTask(true, kPassword));
        QVERIFY(on.succeeded);
        QCOMPARE(on.toast, Localization::text("settings.two_factor_on"));
        QVERIFY(page.twoFactorEnabled());
        QCOMPARE(changed.count(), 1);

        auto off = waitForTask(page.setTwoFactorTask(false, kPassword));
        QCOMPARE(off.toast, Localization::text("settings.two_factor_off"));
        QVERIFY(!page.twoFactorEnabled());
        QCOMPARE(changed.count(), 2);
    }

    // The phrase to type is passed to canDelete by its caller. The password only has to be
    // non-empty at this point, so any text such as "x" will do.
    void deleteNeedsPhraseAndPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        const QString phrase = QStringLiteral("DELETE");
        QTest::newRow("exact") << phrase << "x" << true;
        QTest::newRow("surrounding blanks") << "  " + phrase + " "
                                            << "x" << true;
        // Under English the phrase must match in case as well, though blanks around it are
        // forgiven.
        QTest::newRow("other case") << phrase.toLower() << "x" << false;
        QTest::newRow("no password") << phrase << "" << false;
    }
    void deleteNeedsPhraseAndPassword() {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        env = std::make_unique<ClientEnv>();
        ProfileScreenPresenter page;
        QCOMPARE(page.canDelete(typed, QStringLiteral("DELETE"), password), enabled);
    }

    // Under Turkish the phrase "SİL" is taken as most people type it.
    void theTurkishPhraseFoldsTheLetterI_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("tr as shown") << "tr" << QStringLiteral("S\u0130L") << true;
        QTest::newRow("tr dotless capital") << "tr"
                                            << "SIL" << true;
        QTest::newRow("tr small") << "tr"
                                  << "sil" << true;
        QTest::newRow("tr dotless small") << "tr" << QStringLiteral("s\u0131l") << true;
        QTest::newRow("tr other word") << "tr"
                                       << "SOL" << false;
        QTest::newRow("tr blank") << "tr"
                                  << " " << false;
        // The phrase asked for is the same as in the Turkish rows, but without the folding "SIL"
        // differs from it by the dot.
        QTest::newRow("en keeps the exact form") << "en"
                                                 << "SIL" << false;
    }
    void theTurkishPhraseFoldsTheLetterI() {
        QFETCH(QString, language);
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        env = std::make_unique<ClientEnv>();
        localizationProvider().setLanguage(language);
        ProfileScreenPresenter page;
        const bool answer = page.canDelete(typed, QStringLiteral("S\u0130L"), QStringLiteral("x"));
        // Switched back before the comparison, because a failing QCOMPARE returns at once and
        // would leave the language Turkish.
        localizationProvider().setLanguage(QStringLiteral("en"));
        QCOMPARE(answer, enabled);
    }

    void deletingTheAccountSignsOut() {
        givenSignedIn();
        ProfileScreenPresenter page;
        // The wrong password goes first, while there is still an account, and must leave both the
        // account and the session in place for the second call.
        const auto wrong = waitForTask(page.deleteAccountTask(QStringLiteral("wrong-pass")));
        QVERIFY(!wrong.succeeded);
        QVERIFY(sessionProvider().signedIn());
        const auto outcome = waitForTask(page.deleteAccountTask(kPassword));
        QVERIFY(outcome.succeeded);
        // Success shows no message; the change of the session is the only sign of it.
        QVERIFY(outcome.toast.isEmpty());
        QVERIFY(!sessionProvider().signedIn());
    }
};

KORVALT_TEST_MAIN(TestProfileScreen)

}  // namespace tst_profile_screen
#include "tst_profile_screen.moc"
