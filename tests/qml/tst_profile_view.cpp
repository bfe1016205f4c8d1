// The profile page in the running app, against the real server.
#include "core/l10n/localization.h"
#include "core/platform/http_transport.h"
#include "core/providers/home_navigation.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_profile_view {

namespace {

// Drives the profile page with typed keys and clicks while a live test server answers the
// requests. Before each case a new server is started, an account is created on it and the app
// signs in; afterwards the view is taken down before the server. A case mounts the page first,
// then finds controls by object name and polls until the session, a toast, a sheet or the page
// shows the result. Success is read from the session's user and, for a name change and a deletion,
// from the server as well. The email and password here both create the account and sign in to it.
const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("password123");

}  // namespace

class TestProfileView : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    // Runs before each test function and each data row, so a changed name, a second factor
    // switched on or a deleted account never reaches the next case.
    void init();
    void cleanup();

    void editedNameIsSavedToTheAccount();
    void invalidCardIsShownAndNothingIsSent();
    void aRefusedSaveBringsItsBannerIntoView_data();
    void aRefusedSaveBringsItsBannerIntoView();
    void secondFactorSwitchMovesOnlyAfterTheServerAgreed_data();
    void secondFactorSwitchMovesOnlyAfterTheServerAgreed();
    void wrongCurrentPasswordKeepsTheUserSignedIn();
    void deletingTheAccountSignsOut();

  private:
    void mountProfile(int height = 1600);
    // Looks in the page first and in the window's root item second, so a page item wins when a
    // sheet holds one of the same name. The result is null while nothing visible matches, which is
    // why callers poll it after an action.
    QQuickItem *item(const QString& name) const {
        // Sheets live in the window's overlay, outside the content item.
        if (auto *hit = findVisible(m_window->contentItem(), name)) return hit;
        return findVisible(m_window->contentItem()->parentItem(), name);
    }
    void click(QQuickItem *target) { clickItem(m_window, target); }
    void replaceText(QQuickItem *field, const QString& text);

    // Owned here and replaced for each case. It has to outlive the view, whose requests go to it.
    std::unique_ptr<TestServer> m_server;
};

void TestProfileView::init() {
    // Collecting starts before the app is built, so warnings from its creation count too.
    collectWarnings();
    useLanguage(QStringLiteral("en"));
    m_server = std::make_unique<TestServer>();
    QVERIFY(m_server->isRunning());
    // Set before the app environment is built, so the address of this case's server is already
    // there when the app starts.
    qputenv("KORVALT_API_URL", m_server->baseUrl().toUtf8());
    m_view = std::make_unique<AppViewEnv>(std::make_shared<NetworkHttpTransport>());
    QVERIFY(!m_server->createUser(kEmail, kPassword, QStringLiteral("09121234567")).isEmpty());
    // Login needs the account made just above, and the session must be signed in before a page is
    // mounted.
    waitForTask(sessionProvider().login(kEmail, kPassword));
    QVERIFY(sessionProvider().signedIn());
}

void TestProfileView::cleanup() {
    // A view that warns (a broken binding, a null call) has failed.
    const QStringList warnings = m_warnings->takeAll();
    // The warnings were taken into a local list first, so messages printed during the teardown
    // below do not fail the case.
    m_warnings.reset();
    // A sync still running would lose its server in the middle. The deletion case ends signed out
    // and skips this wait.
    if (sessionProvider().signedIn()) QTRY_VERIFY(!syncEngineProvider().syncing());
    m_window = nullptr;
    m_view.reset();
    m_server.reset();
    qunsetenv("KORVALT_API_URL");
    // Checked last because a failing QVERIFY2 returns at once, and the view, the server and the
    // variable must be gone by then.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
}

// The tall default gives the long page room; a case that needs the page to scroll passes a smaller
// height.
void TestProfileView::mountProfile(int height) {
    QVERIFY(mountTab(QSize(1100, height), HomeTab::More, QStringLiteral("profileCard")));
    click(item("profileCard"));
    QTRY_VERIFY(item("profileScreen"));
    // Pushed pages slide in; clicks during the move would miss.
    QQuickItem *page = item("profileScreen");
    QTRY_COMPARE(page->mapToScene(QPointF(0, 0)).x(), 0.0);
}

// Selects all, deletes and types, so the field gets real key events. The final check wants exactly
// the typed text, so this suits only input that the field does not reformat.
void TestProfileView::replaceText(QQuickItem *field, const QString& text) {
    QVERIFY(field);
    field->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_Delete);
    typeText(m_window, text);
    QTRY_COMPARE(field->property("text").toString(), text);
}

void TestProfileView::editedNameIsSavedToTheAccount() {
    mountProfile();
    QCOMPARE(item("emailField")->property("text").toString(), kEmail);
    replaceText(item("firstNameField"), QStringLiteral("Nina"));
    click(item("saveButton"));
    // The save runs asynchronously, so the session's name is polled. The toast is polled
    // separately, as it need not appear at the same moment.
    QTRY_COMPARE(sessionProvider().state().user->firstName, QStringLiteral("Nina"));
    QTRY_COMPARE(snackHostProvider().message(), Localization::text("settings.profile_saved"));
    // The account on the server says so too.
    waitForTask(sessionProvider().refreshProfile());
    QCOMPARE(sessionProvider().state().user->firstName, QStringLiteral("Nina"));
}

void TestProfileView::invalidCardIsShownAndNothingIsSent() {
    mountProfile();
    const QString before = sessionProvider().state().user->firstName;
    replaceText(item("firstNameField"), QStringLiteral("Changed"));
    // 15 digits, one short of a 16-digit card number. The valid new name goes into the same save,
    // so a partly accepted form would show up as a changed name.
    replaceText(item("payCardField"), QStringLiteral("123456789012345"));
    click(item("saveButton"));
    QTRY_VERIFY(showsText(m_window->contentItem(), Localization::text("validation.card_invalid")));
    // Gives a save that was sent after all time to reach the session before the old name is
    // compared.
    QTest::qWait(100);
    QCOMPARE(sessionProvider().state().user->firstName, before);
}

void TestProfileView::aRefusedSaveBringsItsBannerIntoView_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byEnter");
    // 23 digits after IR: one too few for a Sheba number.
    QTest::newRow("Sheba, save button") << "payShebaField"
                                        << "IR12345678901234567890123" << false;
    QTest::newRow("Sheba, Enter") << "payShebaField"
                                  << "IR12345678901234567890123" << true;
    QTest::newRow("card, save button") << "payCardField"
                                       << "1234" << false;
}

void TestProfileView::aRefusedSaveBringsItsBannerIntoView() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, byEnter);
    // At 600 px the page is taller than its view, so focusing a low field has to scroll it.
    mountProfile(600);
    QQuickItem *input = item(field);
    replaceText(input, text);
    QQuickItem *flick = item("profileFlick");
    QVERIFY(flick);
    // The field sits low on the page: the banner at the top is out of sight.
    QTRY_VERIFY(flick->property("contentY").toReal() > 100);
    if (byEnter) {
        QTest::keyClick(m_window, Qt::Key_Return);
    } else {
        // Moves the focus off the refused field, so the last check proves that the save brought it
        // back. With Enter the focus is still in the field.
        item("jobTitleField")->forceActiveFocus();
        // Emits the signal directly, so the button need not be in the visible part of the scrolled
        // page.
        QVERIFY(QMetaObject::invokeMethod(item("saveButton"), "clicked"));
    }
    QQuickItem *banner = nullptr;
    QTRY_VERIFY((banner = item("errorBannerText")));
    // Mapped to the flickable's own coordinates, where 0 is its visible top edge: a banner at y 20
    // in the content with contentY 300 maps to -280 and is out of sight. Polling lets the scroll
    // finish.
    QTRY_VERIFY(banner->mapRectToItem(flick, banner->boundingRect()).top() >= 0);
    QVERIFY(banner->mapRectToItem(flick, banner->boundingRect()).bottom() <= flick->height());
    // The focus waits in the field to correct.
    QTRY_VERIFY(input->hasActiveFocus());
}

void TestProfileView::secondFactorSwitchMovesOnlyAfterTheServerAgreed_data() {
    // 0: the sheet's button; else the key pressed in the password field.
    QTest::addColumn<int>("submitKey");
    QTest::newRow("button") << 0;
    // Qt reports the main Return key and the keypad's Enter as different keys, so each has its own
    // row.
    QTest::newRow("Return in the field") << int(Qt::Key_Return);
    QTest::newRow("Enter in the field") << int(Qt::Key_Enter);
}

void TestProfileView::secondFactorSwitchMovesOnlyAfterTheServerAgreed() {
    QFETCH(int, submitKey);
    mountProfile();
    QQuickItem *toggle = item("twoFactorSwitch");
    QVERIFY(toggle);
    // A new account starts with the second factor off, so every later change comes from this case.
    QVERIFY(!toggle->property("checked").toBool());
    click(toggle);
    QTRY_VERIFY(item("twoFactorPasswordField"));
    // Asking is not agreeing: the switch still shows the account's state.
    QVERIFY(!toggle->property("checked").toBool());
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    item("twoFactorPasswordField")->forceActiveFocus();
    typeText(m_window, kPassword);
    if (submitKey)
        QTest::keyClick(m_window, static_cast<Qt::Key>(submitKey));
    else
        click(item("twoFactorButton"));
    // The session's flag is awaited first, then the switch that shows it, then the closing of the
    // sheet.
    QTRY_VERIFY(sessionProvider().state().user->twoFactorEnabled);
    QTRY_VERIFY(toggle->property("checked").toBool());
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
}

void TestProfileView::wrongCurrentPasswordKeepsTheUserSignedIn() {
    mountProfile();
    click(item("changePasswordButton"));
    QTRY_VERIFY(item("currentPasswordField"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    item("currentPasswordField")->forceActiveFocus();
    typeText(m_window, QStringLiteral("not-my-password"));
    item("newPasswordField")->forceActiveFocus();
    typeText(m_window, QStringLiteral("brand-new-pass"));
    // A toast left from before is no answer to this request.
    snackHostProvider().dismiss(snackHostProvider().toastId());
    click(item("passwordSaveButton"));
    QTRY_VERIFY(snackHostProvider().isShown());
    QCOMPARE(snackHostProvider().message(), Localization::text("auth.invalid_credentials"));
    // A refused current password must not be taken for a lost session: the user stays signed in.
    QVERIFY(sessionProvider().signedIn());
    // The sheet stays for another try.
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    QVERIFY(item("profileScreen"));
}

void TestProfileView::deletingTheAccountSignsOut() {
    mountProfile();
    click(item("deleteAccountButton"));
    QTRY_VERIFY(item("confirmAccept"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    click(item("confirmAccept"));
    QTRY_VERIFY(item("deletePasswordField"));
    // The question has closed and only the sheet is open, so the typing below goes to the sheet.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QQuickItem *button = item("deleteButton");
    item("deletePasswordField")->forceActiveFocus();
    typeText(m_window, kPassword);
    // Without the phrase the button stays off.
    QVERIFY(!button->isEnabled());
    item("deletePhraseField")->forceActiveFocus();
    // The phrase is taken from the current language's texts, as the user would read it.
    typeText(m_window, Localization::text("settings.delete_phrase"));
    QTRY_VERIFY(button->isEnabled());
    click(button);
    // Deletion and sign-out get 10 s instead of the macro's default 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!sessionProvider().signedIn(), 10000);
    QTRY_VERIFY(item("loginScreen"));
    // The account is gone on the server.
    QCOMPARE(m_server
                 ->post("auth/login", Json{{"email", kEmail.toStdString()},
                                           {"password", kPassword.toStdString()}})
                 .status,
             422);  // no such account any more
}

KORVALT_TEST_MAIN(TestProfileView)

}  // namespace tst_profile_view
#include "tst_profile_view.moc"
