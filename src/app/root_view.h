#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <chrono>

class QQmlEngine;
class QJSEngine;

// What the root window shows and how it reacts to the application's trips to
// the background. The window is "in the background" while it is minimised or
// hidden (or the platform reports the application hidden or suspended);
// losing the focus only makes it inactive, which changes nothing.
class RootView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The first page by session stage.
    Q_PROPERTY(QUrl pageUrl READ pageUrl NOTIFY pageChanged)
    // "locale-<code>": a change rebuilds the first page from scratch.
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY pageChanged)
    Q_PROPERTY(bool lockShown READ lockShown NOTIFY lockShownChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)

  public:
    static constexpr int kUpdateCheckDelayMs = 2000;
    // Long enough to read the notice about local data kept aside.
    static constexpr std::chrono::milliseconds kStoreNoticeLifetime{10'000};

    static inline const QUrl kShellUrl{QStringLiteral("qrc:/Korvalt/HomeShell.qml")};
    static inline const QUrl kSignInUrl{QStringLiteral("qrc:/Korvalt/Auth/LoginScreen.qml")};
    static inline const QUrl kSplashUrl{QStringLiteral("qrc:/Korvalt/SplashScreen.qml")};

    static RootView *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QUrl pageUrl() const;
    [[nodiscard]] QString pageKey() const;
    [[nodiscard]] bool lockShown() const;
    [[nodiscard]] qreal textScale() const;
    [[nodiscard]] bool inBackground() const { return m_inBackground; }

    // The root window: watched for minimise/hide and for its first frame.
    Q_INVOKABLE void attach(QQuickWindow *window);
    // The text size the system asks for, as the desktop would report it.
    void setSystemTextScale(qreal scale);

    // Tests shorten the wait before the update check.
    void setUpdateCheckDelayForTesting(int ms) { m_updateDelayMs = ms; }
    [[nodiscard]] int updateChecks() const { return m_updateChecks; }

    // The user's own sign-out (tells the server), for views.
    Q_INVOKABLE void signOut();

    void goToBackground();
    void returnFromBackground();

  signals:
    void pageChanged();
    void lockShownChanged();
    void textScaleChanged();
    // The session left the signed-in stage: every page, sheet and dialog closes.
    void signedOut();

  private:
    friend RootView& rootViewProvider();
    explicit RootView(QObject *parent = nullptr);
    void reconsider();
    void onSessionChanged();
    void runUpdateCheck();
    void showStoreNotice();

    QPointer<QQuickWindow> m_window;
    bool m_inBackground = false;
    bool m_windowAway = false;
    bool m_appAway = false;
    bool m_wasSignedIn = false;
    bool m_lockShown = false;
    bool m_firstFrameSeen = false;
    int m_updateDelayMs = kUpdateCheckDelayMs;
    int m_updateChecks = 0;
    bool m_updateCheckDone = false;
};

RootView& rootViewProvider();
