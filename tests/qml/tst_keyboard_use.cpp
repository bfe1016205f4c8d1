// The app used by keyboard alone on the seeded account, with real key events:
// Tab and Shift+Tab walk each tab's screens the same way both ways, and on
// every stop Return and Space do what a tap does.
#include "core/providers/home_navigation.h"
#include "core/providers/state_handles.h"
#include "core/widgets/popup_registry.h"
#include "support/accessibility_walk.h"
#include "support/qml_ui.h"
#include "support/quick_animations.h"
#include "support/screen_inspector.h"
#include "support/tab_walk.h"
#include "support/view_test.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The item a tap at the scene point lands on: the topmost shown one (the
// popups' overlay, empty while nothing is open, passed over).
QQuickItem *hitAt(QQuickItem *at, QPointF scene) {
    QList<QQuickItem *> children = at->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem *child = *it;
        if (!child->isVisible() || child->opacity() <= 0.01 || child->inherits("QQuickOverlay"))
            continue;
        if (QQuickItem *inside = hitAt(child, scene)) return inside;
    }
    return at->contains(at->mapFromScene(scene)) ? at : nullptr;
}

// Whether a tap at the stop's centre reaches the stop itself, not a control
// of its own (a card's play button) or something over it.
bool tapReaches(QQuickItem *stop, QQuickWindow *window) {
    const QPointF centre = stop->mapToScene(QPointF(stop->width() / 2, stop->height() / 2));
    QQuickItem *hit = hitAt(window->contentItem(), centre);
    if (!hit) return false;
    if (hit != stop && !stop->isAncestorOf(hit)) return false;
    for (QQuickItem *up = hit; up && up != stop; up = up->parentItem()) {
        if (up->activeFocusOnTab() || up->inherits("QQuickAbstractButton")) return false;
    }
    return true;
}

// The signals by which a control says it acted.
const QList<QByteArray>& actionSignals() {
    static const QList<QByteArray> names{"clicked",   "toggled", "tapped",   "activated",
                                         "triggered", "opened",  "switched", "chosen"};
    return names;
}

QString typeName(const QObject *object) {
    // A sheet is named by what it holds.
    if (auto *body = object->property("body").value<QQuickItem *>()) object = body;
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype cut = name.indexOf(QLatin1String("_QML"));
    return cut > 0 ? name.left(cut) : name;
}

}  // namespace

// Counts the emissions of one signal, whatever its arguments.
class SignalCounter : public QObject {
    Q_OBJECT
  public:
    SignalCounter(QByteArray name, QHash<QByteArray, int> *counts, QObject *parent)
        : QObject(parent), m_name(std::move(name)), m_counts(counts) {}
  public slots:
    void hit() { ++(*m_counts)[m_name]; }

  private:
    QByteArray m_name;
    QHash<QByteArray, int> *m_counts;
};

class TestKeyboardUse : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        AccessibilityWalk::activate();
        prepareViews();
        m_animations = std::make_unique<QuickAnimations>(4);
    }
    void cleanupTestCase() { m_animations.reset(); }
    void cleanup() { tearDownView(); }

    // Each finance page walked by Tab round to its start and back by
    // Shift+Tab the same stops: no stop on the strip of pages itself, none on
    // a page out of sight, every card once.
    void tabAndShiftTabWalkEveryFinancePageAlike_data() { languageAndSizeRows(); }
    void tabAndShiftTabWalkEveryFinancePageAlike() {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp(size));
        homeTabProvider().setTab(HomeTab::Tasks);
        QTRY_VERIFY(item(QStringLiteral("tasksScreen")));
        homeTabProvider().setTab(HomeTab::Finance);
        QTRY_VERIFY(item(QStringLiteral("financeScreen")));
        QQuickItem *tabs = item(QStringLiteral("financeTabs"));
        QStringList found;
        for (int page = 0; page < 5; ++page) {
            tabs->setProperty("currentIndex", page);
            QTRY_COMPARE(item(QStringLiteral("financeScreen"))->property("subTab").toInt(), page);
            QTest::qWait(300);
            TabWalk walk(m_window);
            walk.walk();
            for (const QString& f : walk.findings())
                found.append(QStringLiteral("page %1: %2").arg(page).arg(f));
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A tab switched to from elsewhere (a link, a shortcut) leaves no focus
    // on the screen it hides: Tab goes on into the one shown.
    void aTabSwitchLeavesNoFocusOnTheHiddenScreen() {
        givenSeededAccount(QStringLiteral("en"));
        QVERIFY(showApp({820, 600}));
        homeTabProvider().setTab(HomeTab::Tasks);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = item(QStringLiteral("task-") + m_account.tasks[0].uuid)));
        card->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(card->hasActiveFocus());
        homeTabProvider().setTab(HomeTab::Finance);
        QQuickItem *finance = nullptr;
        QTRY_VERIFY((finance = item(QStringLiteral("financeScreen"))));
        QTRY_VERIFY(m_window->activeFocusItem() && m_window->activeFocusItem()->isVisible());
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *at = m_window->activeFocusItem();
        QVERIFY(at);
        QVERIFY2(finance->isAncestorOf(at), qPrintable(itemPath(at)));
        QVERIFY2(TabWalk::unseen(at, m_window).isEmpty(), qPrintable(itemPath(at)));
    }

    // A sheet opened from the keyboard gives the focus back to its opener
    // with its focus ring shown; one opened by a tap gives it back unringed.
    void aClosedSheetGivesTheFocusBackAsItWas() {
        givenSeededAccount(QStringLiteral("fa"));
        QVERIFY(showApp({1440, 900}));
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = item(QStringLiteral("dashboardNewTask"))));
        for (const bool byKeyboard : {false, true}) {
            if (byKeyboard) {
                // Reached by Shift+Tab from the button beside it.
                item(QStringLiteral("dashboardStartTimer"))->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
                QCOMPARE(m_window->activeFocusItem(), button);
                QTest::keyClick(m_window, Qt::Key_Return);
            } else {
                clickItem(m_window, button);
            }
            QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
            settleDown();
            QVERIFY(!button->hasActiveFocus());
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
            QTRY_VERIFY(button->hasActiveFocus());
            QTRY_COMPARE(button->property("visualFocus").toBool(), byKeyboard);
            settleDown();
        }
        QVERIFY(takeWarnings().isEmpty());
    }

    // A dialog opened from a sheet (a picture of the task's files, the
    // question before a timer is thrown away) takes the focus; Tab stays
    // inside it, only it is heard, and closed it gives the focus back.
    void aDialogOverASheetIsWalkedAndHeardAlone() {
        givenSeededAccount(QStringLiteral("en"));
        QVERIFY(showApp({1440, 900}));
        homeTabProvider().setTab(HomeTab::Tasks);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = item(QStringLiteral("task-") + m_account.tasks[1].uuid)));
        card->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        settleDown();
        // The form's files, on its last tab.
        QQuickItem *form =
            allOfQmlType(m_window->contentItem(), QStringLiteral("TaskFormSheet")).value(0);
        QVERIFY(form);
        auto *formState = form->property("formState").value<QObject *>();
        QVERIFY(formState);
        formState->setProperty("overview", false);
        formState->setProperty("selectedTab", 2);
        QQuickItem *tile = nullptr;
        QTRY_VERIFY((tile = item(QStringLiteral("attachmentTile"))));
        tile->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 2);
        settleDown();
        QQuickItem *dialog = AccessibilityWalk::topModalPopup(m_window);
        QVERIFY(dialog);
        QVERIFY2(!dialog->isAncestorOf(tile), "the sheet is taken for the dialog");
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY(focused);
        QVERIFY2(dialog == focused || dialog->isAncestorOf(focused), qPrintable(itemPath(focused)));
        TabWalk walk(m_window);
        walk.walk();
        QVERIFY2(walk.findings().isEmpty(), qPrintable(walk.findings().join(u'\n')));
        const QStringList heard =
            AccessibilityWalk(m_window, AccessibilityWalk::Hearing::AsTheBridge).findings();
        QVERIFY2(heard.isEmpty(), qPrintable(heard.join(u'\n')));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QTRY_COMPARE(m_window->activeFocusItem(), tile);
        QVERIFY(takeWarnings().isEmpty());
    }

    // Every stop of each screen, reached by Tab, does on Return what it does
    // on Space and on a tap: the same page, sheet, tab or toggle.
    void returnSpaceAndATapActAlikeOnEveryStop_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("subTab");
        // Each screen in one language: what a key does is alike in both.
        const QString fa = QStringLiteral("fa");
        const QString en = QStringLiteral("en");
        QTest::newRow("fa dashboard") << fa << int(HomeTab::Dashboard) << -1;
        QTest::newRow("en invoices") << en << int(HomeTab::Finance) << 0;
        QTest::newRow("fa incomes") << fa << int(HomeTab::Finance) << 1;
        QTest::newRow("en expenses") << en << int(HomeTab::Finance) << 2;
        QTest::newRow("fa ledger") << fa << int(HomeTab::Finance) << 4;
        QTest::newRow("en more") << en << int(HomeTab::More) << -1;
    }
    void returnSpaceAndATapActAlikeOnEveryStop() {
        QFETCH(QString, language);
        QFETCH(int, tab);
        QFETCH(int, subTab);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp({1440, 900}));
        m_tab = tab;
        m_subTab = subTab;
        backToScreen();
        QTest::qWait(300);
        TabWalk walk(m_window);
        QVERIFY2(walk.walk(), qPrintable(walk.findings().join(u'\n')));
        QStringList found;
        int acted = 0;
        const QList<TabWalk::Stop> stops = walk.stops();
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QQuickItem *stop = reachByTab(stops, i);
            // Gone with what an earlier stop changed (a section folded, a
            // switch that hides its rows): the walk itself is TabWalk's.
            if (!stop) continue;
            // Fields take Return and Space as typing.
            if (stop->inherits("QQuickTextInput") || stop->inherits("QQuickTextEdit")) continue;
            const QString path = stops[i].path;
            const QString onReturn =
                outcomeOf(stop, [this] { QTest::keyClick(m_window, Qt::Key_Return); });
            stop = reachByTab(stops, i);
            const QString onSpace =
                stop ? outcomeOf(stop, [this] { QTest::keyClick(m_window, Qt::Key_Space); })
                     : QString();
            stop = reachByTab(stops, i);
            QString onTap;
            if (stop && tapReaches(stop, m_window))
                onTap = outcomeOf(stop, [this, stop] { clickItem(m_window, stop); });
            if (onReturn != QLatin1String("nothing")) ++acted;
            if (!onSpace.isEmpty() && onSpace != onReturn)
                found.append(
                    QStringLiteral("on %1 Return does %2, Space %3").arg(path, onReturn, onSpace));
            if (!onTap.isEmpty() && onTap != onReturn)
                found.append(
                    QStringLiteral("on %1 Return does %2, a tap %3").arg(path, onReturn, onTap));
            // A toggle pressed three times is put back.
            if (onReturn.contains(QLatin1String("toggled")) && (stop = reachByTab(stops, i))) {
                QTest::keyClick(m_window, Qt::Key_Return);
                undo();
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
        QVERIFY(acted > 2);
        QVERIFY(takeWarnings().isEmpty());
    }

  private:
    int m_tab = 0;
    int m_subTab = -1;
    int m_depth = 1;

    [[nodiscard]] QQuickItem *navigator() const {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    [[nodiscard]] int depth() const { return navigator()->property("depth").toInt(); }
    [[nodiscard]] QStringList shownPopups() const {
        QStringList shown;
        for (QObject *o : m_window->findChildren<QObject *>()) {
            if (o->inherits("QQuickPopup") && o->property("visible").toBool())
                shown.append(typeName(o));
        }
        for (QQuickItem *overlay : m_window->contentItem()->childItems()) {
            for (QObject *o : overlay->findChildren<QObject *>()) {
                if (o->inherits("QQuickPopup") && o->property("visible").toBool() &&
                    !shown.contains(typeName(o)))
                    shown.append(typeName(o));
            }
        }
        shown.sort();
        return shown;
    }
    void settleDown() {
        QTest::qWait(120);
        const bool settled = QTest::qWaitFor(
            [this] {
                for (QObject *o : m_window->findChildren<QObject *>()) {
                    if (o->inherits("QQuickPopup") && o->property("visible").toBool() &&
                        !o->property("opened").toBool())
                        return false;
                }
                return !navigator()->property("busy").toBool();
            },
            2000);
        // What the caller compares next fails on its own; this says why.
        if (!settled) qWarning("a popup or the navigator was still moving after 2 s");
    }
    // The screen under test shown, nothing over it.
    void backToScreen() {
        homeTabProvider().setTab(m_tab);
        QTRY_VERIFY(item(QStringLiteral("homeTabs")));
        if (m_subTab >= 0) {
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY((tabs = item(QStringLiteral("financeTabs"))));
            tabs->setProperty("currentIndex", m_subTab);
        }
        settleDown();
    }
    void undo() {
        for (int i = 0;
             i < 4 && (popupRegistryProvider().openCount() > 0 || !shownPopups().isEmpty()); ++i) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            settleDown();
        }
        popupRegistryProvider().closeAll();
        for (int i = 0; i < 4 && depth() > m_depth; ++i) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            settleDown();
        }
        backToScreen();
    }
    // Stop i reached by Tab from the one before it (the first focused as it was).
    QQuickItem *reachByTab(const QList<TabWalk::Stop>& stops, qsizetype i) {
        const auto alive = [](const TabWalk::Stop& stop) -> QQuickItem * {
            return stop.item && stop.is(stop.item) && stop.item->isVisible() ? stop.item.data()
                                                                             : nullptr;
        };
        // A list rebuilt its rows meanwhile: the same place in it.
        const auto again = [&](qsizetype j) -> QQuickItem * {
            if (QQuickItem *same = alive(stops[j])) return same;
            qsizetype nth = 0;
            for (qsizetype k = 0; k < j; ++k)
                nth += stops[k].path == stops[j].path && stops[k].row == stops[j].row;
            QList<QQuickItem *> like;
            std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
                if (!at->isVisible()) return;
                if (at->activeFocusOnTab() && TabWalk::rowIndex(at) == stops[j].row &&
                    itemPath(at) == stops[j].path)
                    like.append(at);
                for (QQuickItem *child : at->childItems()) look(child);
            };
            look(m_window->contentItem());
            return like.value(nth);
        };
        QQuickItem *self = again(i);
        QQuickItem *before = i > 0 ? again(i - 1) : nullptr;
        if (before) {
            before->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(m_window, Qt::Key_Tab);
        } else if (self) {
            self->forceActiveFocus(Qt::TabFocusReason);
        }
        QQuickItem *at = m_window->activeFocusItem();
        return at && self && at == self ? at : nullptr;
    }
    // What act did, in words: the page pushed, the popups opened, the tab
    // shown, the toggle, the signals of the stop; then undone.
    QString outcomeOf(QQuickItem *stop, const std::function<void()>& act) {
        const int depth0 = depth();
        const QStringList popups0 = shownPopups();
        const int tab0 = homeTabProvider().tab();
        QQuickItem *tabs = item(QStringLiteral("financeTabs"));
        const int sub0 = tabs ? tabs->property("currentIndex").toInt() : -1;
        const QVariant checked0 = stop->property("checked");
        // What folds open, a card or section around the stop.
        QPointer<QQuickItem> folding;
        for (QQuickItem *up = stop; up && !folding; up = up->parentItem()) {
            if (up->property("expanded").isValid()) folding = up;
        }
        const QVariant expanded0 = folding ? folding->property("expanded") : QVariant();
        QPointer<QQuickItem> guard(stop);
        QHash<QByteArray, int> fired;
        QList<QMetaObject::Connection> connections;
        const QMetaObject *meta = stop->metaObject();
        for (int m = 0; m < meta->methodCount(); ++m) {
            const QMetaMethod method = meta->method(m);
            if (method.methodType() != QMetaMethod::Signal ||
                !actionSignals().contains(method.name()))
                continue;
            const QByteArray name = method.name();
            // Any signature: counted through a lambda-less slot of a helper.
            auto *counter = new SignalCounter(name, &fired, this);
            connections.append(QObject::connect(
                stop, method, counter,
                counter->metaObject()->method(counter->metaObject()->indexOfSlot("hit()"))));
        }
        act();
        settleDown();
        QStringList parts;
        if (depth() > depth0) {
            auto *page = navigator()->property("currentItem").value<QQuickItem *>();
            parts.append(QStringLiteral("page ") + (page ? page->objectName() : QString()));
        }
        QStringList popups = shownPopups();
        for (const QString& p : popups0) popups.removeOne(p);
        if (!popups.isEmpty()) parts.append(QStringLiteral("popup ") + popups.join(u'+'));
        if (homeTabProvider().tab() != tab0)
            parts.append(QStringLiteral("tab %1").arg(homeTabProvider().tab()));
        tabs = item(QStringLiteral("financeTabs"));
        if (tabs && homeTabProvider().tab() == tab0 &&
            tabs->property("currentIndex").toInt() != sub0)
            parts.append(QStringLiteral("sub-tab %1").arg(tabs->property("currentIndex").toInt()));
        if (guard && checked0.isValid() && guard->property("checked") != checked0)
            parts.append(QStringLiteral("toggled"));
        if (folding && folding->property("expanded") != expanded0) {
            parts.append(QStringLiteral("folded"));
            folding->setProperty("expanded", expanded0);
        }
        QStringList names = fired.keys().isEmpty() ? QStringList() : QStringList();
        for (auto it = fired.cbegin(); it != fired.cend(); ++it)
            names.append(
                QStringLiteral("%1×%2").arg(QString::fromLatin1(it.key())).arg(it.value()));
        names.sort();
        if (!names.isEmpty()) parts.append(QStringLiteral("signals ") + names.join(u','));
        for (const auto& c : connections) QObject::disconnect(c);
        qDeleteAll(findChildren<SignalCounter *>());
        undo();
        return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral("; "));
    }

    // fa and en, each in the smallest window and a wide one: a small
    // window scrolls its lists as Tab goes down them.
    static void languageAndSizeRows() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"fa", "en"}) {
            for (const QSize size : {QSize(420, 700), QSize(1440, 900)})
                QTest::addRow("%s %dx%d", language, size.width(), size.height())
                    << QString::fromLatin1(language) << size;
        }
    }

    std::unique_ptr<QuickAnimations> m_animations;
};

QTEST_MAIN(TestKeyboardUse)
#include "tst_keyboard_use.moc"
