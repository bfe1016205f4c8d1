/*
 * Runs the home shell in a real window and checks how keys, clicks, resizes and signals travel
 * between the QML items and the C++ providers behind them. Each row starts from the signed-in app
 * made by init(); a test that needs a language or stored data sets it before mounting, so that the
 * start already sees it. Tests and app share the providers, so a test can change the tab or the
 * timer from C++ and wait for the window to follow. The popup registry's open count tells when
 * sheets and dialogs have opened or gone.
 */
#include "app/home_shell_presenter.h"
#include "app/root_view.h"
#include "core/accounts/finance_filter.h"
#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/home_navigation.h"
#include "core/providers/state_handles.h"
#include "core/providers/theme_mode_controller.h"
#include "core/repos/repos.h"
#include "core/security/app_lock/app_lock_controller.h"
#include "core/session/payment_info.h"
#include "core/session/session.h"
#include "core/shared/timer_controller.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "features/tasks/task_filter_controller.h"
#include "support/fake_local_notifications.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"
#include "support/wait_for.h"

#include <QImage>
#include <QKeySequence>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace tst_shell {

class TestShell : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsFiveTabsOnTheSharedHomeTab();
    void tabShortcutsWithEitherModifier_data();
    void tabShortcutsWithEitherModifier();
    void searchShortcutGoesToTasksUnlessAListShows_data();
    void searchShortcutGoesToTasksUnlessAListShows();
    void timerShortcutStartsPausesAndResumes();
    void shortcutsAreOffWhileASheetIsOpen();
    void backGoesToTheDashboardThenAsksToExit();
    void backKeysAskToGoBack_data();
    void backKeysAskToGoBack();
    void resizingAcross900KeepsEveryTabsState();
    void startUpSyncsAndTheReminderQuestionIsAskedOnce();
    void aRestartPlansTheDueRemindersWithoutGoingToTheBackground();
    void sheetsCloseWithTheirButtonAndEscape_data();
    void sheetsCloseWithTheirButtonAndEscape();
    void searchShortcutFocusesTheShownTabsField_data();
    void searchShortcutFocusesTheShownTabsField();
    void viewsShareTheAppsStateHolders();
    void theShellShowsWhatItsControllerAndTheTimerReport_data();
    void theShellShowsWhatItsControllerAndTheTimerReport();
    void toastsStayBesideTheRail_data();
    void toastsStayBesideTheRail();
    void toastsKeepToThePageBodysWidth_data();
    void toastsKeepToThePageBodysWidth();
    void tabReachesEverySettingsRowInOrderAndInSight_data();
    void tabReachesEverySettingsRowInOrderAndInSight();
    void addButtonSitsAtTheEndCorner_data();
    void addButtonSitsAtTheEndCorner();
    void bottomBarDrawsInTheThemesColours_data();
    void bottomBarDrawsInTheThemesColours();

  private:
    // The default width gives the side rail; a narrow window such as 700 gives the bottom bar
    // instead.
    void mount(int width = 1200);
    // The tasks tab has a search field only while a task exists.
    static void seedTask() {
        // Called before mount(), so that the search field is there once the tab is built.
        TaskItem task;
        task.uuid = QStringLiteral("22222222-2222-4222-8222-222222222222");
        task.title = QStringLiteral("Logo");
        task.createdAt = QDateTime::currentDateTime();
        tasksRepoProvider().save(task);
    }
    // Finds an item whether or not it shows, so a field in a hidden tab can be reached too. Tests
    // that care about visibility check it on the result or use shown().
    QQuickItem *item(const char *name) const {
        return findAny(m_window->contentItem(), QString::fromLatin1(name));
    }
    // Reads the provider and not the tab strip, so it tells what was asked for, not what is drawn.
    int tab() const { return homeTabProvider().tab(); }
    // Takes the last visible match where several share a name, and gives null when none is
    // visible, which is what the waiting checks rely on.
    QQuickItem *shown(const char *name) const {
        const QList<QQuickItem *> all =
            allVisible(m_window->contentItem(), QString::fromLatin1(name));
        return all.isEmpty() ? nullptr : all.last();
    }
    // Counts the pages on the navigator. Sheets do not add to it, so it tells a closed sheet from
    // a page that was left.
    int depth() const { return item("navigator")->property("depth").toInt(); }

    // Points into the current view: init() takes it anew for each row, and it must not be used
    // once cleanup() has reset the view.
    FakeLocalNotifications *m_notifications = nullptr;
};

void TestShell::initTestCase() {
    prepareViews();
}

void TestShell::init() {
    useLanguage(QStringLiteral("en"));
    // The reminder question is a case of its own: it counts as answered.
    givenSignedInApp();
    m_notifications = &m_view->notifications();
}

void TestShell::cleanup() {
    m_window = nullptr;
    m_view.reset();
}

void TestShell::mount(int width) {
    QVERIFY(mountApp(QSize(width, 800)));
}

void TestShell::showsFiveTabsOnTheSharedHomeTab() {
    mount();
    QQuickItem *tabs = item("homeTabs");
    QVERIFY(tabs);
    const QStringList screens{"dashboardScreen", "projectsScreen", "tasksScreen", "financeScreen",
                              "settingsScreen"};
    QCOMPARE(tabs->childItems().size(), 5);
    // Each child of the tab strip carries its screen in an "item" property, which stays null until
    // that tab is first shown.
    const auto screenOf = [tabs](int i) {
        return qvariant_cast<QQuickItem *>(tabs->childItems().at(i)->property("item"));
    };
    // The start builds the dashboard alone; each other screen comes when first shown.
    QCOMPARE(tab(), 0);
    QVERIFY(screenOf(0));
    for (int i = 1; i < 5; ++i) QVERIFY(!screenOf(i));
    for (int i = 0; i < 5; ++i) {
        homeTabProvider().setTab(i);
        QTRY_VERIFY(screenOf(i));
        QCOMPARE(screenOf(i)->objectName(), screens.at(i));
    }
    QVERIFY(item("navRail"));
    // The loop ended on tab 4, so this is a real change and the strip has to follow it.
    homeTabProvider().setTab(3);
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 3);
    QVERIFY(tabs->childItems().at(3)->isVisible());
    QVERIFY(!tabs->childItems().at(0)->isVisible());
    // Built once, a screen stays.
    QVERIFY(screenOf(0));
}

void TestShell::tabShortcutsWithEitherModifier_data() {
    QTest::addColumn<int>("modifier");
    QTest::newRow("Control") << int(Qt::ControlModifier);
    QTest::newRow("Command") << int(Qt::MetaModifier);
}

void TestShell::tabShortcutsWithEitherModifier() {
    QFETCH(int, modifier);
    mount();
    // The digit is one more than the tab's index: 3 opens tab 2, 5 opens tab 4 and 1 opens tab 0.
    const Qt::KeyboardModifiers mods(modifier);
    QTest::keyClick(m_window, Qt::Key_3, mods);
    QTRY_COMPARE(tab(), 2);
    QTest::keyClick(m_window, Qt::Key_5, mods);
    QTRY_COMPARE(tab(), 4);
    QTest::keyClick(m_window, Qt::Key_1, mods);
    QTRY_COMPARE(tab(), 0);
    QTest::keyClick(m_window, Qt::Key_3, Qt::AltModifier);  // not a binding
    QCOMPARE(tab(), 0);
}

void TestShell::searchShortcutGoesToTasksUnlessAListShows_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("field");
    // Projects and tasks have a search of their own and stay where they are (1 to 1, 2 to 2);
    // finance and the dashboard are sent to tasks, index 2.
    QTest::newRow("finance") << 3 << 2 << "tasksSearch";
    QTest::newRow("dashboard") << 0 << 2 << "tasksSearch";
    QTest::newRow("projects") << 1 << 1 << "projectsSearch";
    QTest::newRow("tasks") << 2 << 2 << "tasksSearch";
}

void TestShell::searchShortcutGoesToTasksUnlessAListShows() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, field);
    seedTask();
    mount();
    homeTabProvider().setTab(from);
    // Set up after the tab change, so that it counts the key's request alone.
    QSignalSpy requests(&searchFocusRequestProvider(), &SearchFocusRequest::valueChanged);
    QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(tab(), to);
    QQuickItem *search = item(qPrintable(field));
    QVERIFY(search);
    // item() also finds hidden fields, so being found does not yet mean that the right tab shows.
    QVERIFY(search->isVisible());
}

// The same keys mean three things: with no timer they open the start sheet, with a running one
// they pause it, and with a paused one they resume it. Both modifiers are used along the way.
void TestShell::timerShortcutStartsPausesAndResumes() {
    mount();
    QTest::keyClick(m_window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);  // the start-timer sheet
    popupRegistryProvider().closeAll();
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);

    // Waits for the start to finish, so that the next key press meets a running timer.
    waitForTask(timerProvider().start(QStringLiteral("p"), std::nullopt));
    QTest::keyClick(m_window, Qt::Key_T, Qt::MetaModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!timerProvider().running());
    // Still having a timer is what tells a pause from a stop.
    QVERIFY(timerProvider().hasTimer());
    QTest::keyClick(m_window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(timerProvider().running());
    // With a timer at hand the keys act on it and open no sheet.
    QCOMPARE(popupRegistryProvider().openCount(), 0);
}

void TestShell::shortcutsAreOffWhileASheetIsOpen() {
    mount();
    QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);  // the task form
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTest::keyClick(m_window, Qt::Key_4, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
    // Neither key should do anything, so there is no change to wait for; the pause gives a wrong
    // one time to show.
    QTest::qWait(50);
    QCOMPARE(tab(), 0);
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    popupRegistryProvider().closeAll();
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    // The same keys work again once the sheet has gone, which proves that the sheet held them back
    // and not a dead shortcut.
    QTest::keyClick(m_window, Qt::Key_4, Qt::ControlModifier);
    QTRY_COMPARE(tab(), 3);
}

// Going back has two stages: from another tab it returns to the dashboard without asking, and from
// the dashboard it asks whether to exit. The question's text depends on whether a timer exists.
void TestShell::backGoesToTheDashboardThenAsksToExit() {
    mount();
    QObject *shell = item("homeShell");
    homeTabProvider().setTab(3);
    // The method is called by name, so the returned bool matters: it is false if the shell has no
    // such method.
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QCOMPARE(tab(), 0);
    QCOMPARE(popupRegistryProvider().openCount(), 0);

    waitForTask(timerProvider().start(QStringLiteral("p"), std::nullopt));
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QQuickItem *message = m_window->findChild<QQuickItem *>(QStringLiteral("confirmMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(),
             localizationProvider().t(QStringLiteral("common.exit_confirm_timer")));
    // A second back request while the question shows is ignored.
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QTest::qWait(50);
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    popupRegistryProvider().closeAll();  // declined
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);

    // Without the timer the next question has to be the plain one.
    waitForTask(timerProvider().discard());
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    // The count was back at 0, so reaching 1 means a new question has opened.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    // The declined dialog may still be on its way out: the newest one counts.
    message = m_window->findChildren<QQuickItem *>(QStringLiteral("confirmMessage")).last();
    QCOMPARE(message->property("text").toString(),
             localizationProvider().t(QStringLiteral("common.exit_confirm")));
}

void TestShell::backKeysAskToGoBack_data() {
    QTest::addColumn<QKeySequence>("keys");
    // The bindings for going back differ between platforms, so the rows are made at run time. The
    // Back key's own row keeps the table filled even where the platform lists none.
    const QList<QKeySequence> platform = QKeySequence::keyBindings(QKeySequence::Back);
    for (const QKeySequence& keys : platform) QTest::newRow(qPrintable(keys.toString())) << keys;
    QTest::newRow("Back key") << QKeySequence(Qt::Key_Back);
}

void TestShell::backKeysAskToGoBack() {
    QFETCH(QKeySequence, keys);
    mount();
    // Starts away from the dashboard, where going back changes the tab instead of asking to exit.
    homeTabProvider().setTab(3);
    QTest::keySequence(m_window, keys);
    QTRY_COMPARE(tab(), 0);
}

void TestShell::resizingAcross900KeepsEveryTabsState() {
    mount(1200);
    QQuickItem *tabs = item("homeTabs");
    // A guarded pointer turns null if the tab is destroyed, so the later comparison cannot match a
    // stale address.
    QPointer<QQuickItem> tasks = tabs->childItems().at(2);
    homeTabProvider().setTab(HomeTab::Tasks);
    QQuickItem *search = item("tasksSearch");
    // The named item wraps the real input, which it hands out through its "field" property.
    auto *field = qvariant_cast<QQuickItem *>(search->property("field"));
    QVERIFY(field);
    // Text set here is stored nowhere else in this test, so finding it after a resize shows that
    // the field was kept and not built again.
    field->setProperty("text", QStringLiteral("invoice"));
    QVERIFY(item("navRail")->isVisible());

    // Going from 1200 to 700 and then to 1000 crosses the limit in both directions.
    m_window->resize(700, 800);
    // The bar may not exist yet, so each try looks it up first and then asks whether it shows.
    QTRY_VERIFY(item("navBar") && item("navBar")->isVisible());
    QVERIFY(!item("navRail")->isVisible());
    QCOMPARE(item("homeTabs"), tabs);
    QCOMPARE(tabs->childItems().at(2), tasks.data());
    QCOMPARE(field->property("text").toString(), QStringLiteral("invoice"));

    m_window->resize(1000, 800);
    QTRY_VERIFY(item("navRail")->isVisible());
    QCOMPARE(field->property("text").toString(), QStringLiteral("invoice"));
}

void TestShell::startUpSyncsAndTheReminderQuestionIsAskedOnce() {
    // Takes away the answer given in init(), so that this start has a reason to ask.
    LocalStore::setSetting(QStringLiteral("reminders_permission_asked"), std::nullopt);
    QVERIFY(RemindersEnabled::shouldPrompt());
    mount();
    // The fake client keeps the requests it gets, so the start's own traffic can be checked
    // without a server.
    QTRY_VERIFY(!m_view->client().fake().requestsTo(QStringLiteral("sync")).isEmpty());
    QTRY_VERIFY(!m_view->client().fake().requestsTo(QStringLiteral("me")).isEmpty());
    // 2 s after the shell shows, the question.
    QTRY_COMPARE_WITH_TIMEOUT(popupRegistryProvider().openCount(), 1, 4000);
    // Only an answer counts: closed while it shows, the next start asks again.
    QVERIFY(RemindersEnabled::shouldPrompt());
    QQuickItem *later = m_window->findChild<QQuickItem *>(QStringLiteral("remindersLater"));
    QVERIFY(later);
    // Sends the button's signal directly, so the dialog's position and movement do not matter.
    QVERIFY(QMetaObject::invokeMethod(later, "clicked"));
    QTRY_VERIFY(!remindersEnabledProvider().enabled());  // declining switches reminders off
    QVERIFY(!RemindersEnabled::shouldPrompt());
}

void TestShell::aRestartPlansTheDueRemindersWithoutGoingToTheBackground() {
    // Given a store that the last run left with three tasks and an invoice due
    // in the days ahead, and nothing planned yet.
    const QDateTime now = m_view->client().now;
    for (int day = 2; day <= 4; ++day) {
        TaskItem task;
        // The day becomes the last digit, which gives the three tasks different ids.
        task.uuid = QStringLiteral("22222222-2222-4222-8222-22222222220%1").arg(day);
        task.title = QStringLiteral("Due in %1 days").arg(day);
        task.createdAt = now;
        task.dueAt = now.addDays(day);
        tasksRepoProvider().save(task);
    }
    Invoice invoice;
    invoice.uuid = QStringLiteral("33333333-3333-4333-8333-333333333333");
    invoice.number = QStringLiteral("1405-0001");
    invoice.issueDate = now;
    invoice.dueDate = now.addDays(5);
    invoice.items = {{QStringLiteral("Design"), 1, 1'000}};
    invoice.status = InvoiceStatus::sent;
    invoicesRepoProvider().save(invoice);
    // Throws away whatever the saves above may have planned, so that the count below is the
    // restart's own work.
    m_notifications->plan.clear();
    m_view->client().dropHolders();

    // When the app starts again and its window never leaves the front.
    mount();
    const auto dueDatePlans = [this] {
        // The tasks due on days 2, 3 and 4 and the invoice due on day 5 make 3 + 1 = 4 entries.
        // Entries with a key of 2 or less are left out of the count.
        return int(std::count_if(m_notifications->plan.begin(), m_notifications->plan.end(),
                                 [](const auto& planned) { return planned.first > 2; }));
    };

    // Then the four reminders are planned within the scheduler's wait.
    QTRY_COMPARE_WITH_TIMEOUT(dueDatePlans(), 4, 3000);
    // Confirms that the planning came from the start itself and not from a move to the background.
    QVERIFY(!rootViewProvider().inBackground());
}

void TestShell::sheetsCloseWithTheirButtonAndEscape_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fromPushedPage");
    QTest::addColumn<bool>("withEscape");
    // Two languages, two places to open from and two ways to close give 2 x 2 x 2 = 8 rows, with
    // names such as "fa page Escape".
    for (const char *language : {"en", "fa"})
        for (bool pushed : {false, true})
            for (bool escape : {false, true})
                QTest::addRow("%s %s %s", language, pushed ? "page" : "shell",
                              escape ? "Escape" : "button")
                    << QString::fromLatin1(language) << pushed << escape;
}

void TestShell::sheetsCloseWithTheirButtonAndEscape() {
    QFETCH(QString, language);
    QFETCH(bool, fromPushedPage);
    QFETCH(bool, withEscape);
    useLanguage(language);
    // Tall enough to click every opener without scrolling.
    QVERIFY(mountTab(QSize(1100, 1400), HomeTab::More, QStringLiteral("aboutRow")));
    // Kept for the end of the test, where the focus has to return to this very item; the pushed
    // page puts its own button here instead.
    QQuickItem *opener = shown("aboutRow");
    if (fromPushedPage) {
        clickItem(m_window, shown("profileCard"));
        QTRY_VERIFY(shown("changePasswordButton"));
        // The page slides in, and it has arrived when its left edge stands at scene x 0. A click
        // before that could miss the button.
        QTRY_COMPARE(shown("profileScreen")->mapToScene(QPointF(0, 0)).x(), 0.0);
        opener = shown("changePasswordButton");
    }
    // Taken before the sheet opens. If Escape closed the sheet and also went back, the depth would
    // be one less than this.
    const int pages = depth();
    clickItem(m_window, opener);
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    QTRY_VERIFY(shown("sheetCloseButton"));
    QTest::qWait(300);  // the sheet slides up
    if (withEscape)
        QTest::keyClick(m_window, Qt::Key_Escape);
    else
        clickItem(m_window, shown("sheetCloseButton"));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QCOMPARE(depth(), pages);
    // The focus goes back to where the sheet was opened from.
    QTRY_VERIFY(opener->hasActiveFocus());
    if (fromPushedPage) {
        // With no sheet left, Escape goes back.
        QTest::keyClick(m_window, Qt::Key_Escape);
        // One page fewer: the pushed page has gone and the settings tab shows again.
        QTRY_COMPARE(depth(), pages - 1);
    }
}

void TestShell::searchShortcutFocusesTheShownTabsField_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field");
    QTest::newRow("projects") << int(HomeTab::Projects) << "projectsSearch";
    QTest::newRow("tasks") << int(HomeTab::Tasks) << "tasksSearch";
}

void TestShell::searchShortcutFocusesTheShownTabsField() {
    QFETCH(int, tab);
    QFETCH(QString, field);
    seedTask();
    mount();
    // Both lists are built (each tab once shown), so that one is hidden in its tab.
    homeTabProvider().setTab(HomeTab::Projects);
    homeTabProvider().setTab(HomeTab::Tasks);
    const auto fieldOf = [this](const QString& name) {
        return qvariant_cast<QQuickItem *>(item(qPrintable(name))->property("field"));
    };
    QQuickItem *input = fieldOf(field);
    QVERIFY(input);
    // The other list's field, hidden in its tab, must never take the keys.
    QQuickItem *other =
        fieldOf(field == QLatin1String("projectsSearch") ? QStringLiteral("tasksSearch")
                                                         : QStringLiteral("projectsSearch"));
    QVERIFY(other);
    homeTabProvider().setTab(tab);
    // Repeated because asking again while the same tab already shows must work too: each round has
    // to send a new request, even though the tab does not change.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Takes the focus off the field, so that each round has to win it back.
        item("homeShell")->forceActiveFocus();
        // A new spy for each round starts from 0, so exactly one request per key press is
        // expected.
        QSignalSpy requests(&searchFocusRequestProvider(), &SearchFocusRequest::valueChanged);
        QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
        QTRY_COMPARE(requests.count(), 1);
        QTRY_VERIFY(input->hasActiveFocus());
        QVERIFY(input->isVisible());
        QVERIFY(!other->hasActiveFocus());
        // The fetched column hides the member function of the same name, hence the explicit this.
        QCOMPARE(this->tab(), tab);
    }
    // Typing goes wherever the focus really is, so the letter must land in the shown field and
    // leave the other one empty.
    QTest::keyClick(m_window, Qt::Key_Q);
    QCOMPARE(input->property("text").toString(), QStringLiteral("q"));
    QCOMPARE(other->property("text").toString(), QString());
}

// A view that reads its own copy of a holder never sees what C++ changes.
void TestShell::viewsShareTheAppsStateHolders() {
    mount();
    struct Holder {
        const char *module;
        const char *name;
        QObject *holder;
    };
    // Each entry pairs the module and type name used in QML with the object that C++ uses. A
    // renamed type or module has to be changed here as well.
    const Holder holders[] = {
        {"Korvalt.Core", "HomeTabController", &homeTabProvider()},
        {"Korvalt.Core", "SearchFocusRequest", &searchFocusRequestProvider()},
        {"Korvalt.Core", "SessionNoticeController", &sessionNoticeProvider()},
        {"Korvalt.Core", "FinanceTabRequest", &financeTabRequestProvider()},
        {"Korvalt.Core", "TasksViewController", &tasksViewProvider()},
        {"Korvalt.Kit.Types", "TimerController", &timerProvider()},
        {"Korvalt.Core", "SyncEngine", &syncEngineProvider()},
        {"Korvalt.Core", "SessionController", &sessionProvider()},
        {"Korvalt.Core", "AppLockController", &appLockProvider()},
        {"Korvalt.Core", "PaymentInfoController", &paymentInfoProvider()},
        {"Korvalt.Core", "ThemeModeController", &themeModeProvider()},
        {"Korvalt.Core", "FinanceFilterController", &financeFilterProvider()},
        {"Korvalt.Tasks.Types", "TaskFilterController", &taskFilterProvider()},
    };
    for (const auto& [module, name, holder] : holders) {
        // A negative id means that no such type is registered under that module and version. It is
        // checked first, so that the failure names the entry.
        const int id = qmlTypeId(module, 1, 0, name);
        QVERIFY2(id >= 0, name);
        // Compares addresses: an equal but separate object would not do.
        QCOMPARE(m_view->engine()->singletonInstance<QObject *>(id), holder);
    }
}

void TestShell::theShellShowsWhatItsControllerAndTheTimerReport_data() {
    // Tells which object raises the failure: the timer or the shell's own presenter. Both have to
    // end in the same toast.
    QTest::addColumn<bool>("fromTimer");
    QTest::addColumn<QString>("key");
    QTest::newRow("reminders denied") << false << "settings.reminders_denied";
    // The stop sheet has closed when its stop fails: the shell speaks for it.
    QTest::newRow("timer stop failed") << true << "common.error_failed";
}

void TestShell::theShellShowsWhatItsControllerAndTheTimerReport() {
    QFETCH(bool, fromTimer);
    QFETCH(QString, key);
    mount();
    QQuickItem *shell = findAny(m_window->contentItem(), QStringLiteral("homeShell"));
    QVERIFY(shell);
    // The presenter is a child object of the shell, so it is found by type and needs no name.
    auto *controller = shell->findChild<HomeShellPresenter *>();
    QVERIFY(controller);
    if (fromTimer)
        emit timerProvider().failed(key);
    else
        emit controller->failed(key);
    QTRY_VERIFY(snackHostProvider().isShown());
    // The signal carries a translation key and the toast has to show its text, so the expected
    // value goes through the same lookup.
    QCOMPARE(snackHostProvider().message(), localizationProvider().t(key));
    // As a sheet's own toast: below the shell's chrome.
    if (fromTimer) QVERIFY(!snackHostProvider().aboveChrome());
    // Clears the toast, so that none is left for the next row.
    snackHostProvider().dismiss(snackHostProvider().toastId());
}

void TestShell::toastsStayBesideTheRail_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestShell::toastsStayBesideTheRail() {
    QFETCH(QString, language);
    useLanguage(language);
    mount(1200);
    QQuickItem *rail = item("navRail");
    QVERIFY(rail && rail->isVisible());
    // Both rectangles are taken in scene coordinates, since the rail and the toast have different
    // parents.
    const QRectF railRect = rail->mapRectToScene(QRectF(0, 0, rail->width(), rail->height()));
    snackHostProvider().showSnack(QStringLiteral("Saved"));
    QQuickItem *toast = nullptr;
    QTRY_VERIFY((toast = shown("snackMessage")) != nullptr);
    QTRY_VERIFY(snackHostProvider().isShown());
    const QRectF toastRect = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
    // Touching edges do not count as an intersection, so a toast may start exactly where the rail
    // ends.
    QVERIFY2(!toastRect.intersects(railRect), qPrintable(QStringLiteral("toast %1..%2, rail %3..%4")
                                                             .arg(toastRect.left())
                                                             .arg(toastRect.right())
                                                             .arg(railRect.left())
                                                             .arg(railRect.right())));
    // A toast that kept clear of the rail merely by being tiny would pass the check above, so its
    // width is checked too.
    QVERIFY(toastRect.width() > 600);
    snackHostProvider().dismiss(snackHostProvider().toastId());
}

void TestShell::toastsKeepToThePageBodysWidth_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const char *language : {"en", "fa"}) {
        // 820 leaves no rail, 1200 has one, and 2400 is wide enough for the body to reach its
        // greatest width.
        for (int width : {820, 1200, 2400})
            QTest::addRow("%s, %d", language, width) << QString::fromLatin1(language) << width;
    }
}

// A toast spans the page body less its margins and stands centred on it,
// however wide the window grows.
void TestShell::toastsKeepToThePageBodysWidth() {
    QFETCH(QString, language);
    QFETCH(int, width);
    useLanguage(language);
    mount(width);
    // The body's space: the window, or what lies beside the rail and its hairline.
    qreal left = 0;
    qreal right = width;
    // When no rail shows, the body has the whole window. Otherwise the rail stands on the left, or
    // on the right under right to left, and one more pixel goes to the hairline.
    if (QQuickItem *rail = shown("navRail")) {
        const QRectF railRect = rail->mapRectToScene(QRectF(0, 0, rail->width(), rail->height()));
        if (rightToLeft())
            right = railRect.left() - 1;
        else
            left = railRect.right() + 1;
    }
    // At 820 without a rail the body is 820 wide, so the toast is 796 wide with its centre at 410.
    // At 2400, with a rail ending at x 80 for example, left is 81 and 2319 remain, which the limit
    // cuts to 1150: the toast is 1126 wide with its centre at 1240.5.
    const qreal bodyWidth = std::min<qreal>(right - left, 1150);
    snackHostProvider().showSnack(QStringLiteral("Saved"));
    QQuickItem *toast = nullptr;
    // The text is what can be waited for, but the toast's own edges are what count. The climb
    // through the parents stops at the toast, or at null if none of them has that name.
    QTRY_VERIFY((toast = shown("snackMessage")) != nullptr);
    while (toast && toast->objectName() != QLatin1String("snackToast")) toast = toast->parentItem();
    QVERIFY(toast);
    const QRectF toastRect = toast->mapRectToScene(QRectF(0, 0, toast->width(), toast->height()));
    QCOMPARE(toastRect.width(), bodyWidth - 24);
    // The centre comes from the whole space beside the rail and not from the limited body width,
    // which differ in a wide window.
    QCOMPARE(toastRect.center().x(), (left + right) / 2);
    snackHostProvider().dismiss(snackHostProvider().toastId());
}

void TestShell::tabReachesEverySettingsRowInOrderAndInSight_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

void TestShell::tabReachesEverySettingsRowInOrderAndInSight() {
    QFETCH(QString, language);
    useLanguage(language);
    // The low window can leave rows beyond its edge, so moving the focus also has to scroll them
    // into view.
    QVERIFY(mountTab(QSize(1000, 560), HomeTab::More, QStringLiteral("settingsFlick")));
    QQuickItem *flick = shown("settingsFlick");
    QStringList reached;
    QList<QQuickItem *> seen;
    // The limit ends the loop even if the focus never comes round to an item already seen.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *focused = m_window->activeFocusItem();
        // Tab also passes through items outside the settings list, such as the shell's own; these
        // are skipped and not counted.
        if (!focused || !flick->isAncestorOf(focused)) continue;
        if (seen.contains(focused)) break;  // round the chain once
        seen << focused;
        reached << focused->objectName();
        // An item without this property gives an invalid value and passes; one that has it must
        // report that its focus shows.
        const QVariant ring = focused->property("visualFocus");
        QVERIFY2(!ring.isValid() || ring.toBool(),
                 qPrintable(focused->objectName() + " shows no focus"));
        // The position is measured only when the list is at rest, as a row still on its way could
        // look out of sight.
        QTRY_VERIFY2(flick->property("moving").toBool() == false, "still scrolling");
        // Mapped into the list's own area, where 0 is its top edge. Half a pixel is allowed for
        // rounding: a top at -0.3 passes and one at -1 fails.
        const QRectF r = focused->mapRectToItem(flick, focused->boundingRect());
        QVERIFY2(r.top() >= -0.5 && r.bottom() <= flick->height() + 0.5,
                 qPrintable(focused->objectName() + " is out of sight"));
    }
    // Names just the rows whose order matters; other items that take the focus may come between
    // them.
    const QStringList expected{"profileCard", "openClients", "openCalendar", "openNotes",
                               "openReports", "openSupport", "aboutRow"};
    // Starting at -1 lets the first name stand at index 0. A name that was never reached also
    // gives -1, so it fails like one out of order: with openClients at 2 and openCalendar at 1,
    // the check 1 > 2 fails.
    qsizetype at = -1;
    for (const QString& name : expected) {
        const qsizetype next = reached.indexOf(name);
        QVERIFY2(next > at, qPrintable(name + " out of order in " + reached.join(u',')));
        at = next;
    }
}

void TestShell::addButtonSitsAtTheEndCorner_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("screenName");
    for (const char *language : {"en", "fa"}) {
        QTest::addRow("tasks %s", language) << language << int(HomeTab::Tasks) << "tasksFab"
                                            << "tasksScreen";
        QTest::addRow("projects %s", language)
            << language << int(HomeTab::Projects) << "newProjectButton"
            << "projectsScreen";
    }
}

// The layout mirrors the button once; turning it round again put it back on
// the wrong side under right to left.
void TestShell::addButtonSitsAtTheEndCorner() {
    QFETCH(QString, language);
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, screenName);
    useLanguage(language);
    mount(1200);
    homeTabProvider().setTab(tab);
    QQuickItem *fab = nullptr;
    // The screen is built when its tab is first shown, so the button may take a moment to appear.
    QTRY_VERIFY((fab = shown(qPrintable(button))));
    QQuickItem *screen = item(qPrintable(screenName));
    QVERIFY(screen);
    // The distance is measured from the screen's edge and not the window's, because the rail takes
    // one side. In English, a screen ending at 1200 and a button ending at 1176 leave 24, which is
    // under 40; in Persian the left edges are compared the same way.
    const QRectF area = screen->mapRectToScene(screen->boundingRect());
    const QRectF place = fab->mapRectToScene(fab->boundingRect());
    if (language == QLatin1String("fa"))
        QVERIFY2(place.left() - area.left() < 40, qPrintable(QString::number(place.left())));
    else
        QVERIFY2(area.right() - place.right() < 40, qPrintable(QString::number(place.right())));
}

void TestShell::bottomBarDrawsInTheThemesColours_data() {
    QTest::addColumn<QString>("mode");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
}

void TestShell::bottomBarDrawsInTheThemesColours() {
    QFETCH(QString, mode);
    mount(700);
    // After the mount: the app applies its stored mode when it starts.
    const QString before = appThemeProvider().mode();
    // Set from C++ while the window is open, so the bar has to follow a change of theme and not
    // just start with the right one.
    appThemeProvider().setMode(mode);
    QQuickItem *bar = nullptr;
    QTRY_VERIFY((bar = shown("navBar")));
    QCOMPARE(tab(), 0);
    // The dashboard is the selected tab, so the indicator is looked for inside the first entry.
    QQuickItem *indicator = findVisible(shown("nav0"), QStringLiteral("navIndicator"));
    QVERIFY(indicator);
    // Lets the new colours reach the screen before the picture is taken.
    QTest::qWait(100);
    const QImage image = m_window->grabWindow();
    // The picture is in device pixels and the items are in logical ones. At a ratio of 2, the
    // scene point (10, 5) is read from pixel (20, 10).
    const qreal dpr = image.devicePixelRatio();
    auto pixel = [&](QQuickItem *item, QPointF at) {
        const QPointF p = item->mapToScene(at) * dpr;
        return image.pixelColor(int(p.x()), int(p.y()));
    };
    const AppTheme *theme = &appThemeProvider();
    // Allows for rounding when colours are blended: channels of 200 and 203 count as equal, 200
    // and 204 do not.
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    // Read close to the top right corner, where the bar's own colour is expected.
    const QColor background = pixel(bar, {bar->width() - 3, 3});
    QVERIFY2(near(background, theme->card()), qPrintable(background.name()));
    QCOMPARE(bar->height(), 68.0);
    // The selected tab's indicator: primary at 12 % over the bar.
    const QColor card = theme->card(), primary = theme->primary();
    // Each channel moves 12 % of the way from the bar's colour to the primary one: from 1.0
    // towards 0.0 gives 0.88, or about 224 of 255.
    const qreal a = 0.12;
    const QColor expected = QColor::fromRgbF(card.redF() + (primary.redF() - card.redF()) * a,
                                             card.greenF() + (primary.greenF() - card.greenF()) * a,
                                             card.blueF() + (primary.blueF() - card.blueF()) * a);
    // Read near the left end at half height, since something else may be drawn over the middle.
    const QColor drawn = pixel(indicator, {5, indicator->height() / 2});
    QVERIFY2(near(drawn, expected), qPrintable(drawn.name() + " != " + expected.name()));
    // Puts the earlier mode back, so that the next row does not start from this one's.
    appThemeProvider().setMode(before);
}

KORVALT_TEST_MAIN(TestShell)

}  // namespace tst_shell
#include "tst_shell.moc"
