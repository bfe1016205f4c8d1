#include "app/home_shell_presenter.h"
#include "core/screens/screen_call.h"

#include "core/accounts/ledger.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminder_scheduler.h"
#include "core/notifications/reminders.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/providers/state_handles.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/session.h"
#include "core/sync/sync_engine.h"
#include "core/timer/running_timer.h"
#include "core/utils/logging.h"
#include "core/widgets/popup_registry.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QTimer>

namespace {

// The navigators (StackViews) around item, each with the child of it that
// holds item: item's page is on top when each such child is its view's
// current item.
QList<std::pair<QQuickItem *, QQuickItem *>> pagesAround(QQuickItem *item) {
    QList<std::pair<QQuickItem *, QQuickItem *>> pages;
    for (QQuickItem *child = item; child; child = child->parentItem()) {
        QQuickItem *parent = child->parentItem();
        if (parent && parent->inherits("QQuickStackView")) pages.append(std::pair(parent, child));
    }
    return pages;
}

}  // namespace

HomeShellPresenter::HomeShellPresenter(QObject *parent) : ScreenReporter(parent) {
    connect(&homeTabProvider(), &HomeTabController::tabChanged, this,
            &HomeShellPresenter::tabChanged);
    const auto recheck = [this] {
        const bool enabled = shortcutsEnabled();
        if (enabled == m_shortcutsEnabled) return;
        m_shortcutsEnabled = enabled;
        emit shortcutsEnabledChanged();
    };
    connect(&appLockProvider(), &AppLockController::stateChanged, this, recheck);
    connect(&popupRegistryProvider(), &PopupRegistry::openCountChanged, this, recheck);
    connect(this, &HomeShellPresenter::dialogOpenChanged, this, recheck);
    connect(&appLockProvider(), &AppLockController::stateChanged, this,
            &HomeShellPresenter::askWhenUncovered);
    connect(&popupRegistryProvider(), &PopupRegistry::openCountChanged, this,
            &HomeShellPresenter::askWhenUncovered);
    m_shortcutsEnabled = shortcutsEnabled();
}

int HomeShellPresenter::tab() const {
    return homeTabProvider().tab();
}

void HomeShellPresenter::setTab(int tab) {
    if (tab < HomeTab::Dashboard || tab >= HomeTab::kCount) return;
    homeTabProvider().setTab(tab);
}

bool HomeShellPresenter::shortcutsEnabled() const {
    // The lock covers the shell only while someone is signed in, which the shell implies.
    return !appLockProvider().locked() && popupRegistryProvider().openCount() == 0 && !m_dialogOpen;
}

void HomeShellPresenter::startUpWork() {
    if (m_started) return;
    m_started = true;
    // The scheduler watches the records from its first read on: read here, a
    // run plans its due-date reminders from the start, not only after the
    // window first went to the background. It waits for the first frame, as
    // the ledger entries it reads are not on the dashboard.
    try {
        reminderSchedulerProvider();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "reminders not planned:" << e.what();
    }
    // Each step on its own: one that cannot start must not stop the others.
    ScreenCall::start(this, syncThenLedger(), "start-up sync");
    try {
        ScreenCall::start(this, sessionProvider().refreshProfile(), "profile refresh");
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "profile refresh failed:" << e.what();
    }
    try {
        runningTimerProvider().rearmReminder();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "timer reminder failed:" << e.what();
    }
    QTimer::singleShot(m_questionDelayMs, this, [this] {
        m_questionWaiting = true;
        watchPages();
        askWhenUncovered();
    });
}

QCoro::Task<void> HomeShellPresenter::syncThenLedger() {
    // The ledger waits for the sync: made beside it, this month's entry could
    // be created unpaid here with a newer stamp than another device's "paid".
    try {
        co_await syncEngineProvider().sync();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "sync failed:" << e.what();
    }
    try {
        co_await LedgerScheduler::materialise();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "ledger rules failed:" << e.what();
    }
}

void HomeShellPresenter::focusSearch() {
    if (tab() != HomeTab::Projects && tab() != HomeTab::Tasks) setTab(HomeTab::Tasks);
    // The list must be showing before it can take the focus.
    QTimer::singleShot(0, this, [] { searchFocusRequestProvider().request(); });
}

bool HomeShellPresenter::toggleTimer() {
    auto& timer = runningTimerProvider();
    if (!timer.hasTimer()) return true;
    if (timer.running()) {
        timer.pauseNow();
    } else {
        timer.resumeNow();
    }
    return false;
}

QVariantList HomeShellPresenter::backKeys() {
    return {static_cast<int>(QKeySequence::Back), QStringLiteral("Back")};
}

HomeShellPresenter::BackAction HomeShellPresenter::onBack(bool alreadyPopped) {
    if (alreadyPopped || m_dialogOpen) return BackAction::Nothing;
    if (tab() != HomeTab::Dashboard) {
        setTab(HomeTab::Dashboard);
        return BackAction::ToDashboard;
    }
    setDialogOpen(true);
    return BackAction::AskExit;
}

QString HomeShellPresenter::exitMessage() const {
    return localizationProvider().t(runningTimerProvider().hasTimer()
                                        ? QStringLiteral("common.exit_confirm_timer")
                                        : QStringLiteral("common.exit_confirm"));
}

void HomeShellPresenter::exitAnswered(bool confirmed) {
    setDialogOpen(false);
    if (!confirmed) return;
    ++m_quitRequests;
    if (m_realQuit) QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
}

void HomeShellPresenter::setDialogOpen(bool open) {
    if (open == m_dialogOpen) return;
    m_dialogOpen = open;
    emit dialogOpenChanged();
}

void HomeShellPresenter::setPage(QQuickItem *page) {
    if (page == m_page) return;
    m_page = page;
    emit pageChanged();
    watchPages();
}

// A page pushed over the shell or popped off it comes and goes without a
// sheet's registration: each navigator around the page says so itself.
void HomeShellPresenter::watchPages() {
    for (const auto& watch : std::as_const(m_pageWatches)) disconnect(watch);
    m_pageWatches.clear();
    if (!m_questionWaiting || !m_page) return;
    for (const auto& [view, child] : pagesAround(m_page)) {
        const int signal = view->metaObject()->indexOfSignal("currentItemChanged()");
        const int slot = metaObject()->indexOfMethod("askWhenUncovered()");
        if (signal < 0 || slot < 0) continue;
        m_pageWatches.append(
            connect(view, view->metaObject()->method(signal), this, metaObject()->method(slot)));
    }
}

bool HomeShellPresenter::shellUncovered() const {
    if (!m_page || popupRegistryProvider().openCount() > 0 || appLockProvider().locked())
        return false;
    for (const auto& [view, child] : pagesAround(m_page)) {
        if (view->property("currentItem").value<QQuickItem *>() != child) return false;
    }
    return true;
}

void HomeShellPresenter::askWhenUncovered() {
    if (!m_questionWaiting) return;
    try {
        if (!RemindersEnabled::shouldPrompt() || !remindersEnabledProvider().enabled()) {
            m_questionWaiting = false;
            watchPages();
            return;
        }
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "reminder question skipped:" << e.what();
        m_questionWaiting = false;
        watchPages();
        return;
    }
    if (!shellUncovered()) return;
    m_questionWaiting = false;
    watchPages();
    emit questionDue();
}

void HomeShellPresenter::remindersAnswered(const QVariant& answer) {
    // Dismissed (a tap beside the sheet, Escape, its close button): not an answer.
    if (answer.typeId() != QMetaType::Bool) return;
    try {
        RemindersEnabled::markPrompted();
    } catch (const std::exception& e) {
        qCDebug(lcUi).noquote() << "reminder question not marked asked:" << e.what();
    }
    ScreenCall::start(this, answerReminders(answer.toBool()), "reminder question");
}

QCoro::Task<void> HomeShellPresenter::answerReminders(bool yes) {
    if (!yes) {
        co_await remindersEnabledProvider().set(false);
        co_return;
    }
    // The shell may be gone when the permission answer comes.
    QPointer<HomeShellPresenter> self(this);
    const bool granted = co_await Reminders::requestPermission();
    if (!self) co_return;
    if (granted)
        co_await reminderSchedulerProvider().flush();
    else
        emit failed(QStringLiteral("settings.reminders_denied"));
}

#include "moc_home_shell_presenter.cpp"
