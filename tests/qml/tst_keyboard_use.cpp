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
#include "support/test_main.h"
#include "support/view_test.h"

#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace tst_keyboard_use {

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

// Whether item shows that it has the keyboard focus: a control's own ring, the
// kit's ring, or a card's border drawn wide.
bool showsFocusRing(QQuickItem *item) {
    if (!item->hasActiveFocus()) return false;
    if (item->property("visualFocus").toBool()) return true;
    if (!allOfQmlType(item, QStringLiteral("FocusRing")).isEmpty()) return true;
    auto *border = item->property("border").value<QObject *>();
    return border && border->property("width").toReal() >= 2;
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

    // The first record of an empty list, added from the keyboard through the
    // list's own button: that button is gone once the list shows the record,
    // and the focus lands on the new record's card with its ring instead of
    // the top of the window. Tab then goes on from there.
    void theFirstRecordAddedTakesTheFocusOnItsCard_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("subTab");
        QTest::addColumn<QString>("card");
        for (const char *language : {"fa", "en"}) {
            // The invoice on a page of its own, the income on a sheet.
            QTest::addRow("%s invoice", language)
                << QString::fromLatin1(language) << 0 << QStringLiteral("financeInvoiceCard");
            QTest::addRow("%s income", language)
                << QString::fromLatin1(language) << 1 << QStringLiteral("incomeListTile");
            QTest::addRow("%s expense", language)
                << QString::fromLatin1(language) << 2 << QStringLiteral("expenseListTile");
            // A list whose rules card stands nearer the button than the new row;
            // it shows the entry only once the sheet has gone.
            QTest::addRow("%s ledger entry", language)
                << QString::fromLatin1(language) << 4 << QStringLiteral("ledgerTile");
            // A page pushed over the More tab; its cards are named by their note.
            QTest::addRow("%s note", language)
                << QString::fromLatin1(language) << -1 << QStringLiteral("note-");
        }
    }
    void theFirstRecordAddedTakesTheFocusOnItsCard() {
        QFETCH(QString, language);
        QFETCH(int, subTab);
        QFETCH(QString, card);
        useLanguage(language);
        givenSignedInApp();
        const bool note = subTab < 0;
        if (note) {
            QVERIFY(mountOnMorePage({1440, 900}, QStringLiteral("openNotes"),
                                    QStringLiteral("notesScreen")));
        } else {
            QVERIFY(showApp({1440, 900}));
            homeTabProvider().setTab(HomeTab::Finance);
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY((tabs = item(QStringLiteral("financeTabs"))));
            tabs->setProperty("currentIndex", subTab);
        }
        const int pages = depth();
        const QString empty = note          ? QStringLiteral("notesEmpty")
                              : subTab == 4 ? QStringLiteral("ledgerEmptyState")
                                            : QStringLiteral("financeEmpty");
        QTRY_VERIFY(findVisible(item(empty), QStringLiteral("emptyAction")));
        settleDown();
        // Reached by Tab, on the page shown.
        QVERIFY(tabTo(QStringLiteral("emptyAction")));
        QVERIFY2(TabWalk::unseen(m_window->activeFocusItem(), m_window).isEmpty(),
                 qPrintable(itemPath(m_window->activeFocusItem())));
        QTest::keyClick(m_window, Qt::Key_Return);
        if (subTab == 0) {
            QTRY_COMPARE(depth(), 2);
            settleDown();
            // An item, through its sheet: a name, then the price and Return.
            QVERIFY(tabTo(QStringLiteral("emptyAddItemButton")));
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
            settleDown();
            typeText(m_window, QStringLiteral("Logo"));
            QTest::keyClick(m_window, Qt::Key_Tab);
            QTest::keyClick(m_window, Qt::Key_Tab);
            typeText(m_window, QStringLiteral("2500"));
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
            settleDown();
            // The page's own save button, by Tab.
            QVERIFY(tabTo(QStringLiteral("invoiceSaveButton")));
            QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_COMPARE(depth(), 1);
        } else {
            // The amount typed, then Return in it (a ledger entry's or a
            // note's title first, and Return from it to the amount; an
            // expense's note after the amount, left empty).
            QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
            settleDown();
            if (subTab == 4 || note) {
                typeText(m_window, QStringLiteral("Rent"));
                QTest::keyClick(m_window, Qt::Key_Return);
            }
            if (!note) {
                typeText(m_window, QStringLiteral("500"));
                QTest::keyClick(m_window, Qt::Key_Return);
            }
            if (subTab == 2) QTest::keyClick(m_window, Qt::Key_Return);
            QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        }
        settleDown();
        // The cards shown, whose names start with the card's.
        const auto cardsShown = [this, card] {
            QList<QQuickItem *> found;
            std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
                if (!at->isVisible()) return;
                if (at->objectName().startsWith(card) && at->activeFocusOnTab()) found.append(at);
                for (QQuickItem *child : at->childItems()) look(child);
            };
            look(m_window->contentItem());
            return found;
        };
        QList<QQuickItem *> cards;
        QTRY_COMPARE((cards = cardsShown()).size(), 1);
        QTRY_COMPARE(m_window->activeFocusItem(), cards[0]);
        QTRY_VERIFY(showsFocusRing(cards[0]));
        QVERIFY2(TabWalk::unseen(cards[0], m_window).isEmpty(), qPrintable(itemPath(cards[0])));
        // Nothing else came of it: no second record, no page or sheet left.
        QCOMPARE(depth(), pages);
        QCOMPARE(popupRegistryProvider().openCount(), 0);
        QVERIFY(!findVisible(m_window->contentItem(), empty));
        TabWalk walk(m_window);
        QVERIFY2(walk.walk(), qPrintable(walk.findings().join(u'\n')));
        QVERIFY2(walk.findings().isEmpty(), qPrintable(walk.findings().join(u'\n')));
        QVERIFY(takeWarnings().isEmpty());
    }

    // Return in a sheet's one-line field that does not take it itself goes
    // to the next field; in the last it saves, once. A field's own Return
    // (the checklist's "add") comes first and leaves the sheet open.
    void returnGoesFieldToFieldAndSavesFromTheLast_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("kind");
        for (const char *language : {"fa", "en"}) {
            for (const char *kind : {"ledger entry", "note", "checklist"})
                QTest::addRow("%s %s", language, kind)
                    << QString::fromLatin1(language) << QString::fromLatin1(kind);
        }
    }
    void returnGoesFieldToFieldAndSavesFromTheLast() {
        QFETCH(QString, language);
        QFETCH(QString, kind);
        useLanguage(language);
        givenSeededAccount(language);
        const QString title = QStringLiteral("Zebra ") + kind;
        QQuickItem *opener = nullptr;
        if (kind == QLatin1String("note")) {
            QVERIFY(mountOnMorePage({1440, 900}, QStringLiteral("openNotes"),
                                    QStringLiteral("notesScreen")));
            QTRY_VERIFY((opener = item(QStringLiteral("notesFab"))));
        } else if (kind == QLatin1String("ledger entry")) {
            QVERIFY(showApp({1440, 900}));
            homeTabProvider().setTab(HomeTab::Finance);
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY((tabs = item(QStringLiteral("financeTabs"))));
            tabs->setProperty("currentIndex", int(FinanceTab::Ledger));
            QTRY_VERIFY((opener = item(QStringLiteral("financeFab"))));
        } else {
            QVERIFY(showApp({1440, 900}));
            homeTabProvider().setTab(HomeTab::Tasks);
            QTRY_VERIFY((opener = item(QStringLiteral("task-") + m_account.tasks[0].uuid)));
        }
        settleDown();
        opener->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        settleDown();
        const auto focusedName = [this] {
            QQuickItem *at = m_window->activeFocusItem();
            return at ? at->objectName() : QString();
        };
        if (kind == QLatin1String("checklist")) {
            QQuickItem *form =
                allOfQmlType(m_window->contentItem(), QStringLiteral("TaskFormSheet")).value(0);
            QVERIFY(form);
            auto *formState = form->property("formState").value<QObject *>();
            formState->setProperty("overview", false);
            QQuickItem *input = nullptr;
            for (int tab = 0; tab < 3 && !input; ++tab) {
                formState->setProperty("selectedTab", tab);
                QTest::qWait(100);
                input = item(QStringLiteral("checklistInput"));
            }
            QVERIFY(input);
            input->forceActiveFocus(Qt::TabFocusReason);
            typeText(m_window, title);
            QTest::keyClick(m_window, Qt::Key_Return);
            // Added to the list, the sheet still open, the field ready for more.
            QTRY_VERIFY(showsText(form, title));
            settleDown();
            QCOMPARE(popupRegistryProvider().openCount(), 1);
            QCOMPARE(focusedName(), QStringLiteral("checklistInput"));
            QVERIFY(takeWarnings().isEmpty());
            return;
        }
        const QString first = kind == QLatin1String("note") ? QStringLiteral("noteTitleField")
                                                            : QStringLiteral("ledgerEntryTitle");
        item(first)->forceActiveFocus(Qt::TabFocusReason);
        typeText(m_window, title);
        if (kind == QLatin1String("ledger entry")) {
            QTest::keyClick(m_window, Qt::Key_Return);
            // On to the amount; nothing saved yet.
            QCOMPARE(focusedName(), QStringLiteral("ledgerEntryAmount"));
            QCOMPARE(popupRegistryProvider().openCount(), 1);
            typeText(m_window, QStringLiteral("1200"));
        }
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        settleDown();
        // Saved once: one row shows it.
        QList<QQuickItem *> shown;
        std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
            if (!at->isVisible()) return;
            if (at->property("text").toString() == title) shown.append(at);
            for (QQuickItem *child : at->childItems()) look(child);
        };
        QTRY_VERIFY((shown.clear(), look(m_window->contentItem()), shown.size() == 1));
        QVERIFY(takeWarnings().isEmpty());
    }

    // The keyboard focus does not stay under an open sheet: a screen that
    // takes it while one is up (as the home screen does as it loads behind a
    // prompt shown at sign-in) gives it back to the sheet, so that Return and
    // Escape reach the sheet and nothing under it acts.
    void theFocusDoesNotStayUnderAnOpenSheet() {
        QQuickItem *button = nullptr;
        QQuickItem *sheet = nullptr;
        openNewTaskSheetByReturn(QStringLiteral("fa"), &button, &sheet);
        if (QTest::currentTestFailed()) return;
        QQuickItem *under = item(QStringLiteral("dashboardStartTimer"));
        QVERIFY(under);
        under->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(m_window->activeFocusItem() &&
                    sheet->isAncestorOf(m_window->activeFocusItem()));
        // Tab walks the sheet alone; Escape closes it and nothing else opened.
        TabWalk walk(m_window);
        walk.walk();
        QVERIFY2(walk.findings().isEmpty(), qPrintable(walk.findings().join(u'\n')));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        settleDown();
        QCOMPARE(shownPopups(), QStringList());
        QTRY_COMPARE(m_window->activeFocusItem(), button);
        QVERIFY(takeWarnings().isEmpty());
    }

    // A sheet that closes while another opened over it is still up leaves
    // the focus in the one still open, not on its opener under it.
    void aSheetClosedUnderAnotherLeavesTheFocusInTheOther() {
        QQuickItem *button = nullptr;
        QQuickItem *lower = nullptr;
        openNewTaskSheetByReturn(QStringLiteral("en"), &button, &lower);
        if (QTest::currentTestFailed()) return;
        // A second sheet, opened over it as a prompt of the app's own would.
        item(QStringLiteral("dashboardStartTimer"))->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(lower->isAncestorOf(m_window->activeFocusItem()));
        QObject *lowerPopup = nullptr;
        for (QObject *o : m_window->findChildren<QObject *>()) {
            if (!o->inherits("QQuickPopup") || !o->property("visible").toBool()) continue;
            auto *content = o->property("contentItem").value<QQuickItem *>();
            if (content && content->parentItem() == lower) lowerPopup = o;
        }
        QQuickItem *opener = nullptr;
        QTRY_VERIFY((opener = item(QStringLiteral("taskProjectPicker"))));
        opener->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 2);
        settleDown();
        QQuickItem *upper = AccessibilityWalk::topModalPopup(m_window);
        QVERIFY(upper && upper != lower);
        // The lower one closes by itself.
        QVERIFY(lowerPopup);
        QMetaObject::invokeMethod(lowerPopup, "close");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        settleDown();
        QQuickItem *at = m_window->activeFocusItem();
        QVERIFY(at);
        QVERIFY2(upper->isAncestorOf(at), qPrintable(itemPath(at)));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        QVERIFY(takeWarnings().isEmpty());
    }

    // Every stop of each screen, reached by Tab, does on Return what it does
    // on Space and on a tap: the same page, sheet, tab or toggle.
    void returnSpaceAndATapActAlikeOnEveryStop_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("subTab");
        // The tasks screen's view, or -1.
        QTest::addColumn<int>("view");
        // What opens the page or sheet under test from the screen, by
        // Return on it (a "task-" card is the seeded account's first task's).
        QTest::addColumn<QString>("opener");
        // Each screen in one language: what a key does is alike in both.
        const QString fa = QStringLiteral("fa");
        const QString en = QStringLiteral("en");
        const int tasks = int(HomeTab::Tasks);
        const int finance = int(HomeTab::Finance);
        QTest::newRow("fa dashboard") << fa << int(HomeTab::Dashboard) << -1 << -1 << QString();
        QTest::newRow("en invoices") << en << finance << 0 << -1 << QString();
        QTest::newRow("fa incomes") << fa << finance << 1 << -1 << QString();
        QTest::newRow("en expenses") << en << finance << 2 << -1 << QString();
        QTest::newRow("fa ledger") << fa << finance << 4 << -1 << QString();
        QTest::newRow("en more") << en << int(HomeTab::More) << -1 << -1 << QString();
        QTest::newRow("fa tasks today") << fa << tasks << -1 << int(TasksView::Today) << QString();
        QTest::newRow("en tasks board") << en << tasks << -1 << int(TasksView::Board) << QString();
        QTest::newRow("fa tasks all") << fa << tasks << -1 << int(TasksView::All) << QString();
        QTest::newRow("en projects") << en << int(HomeTab::Projects) << -1 << -1 << QString();
        // Pushed pages.
        QTest::newRow("fa project page")
            << fa << int(HomeTab::Projects) << -1 << -1 << QStringLiteral("projectCard");
        QTest::newRow("en invoice page")
            << en << finance << 0 << -1 << QStringLiteral("financeInvoiceCard");
        // Sheets.
        QTest::newRow("en task sheet")
            << en << tasks << -1 << int(TasksView::All) << QStringLiteral("task-");
        QTest::newRow("fa income sheet")
            << fa << finance << 1 << -1 << QStringLiteral("incomeListTile");
    }
    void returnSpaceAndATapActAlikeOnEveryStop() {
        QFETCH(QString, language);
        QFETCH(int, tab);
        QFETCH(int, subTab);
        QFETCH(int, view);
        QFETCH(QString, opener);
        useLanguage(language);
        givenSeededAccount(language);
        QVERIFY(showApp({1440, 900}));
        m_tab = tab;
        m_subTab = subTab;
        m_view = view;
        m_opener = opener == QLatin1String("task-") ? opener + m_account.tasks[0].uuid : opener;
        m_depth = 1;
        m_popups = 0;
        backToScreen();
        if (!m_opener.isEmpty()) {
            // What the opener opened is the screen from now on.
            QTRY_VERIFY(depth() > 1 || popupRegistryProvider().openCount() > 0);
            m_depth = depth();
            m_popups = popupRegistryProvider().openCount();
            m_tabBars.clear();
            for (QQuickItem *bar : tabBars())
                m_tabBars.append(bar->property("currentIndex").toInt());
        }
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
    // The seeded app in `language` with the dashboard's "new task" sheet
    // opened by Return on its button: the button and the sheet.
    void openNewTaskSheetByReturn(const QString& language, QQuickItem **button,
                                  QQuickItem **sheet) {
        givenSeededAccount(language);
        QVERIFY(showApp({1440, 900}));
        QTRY_VERIFY((*button = item(QStringLiteral("dashboardNewTask"))));
        (*button)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        settleDown();
        *sheet = AccessibilityWalk::topModalPopup(m_window);
        QVERIFY(*sheet);
    }

    int m_tab = 0;
    int m_subTab = -1;
    int m_view = -1;
    // The page or sheet under test is opened by Return on this, when given.
    QString m_opener;
    int m_depth = 1;
    int m_popups = 0;
    // The tab each tab bar of the page under test showed, in tabBars() order.
    QList<int> m_tabBars;

    [[nodiscard]] QQuickItem *navigator() const {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    [[nodiscard]] int depth() const { return navigator()->property("depth").toInt(); }
    // The shown tab bars of the window, depth first.
    [[nodiscard]] QList<QQuickItem *> tabBars() const {
        QList<QQuickItem *> bars;
        std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
            if (!at->isVisible()) return;
            if (at->inherits("QQuickTabBar")) bars.append(at);
            for (QQuickItem *child : at->childItems()) look(child);
        };
        look(m_window->contentItem());
        return bars;
    }
    // Presses Tab until the stop of this name has the focus; false when Tab
    // never reaches it.
    bool tabTo(const QString& name) {
        for (int i = 0; i < 80; ++i) {
            QQuickItem *at = m_window->activeFocusItem();
            if (at && at->objectName() == name) return true;
            QTest::keyClick(m_window, Qt::Key_Tab);
        }
        return false;
    }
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
        // The page under test still shown: only what lay over it was undone,
        // and the tab of its own chosen meanwhile goes back.
        if (m_depth > 1 && depth() >= m_depth) {
            const QList<QQuickItem *> bars = tabBars();
            for (qsizetype i = 0; i < bars.size() && i < m_tabBars.size(); ++i)
                bars[i]->setProperty("currentIndex", m_tabBars[i]);
            settleDown();
            reopenUnderTest();
            return;
        }
        homeTabProvider().setTab(m_tab);
        QTRY_VERIFY(item(QStringLiteral("homeTabs")));
        if (m_subTab >= 0) {
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY((tabs = item(QStringLiteral("financeTabs"))));
            tabs->setProperty("currentIndex", m_subTab);
        }
        if (m_view >= 0) tasksViewProvider().setView(TasksView(m_view));
        settleDown();
        reopenUnderTest();
    }
    // The page or sheet under test opened again where an action closed it.
    void reopenUnderTest() {
        if (m_opener.isEmpty() ||
            (depth() >= m_depth && popupRegistryProvider().openCount() >= m_popups &&
             (depth() > 1 || popupRegistryProvider().openCount() > 0)))
            return;
        QQuickItem *opener = nullptr;
        QTRY_VERIFY((opener = item(m_opener)));
        opener->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window, Qt::Key_Return);
        settleDown();
    }
    void undo() {
        for (int i = 0; i < 4 && (popupRegistryProvider().openCount() > m_popups ||
                                  shownPopups().size() > m_popups);
             ++i) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            settleDown();
        }
        if (popupRegistryProvider().openCount() > m_popups) popupRegistryProvider().closeAll();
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
        QStringList closed = popups0;
        for (const QString& p : popups) closed.removeOne(p);
        for (const QString& p : popups0) popups.removeOne(p);
        if (!popups.isEmpty()) parts.append(QStringLiteral("popup ") + popups.join(u'+'));
        if (!closed.isEmpty()) parts.append(QStringLiteral("closed ") + closed.join(u'+'));
        if (depth() < depth0) parts.append(QStringLiteral("back"));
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

KORVALT_TEST_MAIN(TestKeyboardUse)

}  // namespace tst_keyboard_use
#include "tst_keyboard_use.moc"
