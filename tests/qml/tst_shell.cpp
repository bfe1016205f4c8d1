#include "core/db/local_store.h"
#include "core/l10n/localization.h"
#include "core/notifications/reminders_enabled.h"
#include "core/providers/state_handles.h"
#include "core/repos/repos.h"
#include "core/widgets/popup_registry.h"
#include "features/timer/timer_controller.h"
#include "support/app_view_env.h"
#include "support/fake_local_notifications.h"
#include "support/qml_test_env.h"
#include "support/qml_ui.h"
#include "support/wait_for.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Korvalt_CorePlugin)
Q_IMPORT_QML_PLUGIN(KorvaltPlugin)

class TestShell : public QObject {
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
    void resizingAcross900KeepsEveryTabsState();
    void startUpSyncsAndTheReminderQuestionIsAskedOnce();

  private:
    void mount(int width = 1200);
    QQuickItem *item(const char *name) const {
        return findAny(m_window->contentItem(), QString::fromLatin1(name));
    }
    int tab() const { return homeTabProvider().tab(); }

    std::unique_ptr<AppViewEnv> m_view;
    QQuickWindow *m_window = nullptr;
    FakeLocalNotifications *m_notifications = nullptr;
};

void TestShell::initTestCase() {
    prepareQmlTestEnvironment();
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Localization::instance()->init();
}

void TestShell::init() {
    Localization::instance()->setLanguage(QStringLiteral("en"));
    // The reminder question is a case of its own: it counts as answered.
    m_view = std::make_unique<AppViewEnv>();
    m_view->client().givenSignedIn();
    m_notifications = &m_view->notifications();
}

void TestShell::cleanup() {
    m_window = nullptr;
    m_view.reset();
}

void TestShell::mount(int width) {
    QString error;
    m_window = m_view->mount(QSize(width, 800), &error);
    QVERIFY2(m_window, qPrintable(error));
}

void TestShell::showsFiveTabsOnTheSharedHomeTab() {
    mount();
    QQuickItem *tabs = item("homeTabs");
    QVERIFY(tabs);
    const QStringList screens{"dashboardScreen", "projectsScreen", "tasksScreen", "financeScreen",
                              "settingsScreen"};
    QCOMPARE(tabs->childItems().size(), 5);
    for (int i = 0; i < 5; ++i) QCOMPARE(tabs->childItems().at(i)->objectName(), screens.at(i));
    QVERIFY(item("navRail"));
    homeTabProvider().setTab(3);
    QTRY_COMPARE(tabs->property("currentIndex").toInt(), 3);
    QVERIFY(tabs->childItems().at(3)->isVisible());
    QVERIFY(!tabs->childItems().at(0)->isVisible());
}

void TestShell::tabShortcutsWithEitherModifier_data() {
    QTest::addColumn<int>("modifier");
    QTest::newRow("Control") << int(Qt::ControlModifier);
    QTest::newRow("Command") << int(Qt::MetaModifier);
}

void TestShell::tabShortcutsWithEitherModifier() {
    QFETCH(int, modifier);
    mount();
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
    QTest::newRow("finance") << 3 << 2 << "tasksSearch";
    QTest::newRow("dashboard") << 0 << 2 << "tasksSearch";
    QTest::newRow("projects") << 1 << 1 << "projectsSearch";
    QTest::newRow("tasks") << 2 << 2 << "tasksSearch";
}

void TestShell::searchShortcutGoesToTasksUnlessAListShows() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, field);
    // The tasks tab has a search field only while a task exists.
    TaskItem task;
    task.uuid = QStringLiteral("22222222-2222-4222-8222-222222222222");
    task.title = QStringLiteral("Logo");
    task.createdAt = QDateTime::currentDateTime();
    tasksRepoProvider().save(task);
    mount();
    homeTabProvider().setTab(from);
    QSignalSpy requests(&searchFocusRequestProvider(), &SearchFocusRequest::valueChanged);
    QTest::keyClick(m_window, Qt::Key_K, Qt::ControlModifier);
    QTRY_COMPARE(requests.count(), 1);
    QCOMPARE(tab(), to);
    QQuickItem *search = item(qPrintable(field));
    QVERIFY(search);
    QVERIFY(search->isVisible());
}

void TestShell::timerShortcutStartsPausesAndResumes() {
    mount();
    QTest::keyClick(m_window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 1);  // the start-timer sheet
    PopupRegistry::instance()->closeAll();
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 0);

    waitForTask(timerProvider().start(QStringLiteral("p"), std::nullopt));
    QTest::keyClick(m_window, Qt::Key_T, Qt::MetaModifier | Qt::ShiftModifier);
    QTRY_VERIFY(!timerProvider().running());
    QVERIFY(timerProvider().hasTimer());
    QTest::keyClick(m_window, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(timerProvider().running());
    QCOMPARE(PopupRegistry::instance()->openCount(), 0);
}

void TestShell::shortcutsAreOffWhileASheetIsOpen() {
    mount();
    QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);  // the task form
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 1);
    QTest::keyClick(m_window, Qt::Key_4, Qt::ControlModifier);
    QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
    QTest::qWait(50);
    QCOMPARE(tab(), 0);
    QCOMPARE(PopupRegistry::instance()->openCount(), 1);
    PopupRegistry::instance()->closeAll();
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 0);
    QTest::keyClick(m_window, Qt::Key_4, Qt::ControlModifier);
    QTRY_COMPARE(tab(), 3);
}

void TestShell::backGoesToTheDashboardThenAsksToExit() {
    mount();
    QObject *shell = item("homeShell");
    homeTabProvider().setTab(3);
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QCOMPARE(tab(), 0);
    QCOMPARE(PopupRegistry::instance()->openCount(), 0);

    waitForTask(timerProvider().start(QStringLiteral("p"), std::nullopt));
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 1);
    QQuickItem *message = m_window->findChild<QQuickItem *>(QStringLiteral("confirmMessage"));
    QVERIFY(message);
    QCOMPARE(message->property("text").toString(),
             Localization::instance()->t(QStringLiteral("common.exit_confirm_timer")));
    // A second back request while the question shows is ignored.
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QTest::qWait(50);
    QCOMPARE(PopupRegistry::instance()->openCount(), 1);
    PopupRegistry::instance()->closeAll();  // declined
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 0);

    waitForTask(timerProvider().discard());
    QVERIFY(QMetaObject::invokeMethod(shell, "back"));
    QTRY_COMPARE(PopupRegistry::instance()->openCount(), 1);
    // The declined dialog may still be on its way out: the newest one counts.
    message = m_window->findChildren<QQuickItem *>(QStringLiteral("confirmMessage")).last();
    QCOMPARE(message->property("text").toString(),
             Localization::instance()->t(QStringLiteral("common.exit_confirm")));
}

void TestShell::resizingAcross900KeepsEveryTabsState() {
    mount(1200);
    QQuickItem *tabs = item("homeTabs");
    QPointer<QQuickItem> tasks = tabs->childItems().at(2);
    QQuickItem *search = item("tasksSearch");
    auto *field = qvariant_cast<QQuickItem *>(search->property("field"));
    QVERIFY(field);
    field->setProperty("text", QStringLiteral("invoice"));
    QVERIFY(item("navRail")->isVisible());

    m_window->resize(700, 800);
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
    LocalStore::setSetting(QStringLiteral("reminders_permission_asked"), std::nullopt);
    QVERIFY(RemindersEnabled::shouldPrompt());
    mount();
    QTRY_VERIFY(!m_view->client().fake().requestsTo(QStringLiteral("sync")).isEmpty());
    QTRY_VERIFY(!m_view->client().fake().requestsTo(QStringLiteral("me")).isEmpty());
    // 2 s after the shell shows, the question.
    QTRY_COMPARE_WITH_TIMEOUT(PopupRegistry::instance()->openCount(), 1, 4000);
    QVERIFY(!RemindersEnabled::shouldPrompt());
    QQuickItem *later = m_window->findChild<QQuickItem *>(QStringLiteral("remindersLater"));
    QVERIFY(later);
    QVERIFY(QMetaObject::invokeMethod(later, "clicked"));
    QTRY_VERIFY(!RemindersEnabled::instance().enabled());  // declining switches reminders off
}

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
