// Once a tab or page has come to rest, the app draws nothing: no frame, and
// so no CPU, until the user or the data moves something. Each case opens a
// screen as a user does (a shortcut, a tap) in a window as wide as a desktop
// one, waits for its slide and fades to end, then counts the frames of the
// next second.
#include "core/providers/home_navigation.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

namespace tst_still_app {

class TestStillApp : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() { prepareViews(); }
    void cleanup() { tearDownView(); }

    void aScreenAtRestDrawsNoFrame_data();
    void aScreenAtRestDrawsNoFrame();

  private:
    // The first shown item of this name, waited for up to 5 s; null without one.
    QQuickItem *waitFor(const QString& name) {
        QQuickItem *found = nullptr;
        for (int n = 0; n < 100 && !(found = item(name)); ++n) QTest::qWait(50);
        return found;
    }
    QQuickItem *waitFor(const char *name) { return waitFor(QString::fromLatin1(name)); }
    void press(int key) { QTest::keyClick(m_window, Qt::Key(key), Qt::ControlModifier); }
};

namespace {
constexpr QSize kWindow{1280, 820};
}

void TestStillApp::aScreenAtRestDrawsNoFrame_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("screen");
    for (const char *language : {"en", "fa"}) {
        for (const char *screen :
             {"tasks", "finance", "ledger", "projectTasks", "notes", "clients"}) {
            QTest::addRow("%s %s", language, screen) << language << screen;
        }
    }
}

void TestStillApp::aScreenAtRestDrawsNoFrame() {
    QFETCH(QString, language);
    QFETCH(QString, screen);
    useLanguage(language);
    givenSeededAccount(language);
    if (screen == QLatin1String("notes") || screen == QLatin1String("clients")) {
        const bool notes = screen == QLatin1String("notes");
        m_window = mountOnMorePage(
            kWindow, notes ? QStringLiteral("openNotes") : QStringLiteral("openClients"),
            notes ? QStringLiteral("notesScreen") : QStringLiteral("clientsScreen"));
        QVERIFY(m_window);
        QVERIFY(waitFor(notes ? "notesList" : "clientsList"));
    } else {
        QVERIFY(showApp(kWindow));
        QVERIFY(waitFor("dashboardScreen"));
        if (screen == QLatin1String("tasks")) {
            press(Qt::Key_3);
            QVERIFY(waitFor("tasksScreen"));
            QVERIFY(waitFor(QStringLiteral("task-") + m_account.tasks[0].uuid));
        } else if (screen == QLatin1String("finance") || screen == QLatin1String("ledger")) {
            press(Qt::Key_4);
            QVERIFY(waitFor("financeList"));
            if (screen == QLatin1String("ledger")) {
                QQuickItem *strip = waitFor("financeTabs");
                QVERIFY(strip);
                QQuickItem *ledgerButton = nullptr;
                QMetaObject::invokeMethod(strip, "itemAt", Q_RETURN_ARG(QQuickItem *, ledgerButton),
                                          Q_ARG(int, 4));
                QVERIFY(ledgerButton);
                clickItem(m_window, ledgerButton);
                QVERIFY(waitFor("ledgerTile"));
            }
        } else {
            press(Qt::Key_2);
            QQuickItem *card = waitFor("projectCard");
            QVERIFY(card);
            clickItem(m_window, card);
            QQuickItem *page = waitFor("projectDetailScreen");
            QVERIFY(page);
            // Tapped once the page has slid in.
            QTest::qWait(600);
            QQuickItem *tasksTab = waitFor("tab2");
            QVERIFY(tasksTab);
            clickItem(m_window, tasksTab);
            QTRY_COMPARE(page->property("currentTab").toInt(), 2);
            QVERIFY(waitFor("projectTaskList"));
        }
    }
    // The page's slide, a pressed button's ripple and a shown scroll bar's
    // fade are over well within this.
    QTest::qWait(1'000);
    int frames = 0;
    const auto counting =
        connect(m_window, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    QTest::qWait(1'000);
    disconnect(counting);
    QCOMPARE(frames, 0);
}

KORVALT_TEST_MAIN(TestStillApp)

}  // namespace tst_still_app
#include "tst_still_app.moc"
