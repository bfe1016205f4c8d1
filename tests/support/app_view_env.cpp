/*
 * Sets up what a test of the app's views needs and takes it down again. The client environment is
 * built first, so its store is open before the engine exists and stays open until the window, the
 * engine and the deferred deletions are done. Mounting puts a window into the object, and the page
 * helper then drives that window with real clicks.
 */
#include "support/app_view_env.h"

#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

AppViewEnv::AppViewEnv(std::shared_ptr<HttpTransport> transport)
    : m_client(std::make_unique<ClientEnv>(std::move(transport))) {
    Reminders::resetForTesting();
    m_notifications = &FakeLocalNotifications::install();
    RemindersEnabled::markPrompted();
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

AppViewEnv::~AppViewEnv() {
    popupRegistryProvider().closeAll();
    // QML objects must not outlive the engine that made them, so the window goes first.
    m_window.reset();
    m_engine.reset();
    // Views left for deletion (a popped page, its list's tiles) go while the
    // store they read is still open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_client.reset();
    LocalNotifications::setInstance(nullptr);
    Reminders::resetForTesting();
}

QQuickWindow *AppViewEnv::mount(QSize size, QString *error) {
    m_window.reset(mountApp(m_engine.get(), size, error));
    return m_window.get();
}

namespace {

// The QTest macros leave by a plain return, which needs a void function; the caller learns of a
// failure from QTest's own flag.
void openMorePage(QQuickWindow *window, const QString& opener, const QString& screen) {
    const auto item = [window](const QString& name) {
        return findVisible(window->contentItem(), name);
    };
    homeTabProvider().setTab(HomeTab::More);
    // The lookup runs again on each try, so an item created late is found.
    QTRY_VERIFY(item(opener));
    clickItem(window, item(opener));
    QTRY_VERIFY(item(screen));
    auto *navigator = window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    QVERIFY(navigator);
    QTRY_VERIFY(!navigator->property("busy").toBool());
}

}  // namespace

QQuickWindow *AppViewEnv::mountOnMorePage(QSize size, const QString& opener,
                                          const QString& screen) {
    QString error;
    QQuickWindow *window = mount(size, &error);
    if (!window) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return nullptr;
    }
    openMorePage(window, opener, screen);
    // An earlier failure in the same test also gives null here.
    return QTest::currentTestFailed() ? nullptr : window;
}
