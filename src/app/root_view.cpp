/*
 * Chooses the page to show from the session stage, decides whether the lock is shown, and turns
 * window and application signals into one background state. The constructor ties session, lock,
 * language and theme signals to the view's own property signals, and attach() adds the window's
 * visibility and first frame. The two away flags are kept apart and joined by OR, so a return
 * needs both to be clear. The first frame opens the way for the store notice and starts the wait
 * before the update check.
 */
#include "app/root_view.h"

#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminder_scheduler.h"
#include "core/screens/ahead_work.h"
#include "core/screens/screen_call.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "core/update/update_checker.h"
#include "core/utils/logging.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/focus_keeper.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/scroll_into_view.h"
#include "core/widgets/snack_host.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>

namespace {

// The session cannot be read before the store is open; a view built on its
// own (previews, tests) then sees a guest.
SessionController *session() {
    try {
        return &sessionProvider();
    } catch (const std::exception& e) {
        qCDebug(lcApp).noquote() << "session unavailable:" << e.what();
        return nullptr;
    }
}

// Without a session the stage is guest, not loading, so pageUrl() gives the sign-in page and
// lockShown() stays false.
AuthStage stage() {
    auto *s = session();
    return s ? s->stage() : AuthStage::guest;
}

}  // namespace

RootView::RootView(QObject *parent) : QObject(parent) {
    if (auto *s = session()) {
        // Taken before the first signal, so that a session already signed in here is still
        // recognised as left when it ends.
        m_wasSignedIn = s->signedIn();
        connect(s, &SessionController::stateChanged, this, &RootView::onSessionChanged);
    }
    m_lockShown = lockShown();
    connect(&appLockProvider(), &AppLockController::stateChanged, this, &RootView::reconsider);
    connect(&localizationProvider(), &Localization::languageChanged, this, &RootView::pageChanged);
    // The theme may change for reasons other than size. The lambda keeps the last scale in its own
    // mutable copy and emits only when the number differs.
    connect(&appThemeProvider(), &AppTheme::themeChanged, this,
            [this, scale = textScale()]() mutable {
                if (textScale() == scale) return;
                scale = textScale();
                emit textScaleChanged();
            });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Inactive (focus elsewhere) is not the background.
                    if (state == Qt::ApplicationInactive) return;
                    m_appAway = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
                    // The condition reads as (m_appAway || m_windowAway). If the application turns
                    // active while the window is still minimised, the view stays in the
                    // background.
                    m_appAway || m_windowAway ? goToBackground() : returnFromBackground();
                });
    }
}

RootView& rootViewProvider() {
    static std::unique_ptr<RootView> slot;
    // The constructor is private and this function is a friend, so the object is made with new
    // here; std::make_unique could not reach it.
    return Providers::instance(slot, [] { return std::unique_ptr<RootView>(new RootView); });
}

RootView *RootView::create(QQmlEngine *, QJSEngine *) {
    return Providers::forQml(rootViewProvider());
}

QUrl RootView::pageUrl() const {
    switch (stage()) {
        case AuthStage::authenticated:
            return kShellUrl;
        case AuthStage::guest:
            return kSignInUrl;
        case AuthStage::loading:
            break;
    }
    return kSplashUrl;
}

QString RootView::pageKey() const {
    return QStringLiteral("locale-") + localizationProvider().language();
}

bool RootView::lockShown() const {
    // A guest is never locked out.
    return appLockProvider().locked() && stage() == AuthStage::authenticated;
}

qreal RootView::textScale() const {
    // The theme reads the desktop's size and clamps it, for every text style.
    return appThemeProvider().textScale();
}

void RootView::setSystemTextScale(qreal scale) {
    appThemeProvider().setSystemTextScale(scale);
}

void RootView::attach(QQuickWindow *window) {
    if (!window || window == m_window) return;
    // A replaced window must stop driving m_windowAway and the first-frame step. The check above
    // keeps a repeated call from connecting the same window twice.
    if (m_window) disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    ScrollIntoView::follow(window);
    FocusKeeper::keep(window);
    // Search texts and the like are made ahead after the first frame, between frames.
    AheadWork::instance().follow(window);
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        m_windowAway = visibility == QWindow::Minimized || visibility == QWindow::Hidden;
        m_appAway || m_windowAway ? goToBackground() : returnFromBackground();
    });
    // frameSwapped comes with every frame and may be emitted on the render thread; the context
    // object brings the lambda to this object's thread, and the flag lets its body run once.
    connect(window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_firstFrameSeen) return;
        m_firstFrameSeen = true;
        showStoreNotice();
        // The captured QPointer turns null if the window is destroyed during the wait, and the
        // check is then skipped.
        QTimer::singleShot(m_updateDelayMs, this, [this, w = m_window] {
            if (w) runUpdateCheck();
        });
    });
}

void RootView::runUpdateCheck() {
    // Once per run, whatever happens to the window.
    if (m_updateCheckDone) return;
    m_updateCheckDone = true;
    ++m_updateChecks;
    updateCheckerProvider().start(m_window);
}

// Called from window signals: nothing may escape into the event loop.
void RootView::goToBackground() {
    // A minimise can be reported by both the window and the application; the flag makes one trip
    // act once.
    if (m_inBackground) return;
    m_inBackground = true;
    ScreenCall::now(nullptr, [] { appLockProvider().onBackground(); }, {.what = "app lock"});
    ScreenCall::now(nullptr, [] { reminderSchedulerProvider().flushNow(); },
                    {.what = "reminder re-plan"});
}

void RootView::returnFromBackground() {
    // The flag starts false, so the first activation at launch is not a return: it neither resumes
    // the lock nor asks for a sync.
    if (!m_inBackground) return;
    m_inBackground = false;
    ScreenCall::now(nullptr, [] { appLockProvider().onResume(); }, {.what = "app lock"});
    ScreenCall::now(nullptr, [] { reminderSchedulerProvider().flushNow(); },
                    {.what = "reminder re-plan"});
    if (stage() != AuthStage::authenticated) return;
    syncEngineProvider().requestSyncIfStale();
}

void RootView::onSessionChanged() {
    const bool signedIn = stage() == AuthStage::authenticated;
    // Any step out of authenticated counts as leaving, even to loading. Going guest, loading,
    // authenticated does not. Popups close and signedOut() goes out before pageChanged() makes
    // views read the new page.
    const bool leftSession = m_wasSignedIn && !signedIn;
    m_wasSignedIn = signedIn;
    if (leftSession) {
        popupRegistryProvider().closeAll();
        emit signedOut();
    }
    emit pageChanged();
    // The lock depends on the stage as well as on the lock controller, so a session change can
    // show or hide it.
    reconsider();
    showStoreNotice();
}

void RootView::showStoreNotice() {
    // Told once, when the user can see it and the restoring sync has begun.
    if (!m_firstFrameSeen || stage() != AuthStage::authenticated) return;
    if (!LocalStore::takeKeptAsideNotice()) return;
    SnackOptions options;
    options.duration = kStoreNoticeLifetime;
    snackHostProvider().showSnack(localizationProvider().t(QStringLiteral("app.store_kept_aside")),
                                  options);
}

void RootView::reconsider() {
    const bool shown = lockShown();
    if (shown == m_lockShown) return;
    m_lockShown = shown;
    emit lockShownChanged();
}

void RootView::signOut() {
    if (auto *s = session()) s->signOut();
}

#include "moc_root_view.cpp"
