#pragma once

#include "support/app_view_env.h"
#include "support/qml_test_env.h"
#include "support/seeded_account.h"

#include "core/providers/home_navigation.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class HttpTransport;
class QQuickItem;
class QQuickWindow;

// What every test of the app's views stands on: the test process prepared
// once (fonts, private settings, the Material style, the interface texts),
// the interface language with its layout direction, and an installation of
// the app (AppViewEnv: a fresh store, the fake server, the engine, the
// window) whose warnings are collected from the moment it is mounted.
// A test class derives from it and calls these from its own slots.
// It declares no slots of its own (and so no Q_OBJECT): what a test runs is
// what its own class declares.
class ViewTest : public QObject {
  protected:
    // Once per test program, from initTestCase. loadTexts false leaves the
    // interface texts to the test, as a first start reads them itself.
    static void prepareViews(bool loadTexts = true);
    // The interface in this language; the layout runs right to left for fa.
    static void useLanguage(const QString& language);
    [[nodiscard]] static bool rightToLeft();
    // A "language" column with a row for fa and one for en.
    static void languageRows();

    // A fresh installation (AppViewEnv) signed in, kept until tearDownView.
    AppViewEnv& givenSignedInApp(std::shared_ptr<HttpTransport> transport = {});
    // The signed-in installation (as givenSignedInApp) holding the seeded
    // account in this language, its files served by the fake server.
    const SeededAccount& givenSeededAccount(const QString& language);
    // Starts collecting warnings (again), dropping what came before.
    void collectWarnings();
    // The app mounted in a window of this size (see AppViewEnv::mount) with
    // warnings collected from here; fails the test and gives null when it
    // does not show.
    QQuickWindow *showApp(QSize size);
    // Where mountApp leaves the app before it hands the window over.
    struct Mount {
        // The home tab switched to once the app shows; none: the app stays
        // on the tab it opens on.
        std::optional<HomeTab::Tab> tab;
        // The item of this name waited for until it shows; empty: none.
        QString shown;
        // Then this waited for until it holds; `what` names it in the failure.
        std::function<bool()> until;
        QString what;
    };
    // The app mounted in a window of this size (AppViewEnv::mount), on the
    // tab and once the item and the condition of `mount` show and hold;
    // fails the test and gives null when any does not. Warnings are
    // collected as before.
    QQuickWindow *mountApp(QSize size, const Mount& mount = {});
    // mountApp on one of the home tabs, once the item of that name shows.
    QQuickWindow *mountTab(QSize size, HomeTab::Tab tab, const QString& shown) {
        return mountApp(size, {.tab = tab, .shown = shown});
    }
    // The app mounted on one of the "more" tab's pages (see
    // AppViewEnv::mountOnMorePage), warnings collected from here.
    QQuickWindow *mountOnMorePage(QSize size, const QString& opener, const QString& screen);
    // The window, the installation and the warnings gone; the language back to en.
    void tearDownView();

    // The first shown item of the window with this object name, or null.
    [[nodiscard]] QQuickItem *item(const QString& name) const;
    // Every warning collected since the last call.
    [[nodiscard]] QStringList takeWarnings();

    std::unique_ptr<AppViewEnv> m_view;
    SeededAccount m_account;
    std::unique_ptr<WarningCollector> m_warnings;
    QQuickWindow *m_window = nullptr;
};
