/*
 * Drives the shared QML controls and popups in a real window and checks them through the events
 * and properties a user's actions would touch. Before each test a new window is built from
 * kWindowQml; its JavaScript openers show a popup on the page and pass record as the callback, so
 * a result reaches C++ as the window's answer property, with answers counting the callbacks. A
 * typical test calls an opener by name, waits for the popup registry and the item tree to show it,
 * sends input to the window and reads those properties back. Controls that need no opener are
 * built from a QML snippet by create() and placed in the same window. The engine, the language,
 * the popup registry and the toast host are shared between tests, so init() and cleanup() have to
 * bring them back to a known state.
 */
#include "core/l10n/localization.h"
#include "core/models/row_list_model.h"
#include "core/theme/app_theme.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/scroll_into_view.h"
#include "core/widgets/snack_host.h"
#include "core/widgets/tab_order.h"
#include "support/fake_clipboard.h"
#include "support/qml_ui.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QFont>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace tst_widgets {

using namespace std::chrono_literals;

namespace {

// A window as the app has it: the toast layer, a page, and the openers the
// tests call.
const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit

ApplicationWindow {
    id: window
    width: 800
    height: 600
    visible: true
    // As the app's window: mirrored under right to left.
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    property var answer: "none"
    property int answers: 0

    SnackLayer {}
    Item { id: page; objectName: "page"; anchors.fill: parent }
    // Counts the keys that reach the page's focused item.
    Item { objectName: "keyWatch"; property int keys: 0; Keys.onPressed: keys++ }

    Component {
        id: tallSheet
        AppSheet {
            title: "Tall"
            Rectangle { objectName: "tallBody"; Layout.fillWidth: true; implicitHeight: 2000; color: "teal" }
        }
    }
    // A form taller than the window, as the entry sheets are at 820x600.
    Component {
        id: tallForm
        AppSheet {
            title: "Form"
            FieldLabel { objectName: "formLabel"; text: "Title" }
            AppTextField { objectName: "formField"; Layout.fillWidth: true }
            Switch { objectName: "formSwitch" }
            LimitedTextArea { objectName: "formNote"; Layout.fillWidth: true; minimumLines: 1; maximumLines: 2 }
            Item { objectName: "formGap"; Layout.fillWidth: true; implicitHeight: 900 }
            AppTextField { objectName: "formLast"; Layout.fillWidth: true }
        }
    }
    // A sheet whose header button opens another sheet, as the rules list does.
    Component {
        id: openerSheet
        AppSheet {
            title: "Rules"
            actions: [IconButton { objectName: "opener"; tip: "New rule"; onClicked: window.openTallForm() }]
            Item { Layout.fillWidth: true; implicitHeight: 100 }
        }
    }

    function record(value) { answer = value; answers++ }
    function openTallSheet() { Ui.showAppSheet(page, tallSheet, {}, record) }
    function openTallForm() { Ui.showAppSheet(page, tallForm, {}, record) }
    function openOpenerSheet() { Ui.showAppSheet(page, openerSheet, {}, record) }
    function pickDate(initial) { Ui.pickDate(page, initial, record) }
    function confirm(message) { Ui.confirm(page, message, {}, record) }
    function confirmDelete() { Ui.confirmDelete(page, "", record) }
    function pickYearMonth() { Ui.pickYearMonth(page, true, 5, 1390, record) }
    function pickMonthOf(jalali) { Ui.pickYearMonth(page, jalali, 5, jalali ? 1403 : 2024, record) }
    function pickTime() { Ui.pickTime(page, 9, 30, record) }
    function toast(message, withAction) {
        Ui.showSnack(page, message, withAction ? {actionLabel: "Undo", onAction: () => record("undone")} : {})
    }
}
)";

}  // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which then runs
// once per row, with init() and cleanup() around each run. Conditions that should come true are
// polled with the QTRY macros. Things that must not happen get a fixed wait first, because a poll
// for "nothing happened" would succeed at once.
class TestWidgets : public ViewTest {
    Q_OBJECT

  private slots:
    // Runs once, before the first init(). The import path has to be on the engine before any QML
    // is loaded, since both the window and the snippets of create() import the Korvalt modules.
    void initTestCase() {
        prepareViews();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }

    // The language goes back to English before the window is built, so a test that switched to fa
    // or fr does not decide how the next one starts. A failed check here makes Qt Test skip the
    // test function, so the tests can use m_window without testing it for null.
    void init() {
        useLanguage(QStringLiteral("en"));
        QString error;
        m_window.reset(showQmlWindow(&m_engine, kWindowQml,
                                     QUrl(QStringLiteral("qrc:/tst_widgets/Window.qml")), &error));
        QVERIFY2(m_window, qPrintable(error));
    }

    // The order matters: popups and toast are told to go while the window still exists, the short
    // wait lets the event loop run what that set off, and only then is the window destroyed.
    // Destroying it also deletes what create() parented to it.
    void cleanup() {
        popupRegistryProvider().closeAll();
        snackHostProvider().dismiss(snackHostProvider().toastId());
        QTest::qWait(50);
        m_window.reset();
    }

    // Tab follows the order items stand among their siblings; a list that
    // reuses its rows can hand them out bottom first (the finance lists did
    // after a refresh). Restacked by place, Tab goes down the rows as seen.
    void tabFollowsRowsRestackedByPlace_data() {
        // The second row is a control. It runs the same window without the restacking and expects
        // a wrong order, which shows that the first row passes because of TabOrder::byPlace and
        // not because Tab already went by position.
        QTest::addColumn<bool>("restacked");
        QTest::newRow("restacked") << true;
        QTest::newRow("as made") << false;
    }
    void tabFollowsRowsRestackedByPlace() {
        QFETCH(bool, restacked);
        const QByteArray qml = QByteArrayLiteral(R"(
import QtQuick
Window {
    width: 300; height: 200; visible: true
    Item {
        objectName: "rows"
        anchors.fill: parent
        // Made bottom first, as the reused rows came.
        Rectangle { objectName: "row2"; y: 80; width: 300; height: 40; activeFocusOnTab: true }
        Rectangle { objectName: "row1"; y: 40; width: 300; height: 40; activeFocusOnTab: true }
        Rectangle { objectName: "row0"; y: 0; width: 300; height: 40; activeFocusOnTab: true }
    }
}
)");
        // This test uses a window of its own instead of m_window, so its key clicks have to go to
        // window.get(). The unique_ptr destroys it at the end of the test.
        QString error;
        std::unique_ptr<QQuickWindow> window(showQmlWindow(
            &m_engine, qml, QUrl(QStringLiteral("qrc:/tst_widgets/Rows.qml")), &error));
        QVERIFY2(window, qPrintable(error));
        if (restacked)
            TabOrder::byPlace(findVisible(window->contentItem(), QStringLiteral("rows")));

        // row0 is the topmost row but the last sibling. Two Tabs from it should give row1 and row2
        // once the siblings stand by y, 0, 40, 80.
        findVisible(window->contentItem(), QStringLiteral("row0"))->forceActiveFocus();
        QStringList reached;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(window.get(), Qt::Key_Tab);
            reached << window->activeFocusItem()->objectName();
        }
        // Without restacking, only "not downward" is asked for. Where Tab goes after the last
        // sibling is left open, so the control does not depend on how the focus chain wraps
        // around.
        const QStringList downward{QStringLiteral("row1"), QStringLiteral("row2")};
        if (restacked)
            QCOMPARE(reached, downward);
        else
            QVERIFY2(reached != downward, qPrintable(reached.join(u' ')));
    }

    // Restacked by place from any order they were made or moved in (one
    // row moved up or down, as a list hands one on; reversed; shuffled;
    // rows side by side on one line), the children stand top to bottom,
    // then left to right, equal places keeping their order.
    void restackedByPlaceFromAnyOrder_data() {
        // The position in each list is the order of making, the point is the place on screen. For
        // "one place twice" the children 0 to 3 stand at y 40, 0, 40, 0, so the expected order is
        // 1, 3, 0, 2: both pairs keep the order they were made in.
        QTest::addColumn<QList<QPoint>>("places");
        QTest::newRow("in order") << QList<QPoint>{{0, 0}, {0, 40}, {0, 80}, {0, 120}};
        QTest::newRow("last moved to the top")
            << QList<QPoint>{{0, 40}, {0, 80}, {0, 120}, {0, 160}, {0, 0}};
        QTest::newRow("first moved to the end")
            << QList<QPoint>{{0, 200}, {0, 40}, {0, 80}, {0, 120}, {0, 160}};
        QTest::newRow("reversed") << QList<QPoint>{{0, 160}, {0, 120}, {0, 80}, {0, 40}, {0, 0}};
        QTest::newRow("shuffled") << QList<QPoint>{{0, 80},  {0, 0},   {0, 200}, {0, 40},
                                                   {0, 160}, {0, 120}, {0, 240}};
        QTest::newRow("side by side")
            << QList<QPoint>{{150, 40}, {0, 40}, {150, 0}, {0, 0}, {0, 80}};
        QTest::newRow("one place twice") << QList<QPoint>{{0, 40}, {0, 0}, {0, 40}, {0, 0}};
    }
    void restackedByPlaceFromAnyOrder() {
        QFETCH(QList<QPoint>, places);
        // The container lives on the stack and owns the children as their QObject parent, so they
        // go with it at the end of the test. No window is needed, since the order of childItems()
        // is a plain property of the item tree.
        QQuickItem container;
        QList<QQuickItem *> made;
        for (const QPoint& p : places) {
            auto *child = new QQuickItem(&container);
            child->setParentItem(&container);
            child->setPosition(p);
            made.append(child);
        }
        TabOrder::byPlace(&container);
        // The expected order is worked out separately from the same rule, y first and then x. It
        // has to be a stable sort: with std::sort, children at equal places could come out in
        // either order and the comparison would fail now and then.
        QList<QQuickItem *> want = made;
        std::stable_sort(want.begin(), want.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        QCOMPARE(container.childItems(), want);
    }

    // The second toast is sent without waiting for the first to appear. The poll allows a moment
    // in which both or neither are in the tree, and the text check then shows that the newer one
    // is what remains.
    void oneToastAtATime() {
        call("toast", QStringLiteral("first"), false);
        call("toast", QStringLiteral("second"), false);
        QTRY_COMPARE(visible(QStringLiteral("snackMessage")).size(), 1);
        QCOMPARE(visible(QStringLiteral("snackMessage")).first()->property("text").toString(),
                 QStringLiteral("second"));
    }

    void toastFloatsAboveASheetAndItsActionWorks() {
        call("openTallSheet");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        call("toast", QStringLiteral("deleted"), true);
        QTRY_COMPARE(visible(QStringLiteral("snackAction")).size(), 1);
        QQuickItem *button = visible(QStringLiteral("snackAction")).first();
        // Waits for the toast to have faded in, so that the tap meets a button that is fully there
        // and attached to a window.
        QTRY_VERIFY(button->opacity() > 0.99 && button->window());
        tap(button);
        QTRY_COMPARE(m_window->property("answer").toString(), QStringLiteral("undone"));
        // The tap went to the toast, not to the sheet's barrier.
        QCOMPARE(popupRegistryProvider().openCount(), 1);
        // Running the action also ends the toast. The answer "undone" came from the onAction
        // function that the window's toast() hands over, not from the sheet, which is still open.
        QVERIFY(!snackHostProvider().isShown());
    }

    void sheetIsCappedAt90PercentAndScrolls() {
        call("openTallSheet");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QList<QQuickItem *> bodies;
        QTRY_VERIFY((bodies = visible(QStringLiteral("tallBody"))).size() == 1);
        // Climbs from the sheet's body to the item that carries the whole popup. It is matched by
        // class name, because QQuickPopupItem is not in Qt's public headers; the check after the
        // loop catches a tree in which no such parent exists.
        QQuickItem *sheet = bodies.first();
        while (sheet && !sheet->inherits("QQuickPopupItem")) sheet = sheet->parentItem();
        QVERIFY(sheet);
        // The body asks for 2000 pixels in a window 600 high, so the cap is 0.9 * 600 = 540, with
        // half a pixel allowed for rounding. The lower bound of 400 keeps a sheet that stayed
        // collapsed from passing as "small enough".
        QTRY_VERIFY(sheet->height() > 400);
        QVERIFY(sheet->height() <= 0.9 * m_window->height() + 0.5);
        QVERIFY(sheet->width() <= 640);
    }

    // A wheel turn anywhere over a sheet taller than the window scrolls it,
    // also over its labels, fields and switches, which do not scroll, and
    // also when the sheet was opened from another sheet.
    void wheelOverASheetScrollsIt_data() {
        // The column over is the objectName of the item under the pointer. Those names exist only
        // in the tall form, so when another sheet lies below, the lookup still finds the item in
        // the upper one.
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("overAnotherSheet");
        QTest::addRow("label") << "formLabel" << false;
        QTest::addRow("text field") << "formField" << false;
        QTest::addRow("switch") << "formSwitch" << false;
        QTest::addRow("multi-line field") << "formNote" << false;
        QTest::addRow("empty space") << "formGap" << false;
        QTest::addRow("text field, sheet over a sheet") << "formField" << true;
        QTest::addRow("switch, sheet over a sheet") << "formSwitch" << true;
    }
    void wheelOverASheetScrollsIt() {
        QFETCH(QString, over);
        QFETCH(bool, overAnotherSheet);
        if (overAnotherSheet) {
            call("openTallSheet");
            QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        }
        call("openTallForm");
        QTRY_COMPARE(popupRegistryProvider().openCount(), overAnotherSheet ? 2 : 1);
        QQuickItem *target = nullptr;
        // The assignment sits inside the polled condition, so target is filled by the same try
        // that found the item. The emptiness test comes first and keeps first() from being called
        // on an empty list.
        QTRY_VERIFY(!visible(over).isEmpty() && (target = visible(over).first()));
        // The search starts at the target's parent, not at the target or inside it. For the
        // multi-line field this passes over whatever scrolls within the field and finds the
        // sheet's own Flickable.
        QQuickItem *scroll = target->parentItem();
        while (scroll && !scroll->inherits("QQuickFlickable")) scroll = scroll->parentItem();
        QVERIFY(scroll);
        QTest::qWait(350);  // the sheet slides in
        // Points at the middle of the item's width but at most 20 pixels below its top. The gap
        // item is 900 pixels high, so its centre, 450 pixels down, could lie below the window's
        // edge and the wheel event would miss the sheet.
        const QPointF at = target->mapToScene(
            QPointF(target->width() / 2, std::min<qreal>(target->height() / 2, 20)));
        QVERIFY(m_window->contentItem()->contains(at));
        // One notch of a wheel is 120 units and a negative y scrolls down, so this is three
        // notches. sendEvent delivers at once and does not take ownership, which is why the event
        // can live on the stack.
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        QTRY_VERIFY(scroll->property("contentY").toReal() > 0);
    }

    // Tab onto a field below the sheet's edge scrolls the sheet to show it.
    void tabBringsAFieldBelowTheSheetsEdgeIntoSight() {
        // The helper has to be attached to the window before the focus moves, as it is the moving
        // focus that makes the sheet scroll.
        ScrollIntoView::follow(m_window.get());
        call("openTallForm");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QList<QQuickItem *> fields;
        QTRY_VERIFY((fields = visible(QStringLiteral("formField"))).size() == 1);
        QQuickItem *last = visible(QStringLiteral("formLast")).first();
        QQuickItem *scroll = last->parentItem();
        while (scroll && !scroll->inherits("QQuickFlickable")) scroll = scroll->parentItem();
        QVERIFY(scroll);
        QTest::qWait(350);  // the sheet slides in
        m_window->requestActivate();
        fields.first()->forceActiveFocus(Qt::TabFocusReason);
        // The switch and the multi-line field lie between the first and the last field, so Tab
        // must also get out of the multi-line field rather than being typed into it. The limit of
        // six ends the loop if the focus never arrives, and the check below then fails.
        for (int i = 0; i < 6 && !last->hasActiveFocus(); ++i)
            QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QVERIFY(last->hasActiveFocus());
        // Mapped into the Flickable's own coordinates, the part in sight runs from 0 to its
        // height, whatever contentY is. This is checked without a further wait, so the scrolling
        // must be done by the time the key click returns.
        const QRectF shown = last->mapRectToItem(scroll, last->boundingRect());
        QVERIFY2(shown.top() >= 0 && shown.bottom() <= scroll->height(),
                 qPrintable(QStringLiteral("%1..%2 in %3")
                                .arg(shown.top())
                                .arg(shown.bottom())
                                .arg(scroll->height())));
    }

    // The same holds for a dialog: the year grid turns under the wheel.
    void wheelOverADialogsGridScrollsIt() {
        // The dialog opens on its months; the tap on the year title brings up the grid of years,
        // which is what scrolls. The wait before the tap lets the dialog come to rest, since a
        // position taken while it moves would be out of date.
        call("pickYearMonth");
        QList<QQuickItem *> title;
        QTRY_VERIFY((title = visible(QStringLiteral("yearTitle"))).size() == 1);
        QTest::qWait(350);
        tap(title.first());
        QList<QQuickItem *> grids;
        QTRY_VERIFY((grids = visible(QStringLiteral("yearGrid"))).size() == 1);
        QQuickItem *grid = grids.first();
        QTest::qWait(100);
        // The grid may open already scrolled to the given year, so the turn is measured from where
        // it stands and not from 0.
        const qreal before = grid->property("contentY").toReal();
        const QPointF at = grid->mapToScene(QPointF(grid->width() / 2, grid->height() / 2));
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        QTRY_VERIFY(grid->property("contentY").toReal() > before);
    }

    // A dialog over a sheet keeps the sheet below still, whether the turn is
    // over the dialog or beside it on the scrim.
    void wheelOverADialogLeavesTheSheetBelowStill_data() {
        QTest::addColumn<bool>("overTheDialog");
        QTest::addRow("over the dialog") << true;
        QTest::addRow("beside the dialog") << false;
    }
    void wheelOverADialogLeavesTheSheetBelowStill() {
        QFETCH(bool, overTheDialog);
        call("openTallSheet");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QList<QQuickItem *> bodies;
        QTRY_VERIFY((bodies = visible(QStringLiteral("tallBody"))).size() == 1);
        // Finds the Flickable of the sheet that will lie below. This is done before the dialog
        // opens, while the sheet is the only popup.
        QQuickItem *scroll = bodies.first()->parentItem();
        while (scroll && !scroll->inherits("QQuickFlickable")) scroll = scroll->parentItem();
        QVERIFY(scroll);
        call("confirm", QStringLiteral("Sure?"));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 2);
        QList<QQuickItem *> buttons;
        QTRY_VERIFY((buttons = visible(QStringLiteral("confirmMessage"))).size() == 1);
        QTest::qWait(350);
        // A point just inside the message's top left corner is certainly over the dialog. For the
        // other row the x stays the same and y becomes 600 - 20 = 580, near the window's bottom
        // edge and away from the dialog in the middle.
        const QPointF dialogAt = buttons.first()->mapToScene(QPointF(10, 5));
        const QPointF at =
            overTheDialog ? dialogAt : QPointF(dialogAt.x(), m_window->height() - 20);
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        // A scroll could start late or be animated, so contentY is read only after a pause. Read
        // straight after the turns, it would still be 0 even if the sheet was about to move.
        QTest::qWait(300);
        QCOMPARE(scroll->property("contentY").toReal(), 0.0);
    }

    // A button's tip does not come up over the sheet the button opened,
    // though the sheet keeps the pointer's hover over the button from ending.
    void aButtonsTipStaysAwayOverTheSheetItOpened() {
        call("openOpenerSheet");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QList<QQuickItem *> buttons;
        QTRY_VERIFY((buttons = visible(QStringLiteral("opener"))).size() == 1);
        QTest::qWait(350);  // the sheet slides in
        QQuickItem *button = buttons.first();
        const QPoint at =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        // The pointer has to be over the button before the click, because hovering is what starts
        // the tip's delay. The click then opens the second sheet while that delay may still be
        // running.
        QTest::mouseMove(m_window.get(), at);
        QTRY_VERIFY(button->property("hovered").toBool());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 2);
        // Moves the pointer off the button's place to the middle of the window, now covered by the
        // new sheet. The wait that follows gives a tip that was still pending the time to show
        // itself.
        QTest::mouseMove(m_window.get(), QPoint(m_window->width() / 2, m_window->height() / 2));
        QTest::qWait(900);  // past the tip's delay
        // Popups are children of the window's overlay. The button stands in a sheet, so climbing
        // from it ends at that overlay.
        QQuickItem *overlay = button;
        while (overlay && !overlay->inherits("QQuickOverlay")) overlay = overlay->parentItem();
        QVERIFY(overlay);
        const QList<QQuickItem *> items = overlay->childItems();
        // Sheets and tips both appear in the overlay as a QQuickPopupItem. The QObject parent of
        // that item is the popup itself, and its class tells a tip apart from the two sheets,
        // which are visible here as well.
        const bool tipShown = std::any_of(items.begin(), items.end(), [](QQuickItem *i) {
            return i->isVisible() && i->inherits("QQuickPopupItem") && i->parent() &&
                   i->parent()->inherits("QQuickToolTip");
        });
        QVERIFY(!tipShown);
    }

    // Closing from outside still runs the callback, once, with no value. The window starts with
    // the string "none" as its answer, which is valid and not null, so the second check also shows
    // that record really ran.
    void closeAllAnswersNothing() {
        call("openTallSheet");
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        popupRegistryProvider().closeAll();
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QVERIFY(!m_window->property("answer").isValid() || m_window->property("answer").isNull());
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    }

    // The language chooses the picker: the Jalali sheet under fa, the Gregorian dialog under en.
    // Both have to return the same kind of value, so one test body serves both.
    void pickDateReturnsLocalMidnight_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("fa: Jalali sheet") << "fa";
        QTest::newRow("en: Gregorian dialog") << "en";
    }

    void pickDateReturnsLocalMidnight() {
        QFETCH(QString, language);
        useLanguage(language);
        // The given time is 18:45, so an answer of 00:00 on the same day can only come from the
        // picker having dropped the time.
        call("pickDate", QDateTime(QDate(2024, 3, 19), QTime(18, 45)));
        QList<QQuickItem *> done;
        QTRY_VERIFY((done = visible(QStringLiteral("pickDone"))).size() == 1);
        // Done is usable without a tap on a day because a date was given. With no date the Jalali
        // sheet keeps it disabled, as jalaliSheetWithoutDateHasDoneDisabled checks.
        QTRY_VERIFY(done.first()->property("enabled").toBool());
        QTest::qWait(350);  // the sheet slides in
        tap(done.first());
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QCOMPARE(m_window->property("answer").toDateTime(),
                 QDateTime(QDate(2024, 3, 19), QTime(0, 0)));
    }

    // Choosing a day leaves the grid's cells in place, so the next tap, on
    // Done, answers at once.
    void doneAnswersTheFirstTapAfterADayIsChosen_data() {
        // dayText is the day as the grid writes it, in Persian digits under fa. 19 March 2024 is
        // 29 Esfand 1402, so neither day 1 nor day 20 is the day the picker opens on.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("dayText");
        QTest::newRow("fa: Jalali sheet") << "fa" << QStringLiteral("۱");
        QTest::newRow("en: Gregorian dialog") << "en" << QStringLiteral("20");
    }

    void doneAnswersTheFirstTapAfterADayIsChosen() {
        QFETCH(QString, language);
        QFETCH(QString, dayText);
        localizationProvider().setLanguage(language);
        call("pickDate", QDateTime(QDate(2024, 3, 19), QTime(18, 45)));
        QList<QQuickItem *> grids;
        QTRY_VERIFY((grids = visible(QStringLiteral("dateGrid"))).size() == 1);
        QTest::qWait(350);
        QQuickItem *day = nullptr;
        // Walks the grid breadth first, taking items from the front and adding their children at
        // the back. The whole text is compared, so "۱" does not stop at "۱۰". The label's parent
        // is the cell, and that is what gets tapped.
        QList<QQuickItem *> items{grids.first()};
        while (!items.isEmpty() && !day) {
            QQuickItem *item = items.takeFirst();
            items << item->childItems();
            if (item->inherits("QQuickText") && item->isVisible() &&
                item->property("text").toString() == dayText)
                day = item->parentItem();
        }
        QVERIFY(day);
        // QPointer turns null when its object is deleted. If choosing a day rebuilt the cells, the
        // pointer would be empty after the short wait, and a click that follows quickly could meet
        // a grid in the middle of being replaced.
        const QPointer<QQuickItem> tapped(day);
        tap(day);
        QTest::qWait(20);
        QVERIFY2(tapped, "the tapped cell was rebuilt");
        // Done is tapped once and not retried. Were the first tap swallowed, answers would stay at
        // 0 and the poll below would time out.
        tap(visible(QStringLiteral("pickDone")).first());
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        const QDate chosen = m_window->property("answer").toDateTime().date();
        // Only a change of day is asked for, so the check holds for both calendars without
        // converting the tapped day.
        QVERIFY(chosen != QDate(2024, 3, 19));
        QVERIFY(chosen.isValid());
    }

    // A month of four, five or six weeks leaves the month row where it was,
    // so clicks on the same arrow keep stepping.
    void theMonthArrowsStayPutWhileStepping_data() {
        // The number of week rows depends on the first day of the week. 1 February 2026 is a
        // Sunday: with weeks from Sunday its 28 days fill four rows, with weeks from Monday they
        // need five (6 + 28 = 34 cells). Running several languages therefore covers different
        // sequences of heights.
        QTest::addColumn<QString>("language");
        QTest::newRow("fa: Jalali sheet") << "fa";
        QTest::newRow("en: Gregorian dialog") << "en";
        QTest::newRow("fr: Gregorian dialog") << "fr";
    }

    void theMonthArrowsStayPutWhileStepping() {
        QFETCH(QString, language);
        useLanguage(language);
        // From January 2026: February has four weeks, May six.
        call("pickDate", QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        QList<QQuickItem *> arrows;
        QTRY_VERIFY((arrows = visible(QStringLiteral("nextMonth"))).size() == 1);
        QTest::qWait(350);
        QQuickItem *next = arrows.first();
        // The place is measured once and used for all the clicks, the way a user holds the mouse
        // still. If the row moved with the height of the month, a later click would miss the
        // arrow.
        const QPointF at = next->mapToScene({next->width() / 2, next->height() / 2});
        // Looks the title up again on each call, so it returns the text of the moment even if the
        // item was replaced.
        const auto title = [&] {
            return visible(QStringLiteral("monthTitle")).first()->property("text").toString();
        };
        QStringList titles{title()};
        // Six steps lead from January to July 2026, through months of different heights. Each step
        // checks the arrow's place to within half a pixel and then that the title is one not seen
        // before.
        for (int step = 1; step <= 6; ++step) {
            QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
            QTest::qWait(30);
            const QPointF now = next->mapToScene({next->width() / 2, next->height() / 2});
            QVERIFY2(qAbs(now.x() - at.x()) < 0.5 && qAbs(now.y() - at.y()) < 0.5,
                     qPrintable(QStringLiteral("step %1 moved the arrow from %2,%3 to %4,%5")
                                    .arg(step)
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(now.x())
                                    .arg(now.y())));
            // The click landed on the arrow: another month shows.
            QVERIFY2(!titles.contains(title()), qPrintable(titles.join(u',')));
            titles.append(title());
        }
    }

    // A keyboard user picks a day from today without the mouse: the grid has
    // the focus as the picker opens, and the page under it hears none of it.
    void pickDateByKeyboard_data() {
        // The keys are Right three times, Down, PageDown. Under en: 6 October + 3 = 9, a week on
        // is 16, a month on is 16 November. Under fa Right goes back: 15 Mehr - 3 = 12, a week on
        // is 19, a month on is 19 Aban 1403, which is 9 November 2024. Escape expects an invalid
        // date, which stands for no answer.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("todayGiven");
        QTest::addColumn<int>("chooseKey");
        QTest::addColumn<QDate>("expected");
        // Today is 6 October 2024 (1403-07-15); fa's grid is mirrored. The
        // Jalali sheet opens with no day chosen, the Gregorian dialog with
        // the day it is given.
        QTest::newRow("fa, Return") << "fa" << false << int(Qt::Key_Return) << QDate(2024, 11, 9);
        QTest::newRow("fa, Enter") << "fa" << false << int(Qt::Key_Enter) << QDate(2024, 11, 9);
        QTest::newRow("fa, today given")
            << "fa" << true << int(Qt::Key_Return) << QDate(2024, 11, 9);
        QTest::newRow("en, Return") << "en" << true << int(Qt::Key_Return) << QDate(2024, 11, 16);
        QTest::newRow("en, Enter") << "en" << true << int(Qt::Key_Enter) << QDate(2024, 11, 16);
        QTest::newRow("en, Escape") << "en" << true << int(Qt::Key_Escape) << QDate();
        QTest::newRow("fa, Escape") << "fa" << false << int(Qt::Key_Escape) << QDate();
    }

    void pickDateByKeyboard() {
        QFETCH(QString, language);
        QFETCH(bool, todayGiven);
        QFETCH(int, chooseKey);
        QFETCH(QDate, expected);
        useLanguage(language);
        // "Today" is pinned because the walk starts from it when no day is given. The guard hands
        // the clock back on leaving the function, including when a failed check returns early, so
        // later tests do not run on a fixed date.
        DeviceClock::setSourceForTesting(
            [] { return QDateTime(QDate(2024, 10, 6), QTime(15, 30)); });
        const auto restoreClock = qScopeGuard([] { DeviceClock::setSourceForTesting({}); });
        // The watching item takes the focus first. A key that slipped past the picker would be
        // counted there, and the focus has to come back to it once the picker is closed.
        QQuickItem *watch = m_window->findChild<QQuickItem *>(QStringLiteral("keyWatch"));
        watch->forceActiveFocus();
        // An empty QVariant means no day is chosen yet. The fa rows with and without a given day
        // expect the same date, so the first arrow has to start from today in both cases.
        call("pickDate",
             todayGiven ? QVariant(QDateTime(QDate(2024, 10, 6), QTime(15, 30))) : QVariant());
        QList<QQuickItem *> grids;
        QTRY_VERIFY((grids = visible(QStringLiteral("dateGrid"))).size() == 1);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        // The keys are sent only after the grid has the focus. Sent earlier, they would reach the
        // watching item and spoil its count.
        QTRY_VERIFY(grids.first()->hasActiveFocus());
        for (auto key :
             {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_PageDown})
            QTest::keyClick(m_window.get(), key);
        // The focus stands on the chosen day's cell, in the month shown.
        QQuickItem *focused = m_window->activeFocusItem();
        // The focus sits on a cell inside the grid, not on the grid itself. That cell must carry
        // the same day as the picker's selectedDay; otherwise the ring and the chosen day could
        // drift apart while the answer still came out right.
        QVERIFY(focused && grids.first()->isAncestorOf(focused));
        const auto *picker = grids.first()->property("model").value<QObject *>();
        QVERIFY(picker);
        QCOMPARE(focused->property("modelData").toMap().value(QStringLiteral("day")).toInt(),
                 picker->property("selectedDay").toInt());
        // The focused cell must also be a Tab stop, so that Tab and Shift+Tab leave from it and
        // come back to it.
        QVERIFY(focused->activeFocusOnTab());
        QTest::keyClick(m_window.get(), static_cast<Qt::Key>(chooseKey));
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QCOMPARE(m_window->property("answer").toDateTime().date(), expected);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        // Closing a popup can also end in a callback. After a further pause the count must still
        // be 1, so the choice and the closing together answer only once.
        QTest::qWait(50);
        QCOMPARE(m_window->property("answers").toInt(), 1);
        QCOMPARE(watch->property("keys").toInt(), 0);
        QTRY_VERIFY(watch->hasActiveFocus());
    }

    // The month list is one keyboard stop: it has the focus as it opens, the
    // arrows move the ringed month (mirrored under fa), Return chooses it,
    // Escape answers nothing, and the page under it hears none of the keys.
    void pickMonthByKeyboard_data() {
        // pickMonthOf opens on month 5 of 1403 or of 2024. The test compares the answer as a year
        // and a month, and an empty QVariant stands for no answer.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QVariant>("expected");
        const QList<int> walk{Qt::Key_Left, Qt::Key_Left, Qt::Key_Down, Qt::Key_PageDown,
                              Qt::Key_Return};
        // Both rows use one walk. Under fa Left goes forward: 5, 6, 7, then Down adds a row of
        // three for 10, and PageDown turns 1403 into 1404. Under en Left goes back: 5, 4, 3, then
        // Down gives 6, and PageDown gives 2025.
        QTest::newRow("fa") << "fa" << walk << QVariant(QVariantList{1404, 10});
        QTest::newRow("en") << "en" << walk << QVariant(QVariantList{2025, 6});
        // Home goes to January 2024, and Left from there must cross into the year before, to
        // December 2023, rather than stop at the edge.
        QTest::newRow("en, Enter past January")
            << "en" << QList<int>{Qt::Key_Home, Qt::Key_Left, Qt::Key_Enter}
            << QVariant(QVariantList{2023, 12});
        QTest::newRow("fa, Escape")
            << "fa" << QList<int>{Qt::Key_Left, Qt::Key_Escape} << QVariant();
    }

    void pickMonthByKeyboard() {
        QFETCH(QString, language);
        QFETCH(QList<int>, keys);
        QFETCH(QVariant, expected);
        useLanguage(language);
        QQuickItem *watch = m_window->findChild<QQuickItem *>(QStringLiteral("keyWatch"));
        watch->forceActiveFocus();
        call("pickMonthOf", language == QLatin1String("fa"));
        QList<QQuickItem *> grids;
        QTRY_VERIFY((grids = visible(QStringLiteral("yearMonthGrids"))).size() == 1);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QTRY_VERIFY(grids.first()->hasActiveFocus());
        for (int key : keys) QTest::keyClick(m_window.get(), static_cast<Qt::Key>(key));
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        // Both sides go through yearAndMonth, because the answer may arrive as a JavaScript array
        // while the table holds a QVariantList. For Escape both become empty lists.
        QCOMPARE(yearAndMonth(m_window->property("answer")), yearAndMonth(expected));
        QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
        QCOMPARE(watch->property("keys").toInt(), 0);
    }

    // The ringed month is the one the keys stand on, and a screen reader
    // hears the list and each month by name.
    void monthListRingsTheKeyedMonth() {
        call("pickMonthOf", false);
        QList<QQuickItem *> grids;
        QTRY_VERIFY((grids = visible(QStringLiteral("yearMonthGrids"))).size() == 1);
        QTRY_VERIFY(grids.first()->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Right);
        QStringList ringed;
        // Each month cell has a ring of its own and only the visible ones count. The cell is two
        // parents up from the ring, and its text is the month's name. Comparing the whole list
        // also fails when two cells are ringed at once.
        for (QQuickItem *ring : allOfQmlType(grids.first(), QStringLiteral("FocusRing"))) {
            if (ring->isVisible())
                ringed.append(ring->parentItem()->parentItem()->property("text").toString());
        }
        QCOMPARE(ringed, QStringList{Formats::monthName(6, false)});
        // The ringed month holds the focus and is the grids' one Tab stop, so
        // a screen reader hears each month the keys land on.
        QQuickItem *focused = m_window->activeFocusItem();
        QVERIFY(focused && grids.first()->isAncestorOf(focused));
        QCOMPARE(focused->property("text").toString(), Formats::monthName(6, false));
        // Hidden cells are left out, since they cannot be reached by Tab. With exactly one stop, a
        // single Tab leaves the months instead of passing through all twelve.
        int stops = 0;
        for (QQuickItem *cell : allOfQmlType(grids.first(), QStringLiteral("ChoiceCell")))
            stops += cell->isVisible() && cell->activeFocusOnTab() ? 1 : 0;
        QCOMPARE(stops, 1);
    }

    // The time wheels turn by keys and by the mouse wheel over them: the
    // hours have the focus as the picker opens, Tab goes to the minutes,
    // Return answers what the wheels show.
    void pickTimeByKeysAndWheel() {
        call("pickTime");
        QList<QQuickItem *> hours;
        QTRY_VERIFY((hours = visible(QStringLiteral("hourWheel"))).size() == 1);
        QTRY_COMPARE(popupRegistryProvider().openCount(), 1);
        QTRY_VERIFY(hours.first()->hasActiveFocus());
        QQuickItem *minutes = visible(QStringLiteral("minuteWheel")).first();
        // The picker opens at 9:30. An index equals its number, so two steps down take the hours
        // to 11 and one step up takes the minutes to 29; Down raises the value and Up lowers it,
        // for keys and mouse wheel alike.
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTest::keyClick(m_window.get(), Qt::Key_Down);
        QTRY_COMPARE(hours.first()->property("currentIndex").toInt(), 11);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(minutes->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_Up);
        QTRY_COMPARE(minutes->property("currentIndex").toInt(), 29);
        // A notch up over the minutes, two down over the hours.
        turnWheel(minutes, 120);
        turnWheel(hours.first(), -240);
        QTRY_COMPARE(minutes->property("currentIndex").toInt(), 28);
        QTRY_COMPARE(hours.first()->property("currentIndex").toInt(), 13);
        // The indexes were polled before Return, so both wheels have arrived when the answer is
        // taken. A Return sent earlier could catch a wheel still between two values.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        const QVariantMap answer = m_window->property("answer").toMap();
        QCOMPARE(answer.value(QStringLiteral("hour")).toInt(), 13);
        QCOMPARE(answer.value(QStringLiteral("minute")).toInt(), 28);
    }

    // Nothing is chosen when the sheet opens without a date, so there is nothing for Done to
    // return. pickDateByKeyboard shows the way on from there: the first arrow key chooses a day.
    void jalaliSheetWithoutDateHasDoneDisabled() {
        useLanguage(QStringLiteral("fa"));
        call("pickDate", QVariant());
        QList<QQuickItem *> done;
        QTRY_VERIFY((done = visible(QStringLiteral("pickDone"))).size() == 1);
        QVERIFY(!done.first()->property("enabled").toBool());
    }

    void yearMonthDialogWidensItsRange() {
        useLanguage(QStringLiteral("fa"));
        call("pickYearMonth");
        QList<QQuickItem *> title;
        QTRY_VERIFY((title = visible(QStringLiteral("yearTitle"))).size() == 1);
        // The opener asks for year 1390, and the dialog has to show it, in Persian digits, instead
        // of moving to a year nearer to today. The disabled back button shows that the range then
        // starts at 1390 and no earlier.
        QCOMPARE(title.first()->property("text").toString(), QStringLiteral("۱۳۹۰"));
        QList<QQuickItem *> back = visible(QStringLiteral("yearBack"));
        QVERIFY(!back.first()->property("enabled").toBool());
    }

    void confirmAnswers_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("confirm button") << true;
        QTest::newRow("escape") << false;
    }

    void confirmAnswers() {
        QFETCH(bool, accept);
        call("confirm", QStringLiteral("Archive?"));
        QList<QQuickItem *> ok;
        QTRY_VERIFY((ok = visible(QStringLiteral("confirmAccept"))).size() == 1);
        QTest::qWait(250);
        // Confirming and escaping must each answer exactly once. The answers count is needed next
        // to the value: the initial "none" is a non-empty string and would read as true, so a
        // callback that never ran could pass for an acceptance.
        if (accept)
            tap(ok.first());
        else
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QCOMPARE(m_window->property("answer").toBool(), accept);
    }

    void confirmDeleteUsesTheDefaultMessage() {
        call("confirmDelete");
        QList<QQuickItem *> message;
        QTRY_VERIFY((message = visible(QStringLiteral("confirmMessage"))).size() == 1);
        // Compared with the localized text and not with an English literal, so rewording the
        // translation does not break the test.
        QCOMPARE(message.first()->property("text").toString(),
                 localizationProvider().t(QStringLiteral("common.confirm_delete")));
    }

    // Uses the string form SIGNAL(...), since the control is a QML type with no C++ class whose
    // signal could be named by pointer.
    void searchFieldReportsAfterAPause() {
        QObject *field = create(QStringLiteral("SearchField {}"));
        QSignalSpy spy(field, SIGNAL(changed(QString)));
        QQuickItem *input = field->findChild<QQuickItem *>(QStringLiteral("searchInput"));
        input->forceActiveFocus();
        typeText(QStringLiteral("abc"));
        // Three characters give no report straight away and then a single one with the whole text,
        // so each key restarts the pause instead of reporting by itself.
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 1000);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("abc"));
        typeText(QStringLiteral("d"));
        // Return reports at once, and the pause already running for "d" must not report the same
        // text again. The second count, 300 ms later, checks for such a repeat.
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(spy.count(), 2);
        QTest::qWait(300);
        QCOMPARE(spy.count(), 2);
    }

    // A search box whose text follows a query typed elsewhere, set while the
    // keyboard is on another item, starts no blinking cursor: no timer of it
    // wakes the idle app (Material's cursor restarts its blinking on every
    // cursor move, focused or not, and then blinks on for good).
    void aSearchFieldSetOutOfFocusStartsNoBlinking() {
        QObject *field = create(QStringLiteral("SearchField {}"));
        // The second box is moved down by 60 because create() gives both at least 48 pixels of
        // height in the same parent. Without the offset they would overlap and a tap could reach
        // the wrong one.
        QObject *other = create(QStringLiteral("SearchField { y: 60 }"));
        QQuickItem *typed = other->findChild<QQuickItem *>(QStringLiteral("searchInput"));
        QQuickItem *input =
            field ? field->findChild<QQuickItem *>(QStringLiteral("searchInput")) : nullptr;
        QVERIFY(input && typed);
        // Counts the running timers below an object. They are found by class name and by their
        // running property, so QML Timer objects and the style's own timer types are both seen
        // without naming a type.
        const auto runningTimers = [](QObject *under) {
            int running = 0;
            for (QObject *o : under->findChildren<QObject *>()) {
                if (QByteArray(o->metaObject()->className()).contains("Timer") &&
                    o->property("running").toBool())
                    ++running;
            }
            return running;
        };
        // Both boxes had the keyboard once (a field makes its cursor then).
        tap(input);
        QTRY_VERIFY(input->hasActiveFocus());
        tap(typed);
        QTRY_VERIFY(typed->hasActiveFocus());
        typeText(QStringLiteral("ab"));
        // Just after typing, two timers can run here: the pause before the report and the blinking
        // cursor. Polling until one is left makes sure the report is over, so a timer found later
        // cannot be put down to it.
        QTRY_COMPARE(runningTimers(other), 1);  // its cursor, the report done
        // The keyboard moves on, and the first box follows the query.
        findAny(m_window->contentItem(), QStringLiteral("keyWatch"))->forceActiveFocus();
        // Sets the text as a binding to another box would, with no focus involved. This moves the
        // cursor of a box that already has one, which is the case that could start the blinking.
        field->setProperty("value", QStringLiteral("ab"));
        QTest::qWait(100);
        QCOMPARE(runningTimers(field), 0);
        QCOMPARE(runningTimers(other), 0);
        int frames = 0;
        connect(m_window.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTest::qWait(1'100);
        QCOMPARE(frames, 0);
    }

    void moneyFieldGroupsWhileTyping() {
        QObject *field = create(QStringLiteral("MoneyField {}"));
        qobject_cast<QQuickItem *>(field)->forceActiveFocus();
        // One digit is Persian and the others Latin, and all four have to count. The grouped text
        // is then 5 characters long, 4 digits and 1 separator, and the cursor must stand after the
        // last of them although a separator was put in behind it.
        typeText(QStringLiteral("12۳4"));
        QCOMPARE(field->property("amount").toLongLong(), 1234);
        QCOMPARE(field->property("text").toString().size(), 5);
        QCOMPARE(field->property("cursorPosition").toInt(), 5);
    }

    void aMoneyFieldKeepsATypedFractionAndShowsItsError() {
        QObject *field = create(QStringLiteral("MoneyField {}"));
        qobject_cast<QQuickItem *>(field)->forceActiveFocus();
        typeText(QStringLiteral("1234.5"));
        // In sight and marked, never 12,345.
        QCOMPARE(field->property("text").toString(), QStringLiteral("1,234.5"));
        QVERIFY(field->property("error").toBool());
        // While the text is in error the amount is 0, so a caller reading it gets neither 1234 nor
        // 12345. The two Backspaces take away the 5 and then the point, and the amount comes back
        // without typing anything anew.
        QCOMPARE(field->property("amount").toLongLong(), 0);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        QCOMPARE(field->property("text").toString(), QStringLiteral("1,234"));
        QVERIFY(!field->property("error").toBool());
        QCOMPARE(field->property("amount").toLongLong(), 1234);
    }

    void sheetTabsIgnoreTheSelectedTab() {
        QObject *tabs =
            create(QStringLiteral("SheetTabs { width: 300; labels: ['A', 'B']; index: 0 }"));
        QSignalSpy spy(tabs, SIGNAL(changed(int)));
        // select is a QML function with an untyped parameter, so the argument has to be passed as
        // a QVariant for invokeMethod to find it. Selecting the current index 0 emits nothing;
        // selecting 1 emits once, with the new index.
        QMetaObject::invokeMethod(tabs, "select", Q_ARG(QVariant, 0));
        QCOMPARE(spy.count(), 0);
        QMetaObject::invokeMethod(tabs, "select", Q_ARG(QVariant, 1));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toInt(), 1);
    }

    void copyButtonCopiesTrimmedText() {
        // The fake clipboard has to be in place before the button is clicked, so that the copy
        // lands there and can be read back.
        FakeClipboard clipboard;
        QObject *button =
            create(QStringLiteral("CopyIconButton { size: 17; copyText: () => '  IR12 34 ' }"));
        QCOMPARE(qobject_cast<QQuickItem *>(button)->implicitWidth(), 38.0);
        // Calling the signal runs the button's handler without any mouse events, so neither the
        // button's place nor its size on screen plays a part.
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(clipboard.text(), QStringLiteral("IR12 34"));
        QVERIFY(button->property("copied").toBool());
        // The copied mark is a passing state: it must come on with the click and go off again by
        // itself within 2.5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!button->property("copied").toBool(), 2500);
    }

    // copyText is read at the tap: a function gives the text of that moment,
    // anything else is copied as text.
    void copyButtonReadsItsTextAtTheTap_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("copied");
        // later is 'a' while the button is being built and ' IR99 ' once it is complete. Text
        // taken at creation would copy "a", so "IR99" shows both the late read and the trimming.
        QTest::newRow("function of a later value")
            << "property string later: 'a'; copyText: () => later; "
               "Component.onCompleted: later = ' IR99 '"
            << "IR99";
        QTest::newRow("plain text") << "copyText: ' IR55 '"
                                    << "IR55";
        QTest::newRow("number") << "copyText: 42"
                                << "42";
    }
    void copyButtonReadsItsTextAtTheTap() {
        QFETCH(QString, source);
        QFETCH(QString, copied);
        FakeClipboard clipboard;
        QObject *button =
            create(QStringLiteral("CopyIconButton { ") + source + QStringLiteral(" }"));
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(clipboard.text(), copied);
        QVERIFY(button->property("copied").toBool());
    }

    void copyButtonWithBlankTextShowsTheToast() {
        FakeClipboard clipboard;
        // Something is on the clipboard beforehand. If the blank text were copied, "old" would be
        // gone, so an unchanged text() shows that nothing was written.
        clipboard.writes = {QStringLiteral("old")};
        QObject *button =
            create(QStringLiteral("CopyIconButton { size: 22; copyText: () => '   ' }"));
        QCOMPARE(qobject_cast<QQuickItem *>(button)->implicitWidth(), 44.0);
        QMetaObject::invokeMethod(button, "clicked");
        QCOMPARE(clipboard.text(), QStringLiteral("old"));
        QVERIFY(!button->property("copied").toBool());
        QCOMPARE(snackHostProvider().message(),
                 localizationProvider().t(QStringLiteral("common.nothing_to_copy")));
    }

    void toastFromTheShellPageSitsAboveTheChrome() {
        QObject *anchor =
            create(QStringLiteral("SnackAnchor { width: 300; height: 68; Rectangle { width: 300; "
                                  "height: 68; color: 'red' } }"));
        // The anchor reports its height of 68 to the toast host. The toast is opened only after
        // that arrived, so it is placed with the final value.
        QTRY_COMPARE(snackHostProvider().chromeHeight(), 68.0);
        call("toast", QStringLiteral("saved"), false);
        QList<QQuickItem *> message;
        QTRY_VERIFY((message = visible(QStringLiteral("snackMessage"))).size() == 1);
        QQuickItem *popup = message.first();
        while (popup && popup->objectName() != QLatin1String("snackToast"))
            popup = popup->parentItem();
        QVERIFY(popup);
        // The toast's lower edge should be 12 pixels above the chrome: 600 - 12 - 68 = 520. This
        // is polled because the toast may still be moving into place.
        QTRY_COMPARE(popup->y() + popup->height(), m_window->height() - 12.0 - 68.0);
        // Gone from the window, the chrome no longer lifts toasts.
        delete anchor;
        QTRY_COMPARE(snackHostProvider().chromeHeight(), 0.0);
    }

    // A fitted size rounded to the nearest pixel could be the larger one, and
    // the line that had room at its fraction was cut with an ellipsis.
    void aFitLineThatShrinksIsNeverCutShort() {
        auto *line = qobject_cast<QQuickItem *>(create(QStringLiteral(
            "FitLine { text: \"Minuteur du projet\"; baseSize: 16; minFontSize: 10 }")));
        QVERIFY(line);
        line->setWidth(1000);
        // At a width of 1000 nothing has to shrink, so this is the width of the text at its base
        // size of 16. The loop then takes shares of it.
        const qreal natural = line->property("contentWidth").toReal();
        QVERIFY(natural > 0);
        // Tries widths from 99% down to about 70% of that. At 99% the fitted size is about 15.84
        // and rounding to nearest gives 16, which no longer fits, so the size has to be rounded
        // down. At 70% it is about 11.2, still above the minimum of 10, so the lower limit never
        // plays a part.
        for (qreal share = 0.99; share > 0.7; share -= 0.01) {
            line->setWidth(natural * share);
            QVERIFY2(!line->property("truncated").toBool(),
                     qPrintable(QStringLiteral("cut at %1 of its width, %2 px")
                                    .arg(share)
                                    .arg(line->property("font").value<QFont>().pixelSize())));
        }
    }

    void sectionedListBuildsItsRows() {
        QObject *list = create(QStringLiteral(R"(
            SectionedListView {
                width: 300; height: 600
                leading: [Component { Rectangle { height: 20 } }, Component { Rectangle { height: 20 } }]
                sections: [
                    ListSection {
                        items: [1, 2, 3]
                        header: Component { Rectangle { height: 20 } }
                    },
                    ListSection {
                        items: []
                        header: Component { Rectangle { height: 20 } }
                    },
                    ListSection { items: ["a", "b"] }
                ]
                itemDelegate: Component { Rectangle { property var itemData; objectName: "item-" + itemData; height: 20 } }
            })"));
        QVERIFY(list);
        // Two leading items, a header and three items, then two items without a header: 2 + 4 + 2
        // = 8. The empty section adds nothing, not even its header; with it the count would be 9.
        QTRY_COMPARE(list->property("count").toInt(), 8);
        QTRY_COMPARE(visible(QStringLiteral("item-b")).size(), 1);
        QCOMPARE(visible(QStringLiteral("item-3")).size(), 1);
    }

    void sectionedListShowsARowModelWithSectionsAndKeepsItsDelegates() {
        enum { TitleRole = Qt::UserRole + 1, SectionRole };
        RowListModel rows({{TitleRole, "title"}, {SectionRole, "section"}});
        // The first member is the row's key and the list holds the values in the order of the
        // roles given above. The title serves as the key here, so a row with the same title counts
        // as the same row in the next update.
        auto row = [](const char *title, const char *section) {
            return RowListModel::Row{QString::fromLatin1(title),
                                     {QString::fromLatin1(title), QString::fromLatin1(section)}};
        };
        rows.update(QList{row("a", "today"), row("b", "today"), row("c", "later")});
        QObject *list = create(QStringLiteral(R"(
            SectionedListView {
                width: 300; height: 600
                leading: [Component { Rectangle { objectName: "lead"; height: 20 } }]
                sectionRole: "section"
                sectionHeader: Component { Rectangle { required property string section; objectName: "head-" + section; height: 20 } }
                itemDelegate: Component { Rectangle { required property string title; objectName: "row-" + title; height: 20 } }
            })"));
        QVERIFY(list);
        list->setProperty("rows", QVariant::fromValue<QObject *>(&rows));
        QTRY_COMPARE(visible(QStringLiteral("row-c")).size(), 1);
        QCOMPARE(visible(QStringLiteral("lead")).size(), 1);
        QCOMPARE(visible(QStringLiteral("head-today")).size(), 1);
        QCOMPARE(visible(QStringLiteral("head-later")).size(), 1);
        // Keeps the delegate's address. After the update the same address must still be in use,
        // which is stricter than finding some item with the same name.
        QQuickItem *first = visible(QStringLiteral("row-a")).value(0);
        QVERIFY(first);

        // One row changes: the other rows keep their delegates.
        rows.update(QList{row("a", "today"), row("b", "later"), row("c", "later")});
        QTRY_COMPARE(visible(QStringLiteral("head-today")).size(), 1);
        QCOMPARE(visible(QStringLiteral("row-a")).value(0), first);
        QTRY_VERIFY(visible(QStringLiteral("row-b")).size() == 1);
        // The model is a local variable, while the list belongs to the window and would last until
        // cleanup(). Deleting the list here keeps it from outliving the model it shows.
        delete list;
    }

    void searchablePickerReportsOnlyNewChoices() {
        QObject *picker =
            create(QStringLiteral("SearchablePicker { value: 'zz'; options: [{value: null, label: "
                                  "'All'}, {value: 'a', label: 'Ali'}] }"));
        QList<QQuickItem *> text = visible(QStringLiteral("pickerText"));
        QCOMPARE(text.size(), 1);
        // The value 'zz' matches no option, so the field stays blank and does not show the raw
        // value.
        QCOMPARE(text.first()->property("text").toString(), QString());
        QSignalSpy spy(picker, SIGNAL(picked(QVariant)));
        QMetaObject::invokeMethod(picker, "open");
        QList<QQuickItem *> rows;
        QTRY_VERIFY((rows = visible(QStringLiteral("optionLabel"))).size() == 2);
        QTest::qWait(350);
        // Taps the row that holds the first label, "All", whose value is null. Choosing it has to
        // be reported like any other choice, although there is no value in it.
        tap(rows.first()->parentItem());
        QTRY_COMPARE(spy.count(), 1);
        // A JavaScript null can arrive in C++ as a null or as an invalid QVariant, and both count
        // as "no value" here.
        QVERIFY(spy.first().first().isNull() || !spy.first().first().isValid());
    }

    // An empty field puts its cursor where the interface's lines start; typed
    // text aligns by its own direction, as the window mirrors it.
    void emptyFieldsStartAtTheInterfacesSide_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("aligned");
        // Both controls get the same five rows, so a difference between the single-line and the
        // multi-line field shows up under its own name. With text, the text's own direction
        // decides: Persian stands right even from left to right, Latin stands left even from right
        // to left.
        for (const char *field : {"AppTextField", "LimitedTextArea"}) {
            const auto row = [&](const char *name, bool rtl, const QString& text, Qt::Alignment a) {
                QTest::addRow("%s %s", field, name) << field << rtl << text << int(a);
            };
            row("empty, right to left", true, {}, Qt::AlignRight);
            row("Latin, right to left", true, QStringLiteral("abc"), Qt::AlignLeft);
            row("Persian, right to left", true, QStringLiteral("سلام"), Qt::AlignRight);
            row("empty, left to right", false, {}, Qt::AlignLeft);
            row("Persian, left to right", false, QStringLiteral("سلام"), Qt::AlignRight);
        }
    }
    void emptyFieldsStartAtTheInterfacesSide() {
        QFETCH(QString, field);
        QFETCH(bool, rtl);
        QFETCH(QString, text);
        QFETCH(int, aligned);
        // create() also parents the item to the window. Deleting it earlier through the unique_ptr
        // is fine, as a QObject takes itself off its parent's list when it is destroyed.
        std::unique_ptr<QObject> holder(create(
            QStringLiteral("Item { LayoutMirroring.enabled: %1; LayoutMirroring.childrenInherit: "
                           "true; %2 { objectName: \"field\"; width: 300 } }")
                .arg(rtl ? QStringLiteral("true") : QStringLiteral("false"), field)));
        QVERIFY(holder);
        auto *item = holder->findChild<QQuickItem *>(QStringLiteral("field"));
        QVERIFY(item);
        item->setProperty("text", text);
        // LimitedTextArea wraps its text input and hands it out as area, while AppTextField is the
        // input itself. The alignment has to be read from the input.
        QObject *input = field == QLatin1String("LimitedTextArea")
                             ? item->property("area").value<QObject *>()
                             : item;
        QVERIFY(input);
        // Reads the effective alignment, which is the one after mirroring, and keeps only its
        // horizontal bits so that it compares cleanly with the table's value.
        QCOMPARE(input->property("effectiveHorizontalAlignment").toInt() & Qt::AlignHorizontal_Mask,
                 aligned);
    }

    // A wheel turn over a multi-line field whose text fits scrolls the form
    // around it; once the text is longer than the field, the field scrolls.
    void wheelOverAMultiLineFieldScrollsTheFormWhileItsTextFits_data() {
        // The field grows to at most four lines. One line fits and leaves the field nothing to
        // scroll, so the turn must pass to the page; thirty lines do not fit, so the field must
        // keep it.
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("pageScrolls");
        QTest::addRow("text fits") << 1 << true;
        QTest::addRow("text longer than the field") << 30 << false;
    }
    void wheelOverAMultiLineFieldScrollsTheFormWhileItsTextFits() {
        QFETCH(int, lines);
        QFETCH(bool, pageScrolls);
        std::unique_ptr<QObject> holder(
            create(QStringLiteral("Flickable { objectName: \"page\"; width: 300; height: 300; "
                                  "contentHeight: 2000; LimitedTextArea { objectName: \"field\"; "
                                  "y: 40; width: 300; minimumLines: 2; maximumLines: 4 } }")));
        QVERIFY(holder);
        auto *page = qobject_cast<QQuickItem *>(holder.get());
        auto *field = holder->findChild<QQuickItem *>(QStringLiteral("field"));
        QVERIFY(page && field);
        // create() sets the height from the implicit height, with 48 as the least, so the 300
        // written in the snippet is lost and has to be set again. Otherwise the page would be too
        // low for the field at y 40.
        page->setHeight(300);
        QStringList text;
        for (int i = 0; i < lines; ++i) text << QStringLiteral("line %1").arg(i);
        field->setProperty("text", text.join(u'\n'));
        QTRY_VERIFY(field->height() > 0);
        const QPointF at = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
        for (int turn = 0; turn < 3; ++turn) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        // Movement can be polled for, but standing still cannot, so the second case waits first
        // and then expects contentY to be exactly 0.
        if (pageScrolls) {
            QTRY_VERIFY(page->property("contentY").toReal() > 0);
        } else {
            QTest::qWait(300);
            QCOMPARE(page->property("contentY").toReal(), 0.0);
        }
    }

    // The PDF pill and the copy button are reached by Tab like the buttons
    // beside them, show where the keyboard is, and answer Space and Enter.
    void barButtonsAreReachedByTabAndShowTheirFocus() {
        std::unique_ptr<QObject> holder(
            create(QStringLiteral("Row { property int pressed: 0; IconButton { objectName: "
                                  "\"back\" } CopyIconButton { objectName: \"copy\" } "
                                  "PdfExportButton { objectName: \"pdf\"; onPressed: "
                                  "parent.pressed++ } }")));
        QVERIFY(holder);
        auto *back = holder->findChild<QQuickItem *>(QStringLiteral("back"));
        auto *copy = holder->findChild<QQuickItem *>(QStringLiteral("copy"));
        auto *pdf = holder->findChild<QQuickItem *>(QStringLiteral("pdf"));
        QVERIFY(back && copy && pdf);
        // Asks for the window to be active before focus is set, since key events and focus frames
        // depend on an active window.
        m_window->requestActivate();
        back->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(copy->hasActiveFocus());
        // The class of a QML type carries a generated ending after its name, so the name is
        // matched by its start. A ring that exists but is hidden does not count.
        const auto ringShown = [](QQuickItem *button) {
            const QList<QQuickItem *> items = button->findChildren<QQuickItem *>();
            return std::any_of(items.begin(), items.end(), [](QQuickItem *i) {
                return QByteArray(i->metaObject()->className()).startsWith("FocusRing") &&
                       i->isVisible();
            });
        };
        QVERIFY(ringShown(copy));
        QTest::keyClick(m_window.get(), Qt::Key_Tab);
        QTRY_VERIFY(pdf->hasActiveFocus());
        QVERIFY(ringShown(pdf));
        // Space and Return must each press the focused button once, which makes 2. The snippet
        // counts in a property of the Row, as the button's onPressed reaches it through parent.
        QTest::keyClick(m_window.get(), Qt::Key_Space);
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(holder->property("pressed").toInt(), 2);
    }

  private:
    // Searches from the window's root item, under which both the page and the overlay with the
    // popups lie. One lookup therefore finds page items, sheets, dialogs and toasts, and an empty
    // list means not there or not yet visible.
    QList<QQuickItem *> visible(const QString& name) const {
        return allVisible(m_window->contentItem(), name);
    }

    // Calls one of the window's JavaScript functions. Their parameters are untyped, so each
    // argument is wrapped in a QVariant; with other types invokeMethod would find no match. A
    // failed QVERIFY in here marks the test as failed but returns only from this helper, so the
    // caller runs on.
    template <typename... Args>
    void call(const char *method, const Args&...args) {
        QVERIFY(
            QMetaObject::invokeMethod(m_window.get(), method, Q_ARG(QVariant, QVariant(args))...));
    }

    // Sends each character as text with no key code, so that Persian digits
    // arrive as typed.
    void typeText(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }

    void tap(QQuickItem *item) { clickItem(m_window.get(), item); }

    // A [year, month] answer as numbers; empty for none.
    static QList<int> yearAndMonth(QVariant answer) {
        // An array made in JavaScript comes out of a var property as a QJSValue, which toList()
        // would turn into an empty list. Unwrapping it first gives a QVariantList; a value that
        // already is one passes through unchanged.
        if (answer.canConvert<QJSValue>()) answer = answer.value<QJSValue>().toVariant();
        QList<int> numbers;
        for (const QVariant& n : answer.toList()) numbers.append(n.toInt());
        return numbers;
    }

    // A mouse wheel turned over the item's centre.
    void turnWheel(QQuickItem *item, int angleDelta) {
        // The angle is in the units of QWheelEvent, 120 to a notch and positive for up, so -240 is
        // two notches down in one event. The event goes to the window, which finds the item by
        // position.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, angleDelta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_window.get(), &event);
    }

    // Builds one control from a QML snippet and puts it into the test's window. On a QML error it
    // prints the reason and returns null, so a caller that dereferences the result should check it
    // first.
    QObject *create(const QString& body) {
        QQmlComponent component(&m_engine);
        // The two imports are put in front, so the snippets can start with the type's name. The
        // URL names the snippet in error messages and serves as the base for relative paths.
        component.setData(QByteArray("import QtQuick\nimport Korvalt.Kit\n") + body.toUtf8(),
                          QUrl(QStringLiteral("qrc:/tst_widgets/Part.qml")));
        QObject *object = component.create();
        if (!object) qWarning() << component.errorString();
        auto *item = qobject_cast<QQuickItem *>(object);
        if (item) {
            // An item is drawn and gets input only with a visual parent in the window; the QObject
            // parent set further down does not give it that. The least sizes of 300 by 48 make
            // sure a tap has something to hit. A height written in the snippet is replaced, as
            // only the implicit height counts here.
            item->setParentItem(m_window->contentItem());
            item->setWidth(std::max<qreal>(item->width(), 300));
            item->setHeight(std::max<qreal>(item->implicitHeight(), 48));
        }
        // Gives the object to the window, so it is destroyed in cleanup() at the latest. Tests may
        // delete it sooner.
        if (object) object->setParent(m_window.get());
        return object;
    }

    // Declared before the window on purpose of order: members are destroyed in reverse, so the
    // window and its QML objects go before the engine they run on.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

KORVALT_TEST_MAIN(TestWidgets)

}  // namespace tst_widgets
#include "tst_widgets.moc"
