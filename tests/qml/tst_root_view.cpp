/*
 * Runs the application's main window against a test environment and checks what it shows as
 * session, lock, language, text size and store change. A test usually prepares the session first,
 * then calls mount, then waits with QTRY checks until the view has caught up with the providers.
 * Time away from the app is simulated by advancing the environment's clock, not by waiting.
 * Window, engine and environment depend on each other in that order, so they are always taken down
 * window first; tests that mount twice replace the engine as well.
 */
#include "app/root_view.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/session.h"
#include "core/utils/device_clock.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "support/fake_http_transport.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace tst_root_view {

class TestRootView : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstPageFollowsTheSessionStage();
    void theSignInPageTakesTypingAtOnce();
    void guestIsNeverLockedOut();
    void lockLiesAboveAnOpenSheetAndTakesTheFocus();
    void lockTakesThePinTypedOnAKeyboard_data();
    void lockTakesThePinTypedOnAKeyboard();
    void signOutClosesEverythingAndShowsTheFirstRoute();
    void languageSwitchBuildsTheShellAnew();
    void relocksAfterMoreThan45SecondsMinimised_data();
    void relocksAfterMoreThan45SecondsMinimised();
    void textScaleIsClamped_data();
    void textScaleIsClamped();
    void aScaledPlatformFontScalesEveryText_data();
    void aScaledPlatformFontScalesEveryText();
    void dataKeptAsideIsToldOnceAfterSigningIn();

  private:
    // Creates the window in m_window, which the base class holds, and returns null if that fails.
    // It is called by the tests and not by init, because several of them need a session or lock
    // state in place beforehand.
    QQuickWindow *mount();
    // Gives null both when there is no window and when nothing has that object name, so it can be
    // used inside retried conditions.
    QQuickItem *find(const char *name) const {
        return m_window ? m_window->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    // The page the loader has actually built; null as long as it has none.
    QQuickItem *firstPage() const {
        auto *loader = find("pageLoader");
        return loader ? qvariant_cast<QQuickItem *>(loader->property("item")) : nullptr;
    }
    // The page the loader was asked for, whether or not it has been built.
    QUrl loaderSource() const {
        auto *loader = find("pageLoader");
        return loader ? loader->property("source").toUrl() : QUrl();
    }
    // Searched for as a plain QObject, so the layer need not be a QQuickItem. Unlike find, this
    // needs a mounted window.
    QObject *lockLayer() const {
        return m_window->findChild<QObject *>(QStringLiteral("lockLayer"));
    }
    void openSheet();

    std::unique_ptr<ClientEnv> m_env;
    std::unique_ptr<QQmlEngine> m_engine;
};

void TestRootView::initTestCase() {
    prepareViews();
}

// Each test and each data row starts with a new environment and engine; the window is left to
// mount.
void TestRootView::init() {
    useLanguage(QStringLiteral("en"));
    m_env = std::make_unique<ClientEnv>();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

// The window goes before the engine that runs its QML, and the environment last. Deleting a null
// window is harmless, so this also works after a failed mount.
void TestRootView::cleanup() {
    delete m_window;
    m_window = nullptr;
    m_engine.reset();
    m_env.reset();
}

QQuickWindow *TestRootView::mount() {
    QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/Korvalt/KorvaltApp.qml")));
    m_window = qobject_cast<QQuickWindow *>(component.create());
    if (!m_window) qWarning() << component.errorString();
    // A window that is not exposed only leaves a warning; the test goes on with it.
    if (m_window && !QTest::qWaitForWindowExposed(m_window)) qWarning() << "window not exposed";
    return m_window;
}

// Opens a sheet from the current first page and waits until the registry counts exactly one popup,
// so none may be open beforehand.
void TestRootView::openSheet() {
    QQuickItem *page = firstPage();
    QVERIFY(page);
    QQmlComponent opener(m_engine.get());
    // The sheet is opened through a small QML object, since Ui.showAppSheet is called from QML
    // with a Component as its body.
    opener.setData(
        "import QtQuick\nimport Korvalt.Kit\nQtObject {\n"
        "  property Component body: Component { AppSheet { title: \"sheet\" } }\n"
        "  function open(context) { Ui.showAppSheet(context, body, {}) }\n}",
        QUrl(QStringLiteral("qrc:/tests/opener.qml")));
    QObject *object = opener.create();
    QVERIFY2(object, qPrintable(opener.errorString()));
    // The object owns the Component of the sheet, so it must outlive this function; as a child of
    // the window it goes away together with it.
    object->setParent(m_window);
    QVERIFY(QMetaObject::invokeMethod(object, "open", Q_ARG(QVariant, QVariant::fromValue(page))));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
}

void TestRootView::firstPageFollowsTheSessionStage() {
    QVERIFY(mount());
    QCOMPARE(m_window->title(), QStringLiteral("Korvalt"));
    // The sign-in screen is another area's: only which page is asked for is checked.
    QTRY_COMPARE(loaderSource(), RootView::kSignInUrl);

    // Signing in swaps the first page for the home shell.
    m_env->givenSignedIn();
    // The old window has to go before the assignment below destroys its engine. The new engine
    // starts without the QML singletons of the guest's run.
    delete m_window;
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QVERIFY(mount());
    QTRY_VERIFY(firstPage());
    QCOMPARE(firstPage()->objectName(), QStringLiteral("homeShell"));
}

void TestRootView::theSignInPageTakesTypingAtOnce() {
    QVERIFY(mount());
    // An item has active focus only in an active window, so this comes before the typing.
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTRY_VERIFY(firstPage() && firstPage()->objectName() == QLatin1String("loginScreen"));
    QTest::qWait(50);  // the first page settles into the navigator
    // No field is clicked first: the letters go wherever the page has put the focus by itself.
    for (const char c : {'s', 'a', 'r', 'a'}) QTest::keyClick(m_window, c);
    auto *field = firstPage()->findChild<QQuickItem *>(QStringLiteral("emailField"));
    QVERIFY(field);
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("sara"));
    QVERIFY(field->hasActiveFocus());
}

void TestRootView::guestIsNeverLockedOut() {
    appLockProvider().enable(QStringLiteral("1234"));
    m_env->dropHolders();
    // The lock itself is locked here, so the checks below show that the window holds it back for a
    // guest.
    QVERIFY(appLockProvider().locked());
    QVERIFY(mount());
    QVERIFY(!lockLayer()->property("visible").toBool());
    QVERIFY(!rootViewProvider().lockShown());
    // The lock screen is not merely hidden, it has not been created at all.
    QVERIFY(!find("lockScreen"));
}

void TestRootView::lockLiesAboveAnOpenSheetAndTakesTheFocus() {
    m_env->givenSignedIn();
    QVERIFY(mount());
    QTRY_VERIFY(firstPage() && firstPage()->objectName() == QLatin1String("homeShell"));
    openSheet();

    appLockProvider().enable(QStringLiteral("1234"));
    m_env->advance(1000);
    // Locked: the lock covers the sheet.
    appLockProvider().onBackground();
    // 46 seconds between onBackground and onResume is just past the 45 seconds after which the app
    // locks again.
    m_env->advance(46'000);
    appLockProvider().onResume();
    QVERIFY(appLockProvider().locked());
    QTRY_VERIFY(lockLayer()->property("opened").toBool());
    QVERIFY(lockLayer()->property("z").toReal() > 1000);
    QTRY_VERIFY(find("lockScreen"));
    QTRY_VERIFY(find("lockScreen")->hasActiveFocus());
    QCOMPARE(popupRegistryProvider().openCount(), 1);  // the sheet is still there, below

    // Shortcuts of the shell are off while locked.
    QTest::keyClick(m_window, Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(find("homeTabs")->property("currentIndex").toInt(), 0);

    // The keypad answers taps even with the sheet open below.
    for (const char *key : {"key1", "key2", "key3", "key4"}) {
        QQuickItem *button = findAny(find("lockScreen"), QString::fromLatin1(key));
        QVERIFY(button);
        clickItem(m_window, button);
    }
    QTRY_VERIFY(!appLockProvider().locked());
    QTRY_VERIFY(!lockLayer()->property("visible").toBool());
    QCOMPARE(popupRegistryProvider().openCount(), 1);
}

namespace {

// A key that types c, as a keyboard of its script sends it: a Persian digit
// comes with no Latin key code.
void typeChar(QWindow *window, QChar c) {
    // '7' becomes Key_0 + 7 and 'b' becomes Key_A + 1. A Persian digit is neither an ASCII digit
    // nor a letter, so it gets Key_unknown and can be recognised only by the text of the event.
    const auto key = c >= u'0' && c <= u'9' ? Qt::Key(Qt::Key_0 + (c.unicode() - u'0'))
                     : c.isLetter() && c.unicode() < 128
                         ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A'))
                         : Qt::Key_unknown;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QGuiApplication::sendEvent(window, &press);
    QGuiApplication::sendEvent(window, &release);
}

}  // namespace

void TestRootView::lockTakesThePinTypedOnAKeyboard_data() {
    // "<" stands for Backspace; the PIN is 1234.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocks");
    QTest::newRow("digits") << QStringLiteral("1234") << true;
    // 1 and 9 are typed, the 9 is removed, then 2, 3 and 4 follow: 1234.
    QTest::newRow("a slip taken back") << QStringLiteral("19<234") << true;
    // After 123 two deletions leave 1, and 234 completes the PIN.
    QTest::newRow("two taken back") << QStringLiteral("123<<234") << true;
    QTest::newRow("Persian digits") << QStringLiteral("۱۲۳۴") << true;
    QTest::newRow("letters type nothing") << QStringLiteral("ab12c34") << true;
    QTest::newRow("a wrong PIN") << QStringLiteral("1235") << false;
}

void TestRootView::lockTakesThePinTypedOnAKeyboard() {
    QFETCH(QString, typed);
    QFETCH(bool, unlocks);
    m_env->givenSignedIn();
    QVERIFY(mount());
    QTRY_VERIFY(firstPage() && firstPage()->objectName() == QLatin1String("homeShell"));
    appLockProvider().enable(QStringLiteral("1234"));
    m_env->advance(1000);
    appLockProvider().onBackground();
    m_env->advance(46'000);
    appLockProvider().onResume();
    QTRY_VERIFY(find("lockScreen") && find("lockScreen")->hasActiveFocus());
    // Connected once the lock is up, so only tab changes during the typing are counted.
    QSignalSpy tabChanges(find("homeTabs"), SIGNAL(currentIndexChanged()));
    QVERIFY(tabChanges.isValid());
    // Kept so that a wrong PIN can be recognised by a changed message, whatever its wording.
    const QString before = find("lockMessage")->property("text").toString();
    for (const QChar c : typed) {
        if (c == u'<')
            QTest::keyClick(m_window, Qt::Key_Backspace);
        else
            typeChar(m_window, c);
    }
    if (unlocks) {
        QTRY_VERIFY(!appLockProvider().locked());
    } else {
        // Told so, and still locked.
        QTRY_VERIFY(find("lockMessage")->property("text").toString() != before);
        QVERIFY(appLockProvider().locked());
    }
    // The shell's tabs heard none of the digits.
    QCOMPARE(tabChanges.count(), 0);
}

void TestRootView::signOutClosesEverythingAndShowsTheFirstRoute() {
    m_env->givenSignedIn();
    QVERIFY(mount());
    QTRY_VERIFY(firstPage() && firstPage()->objectName() == QLatin1String("homeShell"));
    // pushPage is a QML function without typed parameters, so it is invoked by name with QVariant
    // arguments.
    QVERIFY(QMetaObject::invokeMethod(
        m_window, "pushPage",
        Q_ARG(QVariant, QStringLiteral("qrc:/Korvalt/Clients/ClientsScreen.qml")),
        Q_ARG(QVariant, QVariant())));
    QQuickItem *navigator = find("navigator");
    // The first page plus the pushed one; signing out has to bring this back to 1.
    QTRY_COMPARE(navigator->property("depth").toInt(), 2);
    openSheet();

    waitForTask(sessionProvider().logout(false));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QTRY_COMPARE(navigator->property("depth").toInt(), 1);
    QTRY_COMPARE(loaderSource(), RootView::kSignInUrl);
}

void TestRootView::languageSwitchBuildsTheShellAnew() {
    m_env->givenSignedIn();
    QVERIFY(mount());
    QTRY_VERIFY(firstPage() && firstPage()->objectName() == QLatin1String("homeShell"));
    // A QPointer turns null when its object is destroyed, which shows below that the old shell was
    // deleted and not just covered by the new one.
    QPointer<QQuickItem> before = firstPage();
    // The first shell may have sent sync requests already, so the check at the end asks for more
    // than this number.
    const int syncsBefore = int(m_env->fake().requestsTo(QStringLiteral("sync")).size());
    useLanguage(QStringLiteral("fr"));
    QTRY_VERIFY(firstPage() && firstPage() != before.data());
    QTRY_VERIFY(before.isNull());
    QCOMPARE(firstPage()->objectName(), QStringLiteral("homeShell"));
    QCOMPARE(rootViewProvider().pageKey(), QStringLiteral("locale-fr"));
    // The new shell runs its start-up work again.
    QTRY_VERIFY(m_env->fake().requestsTo(QStringLiteral("sync")).size() > syncsBefore);
}

void TestRootView::relocksAfterMoreThan45SecondsMinimised_data() {
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locked");
    // Exactly 45 seconds away does not lock yet; the limit has to be exceeded.
    QTest::newRow("45 s") << qint64(45'000) << false;
    QTest::newRow("46 s") << qint64(46'000) << true;
}

void TestRootView::relocksAfterMoreThan45SecondsMinimised() {
    QFETCH(qint64, awayMs);
    QFETCH(bool, locked);
    m_env->givenSignedIn();
    appLockProvider().enable(QStringLiteral("1234"));
    QVERIFY(mount());
    // Enabling the lock does not lock the app by itself, so what the checks at the end see comes
    // from the time away.
    QVERIFY(!rootViewProvider().lockShown());

    // Losing the focus is no trip to the background.
    m_window->setVisibility(QWindow::Minimized);
    // The clock may move only after the app has noticed that it is in the background, or the time
    // would not count as time away.
    QTRY_VERIFY(rootViewProvider().inBackground());
    m_env->advance(awayMs);
    m_window->setVisibility(QWindow::Windowed);
    QTRY_VERIFY(!rootViewProvider().inBackground());
    QCOMPARE(appLockProvider().locked(), locked);
    QCOMPARE(rootViewProvider().lockShown(), locked);
}

void TestRootView::textScaleIsClamped_data() {
    QTest::addColumn<qreal>("system");
    QTest::addColumn<qreal>("drawn");
    // The scale is kept between 0.9 and 1.2: 1.5 is cut to 1.2, 0.8 is raised to 0.9, and 1.1
    // passes unchanged.
    QTest::newRow("1.5") << 1.5 << 1.2;
    QTest::newRow("0.8") << 0.8 << 0.9;
    QTest::newRow("1.1") << 1.1 << 1.1;
}

void TestRootView::textScaleIsClamped() {
    QFETCH(qreal, system);
    QFETCH(qreal, drawn);
    QVERIFY(mount());
    rootViewProvider().setSystemTextScale(system);
    QCOMPARE(rootViewProvider().textScale(), drawn);
    // The window font is 14 pixels at normal size, so 1.2 gives 16.8, rounded to 17, and 0.9 gives
    // 12.6, rounded to 13.
    QTRY_COMPARE(m_window->property("font").value<QFont>().pixelSize(), qRound(14 * drawn));
    rootViewProvider().setSystemTextScale(1.0);
}

void TestRootView::aScaledPlatformFontScalesEveryText_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<qreal>("drawn");
    // The desktop's 10 pt is the normal size; 15 pt asks for 1.5, drawn at 1.2.
    QTest::newRow("sign-in, 15 pt") << false << 15.0 << 1.2;
    QTest::newRow("home, 15 pt") << true << 15.0 << 1.2;
    QTest::newRow("home, 11 pt") << true << 11.0 << 1.1;
    // 8 pt is 0.8 of the normal size, which is raised to the lower limit of 0.9.
    QTest::newRow("home, 8 pt") << true << 8.0 << 0.9;
}

void TestRootView::aScaledPlatformFontScalesEveryText() {
    QFETCH(bool, signedIn);
    QFETCH(qreal, points);
    QFETCH(qreal, drawn);
    if (signedIn) m_env->givenSignedIn();
    QVERIFY(mount());
    QTRY_VERIFY(firstPage());
    QTest::qWait(200);
    // Every text of the page but the icons, by the size it is drawn at.
    const auto texts = [this] {
        QList<QPair<QQuickItem *, int>> out;
        // A lambda cannot name itself, so it receives itself as self for the recursion. A hidden
        // item ends its branch, children included.
        const auto walk = [&out](auto&& self, QQuickItem *item) -> void {
            if (!item->isVisible()) return;
            if (item->inherits("QQuickText")) {
                const QFont font = item->property("font").value<QFont>();
                if (!font.family().startsWith(u"Material Icons") &&
                    !item->property("text").toString().isEmpty())
                    out.append({item, font.pixelSize()});
            }
            for (QQuickItem *child : item->childItems()) self(self, child);
        };
        walk(walk, m_window->contentItem());
        return out;
    };
    const auto before = texts();
    // With no texts found, the comparisons below would pass without checking anything.
    QVERIFY(before.size() >= 3);
    QHash<QQuickItem *, qreal> heights;
    // Measured before the font changes. The items are kept as raw pointers, so the page must adapt
    // its texts in place and not be rebuilt.
    for (const auto& [text, size] : before) heights.insert(text, text->implicitHeight());

    const QFont platform = QGuiApplication::font();
    QFont bigger = platform;
    bigger.setPointSizeF(points);
    QGuiApplication::setFont(bigger);
    QTRY_COMPARE(rootViewProvider().textScale(), drawn);
    QTRY_COMPARE(m_window->property("font").value<QFont>().pixelSize(), qRound(14 * drawn));
    QStringList unscaled;
    for (const auto& [text, size] : before) {
        // At 1.2 a text of 12 pixels should come to 14.4: 14 is accepted, while one that stayed at
        // 12 is off by 2.4 and gets listed.
        const int now = text->property("font").value<QFont>().pixelSize();
        // Sizes are whole pixels: 12.5 * 1.1 may round either side of 13.75.
        if (std::abs(now - size * drawn) > 1.0)
            unscaled << QStringLiteral("%1 \"%2\": %3 -> %4")
                            .arg(text->objectName(), text->property("text").toString().left(20))
                            .arg(size)
                            .arg(now);
    }
    // The lines grow and shrink with their text, not only the font's number.
    qreal was = 0, is = 0;
    for (const auto& [text, size] : before) {
        was += heights.value(text);
        is += text->implicitHeight();
    }
    // Font and scale are put back before the two final checks, because a failing check returns at
    // once and the application font would stay changed for later tests.
    QGuiApplication::setFont(platform);
    rootViewProvider().setSystemTextScale(1.0);
    QVERIFY2(unscaled.isEmpty(), qPrintable(unscaled.join(u'\n')));
    // The total height may miss the scaled one by less than a tenth of the old total. If 200
    // should grow to 240, anything strictly between 220 and 260 passes, and an unchanged 200
    // fails.
    QVERIFY2(std::abs(is - was * drawn) < was * 0.1,
             qPrintable(QStringLiteral("%1 -> %2").arg(was).arg(is)));
}

void TestRootView::dataKeptAsideIsToldOnceAfterSigningIn() {
    // The store was copied to a computer whose keychain holds another key.
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("tok-0"));
    m_env->store->close();
    // The key is exchanged while the store is closed, so reopening meets data written under
    // another key and sets it aside.
    m_env->store->keychain->entries.insert(QStringLiteral("hive_key"),
                                           QString::fromLatin1(QByteArray(32, '\x61').toBase64()));
    m_env->store->open();
    QVERIFY(!LocalStore::keptAside().isEmpty());
    m_env->dropHolders();

    // Signed out by the loss of the settings: nothing yet.
    QVERIFY(mount());
    QTRY_COMPARE(loaderSource(), RootView::kSignInUrl);
    // The absence of a toast cannot be waited for, so the window gets a moment in which a wrong
    // one could appear.
    QTest::qWait(50);
    QVERIFY(!snackHostProvider().isShown());

    delete m_window;
    m_env->givenSignedIn();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QVERIFY(mount());
    QTRY_COMPARE(snackHostProvider().message(),
                 localizationProvider().t(QStringLiteral("app.store_kept_aside")));
    // The comparison above would also hold if both sides were the bare translation key; this makes
    // sure that real English text is shown.
    QVERIFY(snackHostProvider().message().contains(QStringLiteral("kept aside")));
    QCOMPARE(snackHostProvider().currentLifetime(), RootView::kStoreNoticeLifetime);

    // Once per opening: a new window of the same run says nothing more.
    snackHostProvider().dismiss(snackHostProvider().toastId());
    delete m_window;
    // Holders, engine and window are all new here, so the notice must stay away without any of
    // them remembering it.
    m_env->dropHolders();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    QVERIFY(mount());
    QTRY_VERIFY(firstPage());
    QTest::qWait(50);
    QVERIFY(!snackHostProvider().isShown());
}

KORVALT_TEST_MAIN(TestRootView)

}  // namespace tst_root_view
#include "tst_root_view.moc"
