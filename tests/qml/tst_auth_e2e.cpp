// A returning user signs in through the real sign-in view, against the real
// server, and lands in the home shell, in every interface language.
#include "app/startup.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/popup_registry.h"

#include "support/fake_secure_storage.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/test_server.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace tst_auth_e2e {

namespace {

const QString kEmail = QStringLiteral("ann@example.com");
const QString kPassword = QStringLiteral("password123");

QQuickItem *find(QObject *root, const char *name) {
    return root->findChild<QQuickItem *>(QLatin1String(name));
}

void typeInto(QQuickWindow *window, QQuickItem *field, const QString& text) {
    field->forceActiveFocus();
    typeText(window, text);
}

// The app started as a user starts it, on the installation the test prepared;
// its window is the test's to delete.
class StartedApp {
  public:
    StartedApp() {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        waitForTask(m_startup.run());
    }
    [[nodiscard]] bool failed() const { return m_startup.failed(); }
    [[nodiscard]] QQuickWindow *window() const {
        return qobject_cast<QQuickWindow *>(m_startup.root());
    }

  private:
    QQmlEngine m_engine;
    Startup m_startup{&m_engine};
};

// Every field of the sign-up form, as a new user fills it in.
void fillSignUp(QQuickWindow *window, QQuickItem *form) {
    typeInto(window, find(form, "firstNameField"), QStringLiteral("Sara"));
    typeInto(window, find(form, "lastNameField"), QStringLiteral("Karimi"));
    typeInto(window, find(form, "mobileField"), QStringLiteral("09121112233"));
    typeInto(window, find(form, "emailField"), kEmail);
    typeInto(window, find(form, "passwordField"), kPassword);
    typeInto(window, find(form, "passwordConfirmField"), kPassword);
}

}  // namespace

class TestAuthE2e : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(false); }

    void newUserRegistersVerifiesAndReachesTheHomeShell_data() {
        QTest::addColumn<QString>("language");
        // Enter in the last field sends the form as the button does.
        QTest::addColumn<bool>("byEnter");
        for (const char *lang : {"fa", "en", "tr", "fr"})
            QTest::newRow(lang) << QString::fromLatin1(lang) << false;
        QTest::newRow("fa, Enter") << QStringLiteral("fa") << true;
        QTest::newRow("en, Enter") << QStringLiteral("en") << true;
    }
    void newUserRegistersVerifiesAndReachesTheHomeShell() {
        QFETCH(QString, language);
        QFETCH(bool, byEnter);
        TestServer server;
        QVERIFY(server.isRunning());
        qputenv("KORVALT_API_URL", server.baseUrl().toUtf8());
        givenFreshInstall(language);
        {
            const StartedApp app;
            auto *window = app.window();
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTRY_VERIFY(find(window, "loginScreen"));

            clickItem(window, find(window, "registerButton"));
            QTRY_VERIFY(find(window, "registerScreen"));
            QQuickItem *form = find(window, "registerScreen");
            QTRY_VERIFY(form->property("visible").toBool() && form->opacity() == 1.0);
            fillSignUp(window, form);
            if (byEnter) {
                QQuickItem *last = find(form, "passwordConfirmField");
                QQuickItem *focused = window->activeFocusItem();
                QVERIFY(focused == last || last->isAncestorOf(focused));
                QTest::keyClick(window, Qt::Key_Return);
            } else {
                clickItem(window, find(form, "registerButton"));
            }

            // The verification page replaces the form.
            QTRY_VERIFY_WITH_TIMEOUT(find(window, "verifyScreen"), 10000);
            QTRY_VERIFY(!find(window, "registerScreen"));
            QQuickItem *verify = find(window, "verifyScreen");
            QTRY_VERIFY(verify->opacity() == 1.0);
            const QString code = server.latestCode(kEmail, "verify");
            QCOMPARE(code.size(), 6);
            // The sixth digit submits by itself.
            typeInto(window, find(verify, "codeField"), code);

            QTRY_VERIFY_WITH_TIMEOUT(sessionProvider().signedIn(), 10000);
            // The account pages are gone, the shell stands in the sign-in screen's place.
            QTRY_VERIFY(!find(window, "verifyScreen"));
            QTRY_VERIFY(!find(window, "loginScreen"));
            QTRY_VERIFY(find(window, "homeShell"));
            QCOMPARE(sessionProvider().state().user->locale, language);
            QTRY_VERIFY_WITH_TIMEOUT(syncEngineProvider().info().lastSyncAt.has_value(), 10000);
            QTRY_VERIFY(!syncEngineProvider().syncing());
            delete window;
        }
        tearDownInstall();
    }

    // Signed up by keyboard alone, the sign-up button reached by Tab: the
    // Return a user types after the code's last digit (the code sends itself
    // then) acts on nothing of the home screen, whether it comes while the
    // code is checked or once the home screen is up. No sheet opens, and
    // the focus rests on the screen, on no control a key would press.
    void aReturnAfterTheCodeActsOnNothingOfTheHomeScreen_data() {
        QTest::addColumn<QString>("language");
        // The Return comes once the home screen shows, not right after the digit.
        QTest::addColumn<bool>("onceHome");
        for (const char *lang : {"fa", "en"}) {
            QTest::addRow("%s, at once", lang) << QString::fromLatin1(lang) << false;
            QTest::addRow("%s, once home", lang) << QString::fromLatin1(lang) << true;
        }
    }
    void aReturnAfterTheCodeActsOnNothingOfTheHomeScreen() {
        QFETCH(QString, language);
        QFETCH(bool, onceHome);
        TestServer server;
        QVERIFY(server.isRunning());
        qputenv("KORVALT_API_URL", server.baseUrl().toUtf8());
        givenFreshInstall(language);
        {
            const StartedApp app;
            auto *window = app.window();
            QVERIFY(window);
            window->resize(1440, 900);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QTRY_VERIFY(find(window, "loginScreen"));
            QTRY_VERIFY(find(window, "registerButton")->isVisible());
            const auto focusedName = [window] {
                QQuickItem *at = window->activeFocusItem();
                return at ? at->objectName() : QString();
            };
            // The sign-up button, by Tab, pressed by Return.
            for (int i = 0; i < 30 && focusedName() != QLatin1String("registerButton"); ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            QCOMPARE(focusedName(), QStringLiteral("registerButton"));
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY(find(window, "registerScreen"));
            QQuickItem *form = find(window, "registerScreen");
            QTRY_VERIFY(form->property("visible").toBool() && form->opacity() == 1.0);
            fillSignUp(window, form);
            QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(find(window, "verifyScreen"), 10000);
            QQuickItem *verify = find(window, "verifyScreen");
            QTRY_VERIFY(verify->opacity() == 1.0);
            // The code typed as a user types it, in the field the screen focuses.
            QQuickItem *code = find(verify, "codeField");
            QTRY_VERIFY(code->hasActiveFocus());
            typeText(window, server.latestCode(kEmail, "verify"));
            if (!onceHome) QTest::keyClick(window, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(sessionProvider().signedIn(), 10000);
            QTRY_VERIFY(find(window, "homeShell"));
            QQuickItem *navigator = find(window, "navigator");
            QTRY_COMPARE(navigator->property("depth").toInt(), 1);
            QTRY_VERIFY(!navigator->property("busy").toBool());
            QTRY_VERIFY(find(window, "dashboardNewTask"));
            if (onceHome) QTest::keyClick(window, Qt::Key_Return);
            // Whatever would open, opens within a few frames.
            QTest::qWait(300);
            QCOMPARE(popupRegistryProvider().openCount(), 0);
            QCOMPARE(navigator->property("depth").toInt(), 1);
            QQuickItem *at = window->activeFocusItem();
            QVERIFY(at);
            QVERIFY2(!at->activeFocusOnTab() && !at->inherits("QQuickAbstractButton"),
                     qPrintable(at->objectName() + u' ' +
                                QString::fromLatin1(at->metaObject()->className())));
            // Tab goes on into the home screen from there.
            QTest::keyClick(window, Qt::Key_Tab);
            QVERIFY(window->activeFocusItem());
            QVERIFY(find(window, "homeShell")->isAncestorOf(window->activeFocusItem()));
            QCOMPARE(popupRegistryProvider().openCount(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(syncEngineProvider().info().lastSyncAt.has_value(), 10000);
            QTRY_VERIFY(!syncEngineProvider().syncing());
            delete window;
        }
        tearDownInstall();
    }

    void signInReachesTheHomeShell_data() { languages(); }
    void signInReachesTheHomeShell() {
        QFETCH(QString, language);
        TestServer server;
        QVERIFY(server.isRunning());
        QVERIFY(!server.createUser(kEmail, kPassword).isEmpty());
        qputenv("KORVALT_API_URL", server.baseUrl().toUtf8());

        givenFreshInstall(language);
        {
            const StartedApp app;
            QVERIFY(!app.failed());
            QCOMPARE(localizationProvider().language(), language);
            auto *window = app.window();
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));

            QTRY_VERIFY(find(window, "loginScreen"));
            QQuickItem *button = find(window, "loginButton");
            QVERIFY(button);
            // A real text in every language, not its key.
            QCOMPARE(button->property("text").toString(), localizationProvider().t("auth.login"));
            QVERIFY(!button->property("text").toString().startsWith(QLatin1String("auth.")));

            typeInto(window, find(window, "emailField"), kEmail);
            typeInto(window, find(window, "passwordField"), kPassword);
            clickItem(window, button);

            QTRY_VERIFY_WITH_TIMEOUT(sessionProvider().signedIn(), 10000);
            QTRY_VERIFY(!find(window, "loginScreen"));
            QTRY_VERIFY(find(window, "homeShell"));
            QCOMPARE(sessionProvider().state().user->email, kEmail);
            // The shell's start-up sync (and ours) talk to the server: let them end.
            QTRY_VERIFY_WITH_TIMEOUT(syncEngineProvider().info().lastSyncAt.has_value(), 10000);
            QTRY_VERIFY(!syncEngineProvider().syncing());
            delete window;
        }
        tearDownInstall();
    }

  private:
    std::unique_ptr<QTemporaryDir> m_dir;

    static void languages() {
        QTest::addColumn<QString>("language");
        for (const char *lang : {"fa", "en", "tr", "fr"})
            QTest::newRow(lang) << QString::fromLatin1(lang);
    }
    // A first start with the language saved earlier.
    void givenFreshInstall(const QString& language) {
        QSettings().clear();
        QSettings().setValue(QStringLiteral("language"), language);
        Providers::resetForTesting();
        LocalStore::shutdownForTesting();
        m_dir = std::make_unique<QTemporaryDir>();
        LocalStore::configure(m_dir->path(), std::make_shared<FakeSecureStorage>());
    }
    void tearDownInstall() {
        Providers::resetForTesting();
        LocalStore::shutdownForTesting();
        m_dir.reset();
        qunsetenv("KORVALT_API_URL");
    }
};

KORVALT_TEST_MAIN(TestAuthE2e)

}  // namespace tst_auth_e2e
#include "tst_auth_e2e.moc"
