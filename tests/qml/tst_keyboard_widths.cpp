// The seeded app walked by Tab in the widest and the narrowest windows, in fa
// and en, with real key events: on each screen Tab visits only what is shown
// and comes round, every stop shows that it has the focus, and stops side by
// side follow the language's reading direction (right to left in fa).
#include "core/providers/home_navigation.h"
#include "core/widgets/popup_registry.h"
#include "support/qml_ui.h"
#include "support/quick_animations.h"
#include "support/screen_inspector.h"
#include "support/tab_walk.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_keyboard_widths {

namespace {

// Whether item shows that it has the keyboard focus: a control's own ring,
// the kit's ring drawn, or a card's border drawn wide. A field shows it by
// its cursor and its underline.
bool showsFocus(QQuickItem *item) {
    if (!item->hasActiveFocus()) return false;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) return true;
    if (item->property("visualFocus").toBool()) return true;
    for (QQuickItem *ring : allOfQmlType(item, QStringLiteral("FocusRing"))) {
        if (ring->isVisible() && ring->property("shown").toBool()) return true;
    }
    auto *border = item->property("border").value<QObject *>();
    return border && border->property("width").toReal() >= 2;
}

QRectF sceneRect(const QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

}  // namespace

class TestKeyboardWidths : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews();
        m_animations = std::make_unique<QuickAnimations>(4);
    }
    void cleanupTestCase() { m_animations.reset(); }
    void cleanup() { tearDownView(); }

    void everyScreenIsWalkedShownRingedAndInReadingOrder_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("tab");
        // The tasks view or the finance tab, -1 for none.
        QTest::addColumn<int>("view");
        // A page of the More tab, opened by Return on this row.
        QTest::addColumn<QString>("opener");
        const int tasks = int(HomeTab::Tasks);
        const int finance = int(HomeTab::Finance);
        const int more = int(HomeTab::More);
        const struct {
            const char *name;
            int tab, view;
            const char *opener;
        } screens[] = {
            {"dashboard", int(HomeTab::Dashboard), -1, ""},
            {"tasks today", tasks, int(TasksView::Today), ""},
            {"tasks board", tasks, int(TasksView::Board), ""},
            {"tasks all", tasks, int(TasksView::All), ""},
            {"invoices", finance, int(FinanceTab::Invoices), ""},
            {"ledger", finance, int(FinanceTab::Ledger), ""},
            {"more", more, -1, ""},
            {"notes", more, -1, "openNotes"},
        };
        for (const char *language : {"fa", "en"}) {
            for (const QSize size : {QSize(2400, 1350), QSize(420, 800)}) {
                for (const auto& s : screens)
                    QTest::addRow("%s %dx%d %s", language, size.width(), size.height(), s.name)
                        << QString::fromLatin1(language) << size << s.tab << s.view
                        << QString::fromLatin1(s.opener);
            }
        }
    }
    void everyScreenIsWalkedShownRingedAndInReadingOrder() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, tab);
        QFETCH(int, view);
        QFETCH(QString, opener);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp(size));
        homeTabProvider().setTab(tab);
        QTRY_VERIFY(item(QStringLiteral("homeTabs")));
        if (tab == int(HomeTab::Tasks)) {
            QTRY_VERIFY(item(QStringLiteral("tasksScreen")));
            tasksViewProvider().setView(TasksView(view));
        } else if (tab == int(HomeTab::Finance)) {
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY((tabs = item(QStringLiteral("financeTabs"))));
            tabs->setProperty("currentIndex", view);
            QTRY_COMPARE(item(QStringLiteral("financeScreen"))->property("subTab").toInt(), view);
        }
        QTest::qWait(400);
        if (!opener.isEmpty()) {
            QQuickItem *row = nullptr;
            QTRY_VERIFY((row = findVisible(m_window->contentItem(), opener)));
            row->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(m_window, Qt::Key_Return);
            QQuickItem *navigator = item(QStringLiteral("navigator"));
            QTRY_COMPARE(navigator->property("depth").toInt(), 2);
            QTRY_VERIFY(!navigator->property("busy").toBool());
            QTest::qWait(300);
        }
        // From where the screen leaves the focus, Tab onto its first stop.
        QTest::keyClick(m_window, Qt::Key_Tab);
        TabWalk walk(m_window);
        QVERIFY2(walk.walk(), qPrintable(walk.findings().join(u'\n')));
        QStringList found = walk.findings();
        // Again by Tab, each stop looked at as it has the focus.
        const QList<TabWalk::Stop> stops = walk.stops();
        QVERIFY(stops.size() > 2);
        QVERIFY(stops[0].item);
        stops[0].item->forceActiveFocus(Qt::TabFocusReason);
        const bool rtl = language == QLatin1String("fa");
        QRectF before;
        QString beforePath;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QQuickItem *at = m_window->activeFocusItem();
            if (!at) {
                found.append(QStringLiteral("nothing focused after %1 Tabs").arg(i));
                break;
            }
            const QString path = itemPath(at);
            if (!showsFocus(at)) found.append(QStringLiteral("%1 shows no focus").arg(path));
            const QRectF rect = sceneRect(at);
            // Side by side (each one's middle within the other's height):
            // the next one lies on the reading side.
            if (!before.isEmpty() && !rect.isEmpty() &&
                std::abs(rect.center().y() - before.center().y()) <
                    std::min(rect.height(), before.height()) / 2 &&
                !rect.intersects(before)) {
                const bool onward = rtl ? rect.center().x() < before.center().x()
                                        : rect.center().x() > before.center().x();
                if (!onward)
                    found.append(QStringLiteral("Tab goes from %1 back against the reading to %2")
                                     .arg(beforePath, path));
            }
            before = rect;
            beforePath = path;
            QTest::keyClick(m_window, Qt::Key_Tab);
        }
        QCOMPARE(popupRegistryProvider().openCount(), 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

  private:
    std::unique_ptr<QuickAnimations> m_animations;
};

KORVALT_TEST_MAIN(TestKeyboardWidths)

}  // namespace tst_keyboard_widths
#include "tst_keyboard_widths.moc"
