/*
 * Checks the shared state objects behind the provider functions: the value each holds after a call
 * and how many change signals that call sends. Signal spies are attached before the calls they
 * count. Navigation goes through HomeNav, whose effect is read back from the separate tab, view
 * and request providers it changes.
 */
#include "core/db/local_store.h"
#include "core/providers/home_navigation.h"
#include "core/providers/state_handles.h"
#include "core/providers/theme_mode_controller.h"

#include "support/fake_http_transport.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_state_handles {

using Mode = ThemeModeController::Mode;

class TestStateHandles : public QObject {
    Q_OBJECT

  private slots:
    void themeModeReadsTheSetting_data();
    void themeModeReadsTheSetting();
    void themeModeSetStoresAndNotifiesOnce();
    void toFinanceTwiceNotifiesTheRequestOnce();
    void toTasksShowsTodayOnTheTasksTab();
    void searchFocusRequestCounts();
    void sessionNoticeNotifiesOnlyOnChange();
    void financeRequestIsTakenOnce_data();
    void financeRequestIsTakenOnce();
};

void TestStateHandles::themeModeReadsTheSetting_data() {
    QTest::addColumn<QString>("stored");  // null: not stored
    QTest::addColumn<Mode>("mode");
    QTest::newRow("none") << QString() << Mode::System;
    QTest::newRow("light") << "light" << Mode::Light;
    QTest::newRow("dark") << "dark" << Mode::Dark;
    // Names are matched exactly, so "DARK" falls back to System just as junk does.
    QTest::newRow("upper-case dark") << "DARK" << Mode::System;
    QTest::newRow("system") << "system" << Mode::System;
    QTest::newRow("junk") << "blue" << Mode::System;
}

void TestStateHandles::themeModeReadsTheSetting() {
    QFETCH(QString, stored);
    QFETCH(Mode, mode);
    ClientEnv env;
    // A null string skips the write, so the first row tests an absent setting and not a stored
    // blank.
    if (!stored.isNull()) LocalStore::setSetting("theme_mode", stored);
    QCOMPARE(themeModeProvider().mode(), mode);
}

void TestStateHandles::themeModeSetStoresAndNotifiesOnce() {
    ClientEnv env;
    auto& theme = themeModeProvider();
    QSignalSpy changed(&theme, &ThemeModeController::modeChanged);
    theme.set(Mode::Dark);
    theme.set(Mode::Dark);
    // The second set asks for the mode already in force, so only the first one may notify.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(LocalStore::getSetting("theme_mode"), std::optional<QString>("dark"));
    // The name form must reach the same state and the same stored setting as the enum form.
    theme.setByName("light");
    QCOMPARE(theme.modeName(), QString("light"));
    QCOMPARE(LocalStore::getSetting("theme_mode"), std::optional<QString>("light"));
}

void TestStateHandles::toFinanceTwiceNotifiesTheRequestOnce() {
    ClientEnv env;
    QSignalSpy request(&financeTabRequestProvider(), &FinanceTabRequest::requestChanged);
    HomeNav::toFinance(2);
    HomeNav::toFinance(2);
    // Repeating a request that is still pending changes nothing, so two calls give one signal.
    QCOMPARE(request.count(), 1);
    QCOMPARE(financeTabRequestProvider().request(), std::optional<int>(2));
    // One toFinance call touches two providers: the request holds 2 while the home tab becomes 3.
    QCOMPARE(homeTabProvider().tab(), 3);
    financeTabRequestProvider().clear();
    QVERIFY(!financeTabRequestProvider().hasRequest());
    // tabOrNone expresses the absent request as -1, which the optional from request() does not
    // need.
    QCOMPARE(financeTabRequestProvider().tabOrNone(), -1);
}

void TestStateHandles::toTasksShowsTodayOnTheTasksTab() {
    ClientEnv env;
    // Starting from Board makes sure that Today below comes from toTasks and not from a default.
    tasksViewProvider().setView(TasksView::Board);
    HomeNav::toTasks();
    QCOMPARE(tasksViewProvider().view(), TasksView::Today);
    QCOMPARE(homeTabProvider().tab(), 2);
    HomeNav::toProjects();
    QCOMPARE(homeTabProvider().tab(), 1);
}

void TestStateHandles::searchFocusRequestCounts() {
    ClientEnv env;
    QSignalSpy changed(&searchFocusRequestProvider(), &SearchFocusRequest::valueChanged);
    // Despite reading like a getter, request() advances the counter and returns the new value, so
    // each call notifies: 1, then 2, with two signals.
    QCOMPARE(searchFocusRequestProvider().request(), 1);
    QCOMPARE(searchFocusRequestProvider().request(), 2);
    QCOMPARE(changed.count(), 2);
}

void TestStateHandles::sessionNoticeNotifiesOnlyOnChange() {
    ClientEnv env;
    auto& notice = sessionNoticeProvider();
    QSignalSpy changed(&notice, &SessionNoticeController::noticeChanged);
    notice.set(QString());
    notice.set(QString());
    QVERIFY(notice.hasNotice());
    notice.clear();
    notice.clear();
    // Four calls but two changes: the first set and the first clear.
    QCOMPARE(changed.count(), 2);
}

// Tabs 0 to 4 are accepted; 5 and -1 on either side come back as -1.
void TestStateHandles::financeRequestIsTakenOnce_data() {
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("taken");
    QTest::newRow("invoices") << 0 << 0;
    QTest::newRow("ledger") << 4 << 4;
    QTest::newRow("past the ledger") << 5 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void TestStateHandles::financeRequestIsTakenOnce() {
    QFETCH(int, requested);
    QFETCH(int, taken);
    financeTabRequestProvider().set(requested);
    // Taking also clears, even for a refused number, so a second take finds nothing and returns
    // -1.
    QCOMPARE(financeTabRequestProvider().take(), taken);
    QVERIFY(!financeTabRequestProvider().hasRequest());
    QCOMPARE(financeTabRequestProvider().take(), -1);
}

KORVALT_TEST_GUILESS_MAIN(TestStateHandles)

}  // namespace tst_state_handles
#include "tst_state_handles.moc"
