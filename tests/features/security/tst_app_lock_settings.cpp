/*
 * Checks the app lock settings form and the opener that tells it about the biometric device, with
 * scripted PIN answers and a fake device. A test puts the shared lock from appLockProvider() into
 * a starting state, builds a form controller, runs one of its tasks to the end with waitForTask,
 * then compares the form with the lock. A task that needs a PIN emits pinRequested and goes on
 * once answerPin is called, so a PinScript has to be connected before the task starts. The
 * environment and the fake device are built anew for every row.
 */
#include "core/l10n/localization.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/shared/app_lock_settings_opener.h"
#include "features/security/app_lock_settings/app_lock_settings.h"
#include "support/fake_biometrics.h"
#include "support/fake_http_transport.h"
#include "support/test_main.h"
#include "support/wait_for.h"

#include <QSignalSpy>
#include <QtTest>

#include <deque>
#include <memory>

namespace tst_app_lock_settings {

namespace {

// Looks the text up when called, so expected titles are in the same language as the ones the form
// asks for.
QString t(const QString& key) {
    return localizationProvider().t(key);
}

// Answers every PIN sheet from a script: a PIN, or an invalid QVariant for a
// dismissed sheet. Records the sheets' titles.
class PinScript : public QObject {
  public:
    // The connection made here is what answers the sheets, so the script must be built before the
    // task starts and live until it ends. Without it a task would wait at its first PIN sheet.
    explicit PinScript(AppLockSettingsFormController& sheet) {
        connect(&sheet, &AppLockSettingsFormController::pinRequested, this,
                [this, &sheet](const QString& title) {
                    // Recorded before the answer goes out, because answerPin may carry the task on
                    // to its next sheet inside this very call, and titles would then be out of
                    // order.
                    titles << title;
                    // Stays invalid once the script has run out, so an unexpected extra sheet is
                    // dismissed instead of left hanging, and shows up in the number of titles.
                    QVariant answer;
                    if (!answers.empty()) {
                        answer = answers.front();
                        // Taken off before answering, for the same reason: a nested request has to
                        // find the next answer at the front.
                        answers.pop_front();
                    }
                    if (later) {
                        // The answer is captured by value since this local is gone when the timer
                        // fires. With the form as context, the call is dropped if the form is
                        // destroyed first.
                        QTimer::singleShot(0, &sheet,
                                           [&sheet, answer] { sheet.answerPin(answer); });
                    } else {
                        sheet.answerPin(answer);
                    }
                });
    }
    std::deque<QVariant> answers;
    QStringList titles;
    bool later = false;  // answer after the event loop turns, as a real sheet does
};

}  // namespace

// Qt Test calls init and cleanup around every data row, so rows share nothing but the language set
// in initTestCase.
class TestAppLockSettings : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void turningOnNeedsTheNewPinTwice_data();
    void turningOnNeedsTheNewPinTwice();
    void turningOffNeedsTheCurrentPin_data();
    void turningOffNeedsTheCurrentPin();
    void changingThePin_data();
    void changingThePin();
    void biometricsNeedAPassedPrompt_data();
    void biometricsNeedAPassedPrompt();
    void biometricsOffNeedsNoPrompt();
    void biometricsRowOnlyWithTheLockAndADevice();
    void openerAsksTheDeviceOnce_data();
    void openerAsksTheDeviceOnce();
    void aTapWhileAnActionRunsIsIgnored();
    void pinSheetAcceptsExactlyFourDigits_data();
    void pinSheetAcceptsExactlyFourDigits();

  private:
    // Declared before m_biometrics, so that even without cleanup the device would be destroyed
    // first.
    std::unique_ptr<ClientEnv> m_env;
    std::unique_ptr<FakeBiometrics> m_biometrics;
};

void TestAppLockSettings::initTestCase() {
    localizationProvider().init();
    localizationProvider().setLanguage(QStringLiteral("en"));
}

void TestAppLockSettings::init() {
    m_env = std::make_unique<ClientEnv>();
    m_biometrics = std::make_unique<FakeBiometrics>();
}

// Takes things down in the reverse order of init.
void TestAppLockSettings::cleanup() {
    m_biometrics.reset();
    m_env.reset();
}

// The answers are handed out one per sheet, and "sheets" is how many the form may open before it
// gives up or succeeds.
void TestAppLockSettings::turningOnNeedsTheNewPinTwice_data() {
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("sheets");
    QTest::newRow("same PIN twice") << QVariantList{"1234", "1234"} << true << 2;
    QTest::newRow("first sheet dismissed") << QVariantList{QVariant()} << false << 1;
    QTest::newRow("second sheet dismissed") << QVariantList{"1234", QVariant()} << false << 2;
    QTest::newRow("mismatch") << QVariantList{"1234", "4321"} << false << 2;
    // The second "123" is never used: one sheet is expected, so a PIN of the wrong length must end
    // the action before the repetition is asked for.
    QTest::newRow("not four digits") << QVariantList{"123", "123"} << false << 1;
}

// Runs each row with both ways of answering, since the form must not depend on whether the answer
// comes during the signal or after it.
void TestAppLockSettings::turningOnNeedsTheNewPinTwice() {
    QFETCH(QVariantList, answers);
    QFETCH(bool, enabled);
    QFETCH(int, sheets);
    for (const bool later : {false, true}) {
        // The pass before may have left the lock on, and toggling would then turn it off instead
        // of on.
        appLockProvider().disable();
        AppLockSettingsFormController sheet;
        PinScript script(sheet);
        script.later = later;
        script.answers.assign(answers.begin(), answers.end());
        QSignalSpy changes(&sheet, &AppLockSettingsFormController::stateChanged);
        waitForTask(sheet.toggleEnabledTask());
        QCOMPARE(sheet.enabled(), enabled);
        QCOMPARE(script.titles.size(), sheets);
        QCOMPARE(script.titles.first(), t("security.new_pin"));
        // A refused attempt must emit no stateChanged at all, so the signal cannot stand for the
        // mere start or end of an action.
        QCOMPARE(changes.isEmpty(), !enabled);
        if (enabled) {
            // Reached only when two sheets were counted above, so title 1 exists. A failed
            // QCOMPARE would already have returned.
            QVERIFY(appLockProvider().verifyPin("1234"));
            QCOMPARE(script.titles.at(1), t("security.repeat_pin"));
            // Turning it on leaves the app unlocked.
            QVERIFY(!appLockProvider().locked());
        }
    }
}

// "stillOn" is expected of the form and of the old PIN alike.
void TestAppLockSettings::turningOffNeedsTheCurrentPin_data() {
    QTest::addColumn<QVariant>("answer");
    QTest::addColumn<bool>("stillOn");
    QTest::newRow("right PIN") << QVariant("2468") << false;
    QTest::newRow("wrong PIN") << QVariant("1111") << true;
    QTest::newRow("dismissed") << QVariant() << true;
}

void TestAppLockSettings::turningOffNeedsTheCurrentPin() {
    QFETCH(QVariant, answer);
    QFETCH(bool, stillOn);
    appLockProvider().enable(QStringLiteral("2468"));
    AppLockSettingsFormController sheet;
    PinScript script(sheet);
    script.answers = {answer};
    waitForTask(sheet.toggleEnabledTask());
    QCOMPARE(script.titles, QStringList{t("security.enter_pin")});
    QCOMPARE(sheet.enabled(), stillOn);
    // A lock that has been turned off must no longer accept its old PIN, hence false for the row
    // with the right one.
    QCOMPARE(appLockProvider().verifyPin("2468"), stillOn);
}

// A full change takes three sheets: the current PIN, the new one and its repetition. The other
// rows stop early or mismatch, and must leave 2468 valid.
void TestAppLockSettings::changingThePin_data() {
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<QString>("validPin");
    QTest::addColumn<int>("sheets");
    QTest::newRow("changed") << QVariantList{"2468", "1357", "1357"} << "1357" << 3;
    QTest::newRow("wrong old PIN") << QVariantList{"0000"} << "2468" << 1;
    QTest::newRow("mismatching repetition") << QVariantList{"2468", "1357", "1358"} << "2468" << 3;
    QTest::newRow("new PIN dismissed") << QVariantList{"2468", QVariant()} << "2468" << 2;
}

void TestAppLockSettings::changingThePin() {
    QFETCH(QVariantList, answers);
    QFETCH(QString, validPin);
    QFETCH(int, sheets);
    appLockProvider().enable(QStringLiteral("2468"));
    AppLockSettingsFormController sheet;
    PinScript script(sheet);
    script.answers.assign(answers.begin(), answers.end());
    waitForTask(sheet.changePinTask());
    QCOMPARE(script.titles.size(), sheets);
    // The lock stays on in every row, as a change that fails halfway must not turn it off.
    QVERIFY(appLockProvider().enabled());
    QVERIFY(appLockProvider().verifyPin(validPin));
    // Only the "changed" row has another valid PIN; there the old one must stop working.
    if (validPin != "2468") QVERIFY(!appLockProvider().verifyPin("2468"));
}

void TestAppLockSettings::biometricsNeedAPassedPrompt_data() {
    QTest::addColumn<bool>("passes");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("on");
    QTest::newRow("passed") << true << false << true;
    QTest::newRow("failed") << false << false << false;
    // The prompt would pass here, so only the thrown error can explain that biometrics stay off.
    QTest::newRow("error") << true << true << false;
}

void TestAppLockSettings::biometricsNeedAPassedPrompt() {
    QFETCH(bool, passes);
    QFETCH(bool, throws);
    QFETCH(bool, on);
    appLockProvider().enable(QStringLiteral("2468"));
    m_biometrics->passes = passes;
    m_biometrics->throws = throws;
    AppLockSettingsFormController sheet;
    waitForTask(sheet.toggleBiometricsTask());
    // One prompt is expected in every row, the throwing one included: neither a failure nor an
    // error is retried.
    QCOMPARE(m_biometrics->prompts.size(), 1);
    QCOMPARE(m_biometrics->prompts.first(), t("security.biometric_reason"));
    QCOMPARE(sheet.biometrics(), on);
}

// Biometrics are switched on through the lock itself, past the form, so a recorded prompt could
// only come from switching off.
void TestAppLockSettings::biometricsOffNeedsNoPrompt() {
    appLockProvider().enable(QStringLiteral("2468"));
    appLockProvider().setBiometrics(true);
    AppLockSettingsFormController sheet;
    waitForTask(sheet.toggleBiometricsTask());
    QVERIFY(!sheet.biometrics());
    QVERIFY(m_biometrics->prompts.isEmpty());
}

// The row needs both conditions. The lock is enabled after the form was built, so the form has to
// ask for its state each time and not keep a copy.
void TestAppLockSettings::biometricsRowOnlyWithTheLockAndADevice() {
    AppLockSettingsFormController sheet;
    sheet.setBiometricsAvailable(true);
    QVERIFY(!sheet.showBiometrics());  // lock off
    appLockProvider().enable(QStringLiteral("2468"));
    QVERIFY(sheet.showBiometrics());
    sheet.setBiometricsAvailable(false);
    QVERIFY(!sheet.showBiometrics());
}

void TestAppLockSettings::openerAsksTheDeviceOnce_data() {
    QTest::addColumn<int>("enrolled");
    QTest::addColumn<bool>("throws");
    QTest::addColumn<bool>("available");
    QTest::newRow("enrolled") << 1 << false << true;
    QTest::newRow("none enrolled") << 0 << false << false;
    // One finger is enrolled, so the answer false comes from the error alone.
    QTest::newRow("error") << 1 << true << false;
}

void TestAppLockSettings::openerAsksTheDeviceOnce() {
    QFETCH(int, enrolled);
    QFETCH(bool, throws);
    QFETCH(bool, available);
    m_biometrics->enrolled = enrolled;
    m_biometrics->throws = throws;
    AppLockSettingsOpener opener;
    QSignalSpy ready(&opener, &AppLockSettingsOpener::ready);
    waitForTask(opener.openTask());
    // The signal comes even when the device throws, so the sheet can still open, just without the
    // biometrics row.
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.first().first().toBool(), available);
    // Enrolling later does not change a sheet already opened.
    m_biometrics->enrolled = 1;
    // From here on the device would report biometrics in every row, so a form that asked it again
    // would fail the rows that expect false.
    m_biometrics->throws = false;
    AppLockSettingsFormController sheet;
    sheet.setBiometricsAvailable(ready.first().first().toBool());
    // With the lock off the row would be hidden whatever was passed in, and the comparison below
    // would prove nothing.
    appLockProvider().enable(QStringLiteral("2468"));
    QCOMPARE(sheet.showBiometrics(), available);
}

// No PinScript is connected, so the first action stays waiting at its sheet and keeps the form
// busy while the other taps arrive.
void TestAppLockSettings::aTapWhileAnActionRunsIsIgnored() {
    AppLockSettingsFormController sheet;
    int requests = 0;
    connect(&sheet, &AppLockSettingsFormController::pinRequested, this,
            [&requests] { ++requests; });
    sheet.toggleEnabled();
    QTRY_COMPARE(requests, 1);
    QVERIFY(sheet.busy());
    sheet.toggleEnabled();
    sheet.changePin();
    // Gives a wrongly accepted tap time to ask for its sheet before the requests are counted
    // again.
    QTest::qWait(20);
    QCOMPARE(requests, 1);
    // Dismissing the sheet lets the waiting action end, which frees the form and leaves the lock
    // off.
    sheet.answerPin(QVariant());
    QTRY_VERIFY(!sheet.busy());
    QVERIFY(!sheet.enabled());
}

void TestAppLockSettings::pinSheetAcceptsExactlyFourDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // The leading zeros must count, so the PIN is handled as text and not as a number.
    QTest::newRow("four digits") << "0042" << true;
    QTest::newRow("three digits") << "123" << false;
    QTest::newRow("five digits") << "12345" << false;
    QTest::newRow("a letter") << "12a4" << false;
    // QChar::isDigit holds for these characters too, so a check built on it would let them
    // through. Only 0 to 9 are accepted.
    QTest::newRow("Persian digits unconverted") << "۱۲۳۴" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppLockSettings::pinSheetAcceptsExactlyFourDigits() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    PinPromptFormController prompt;
    QCOMPARE(PinPromptFormController::complete(text), accepted);
    // The button's own step must agree with the static check, or a sheet could hand on a PIN that
    // complete() refuses.
    QCOMPARE(prompt.next(text), accepted);
}

KORVALT_TEST_MAIN(TestAppLockSettings)

}  // namespace tst_app_lock_settings
#include "tst_app_lock_settings.moc"
