/*
 * Types PINs and answers biometric prompts on the lock screen's presenter, with the real lock and
 * session controllers behind it and fakes for the server and the biometrics. Setup signs in and
 * sets the PIN 2580, which leaves the lock on but open. A test that needs a locked app then drops
 * the holders, so that the controllers are built again from the stored settings, and only after
 * that makes its presenter. From there a fourth digit or a passed prompt unlocks the shared
 * controller, which is where the tests look for the result.
 */
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/session.h"
#include "core/utils/haptics.h"
#include "features/security/lock_screen/lock_screen_presenter.h"
#include "support/fake_biometrics.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_lock_screen_presenter {

class TestLockScreenPresenter : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { localizationProvider().init(); }
    void init();
    void cleanup();

    void rightPinUnlocksAndFurtherKeysAreIgnored();
    void wrongPinClearsTheDotsAndTheNextDigitClearsTheError();
    void backspaceKeepsTheError();
    void persianKeysTypeLatinDigits();
    void biometricsOfferedOnlyWhenAllowedAndEnrolled_data();
    void biometricsOfferedOnlyWhenAllowedAndEnrolled();
    void secondBiometricTapWhilePromptOpenIsIgnored();
    void forgottenPinClearsEverythingBeforeTheLockGoesAndNeverWaitsForTheServer();

  private:
    void press(LockScreenPresenter& lock, const QString& digits) {
        // Keys are passed as numbers and not as characters, so this helper types the same way
        // whatever script the labels are in.
        for (QChar c : digits) lock.press(c.digitValue());
    }

    std::unique_ptr<ClientEnv> m_env;
    QList<Haptics::Kind> m_haptics;
};

void TestLockScreenPresenter::init() {
    // Set before each test, because one of them switches to Persian and the messages are compared
    // in English.
    localizationProvider().setLanguage(QStringLiteral("en"));
    m_env = std::make_unique<ClientEnv>();
    m_env->givenSignedIn();
    // Needs the environment made above, since the PIN goes into its store.
    appLockProvider().enable(QStringLiteral("2580"));
    m_haptics.clear();
    // Installed last, so the list holds only what the test itself sets off.
    Haptics::setSinkForTesting([this](Haptics::Kind kind) { m_haptics.append(kind); });
}

void TestLockScreenPresenter::cleanup() {
    // The sink captures this object and has to be taken out before the next test sets up.
    Haptics::setSinkForTesting({});
    m_env.reset();
}

void TestLockScreenPresenter::rightPinUnlocksAndFurtherKeysAreIgnored() {
    // Locked as at start.
    m_env->dropHolders();
    QVERIFY(appLockProvider().locked());
    LockScreenPresenter lock;
    press(lock, QStringLiteral("258"));
    // Three digits are not checked yet; the fourth one starts the check without any confirm key.
    QVERIFY(appLockProvider().locked());
    lock.press(0);
    QVERIFY(!appLockProvider().locked());
    QCOMPARE(lock.typed(), 4);  // the dots stay full while the screen goes
    QCOMPARE(m_haptics.last(), Haptics::Kind::MediumImpact);
    // A further key is ignored after the unlock. If it were added or began a new entry, the full
    // dots would change while the screen is still leaving.
    lock.press(1);
    QCOMPARE(lock.pin(), QStringLiteral("2580"));
}

void TestLockScreenPresenter::wrongPinClearsTheDotsAndTheNextDigitClearsTheError() {
    m_env->dropHolders();
    LockScreenPresenter lock;
    QCOMPARE(lock.message(), localizationProvider().t(QStringLiteral("security.enter_pin")));
    press(lock, QStringLiteral("1111"));
    QVERIFY(lock.error());
    // The wrong digits are dropped at once, so the next try starts from nothing without
    // backspacing.
    QCOMPARE(lock.typed(), 0);
    QCOMPARE(lock.message(), localizationProvider().t(QStringLiteral("security.wrong_pin")));
    QVERIFY(appLockProvider().locked());
    lock.press(2);
    QVERIFY(!lock.error());
    QCOMPARE(lock.message(), localizationProvider().t(QStringLiteral("security.enter_pin")));
    // Takes the 2 away again. Left in, it would shift the groups of four: 2999, then four times
    // 9999, then 9258, and the right PIN below would never be checked as a whole.
    lock.backspace();
    // No limit on attempts.
    for (int i = 0; i < 5; ++i) press(lock, QStringLiteral("9999"));
    press(lock, QStringLiteral("2580"));
    QVERIFY(!appLockProvider().locked());
}

void TestLockScreenPresenter::backspaceKeepsTheError() {
    m_env->dropHolders();
    LockScreenPresenter lock;
    // On an empty entry this has to do nothing; the four zeros after it still count as one full
    // try.
    lock.backspace();  // nothing to remove
    press(lock, QStringLiteral("0000"));
    QVERIFY(lock.error());
    // The failed try has already emptied the entry, so there is nothing to remove, and the error
    // stays until a digit is typed.
    lock.backspace();
    QVERIFY(lock.error());
    lock.press(2);
    lock.press(5);
    lock.backspace();
    // The wrong try left nothing behind: 2 and 5 were typed, the 5 was taken back, and only the 2
    // remains.
    QCOMPARE(lock.pin(), QStringLiteral("2"));
}

void TestLockScreenPresenter::persianKeysTypeLatinDigits() {
    localizationProvider().setLanguage(QStringLiteral("fa"));
    m_env->dropHolders();
    LockScreenPresenter lock;
    // The labels are ordered by value, so the one at index 7 belongs to the key that types 7.
    QCOMPARE(lock.keyLabels(),
             (QStringList{QStringLiteral("۰"), QStringLiteral("۱"), QStringLiteral("۲"),
                          QStringLiteral("۳"), QStringLiteral("۴"), QStringLiteral("۵"),
                          QStringLiteral("۶"), QStringLiteral("۷"), QStringLiteral("۸"),
                          QStringLiteral("۹")}));
    // Only the labels are Persian: the PIN is put together from Latin digits and matches the hash
    // made while the language was English.
    press(lock, QStringLiteral("2580"));
    QVERIFY(!appLockProvider().locked());
    localizationProvider().setLanguage(QStringLiteral("en"));
    // The same presenter gives the new labels, so they follow the current language and are not
    // fixed when it is made.
    QCOMPARE(lock.keyLabels().at(7), QStringLiteral("7"));
}

void TestLockScreenPresenter::biometricsOfferedOnlyWhenAllowedAndEnrolled_data() {
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("enrolled");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("allowed, enrolled, passed") << true << 1 << true << true << true;
    // A cancelled prompt leaves the app locked but the offer standing, so the user can try again.
    QTest::newRow("allowed, enrolled, cancelled") << true << 1 << false << true << false;
    QTest::newRow("allowed, none enrolled") << true << 0 << true << false << false;
    QTest::newRow("not allowed") << false << 1 << true << false << false;
}

void TestLockScreenPresenter::biometricsOfferedOnlyWhenAllowedAndEnrolled() {
    QFETCH(bool, allowed);
    QFETCH(int, enrolled);
    QFETCH(bool, passes);
    QFETCH(bool, offered);
    QFETCH(bool, unlocked);
    FakeBiometrics bio;
    bio.enrolled = enrolled;
    bio.passes = passes;
    // Stored before the holders are dropped, so the controller built afterwards reads it back with
    // the lock.
    appLockProvider().setBiometrics(allowed);
    m_env->dropHolders();
    LockScreenPresenter lock;
    // Finds out whether biometrics can be offered and, if so, opens the prompt by itself; the task
    // ends once the prompt is answered.
    waitForTask(lock.prepareBiometrics());
    QCOMPARE(lock.bioAvailable(), offered);
    QCOMPARE(bio.prompts.size(), offered ? 1 : 0);  // the prompt opens at once
    if (offered)
        QCOMPARE(bio.prompts.first(),
                 localizationProvider().t(QStringLiteral("security.biometric_reason")));
    QCOMPARE(appLockProvider().locked(), !unlocked);
    // Must be false in every row, also after a cancel or without a prompt, or later taps would be
    // ignored.
    QVERIFY(!lock.bioBusy());
}

void TestLockScreenPresenter::secondBiometricTapWhilePromptOpenIsIgnored() {
    FakeBiometrics bio;
    // Keeps the prompt open until release(), which gives the second tap something to collide with.
    bio.holdPrompt = true;
    appLockProvider().setBiometrics(true);
    m_env->dropHolders();
    LockScreenPresenter lock;
    lock.promptBiometrics();
    // Set as soon as the prompt is asked for, and this is what turns the second tap away.
    QVERIFY(lock.bioBusy());
    lock.promptBiometrics();
    QCOMPARE(bio.prompts.size(), 1);
    bio.release(true);
    // The answer arrives through the event loop, so the end of the prompt has to be waited for.
    QTRY_VERIFY(!lock.bioBusy());
    QVERIFY(!appLockProvider().locked());
}

void TestLockScreenPresenter::
    forgottenPinClearsEverythingBeforeTheLockGoesAndNeverWaitsForTheServer() {
    Project project;
    project.uuid = newUuid();
    project.title = QStringLiteral("Kept on the server only");
    // Gives the sign-out a record to clear; without one, the check for leftover records would pass
    // by itself.
    projectsRepoProvider().save(project);
    m_env->dropHolders();
    QVERIFY(appLockProvider().locked());
    QVERIFY(sessionProvider().signedIn());

    // What the session looked like at the moment the lock went off.
    std::optional<bool> signedInWhenUnlocked;
    std::optional<bool> recordsLeftWhenUnlocked;
    connect(&appLockProvider(), &AppLockController::stateChanged, this, [&] {
        // Other state changes are skipped. Only the moment the lock is switched off counts,
        // because from then on nothing covers what is left of the account.
        if (appLockProvider().enabled()) return;
        signedInWhenUnlocked = sessionProvider().signedIn();
        recordsLeftWhenUnlocked = !LocalStore::records(QStringLiteral("projects"), true).empty();
    });
    m_env->fake().hold(QStringLiteral("auth/logout"));  // the server never answers

    // The logout request stays held all the while, so the return of this call is itself the proof
    // that the sign-out does not wait for the server.
    waitForTask(LockScreenPresenter::signOutForgottenPin());

    QCOMPARE(signedInWhenUnlocked, std::optional<bool>(false));
    QCOMPARE(recordsLeftWhenUnlocked, std::optional<bool>(false));
    QCOMPARE(sessionProvider().stage(), AuthStage::guest);
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
    QCOMPARE(appLockProvider().state(), (AppLockState{false, false, false}));
    for (const char *key :
         {"app_lock_enabled", "app_lock_salt", "app_lock_hash", "app_lock_biometrics"})
        QVERIFY(!LocalStore::getSetting(QString::fromLatin1(key)));
    QVERIFY(projectsRepoProvider().items().empty());

    // The server was still told, with the token of the account that went.
    const auto calls = m_env->fake().requestsTo(QStringLiteral("auth/logout"));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().method, QByteArray("POST"));
    // By now the token is gone from the settings, so the request must have taken it along before
    // the clearing.
    bool bearer = false;
    for (const auto& [name, value] : calls.first().headers)
        bearer = bearer || (name == "Authorization" && value == "Bearer tok-1");
    QVERIFY(bearer);
    // The request is still open although the sign-out is over.
    QCOMPARE(m_env->fake().waiting(), 1);
    // The request ends once answered: nothing of it is left waiting.
    m_env->fake().release();
    QTRY_COMPARE(m_env->fake().waiting(), 0);
}

KORVALT_TEST_GUILESS_MAIN(TestLockScreenPresenter)

}  // namespace tst_lock_screen_presenter
#include "tst_lock_screen_presenter.moc"
