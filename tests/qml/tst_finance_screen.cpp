/*
 * Shows the whole finance screen in a window and tests its tabs, filter card, invoice list, chart
 * and add button with mouse, wheel and key events. init() pins the clock to kNow, opens a store,
 * fills it with seed() and then builds the window in English; a test that needs another language
 * or more records calls showWindow() again. Pages in the pager share object names, so the helpers
 * tell the page in view by its place in the window. Waits for slides and for the double click
 * interval are part of how the tests work, as an early click would land elsewhere or be taken for
 * a second one.
 */
#include "core/accounts/finance_filter.h"
#include "core/l10n/localization.h"
#include "core/providers/home_navigation.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/scroll_into_view.h"
#include "core/widgets/snack_host.h"
#include "features/finance/finance_summary.h"
#include "support/finance_records.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include <memory>

namespace tst_finance_screen {

namespace {

// The screen fills the window without a margin, so the page in view starts at scene x 0 and its
// search and cards at 16. Several tests find the current page by these two numbers.
const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

ApplicationWindow {
    width: 720
    height: 1000
    visible: true
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    FinanceScreen { anchors.fill: parent }
    SnackLayer {}
}
)";

// The dates of the seed are counted from this moment: 6 days back is 5 March, 35 days back 4
// February and 70 days back 31 December 2025.
const QDateTime kNow(QDate(2026, 3, 11), QTime(12, 0));

Client client(int n, const QString& name, const QString& phone = {}) {
    Client c;
    c.uuid = uuidOf(n);
    c.name = name;
    c.phone = phone;
    return c;
}

// Invoices, incomes over four months and expenses, as a working month looks.
void seed() {
    clientsRepoProvider().save(
        client(1, QStringLiteral("Ali Rezaei"), QStringLiteral("09121234567")));
    clientsRepoProvider().save(client(2, QStringLiteral("Sara Studio")));
    // The statuses are set by hand and have to agree with the payments below: invoice 10 got
    // 5,000,000 of 12,500,000 and is partial, invoice 12 got all of its 2,000,000 and is paid,
    // invoice 11 got nothing and is sent.
    Invoice a = testInvoice(10, 12'500'000, InvoiceStatus::partial, 1);
    // Due on 5 March, so this invoice is overdue at kNow, while the next one has until 23 March.
    a.dueDate = kNow.addDays(-6);
    Invoice b = testInvoice(11, 4'800'000, InvoiceStatus::sent, 2);
    b.issueDate = kNow.addDays(-2);
    b.dueDate = kNow.addDays(12);
    Invoice c = testInvoice(12, 2'000'000, InvoiceStatus::paid, 2);
    c.issueDate = kNow.addDays(-40);
    for (const Invoice& i : {a, b, c}) invoicesRepoProvider().save(i);
    paymentRecordsRepoProvider().save(testPayment(20, 10, 5'000'000, kNow.addDays(-3)));
    paymentRecordsRepoProvider().save(testPayment(21, 12, 2'000'000, kNow.addDays(-35)));
    // This payment and the next carry 0 in place of an invoice number; the two before them name
    // invoices 10 and 12.
    paymentRecordsRepoProvider().save(testPayment(22, 0, 900'000, kNow.addDays(-70)));
    paymentRecordsRepoProvider().save(testPayment(23, 0, 3'200'000, kNow.addDays(-100)));
    Expense e;
    e.uuid = uuidOf(30);
    e.amount = 450'000;
    e.date = kNow.addDays(-1);
    e.category = ExpenseCategory::software;
    e.note = QStringLiteral("Design tools");
    expensesRepoProvider().save(e);
}

}  // namespace

// Each test starts from the seeded store and a new window, so none builds on what another left
// behind, and a test can be run alone.
class TestFinanceScreen : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stripAndPagesFollowEachOther();
    void aTabFarOffShowsAtOnceAndOneBesideSlidesIn();
    void addButtonIsAbsentOnlyOnTheSummary();
    void heldDragOnTheChartMovesTheSelectionNotThePage();
    void theFilterCardStaysOpenAndInPlaceThroughFilterChanges();
    void theFilterCardOpensFromTheKeyboard();
    void tabGoesDownTheInvoicesAfterTheListRefreshes();
    void aDayTappedInTheDatePickerReachesNothingUnderTheSheet();
    void anInvoiceCardsDeleteGoesOnlyOnceConfirmed();
    void aFocusedInvoiceCardOpensOnEnterAsOnSpace_data();
    void aFocusedInvoiceCardOpensOnEnterAsOnSpace();
    void anEmptyTabsActionOpensItsForm();
    void looksRightInBothDirections_data();
    void looksRightInBothDirections();
    void theAddButtonStandsClearOfTheInvoiceTotals_data();
    void theAddButtonStandsClearOfTheInvoiceTotals();
    void theTabStripSpansTheCards_data();
    void theTabStripSpansTheCards();
    void theShownTabStaysThroughResizes_data();
    void theShownTabStaysThroughResizes();
    void theInvoicesListStaysWhereTheUserLeftIt();

  private:
    void showWindow();
    QQuickItem *root() { return m_window->contentItem(); }
    // Looked up at each call, because showWindow() replaces the whole item tree and a kept pointer
    // would outlive its window.
    QQuickItem *pages() { return findAny(root(), QStringLiteral("financePages")); }
    int pageIndex() { return pages()->property("currentIndex").toInt(); }
    void grab(const QString& name);
    // The invoices list once its page has slid into place.
    void showInvoicesList(QQuickItem *& list);
    // The same, and its filter card unfolded.
    void unfoldInvoicesFilterCard(QQuickItem *& list, QQuickItem *& card);

    std::unique_ptr<StoreFixture> m_store;
    QQmlEngine m_engine;
    // Declared after the engine and so destroyed before it, as the window's QML runs in that
    // engine.
    std::unique_ptr<QQuickWindow> m_window;
};

void TestFinanceScreen::initTestCase() {
    prepareViews();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    // Fixes the system locale as Formats sees it, so that the results don't change with the
    // settings of the machine.
    Formats::setSystemLocale(QLocale(QStringLiteral("en_US")));
}

void TestFinanceScreen::init() {
    useLanguage(QStringLiteral("en"));
    // Pinned before the seed and the window, so that a screen which counts its periods from today
    // finds the seeded dates where they are meant to be.
    DeviceClock::setSourceForTesting([] { return kNow; });
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    seed();
    showWindow();
}

// Replaces the window made by init() when a test has changed the language or the records. Item
// pointers taken before the call are dead after it.
void TestFinanceScreen::showWindow() {
    m_window.reset();
    QString error;
    m_window.reset(showQmlWindow(
        &m_engine, kWindowQml, QUrl(QStringLiteral("qrc:/tst_finance_screen/Window.qml")), &error));
    QVERIFY2(m_window, qPrintable(error));
}

void TestFinanceScreen::cleanup() {
    popupRegistryProvider().closeAll();
    snackHostProvider().dismiss(snackHostProvider().toastId());
    QTest::qWait(20);
    m_window.reset();
    // An empty source takes the pinned time away again, after the window that may read the clock
    // is gone.
    DeviceClock::setSourceForTesting({});
    Providers::resetForTesting();
    m_store.reset();
}

void TestFinanceScreen::grab(const QString& name) {
    const QString dir = qEnvironmentVariable("KORVALT_GRAB_DIR");
    if (dir.isEmpty()) return;
    // Long enough for slides and fades to end; it is spent only when a folder for the pictures is
    // set.
    QTest::qWait(1200);
    m_window->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Hands the list back through a reference because QVERIFY and its kin return without a value, so a
// function that uses them has to be void. Callers check currentTestFailed() before they use the
// list.
void TestFinanceScreen::showInvoicesList(QQuickItem *& list) {
    pages()->setProperty("currentIndex", int(FinanceTab::Invoices));
    // The search is repeated inside the condition until a list stands at x 0. During a slide the
    // lists lie off to the side and null is returned, which keeps the wait going; the last result
    // stays in the caller's pointer.
    QTRY_VERIFY((list = [this]() -> QQuickItem * {
        for (QQuickItem *l : allVisible(root(), QStringLiteral("financeList"))) {
            if (qRound(l->mapToScene({0, 0}).x()) == 0) return l;
        }
        return nullptr;
    }()));
}

void TestFinanceScreen::unfoldInvoicesFilterCard(QQuickItem *& list, QQuickItem *& card) {
    showInvoicesList(list);
    if (QTest::currentTestFailed()) return;
    card = findVisible(list, QStringLiteral("financeFilterBar"));
    QVERIFY(card);
    // The header is a toggle, so this expects a folded card, as a new window has it.
    clickItem(m_window.get(), findVisible(card, QStringLiteral("filterHeader")));
    QTRY_VERIFY(findVisible(card, QStringLiteral("filterBody")));
}

// Tab goes from the search to the filter card's header, which shows its ring,
// Space unfolds the filters there and Tab goes on to their chips.
void TestFinanceScreen::theFilterCardOpensFromTheKeyboard() {
    QQuickItem *list = nullptr;
    showInvoicesList(list);
    if (QTest::currentTestFailed()) return;
    QQuickItem *card = findVisible(list, QStringLiteral("financeFilterBar"));
    // The search lies beside the list on the same page and not in it. Starting from the list's
    // parent keeps the search of another page out.
    QQuickItem *search = findVisible(list->parentItem(), QStringLiteral("financeSearch"));
    QVERIFY(card && search);
    clickItem(m_window.get(), search);
    // The focus goes to the text input inside the search field, not to the item that carries the
    // object name, so it is recognised by its class.
    QTRY_VERIFY(m_window->activeFocusItem() &&
                m_window->activeFocusItem()->inherits("QQuickTextInput"));
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QQuickItem *header = findVisible(card, QStringLiteral("filterHeader"));
    QTRY_COMPARE(m_window->activeFocusItem(), header);
    // Focus alone must not unfold the card; that is left to the key press that follows.
    QVERIFY(!findVisible(card, QStringLiteral("filterBody")));
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(findVisible(card, QStringLiteral("filterBody")));
    // The selected period chip next, its ring apart from its selected look.
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QQuickItem *chip = m_window->activeFocusItem();
    QVERIFY(chip && chip->objectName().startsWith(QLatin1String("periodChip")));
    QVERIFY(chip->property("selected").toBool());
    QVERIFY(findVisible(chip, QStringLiteral("chipFocusRing")));
    // Going back must land on the header again, where Return folds the card just as Space unfolded
    // it.
    QTest::keyClick(m_window.get(), Qt::Key_Backtab);
    QTRY_COMPARE(m_window->activeFocusItem(), header);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY(!findVisible(card, QStringLiteral("filterBody")));
}

// The list reuses its rows: after a search narrows it and is cleared again,
// Tab still reaches the invoice cards from the top down.
void TestFinanceScreen::tabGoesDownTheInvoicesAfterTheListRefreshes() {
    QQuickItem *list = nullptr;
    showInvoicesList(list);
    if (QTest::currentTestFailed()) return;
    QQuickItem *search = findVisible(list->parentItem(), QStringLiteral("financeSearch"));
    QVERIFY(search);
    clickItem(m_window.get(), search);
    QTRY_VERIFY(m_window->activeFocusItem() &&
                m_window->activeFocusItem()->inherits("QQuickTextInput"));
    const int rows = list->property("count").toInt();
    for (const char key : {'A', 'l', 'i'}) QTest::keyClick(m_window.get(), key);
    // Without this wait the count could still be the old one when the letters are deleted, and the
    // next check would pass before the list had refreshed at all.
    QTRY_VERIFY(list->property("count").toInt() < rows);
    for (int i = 0; i < 3; ++i) QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    QTRY_COMPARE(list->property("count").toInt(), rows);

    QList<qreal> reached;
    for (int i = 0; i < 30 && reached.size() < 3; ++i) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        // The focus may sit on something inside a card, so the walk goes up through the parents
        // until it meets the card or runs out of items.
        for (QQuickItem *f = m_window->activeFocusItem(); f; f = f->parentItem()) {
            if (f->objectName() == QLatin1String("financeInvoiceCard")) {
                reached << f->mapToScene({0, 0}).y();
                break;
            }
        }
    }
    QCOMPARE(reached.size(), 3);
    // Equal heights count as sorted, so two focus stops in the same card are no failure; a step to
    // a higher card is.
    QVERIFY2(std::is_sorted(reached.cbegin(), reached.cend()), "Tab went up the list");
}

void TestFinanceScreen::stripAndPagesFollowEachOther() {
    QQuickItem *strip = findVisible(root(), QStringLiteral("financeTabs"));
    QVERIFY(strip && pages());
    // The link is tested both ways: first the strip moves the pages to 2, then the pages move the
    // strip to 1.
    strip->setProperty("currentIndex", 2);
    QTRY_COMPARE(pageIndex(), 2);
    pages()->setProperty("currentIndex", 1);
    QTRY_COMPARE(strip->property("currentIndex").toInt(), 1);

    // A request while the tab strip shows another sub-tab.
    HomeNav::toFinance(FinanceTab::Summary);
    QTRY_COMPARE(pageIndex(), 3);
    QCOMPARE(strip->property("currentIndex").toInt(), 3);
    // The request is used up once it is followed; left standing, it could pull the user back to
    // the summary later.
    QVERIFY(!financeTabRequestProvider().hasRequest());
}

void TestFinanceScreen::aTabFarOffShowsAtOnceAndOneBesideSlidesIn() {
    QQuickItem *strip = findVisible(root(), QStringLiteral("financeTabs"));
    QVERIFY(strip && pages());
    // Which pages each frame drew.
    QSet<int> drawn;
    bool together = false;
    // With a threaded render loop this signal comes from the render thread. Naming this as the
    // context brings the lambda to the test's own thread, where the items may be read.
    connect(m_window.get(), &QQuickWindow::frameSwapped, this, [&] {
        int shown = 0;
        for (int i = 0; i < FinanceTab::kCount; ++i) {
            QQuickItem *page = nullptr;
            QMetaObject::invokeMethod(pages(), "itemAt", Q_RETURN_ARG(QQuickItem *, page),
                                      Q_ARG(int, i));
            if (page && page->isVisible()) {
                drawn.insert(i);
                ++shown;
            }
        }
        // Once two pages were seen in one frame this stays true, so a single frame of a slide is
        // enough.
        together = together || shown > 1;
    });
    const auto tapTab = [&](int tab) {
        QQuickItem *button = nullptr;
        QMetaObject::invokeMethod(strip, "itemAt", Q_RETURN_ARG(QQuickItem *, button),
                                  Q_ARG(int, tab));
        QVERIFY(button);
        clickItem(m_window.get(), button);
        QTRY_COMPARE(pageIndex(), tab);
        // Keeps drawing frames for half a second, so that a slide is recorded to its end before
        // the set of pages is judged.
        QTest::qWait(500);
    };
    drawn.clear();
    tapTab(FinanceTab::Ledger);
    // No page between drawn, nor the ledger beside the invoices.
    drawn.remove(FinanceTab::Invoices);
    QCOMPARE(drawn, QSet<int>{FinanceTab::Ledger});
    QVERIFY(!together);
    drawn.clear();
    tapTab(FinanceTab::Summary);
    // The ledger and the summary are neighbours, so here a slide is wanted: both are drawn, and in
    // at least one frame together. The flag needs no reset, as the check above has just shown it
    // to be false.
    QCOMPARE(drawn, (QSet<int>{FinanceTab::Summary, FinanceTab::Ledger}));
    QVERIFY(together);
}

void TestFinanceScreen::addButtonIsAbsentOnlyOnTheSummary() {
    for (int tab = 0; tab < FinanceTab::kCount; ++tab) {
        pages()->setProperty("currentIndex", tab);
        // findVisible() gives null for a button that is absent, so as a bool it can be compared
        // with the rule itself: true on the other tabs, false on the summary.
        QTRY_COMPARE(bool(findVisible(root(), QStringLiteral("financeFab"))),
                     tab != FinanceTab::Summary);
    }
}

void TestFinanceScreen::theFilterCardStaysOpenAndInPlaceThroughFilterChanges() {
    QQuickItem *list = nullptr;
    QQuickItem *card = nullptr;
    unfoldInvoicesFilterCard(list, card);
    if (QTest::currentTestFailed()) return;
    // Taken after the card is unfolded, so the comparison at the end sees just the scrolling
    // caused by the filter changes.
    const qreal contentY = list->property("contentY").toReal();

    // This chip stands for the custom period, which is why the button for the start date appears
    // after it.
    clickItem(m_window.get(), findVisible(card, QStringLiteral("periodChip3")));
    QTRY_VERIFY(findVisible(card, QStringLiteral("customStartButton")));
    // As the date picker hands back its days.
    financeFilterProvider().setCustomStart(kNow.addDays(-60));
    financeFilterProvider().setCustomEnd(kNow);
    // Taps a beat apart, so that none reads as a double click.
    for (const char *chip : {"statusChip1", "statusChip2"}) {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        clickItem(m_window.get(), findVisible(card, QString::fromLatin1(chip)));
    }
    // The second chip adds to the first and doesn't replace it, and the statuses stand in the
    // order they were tapped.
    QCOMPARE(financeFilterProvider().value().statuses,
             (QList<InvoiceStatus>{InvoiceStatus::sent, InvoiceStatus::partial}));

    // The same card, still open, where it was.
    QTest::qWait(50);
    // Compares pointers: a card built anew would look the same but would have lost its open state
    // and the focus.
    QCOMPARE(findVisible(list, QStringLiteral("financeFilterBar")), card);
    QVERIFY(card->property("expanded").toBool());
    QVERIFY(findVisible(card, QStringLiteral("customStartButton")));
    QCOMPARE(list->property("contentY").toReal(), contentY);
    grab(QStringLiteral("finance-filter-open"));
}

void TestFinanceScreen::aDayTappedInTheDatePickerReachesNothingUnderTheSheet() {
    // The day cells are the same in the fa sheet; en's dialog lies over the
    // card's pickers in this window.
    QQuickItem *list = nullptr;
    QQuickItem *card = nullptr;
    unfoldInvoicesFilterCard(list, card);
    if (QTest::currentTestFailed()) return;
    clickItem(m_window.get(), findVisible(card, QStringLiteral("periodChip3")));
    QTRY_VERIFY(findVisible(card, QStringLiteral("customStartButton")));
    // The chip was clicked just before. Without this pause the next click could be read as the
    // second half of a double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    clickItem(m_window.get(), findVisible(card, QStringLiteral("customStartButton")));
    QQuickItem *grid = nullptr;
    QTRY_VERIFY((grid = findVisible(root(), QStringLiteral("dateGrid"))));
    // The date picker is the one popup open, the number that the check after the tap is measured
    // against.
    QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
    // Once the picker is in place, a day that lies over the client or the
    // project picker of the card.
    QTest::qWait(400);
    // Keeps the tap 40 px clear of the upper edge of the grid.
    const qreal top = grid->mapToScene({0, 0}).y() + 40;
    const qreal bottom = grid->mapToScene({0, grid->height()}).y();
    // The tap proves something only where a day and a picker of the card lie over each other, so
    // the first picker whose centre falls within the grid's height is used. If neither does, the
    // test fails instead of passing for nothing.
    std::optional<QPointF> over;
    for (const char *name : {"clientPicker", "projectPicker"}) {
        QQuickItem *picker = findVisible(card, QString::fromLatin1(name));
        QVERIFY(picker);
        const QPointF at = picker->mapToScene({picker->width() / 2, picker->height() / 2});
        if (!over && at.y() > top && at.y() < bottom) over = at;
    }
    QVERIFY2(over, "no picker of the card lies under the days");

    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, over->toPoint());
    QTest::qWait(400);
    // The day was picked, and nothing beneath the picker opened.
    QCOMPARE(popupRegistryProvider().openCount(), 1);
    // The button is enabled once a day is chosen, so the tap did reach the grid. The empty client
    // and project below show that it went no further.
    QTRY_VERIFY(findVisible(root(), QStringLiteral("pickDone"))->isEnabled());
    QVERIFY(!financeFilterProvider().value().clientUuid);
    QVERIFY(!financeFilterProvider().value().projectUuid);
}

void TestFinanceScreen::heldDragOnTheChartMovesTheSelectionNotThePage() {
    pages()->setProperty("currentIndex", int(FinanceTab::Summary));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("chartTouch")));
    QQuickItem *touch = findVisible(root(), QStringLiteral("chartTouch"));
    QQuickItem *chart = findVisible(root(), QStringLiteral("financeChart"));
    auto *summary = chart->property("summary").value<FinanceSummaryPresenter *>();
    QVERIFY(summary);
    // Once the pages have slid into place.
    QTRY_COMPARE(qRound(chart->mapToScene({0, 0}).x()), 16);
    const QPointF start = touch->mapToScene({touch->width() * 0.1, touch->height() / 2});
    QVERIFY(start.y() < m_window->height());

    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, start.toPoint());
    // Held still for a second, so the press counts as a hold and selects the first column before
    // the drag begins. A quick sideways drag could be taken as a swipe between the pages instead.
    QTest::qWait(1000);
    QCOMPARE(summary->selected(), 0);
    // Ten moves of 7 percent each lead from 10 to 80 percent of the width, and the release comes
    // at 85 percent. Small steps give the pager a chance to take the drag over, which the page
    // index at the end rules out.
    for (int step = 1; step <= 10; ++step) {
        const QPointF at = start + QPointF(touch->width() * 0.07 * step, 0);
        QTest::mouseMove(m_window.get(), at.toPoint(), 16);
    }
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {},
                        (start + QPointF(touch->width() * 0.75, 0)).toPoint());
    QTRY_COMPARE(summary->selected(), 5);
    QCOMPARE(pageIndex(), int(FinanceTab::Summary));
}

void TestFinanceScreen::anInvoiceCardsDeleteGoesOnlyOnceConfirmed() {
    pages()->setProperty("currentIndex", int(FinanceTab::Invoices));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("financeInvoiceCard")));
    QQuickItem *card = findVisible(root(), QStringLiteral("financeInvoiceCard"));

    // Emits the card's own signal, so the test begins at the question and doesn't depend on how
    // the card offers its delete.
    QVERIFY(QMetaObject::invokeMethod(card, "deleteAsked"));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmCancel")));
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmCancel")));
    // The first dialog has to be gone before the card asks again, or its buttons could be found in
    // place of those of the second.
    QTRY_VERIFY(!findVisible(root(), QStringLiteral("confirmCancel")));
    QCOMPARE(invoicesRepoProvider().items().size(), std::size_t(3));

    // The card pointer still holds, since cancelling removed nothing and the list was left as it
    // was.
    QVERIFY(QMetaObject::invokeMethod(card, "deleteAsked"));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmAccept")));
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmAccept")));
    QTRY_COMPARE(invoicesRepoProvider().items().size(), std::size_t(2));
}

void TestFinanceScreen::aFocusedInvoiceCardOpensOnEnterAsOnSpace_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    // Return is the key of the main block and Enter the one on the number pad; Qt reports them as
    // different keys, so each gets its row.
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestFinanceScreen::aFocusedInvoiceCardOpensOnEnterAsOnSpace() {
    QFETCH(int, key);
    pages()->setProperty("currentIndex", int(FinanceTab::Invoices));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("financeInvoiceCard")));
    QList<QQuickItem *> cards;
    QList<std::shared_ptr<QSignalSpy>> opened;
    QList<QQuickItem *> items{root()};
    // Goes through the item tree level by level, taking from the front and adding the children at
    // the end. Each visible card gets a spy before the key is pressed, so no signal is missed.
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        items << item->childItems();
        if (item->objectName() == QLatin1String("financeInvoiceCard") && item->isVisible()) {
            cards << item;
            // A QSignalSpy is a QObject and can't be copied, so the list holds shared pointers to
            // them.
            opened << std::make_shared<QSignalSpy>(item, SIGNAL(opened()));
        }
    }
    QVERIFY(cards.size() >= 2);
    // The second card is used, so that a key which simply opened the first one would be noticed.
    cards.at(1)->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(cards.at(1)->hasActiveFocus());
    QTest::keyClick(m_window.get(), static_cast<Qt::Key>(key));
    // That card opens, once; no other card does.
    QTRY_COMPARE(opened.at(1)->count(), 1);
    // Leaves time for a second signal, in case the key is handled twice on its way up through the
    // items.
    QTest::qWait(50);
    for (qsizetype i = 0; i < cards.size(); ++i) QCOMPARE(opened.at(i)->count(), i == 1 ? 1 : 0);
}

void TestFinanceScreen::anEmptyTabsActionOpensItsForm() {
    // Removes the one seeded expense, so the tab has nothing to list and shows its empty view.
    expensesRepoProvider().remove(uuidOf(30));
    pages()->setProperty("currentIndex", int(FinanceTab::Expenses));
    QTRY_COMPARE(pageIndex(), int(FinanceTab::Expenses));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("financeEmpty")));
    QVERIFY(
        QMetaObject::invokeMethod(findVisible(root(), QStringLiteral("financeEmpty")), "action"));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("expenseFormSheet")));
}

void TestFinanceScreen::looksRightInBothDirections_data() {
    languageRows();
}

void TestFinanceScreen::looksRightInBothDirections() {
    QFETCH(QString, language);
    useLanguage(language);
    // The window from init() was built in English, so the screen is built again in the row's
    // language.
    showWindow();
    QQuickItem *strip = findVisible(root(), QStringLiteral("financeTabs"));
    QVERIFY(strip);
    for (int tab = 0; tab < FinanceTab::kCount; ++tab) {
        pages()->setProperty("currentIndex", tab);
        // Without a folder for the pictures, reaching each tab and finding a card and the totals
        // among the invoices is what this test checks.
        QTRY_COMPARE(pageIndex(), tab);
        if (tab == FinanceTab::Invoices) {
            QTRY_VERIFY(findVisible(root(), QStringLiteral("financeInvoiceCard")));
            QTRY_VERIFY(findVisible(root(), QStringLiteral("financeTotalsBar")));
        }
        grab(QStringLiteral("finance-%1-%2").arg(language).arg(tab));
    }
}

void TestFinanceScreen::theTabStripSpansTheCards_data() {
    languageRows();
}

// The strip and its rule ran 16 px past the search and the cards on each side.
void TestFinanceScreen::theTabStripSpansTheCards() {
    QFETCH(QString, language);
    useLanguage(language);
    showWindow();
    QQuickItem *search = nullptr;
    // Each page may have its own search, so the one whose left edge stands at 16 is taken, which
    // also means that its page has finished sliding in.
    QTRY_VERIFY((search = [this]() -> QQuickItem * {
        for (QQuickItem *field : allVisible(root(), QStringLiteral("financeSearch"))) {
            if (qAbs(field->mapToScene({0, 0}).x() - 16) < 0.5) return field;
        }
        return nullptr;
    }()));
    const QRectF body = search->mapRectToScene(search->boundingRect());
    for (const char *name : {"financeTabs", "financeTabsRule"}) {
        QQuickItem *item = findVisible(root(), QString::fromLatin1(name));
        QVERIFY(item);
        const QRectF box = item->mapRectToScene(item->boundingRect());
        // Both edges are compared, with half a pixel allowed for rounding. A strip starting at 0
        // against a search at 16 would fail by 16.
        QVERIFY2(qAbs(box.left() - body.left()) < 0.5 && qAbs(box.right() - body.right()) < 0.5,
                 qPrintable(QStringLiteral("%1 %2..%3, the search %4..%5")
                                .arg(QString::fromLatin1(name))
                                .arg(box.left())
                                .arg(box.right())
                                .arg(body.left())
                                .arg(body.right())));
    }
}

void TestFinanceScreen::theShownTabStaysThroughResizes_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("tab");
    QTest::newRow("en invoices") << "en" << int(FinanceTab::Invoices);
    QTest::newRow("fa invoices") << "fa" << int(FinanceTab::Invoices);
    // Starts the resizing from a tab other than the one the screen opens on.
    QTest::newRow("fa expenses") << "fa" << int(FinanceTab::Expenses);
}

// Under right to left the pages' list lost its page as it was resized: the
// screen opened on the ledger, and a narrower window showed another tab.
void TestFinanceScreen::theShownTabStaysThroughResizes() {
    QFETCH(QString, language);
    QFETCH(int, tab);
    useLanguage(language);
    showWindow();
    // Searches afresh at each call, as the lists may move or be replaced when the window changes
    // its size. Null means that no list stands at the left edge, as in the middle of a slide.
    const auto shownList = [this]() -> QQuickItem * {
        for (QQuickItem *list : allVisible(root(), QStringLiteral("financeList"))) {
            if (qAbs(list->mapToScene({0, 0}).x()) < 0.5) return list;
        }
        return nullptr;
    };
    QTRY_VERIFY(shownList());
    QCOMPARE(pageIndex(), int(FinanceTab::Invoices));
    QCOMPARE(shownList()->property("tab").toInt(), int(FinanceTab::Invoices));
    findVisible(root(), QStringLiteral("financeTabs"))->setProperty("currentIndex", tab);
    QTRY_VERIFY(shownList() && shownList()->property("tab").toInt() == tab);
    // From 720 by 1000 the window grows wider twice and then narrows from 1400 to 900, so both
    // directions are covered.
    for (const QSize size : {QSize(820, 532), QSize(1400, 900), QSize(900, 600)}) {
        m_window->resize(size);
        QTest::qWait(400);
        // The index could be right while another page is in view, so the tab of the list at the
        // left edge is checked as well.
        QCOMPARE(pageIndex(), tab);
        QVERIFY(shownList());
        QCOMPARE(shownList()->property("tab").toInt(), tab);
    }
}

void TestFinanceScreen::theAddButtonStandsClearOfTheInvoiceTotals_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

// The finance screen as a 820 x 600 window leaves it beside the bottom bar:
// the add button at its bottom end corner stands clear of the invoices'
// totals and their PDF pill.
void TestFinanceScreen::theAddButtonStandsClearOfTheInvoiceTotals() {
    QFETCH(QString, language);
    useLanguage(language);
    showWindow();
    // Of the 600 in height, 532 are left for the screen and 68 go to the bottom bar.
    m_window->resize(820, 532);
    QQuickItem *fab = nullptr;
    QTRY_VERIFY((fab = findVisible(root(), QStringLiteral("financeFab"))));
    // Both boxes are measured at the time of the call, in scene coordinates. With QRectF, boxes
    // that just touch along an edge don't intersect, so standing side by side is accepted.
    const auto clearOfTheFab = [&](QQuickItem *control) {
        const QRectF box = control->mapRectToScene(control->boundingRect());
        const QRectF fabBox = fab->mapRectToScene(fab->boundingRect());
        return !box.intersects(fabBox);
    };
    const auto shownOnItsPage = [&](const QString& name) -> QQuickItem * {
        for (QQuickItem *item : allVisible(root(), name)) {
            const QRectF box = item->mapRectToScene(item->boundingRect());
            // A bar on a neighbouring page, or one still sliding in, sticks out at the left or
            // right and is passed over. Its height in the window isn't looked at.
            if (box.left() >= 0 && box.right() <= m_window->width()) return item;
        }
        return nullptr;
    };

    pages()->setProperty("currentIndex", int(FinanceTab::Invoices));
    QTRY_COMPARE(pageIndex(), int(FinanceTab::Invoices));
    QQuickItem *bar = nullptr;
    QTRY_VERIFY((bar = shownOnItsPage(QStringLiteral("financeTotalsBar"))));
    // Searched within the bar, so that a PDF pill elsewhere on the screen isn't measured by
    // mistake.
    QQuickItem *totalsPill = findVisible(bar, QStringLiteral("pdfPill"));
    QVERIFY(totalsPill);
    QVERIFY(clearOfTheFab(totalsPill));
}

namespace {
// Turns of the mouse wheel over the list until done() holds (at most 80).
void wheelUntil(QQuickWindow *window, QQuickItem *list, int angle,
                const std::function<bool()>& done) {
    const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    // The condition is tested before each turn, so nothing is sent when it already holds. Running
    // out of turns is no failure in here: a caller that depends on the place checks it again.
    for (int turn = 0; turn < 80 && !done(); ++turn) {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Stamped as the platform does: a list takes no turn older than the last.
        static ulong stamp = 1'000;
        // The stamp is static, so it goes on rising from one call to the next; started again at
        // its first value, the turns of a later call would be older than the last one.
        wheel.setTimestamp(stamp += 60);
        QCoreApplication::sendEvent(window, &wheel);
        QTest::qWait(60);
    }
    // The list may run on after the last turn. Its position is final only when it has stopped.
    QTRY_VERIFY(!list->property("moving").toBool());
}
}  // namespace

// The keyboard's place in the invoices is kept apart from where the user
// scrolls them: a card left out of sight that gets the focus back (the
// window active again) leaves the list where it is; a card the list hands on
// to another row leaves the focus with the list; the filter card then opens
// downwards, in sight. Shift+Tab still brings the card it reaches into sight.
void TestFinanceScreen::theInvoicesListStaysWhereTheUserLeftIt() {
    useLanguage(QStringLiteral("fa"));
    // Together with the seed this makes 43 invoices, far more than a window 700 high can show, so
    // there is room to scroll and rows are reused.
    for (int n = 0; n < 40; ++n)
        invoicesRepoProvider().save(testInvoice(100 + n, 1'000'000 + n, InvoiceStatus::sent, 1));
    showWindow();
    m_window->resize(420, 700);
    // Makes the list follow the focus in this window. The checks that Tab and Shift+Tab bring a
    // card into sight rest on it.
    ScrollIntoView::follow(m_window.get());
    QQuickItem *list = nullptr;
    showInvoicesList(list);
    if (QTest::currentTestFailed()) return;
    const auto contentY = [list] { return list->property("contentY").toReal(); };
    // The content of a list view need not begin at 0, so the top is taken from originY and
    // distances are counted from there.
    const qreal top = list->property("originY").toReal();
    const auto atTop = [&] { return contentY() <= top + 0.5; };

    // Tab from the search down to the fourth invoice card, which comes into sight.
    clickItem(m_window.get(), findVisible(list->parentItem(), QStringLiteral("financeSearch")));
    QQuickItem *card = nullptr;
    // Counts the presses that end on a card or inside one and stops at the fourth, with 30 presses
    // as the limit.
    for (int i = 0, cards = 0; i < 30 && cards < 4; ++i) {
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        for (QQuickItem *f = m_window->activeFocusItem(); f; f = f->parentItem()) {
            if (f->objectName() == QLatin1String("financeInvoiceCard")) {
                card = f;
                ++cards;
                break;
            }
        }
    }
    QVERIFY(card && card->hasActiveFocus());
    // The list must have scrolled for the card; otherwise turning the wheel back to the top would
    // show nothing.
    QTRY_VERIFY(contentY() > top);
    wheelUntil(m_window.get(), list, 360, atTop);
    QVERIFY(atTop());
    // Scrolling moves the view and not the focus, so the card keeps it even when it is out of
    // sight.
    QVERIFY(card->hasActiveFocus());

    // Another window in front, then this one again.
    {
        QWindow other;
        other.resize(200, 200);
        other.show();
        other.requestActivate();
        // The test waits until the activation has really changed hands. Without that the card
        // would not lose the focus, and getting it back could not be tested.
        QTRY_VERIFY(other.isActive());
        m_window->requestActivate();
        QTRY_VERIFY(m_window->isActive());
    }
    QTest::qWait(100);
    QVERIFY(card->hasActiveFocus());
    // The focus came back to a card further down, yet the list must not jump to it, as the user
    // had scrolled away.
    QVERIFY2(atTop(), qPrintable(QString::number(contentY())));

    QTest::keyClick(m_window.get(), Qt::Key_Backtab);
    QQuickItem *previous = m_window->activeFocusItem();
    QVERIFY(previous && previous != card);
    // A key press that moves the focus is different: now the list has to go to the item it
    // reached.
    QTRY_VERIFY(contentY() > top);
    // In the list's own coordinates the visible part runs from 0 to its height, so the item has to
    // lie wholly between the two.
    const QRectF seen = previous->mapRectToItem(list, previous->boundingRect());
    QVERIFY2(seen.top() >= 0 && seen.bottom() <= list->height(),
             qPrintable(QStringLiteral("%1..%2").arg(seen.top()).arg(seen.bottom())));

    // Far down, past the card's row: the list holds the focus, not the card
    // handed on to another row.
    wheelUntil(m_window.get(), list, -360, [&] { return contentY() > top + 2'000; });
    QVERIFY(contentY() > top + 2'000);
    // By now the card's row is far out of view and the card may serve another row. Had it kept the
    // focus, the keyboard would be on an invoice the user did not choose.
    QTRY_COMPARE(m_window->activeFocusItem(), list);
    QVERIFY(!previous->hasActiveFocus());
    const qreal down = contentY();
    QTest::qWait(100);
    // The change of focus must not pull the list back up either.
    QCOMPARE(contentY(), down);

    // Back at the start, the filter card unfolds below its header, in sight.
    wheelUntil(m_window.get(), list, 360, atTop);
    QQuickItem *filter = findVisible(list, QStringLiteral("financeFilterBar"));
    QVERIFY(filter);
    clickItem(m_window.get(), findVisible(filter, QStringLiteral("filterHeader")));
    QTRY_VERIFY(findVisible(filter, QStringLiteral("filterBody")));
    QTest::qWait(100);
    // Unfolding makes the card taller, and the list has to stay at its start so that the new part
    // opens downwards.
    QVERIFY2(atTop(), qPrintable(QString::number(contentY())));
    const QRectF shown = filter->mapRectToItem(list, filter->boundingRect());
    // A top of 0 or more keeps the header in view, and a height over 200 shows that the filters
    // are really unfolded below it.
    QVERIFY2(shown.top() >= 0 && shown.height() > 200,
             qPrintable(QStringLiteral("%1, %2 high").arg(shown.top()).arg(shown.height())));
}

KORVALT_TEST_MAIN(TestFinanceScreen)

}  // namespace tst_finance_screen
#include "tst_finance_screen.moc"
