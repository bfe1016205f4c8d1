/*
 * Runs the app's startup against a temporary store directory and a fake keychain, then inspects
 * the root object it produced: the app window on success, an error view on failure. Before each
 * test, settings are cleared and the store is shut down and configured afresh, so a test sets its
 * keychain flags or saved language first and calls run() afterwards. The QML engine is the one
 * thing shared by all tests.
 */
#include "app/startup.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "support/fake_secure_storage.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace tst_startup {

class TestStartup : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup() { LocalStore::shutdownForTesting(); }

    void opensTheAppInFaRightToLeft();
    void storeFailureShowsTheErrorViewAndRetryStartsAgain();
    void longErrorIsCutAtFourLines();
    void savedLanguageComesBack();

  private:
    // Searches all descendants, not just direct children, and gives null when no QQuickItem has
    // that object name.
    QQuickItem *find(QObject *root, const char *name) {
        return root->findChild<QQuickItem *>(QLatin1String(name));
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same object is handed to LocalStore, so a flag flipped in the middle of a test affects
    // the next attempt to start.
    std::shared_ptr<FakeSecureStorage> m_keychain;
    QQmlEngine m_engine;
};

void TestStartup::initTestCase() {
    prepareViews(false);
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TestStartup::init() {
    QSettings().clear();
    // Must come before m_dir is replaced, because destroying the old QTemporaryDir deletes the
    // directory the store was using.
    LocalStore::shutdownForTesting();
    m_dir = std::make_unique<QTemporaryDir>();
    m_keychain = std::make_shared<FakeSecureStorage>();
    LocalStore::configure(m_dir->path(), m_keychain);
}

void TestStartup::opensTheAppInFaRightToLeft() {
    // With an English default locale and no saved language, a mirrored navigator can't be the
    // result of the machine's own locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Startup startup(&m_engine);
    waitForTask(startup.run());
    QVERIFY(!startup.failed());
    auto *window = qobject_cast<QQuickWindow *>(startup.root());
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Korvalt"));  // the product name is never translated
    QVERIFY(find(window, "navigator"));
    QVERIFY(find(window, "navigator")->property("mirrored").toBool());
    QVERIFY(LocalStore::isOpen());
}

void TestStartup::storeFailureShowsTheErrorViewAndRetryStartsAgain() {
    m_keychain->failReads = true;
    Startup startup(&m_engine);
    waitForTask(startup.run());
    QVERIFY(startup.failed());
    QObject *errorView = startup.root();
    QVERIFY(errorView);
    QCOMPARE(errorView->property("errorText").toString(), QStringLiteral("keychain unavailable"));
    QCOMPARE(find(errorView, "errorDetail")->property("text").toString(),
             QStringLiteral("keychain unavailable"));
    QCOMPARE(find(errorView, "retryButton")->property("text").toString(),
             QStringLiteral("تلاش مجدد · Retry"));
    QVERIFY(
        !find(errorView, "retryButton")->property("mirrored").toBool());  // always left to right

    // A second failure shows the new error.
    m_keychain->failReads = false;
    // Reads now work and writes fail, so the retry ends in a different message and a stale error
    // text would be noticed.
    m_keychain->failWrites = true;
    // Created after the first run, so it counts retries only: 1 after the first click, 2 after the
    // second.
    QSignalSpy mounted(&startup, &Startup::mounted);
    QMetaObject::invokeMethod(find(errorView, "retryButton"), "clicked");
    QTRY_COMPARE(mounted.count(), 1);
    QVERIFY(startup.failed());
    QCOMPARE(startup.root()->property("errorText").toString(),
             QStringLiteral("keychain refused the write"));

    m_keychain->failWrites = false;
    QMetaObject::invokeMethod(find(startup.root(), "retryButton"), "clicked");
    QTRY_COMPARE(mounted.count(), 2);
    QVERIFY(!startup.failed());
    QVERIFY(find(startup.root(), "navigator"));
}

void TestStartup::longErrorIsCutAtFourLines() {
    m_keychain->failReads = true;
    Startup startup(&m_engine);
    waitForTask(startup.run());
    auto *detail = find(startup.root(), "errorDetail");
    // A space after every ninth x gives the text places to wrap: 2000 characters hold 222 full
    // groups, with two x left over.
    detail->setProperty(
        "text", QString(2000, QLatin1Char('x'))
                    .replace(QRegularExpression(QStringLiteral("(x{9})")), QStringLiteral("\\1 ")));
    QTRY_COMPARE(detail->property("lineCount").toInt(), 4);
    QVERIFY(detail->property("truncated").toBool());
}

void TestStartup::savedLanguageComesBack() {
    useLanguage(QStringLiteral("tr"));
    // Leaves fa active, so finding tr at the end shows that run() applied the saved setting.
    useLanguage(QStringLiteral("fa"));
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("tr"));
    Startup startup(&m_engine);
    waitForTask(startup.run());
    auto *window = qobject_cast<QQuickWindow *>(startup.root());
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Korvalt"));
    QVERIFY(find(window, "navigator"));
    QVERIFY(!find(window, "navigator")->property("mirrored").toBool());
    QCOMPARE(localizationProvider().language(), QStringLiteral("tr"));
}

KORVALT_TEST_MAIN(TestStartup)

}  // namespace tst_startup
#include "tst_startup.moc"
