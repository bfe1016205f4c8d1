#pragma once

#include "support/fake_http_transport.h"
#include "support/fake_local_notifications.h"

#include <QSize>
#include <QString>

#include <memory>

class HttpTransport;
class QQmlEngine;
class QQuickWindow;

// One installation for a test of the app's own views: the client (see
// ClientEnv), reminders kept quiet (their question already answered, the
// notifications faked) and an engine that finds the app's QML modules.
// Everything is undone when it goes, the window first.
class AppViewEnv {
  public:
    // An empty transport means a FakeHttpTransport (client().fake()).
    explicit AppViewEnv(std::shared_ptr<HttpTransport> transport = {});
    ~AppViewEnv();
    AppViewEnv(const AppViewEnv&) = delete;
    AppViewEnv& operator=(const AppViewEnv&) = delete;

    [[nodiscard]] ClientEnv& client() const { return *m_client; }
    [[nodiscard]] QQmlEngine *engine() const { return m_engine.get(); }
    [[nodiscard]] FakeLocalNotifications& notifications() const { return *m_notifications; }

    // The whole app in a window of this size (see mountApp), kept by this
    // object; null with the reason in `error`.
    [[nodiscard]] QQuickWindow *mount(QSize size, QString *error);
    // The app mounted (as mount) on the "more" tab with one of its pages
    // opened: opener clicked, then screen shown and the navigator settled.
    // Null when something failed, which fails the current test.
    [[nodiscard]] QQuickWindow *mountOnMorePage(QSize size, const QString& opener,
                                                const QString& screen);

  private:
    std::unique_ptr<ClientEnv> m_client;
    FakeLocalNotifications *m_notifications = nullptr;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};
