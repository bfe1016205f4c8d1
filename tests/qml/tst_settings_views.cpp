/*
 * Drives the settings tab and its app-lock sheet through real clicks and key presses, then checks
 * that the QML items and the C++ providers agree. Each case gets a signed-in app from init(),
 * mounts the tab itself and leaves the teardown to cleanup(). The lock cases stack a PIN sheet on
 * the lock sheet, so they wait on the popup registry's open count (1, then 2) before they touch
 * what has just opened.
 */
#include "core/l10n/localization.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/widgets/popup_registry.h"
#include "support/fake_biometrics.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_settings_views {

// The settings tab and the app-lock sheet in the running app.
class TestSettingsViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reminderRowsFollowTheSwitch();
    void lockSwitchWaitsForThePin();
    void lockTurnsOnWithTheSamePinTwice();
    void footerSitsCentredUnderTheCards_data();
    void footerSitsCentredUnderTheCards();

  private:
    void mount();
    void click(QQuickItem *target) { clickItem(m_window, target); }
    void typePin(const QString& pin);
    QQuickItem *focusedEmptyPinField() const;

    std::unique_ptr<FakeBiometrics> m_biometrics;
};

void TestSettingsViews::initTestCase() {
    prepareViews();
}

void TestSettingsViews::init() {
    useLanguage(QStringLiteral("en"));
    givenSignedInApp();
    m_biometrics = std::make_unique<FakeBiometrics>();
    // Nobody is enrolled, which is why the lock case expects no biometrics row.
    m_biometrics->enrolled = 0;
}

void TestSettingsViews::cleanup() {
    m_window = nullptr;
    // The view goes before the fake, the reverse of init(), so the fake is still there while the
    // app is torn down.
    m_view.reset();
    m_biometrics.reset();
}

void TestSettingsViews::mount() {
    QVERIFY(mountTab(QSize(1100, 1600), HomeTab::More, QStringLiteral("settingsScreen")));
}

// Expects the lock sheet to be open underneath, hence the count of 2 below. It can be called twice
// in a row: the second call waits for the next PIN field.
void TestSettingsViews::typePin(const QString& pin) {
    // The newest PIN sheet: focused and still empty (a closing one may linger).
    QQuickItem *field = nullptr;
    // The assignment is repeated on each try until a field turns up.
    QTRY_VERIFY((field = focusedEmptyPinField()));
    // Keys typed while the sheet still slides in would be lost.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 2);
    typeText(m_window, pin);
    // The whole PIN has to be in the field before Return sends it; a lost key fails here and not
    // later as a wrong PIN.
    QTRY_COMPARE(field->property("text").toString(), pin);
    QTest::keyClick(m_window, Qt::Key_Return);
}

// After a first PIN, its field holds "1234" and is passed over even if still visible. Returns null
// while no field fits, which keeps typePin() waiting.
QQuickItem *TestSettingsViews::focusedEmptyPinField() const {
    for (QQuickItem *field : m_window->findChildren<QQuickItem *>(QStringLiteral("pinField"))) {
        if (field->isVisible() && field->hasActiveFocus() &&
            field->property("text").toString().isEmpty())
            return field;
    }
    return nullptr;
}

void TestSettingsViews::reminderRowsFollowTheSwitch() {
    mount();
    QVERIFY(item("reminderTimeRow"));
    QVERIFY(item("reminderTestRow"));
    QCOMPARE(item("reminderTimeText")->property("text").toString(), QStringLiteral("09:00"));
    click(item("remindersRowSwitch"));
    QTRY_VERIFY(!remindersEnabledProvider().enabled());
    QTRY_VERIFY(!item("reminderTimeRow"));
    // Checked without a wait: both rows have to go together.
    QVERIFY(!item("reminderTestRow"));
    QVERIFY(!item("remindersRowSwitch")->property("checked").toBool());
}

void TestSettingsViews::footerSitsCentredUnderTheCards_data() {
    // English runs left to right and Persian right to left, so both layouts are covered.
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestSettingsViews::footerSitsCentredUnderTheCards() {
    QFETCH(QString, language);
    useLanguage(language);
    mount();
    QQuickItem *card = item("profileCard");
    QQuickItem *version = item("versionText");
    QVERIFY(card && version);
    // Until the text is laid out its width is 0, and its centre would be taken at its edge.
    QTRY_VERIFY(version->width() > 0);
    // Centres are compared because the two widths differ: an item 200 wide starting at x 450 has
    // its centre at 550.
    const auto centreX = [](QQuickItem *it) {
        return it->mapToScene(QPointF(it->width() / 2, 0)).x();
    };
    QVERIFY2(
        qAbs(centreX(version) - centreX(card)) <= 1.0,
        qPrintable(
            QStringLiteral("version at %1, cards at %2").arg(centreX(version)).arg(centreX(card))));
}

void TestSettingsViews::lockSwitchWaitsForThePin() {
    mount();
    click(item("appLockRow"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);  // fully open
    QVERIFY(item("lockEnableSwitch"));
    // The row for changing the PIN is absent while the lock is off; the next case finds it once
    // the lock is on.
    QVERIFY(!item("lockChangePin"));
    click(item("lockEnableSwitch"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 2);
    QVERIFY(item("pinSheet"));
    // Nothing moves while the PIN is asked.
    QVERIFY(!item("lockEnableSwitch")->property("checked").toBool());
    // Dismissed without a PIN.
    QVERIFY(popupRegistryProvider().closeEnclosing(item("pinSheet")));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QVERIFY(item("lockEnableSwitch"));
    // Gives a late change time to arrive, since the checks below would pass at once if nothing had
    // happened yet.
    QTest::qWait(50);
    QVERIFY(!appLockProvider().enabled());
    QVERIFY(!item("lockEnableSwitch")->property("checked").toBool());
}

void TestSettingsViews::lockTurnsOnWithTheSamePinTwice() {
    mount();
    click(item("appLockRow"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);  // fully open
    QVERIFY(item("lockEnableSwitch"));
    click(item("lockEnableSwitch"));
    // The first PIN sets it and the second confirms it, each in a sheet of its own.
    typePin(QStringLiteral("1234"));
    typePin(QStringLiteral("1234"));
    QTRY_VERIFY(appLockProvider().enabled());
    QVERIFY(appLockProvider().verifyPin(QStringLiteral("1234")));
    QTRY_VERIFY(item("lockEnableSwitch")->property("checked").toBool());
    QVERIFY(item("lockChangePin"));
    // No biometrics on this device: no row for them.
    QVERIFY(!item("lockBiometrics"));
}

KORVALT_TEST_MAIN(TestSettingsViews)

}  // namespace tst_settings_views
#include "tst_settings_views.moc"
