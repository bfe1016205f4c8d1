/*
 * Prepares the process for view tests, then builds, mounts and tears down one app installation per
 * test. A given... call must create m_view before a mount call uses it, and the mount sets
 * m_window, which item() searches. The language lives in a shared provider outside the fixture, so
 * tearDownView sets it back to en.
 */
#include "support/view_test.h"

#include "core/l10n/localization.h"
#include "support/qml_ui.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// The app's QML modules are linked in statically; every view test imports them here.
#include "korvalt_qml_plugins.h"

void ViewTest::prepareViews(bool loadTexts) {
    prepareQmlTestEnvironment();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    if (loadTexts) localizationProvider().init();
}

void ViewTest::useLanguage(const QString& language) {
    localizationProvider().setLanguage(language);
}

bool ViewTest::rightToLeft() {
    return localizationProvider().isRtl();
}

void ViewTest::languageRows() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << "fa";
    QTest::newRow("en") << "en";
}

AppViewEnv& ViewTest::givenSignedInApp(std::shared_ptr<HttpTransport> transport) {
    m_view = std::make_unique<AppViewEnv>(std::move(transport));
    m_view->client().givenSignedIn();
    return *m_view;
}

const SeededAccount& ViewTest::givenSeededAccount(const QString& language) {
    givenSignedInApp();
    // Seeded against the fake client's own clock, after sign-in has created that client.
    m_account = SeededAccount::seed(language, m_view->client().now);
    m_account.serve(m_view->client().fake());
    return m_account;
}

void ViewTest::collectWarnings() {
    m_warnings = std::make_unique<WarningCollector>();
}

QQuickWindow *ViewTest::showApp(QSize size) {
    collectWarnings();
    QString error;
    m_window = m_view->mount(size, &error);
    // qFail records the failure but does not leave the function, so callers still receive null and
    // must check for it.
    if (!m_window) QTest::qFail(qPrintable(error), __FILE__, __LINE__);
    return m_window;
}

QQuickWindow *ViewTest::mountApp(QSize size, const Mount& mount) {
    QString error;
    m_window = m_view->mount(size, &error);
    if (!m_window) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return nullptr;
    }
    // The tab is switched before the waits, since the awaited item may exist on that tab alone.
    if (mount.tab) homeTabProvider().setTab(*mount.tab);
    if (!mount.shown.isEmpty() && !QTest::qWaitFor([&] { return item(mount.shown) != nullptr; })) {
        QTest::qFail(qPrintable(QStringLiteral("%1 does not show").arg(mount.shown)), __FILE__,
                     __LINE__);
        // m_window stays set here although the caller gets null; tearDownView clears it.
        return nullptr;
    }
    if (mount.until && !QTest::qWaitFor(mount.until)) {
        const QString what = mount.what.isEmpty() ? QStringLiteral("the condition") : mount.what;
        QTest::qFail(qPrintable(QStringLiteral("%1 does not hold").arg(what)), __FILE__, __LINE__);
        return nullptr;
    }
    return m_window;
}

QQuickWindow *ViewTest::mountOnMorePage(QSize size, const QString& opener, const QString& screen) {
    collectWarnings();
    m_window = m_view->mountOnMorePage(size, opener, screen);
    return m_window;
}

void ViewTest::tearDownView() {
    // Drops the plain pointer before the installation it came from is destroyed.
    m_window = nullptr;
    m_view.reset();
    m_warnings.reset();
    m_account = {};
    useLanguage(QStringLiteral("en"));
}

QQuickItem *ViewTest::item(const QString& name) const {
    return findVisible(m_window->contentItem(), name);
}

// Without a collector the list is empty too, so an empty result proves nothing until collecting
// has started.
QStringList ViewTest::takeWarnings() {
    return m_warnings ? m_warnings->takeAll() : QStringList();
}
