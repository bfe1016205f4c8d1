/*
 * Drives the ledger tab in a real window with clicks, key presses, wheel turns and a scroll bar
 * drag, and compares what its items show with the list's model and with the entries repository.
 * Each test runs on a freshly opened store and under a clock pinned to 10 Farvardin 1404, so "this
 * month" is the first of its year and one step back crosses into 1403. Records go into the store
 * first, then showIn builds the window in the wanted language, and only after that can root() be
 * used. Cleanup takes these down in the opposite order, window first and store last, while the QML
 * engine serves all the tests.
 */
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/device_clock.h"
#include "core/utils/formats.h"
#include "core/utils/jalali.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "features/ledger/ledger_month.h"
#include "support/ledger_records.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/view_test.h"

#include <QAbstractItemModel>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace tst_ledger_views {

namespace {

// The mirroring is inherited by the children, so the whole tab turns round with the language and
// not just the window's own anchors. The fixed size matters to the tests: 480 wide puts the middle
// at 240, and a list less than 800 high has to scroll to show a hundred rows.
const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Ledger

ApplicationWindow {
    width: 480
    height: 800
    visible: true
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    SnackLayer {}
    LedgerTab { anchors.fill: parent }
}
)";

// Turns of the mouse wheel over the list's middle (120 a notch; negative
// goes down), each stamped later than the last as the platform does, until
// done() holds (at most 200 turns); then until the list has stopped.
void wheelUntil(QQuickWindow *window, QQuickItem *list, int angle,
                const std::function<bool()>& done) {
    const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    // Static, so the stamps keep growing from one call to the next and not just within one: the
    // first turn is stamped 1060, the next 1120, and a later call goes on from there.
    static ulong stamp = 1'000;
    // done() is asked before each turn, so nothing is sent when it already holds. Running out of
    // turns is no failure here; the caller has to check that the list really moved.
    for (int turn = 0; turn < 200 && !done(); ++turn) {
        // The pixel delta is left empty and there is no scroll phase, as with a plain mouse wheel,
        // so the list has just the angle to go by.
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.setTimestamp(stamp += 60);
        QCoreApplication::sendEvent(window, &wheel);
        QTest::qWait(20);
    }
    // The rows are measured after this returns, and a list still gliding would shift them between
    // two readings. A failure here leaves this helper alone, so callers ask currentTestFailed()
    // themselves.
    QTRY_VERIFY(!list->property("moving").toBool());
}

// A text of the model's row `row` by its role's name.
QVariant rowValue(const QAbstractItemModel *model, int row, const QByteArray& role) {
    // Looks the role's number up backwards from its name. A name the model lacks gives 0, which is
    // Qt::DisplayRole, so a misspelt role reads as another value and not as an error.
    return model->data(model->index(row, 0), model->roleNames().key(role));
}

// A missing item reads as an empty text, so callers can compare and print without a null check of
// their own.
QString textOf(QQuickItem *item) {
    return item ? item->property("text").toString() : QString();
}

}  // namespace

class TestLedgerViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews();
        // Lets the engine find QML modules in the compiled-in resources. It is set once, as the
        // engine outlives the single tests.
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void init() {
        DeviceClock::setSourceForTesting([] { return jalali(1404, 1, 10, 9); });
        m_store = std::make_unique<StoreFixture>();
        m_store->open();
    }
    // Popups and the toast are closed while their window still lives, and the short wait lets the
    // event loop deal with that. The window goes before the providers and the store, so no item is
    // left bound to something already gone. This runs after a failed test too, so the next one
    // starts clean.
    void cleanup() {
        popupRegistryProvider().closeAll();
        snackHostProvider().dismiss(snackHostProvider().toastId());
        QTest::qWait(20);
        m_window.reset();
        Providers::resetForTesting();
        m_store.reset();
        DeviceClock::setSourceForTesting({});
    }

    void monthsStepUnderRightToLeft() {
        showIn(QStringLiteral("fa"));
        QQuickItem *label = findVisible(root(), QStringLiteral("ledgerMonthLabel"));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("فروردین ۱۴۰۴"));
        QQuickItem *thisMonth = findVisible(root(), QStringLiteral("ledgerThisMonth"));
        QVERIFY(thisMonth);
        QVERIFY(!thisMonth->isEnabled());
        // The button is made see-through and disabled but can still be found as an item, so it
        // keeps its place in the row. The positions taken below rely on that.
        QCOMPARE(thisMonth->opacity(), 0.0);
        // Hidden, its place shows no tip when the pointer rests there.
        QVERIFY(!thisMonth->property("hasTip").toBool());

        QQuickItem *previous = findVisible(root(), QStringLiteral("ledgerPreviousMonth"));
        QQuickItem *next = findVisible(root(), QStringLiteral("ledgerNextMonth"));
        QVERIFY(previous);
        QVERIFY(next);
        // Both arrows are measured before the click, to be compared once the button for this month
        // has appeared.
        const QPointF previousAt = previous->mapToScene({0, 0});
        const QPointF nextAt = next->mapToScene({0, 0});
        // Under right to left, back in time points to the right, so the icon is swapped along with
        // the place.
        QCOMPARE(previous->property("iconName").toString(), QStringLiteral("chevron_right"));
        // Previous sits at the start of the line, on the right.
        QVERIFY(previous->mapToScene({0, 0}).x() > m_window->width() / 2);
        clickItem(m_window.get(), previous);
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("اسفند ۱۴۰۳"));
        // Read at once, without waiting: by the time the label names the other month the button
        // has to be fully there, with no fade in between.
        QVERIFY(thisMonth->isEnabled());
        QCOMPARE(thisMonth->opacity(), 1.0);
        QVERIFY(thisMonth->property("hasTip").toBool());
        // The button that came into view pushed neither arrow aside.
        QCOMPARE(previous->mapToScene({0, 0}), previousAt);
        QCOMPARE(next->mapToScene({0, 0}), nextAt);

        clickItem(m_window.get(), findVisible(root(), QStringLiteral("ledgerNextMonth")));
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("فروردین ۱۴۰۴"));
    }

    // Nothing is stored, so stepping back from Farvardin 1404 gives an empty Esfand 1403. The form
    // then has to propose 1403/12/1, not the pinned today, 1404/1/10.
    void aPastMonthsEmptyStateOpensTheFormDatedItsFirst() {
        showIn(QStringLiteral("en"));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("ledgerPreviousMonth")));
        QQuickItem *empty = findVisible(root(), QStringLiteral("ledgerEmptyState"));
        QVERIFY(empty);
        QQuickItem *exportButton = findVisible(root(), QStringLiteral("ledgerExportButton"));
        QVERIFY(!exportButton->isEnabled());
        // It looks disabled too: an empty month has nothing to export.
        QCOMPARE(exportButton->childItems().first()->opacity(), 0.38);
        // The empty state's action is called by name instead of clicked. invokeMethod returns
        // false when there is no such method, so renaming it fails here.
        QVERIFY(QMetaObject::invokeMethod(empty, "action"));
        QTRY_VERIFY(findVisible(root(), QStringLiteral("ledgerEntryDate")));
        QQuickItem *date = findVisible(root(), QStringLiteral("ledgerEntryDate"));
        QCOMPARE(date->property("text").toString(), Formats::shortDate(jalali(1403, 12, 1)));
    }

    void rowsShowTheirEntriesAndTicks() {
        // Unpaid and dated 1 Farvardin, nine days before the pinned today, which makes it overdue.
        // Being income, its amount is shown with a plus sign.
        const LedgerEntry e =
            storedLedgerEntry(LedgerKind::income, LedgerCategory::salary, 40'000'000,
                              jalali(1404, 1, 1), false, std::nullopt, QStringLiteral("Salary"));
        showIn(QStringLiteral("en"));
        QTRY_VERIFY(showsText(root(), QStringLiteral("Salary")));
        QVERIFY(showsText(root(), QStringLiteral("+40,000,000")));
        QVERIFY(showsText(root(), Localization::text("ledger.overdue")));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("ledgerPaidToggle")));
        // The entry is fetched anew at each try, so this waits for the stored record to change and
        // not just for the icon.
        QTRY_VERIFY(ledgerEntriesRepoProvider().byUuid(e.uuid)->paid);
        QTRY_VERIFY(!showsText(root(), Localization::text("ledger.overdue")));
    }

    void deleteOnARowRemovesItsEntryOnceConfirmed() {
        const LedgerEntry e =
            storedLedgerEntry(LedgerKind::expense, LedgerCategory::rent, 9'000'000,
                              jalali(1404, 1, 2), false, std::nullopt, QStringLiteral("Rent"));
        showIn(QStringLiteral("en"));
        QTRY_VERIFY(findVisible(root(), QStringLiteral("ledgerTile")));
        QQuickItem *tile = findVisible(root(), QStringLiteral("ledgerTile"));

        // Key events go to the item with the focus, so the tile needs it before Delete is pressed.
        tile->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmCancel")));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmCancel")));
        // The first dialog has to be gone before Delete is pressed again, or the second key could
        // reach it and its accept button could be taken for the new one's.
        QTRY_VERIFY(!findVisible(root(), QStringLiteral("confirmCancel")));
        QVERIFY(ledgerEntriesRepoProvider().byUuid(e.uuid));

        // The dialog may have taken the focus, so the tile is given it again. This second round
        // accepts, and only now may the entry go.
        tile->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmAccept")));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmAccept")));
        QTRY_VERIFY(!ledgerEntriesRepoProvider().byUuid(e.uuid));
    }

    // The list hands the rows it scrolls away to the rows it scrolls in, a
    // header's row to a tile and back. Turned by the wheel to its end and
    // back in both languages, every row in sight shows its own record's
    // texts at every stop, in order, one under the other at its own height,
    // and nothing else answered the wheel.
    void reusedRowsShowTheirOwnRecordsBothWays_data() { languageRows(); }
    void reusedRowsShowTheirOwnRecordsBothWays() {
        QFETCH(QString, language);
        LedgerRule loan;
        loan.uuid = newUuid();
        loan.title = QStringLiteral("Car loan");
        loan.category = LedgerCategory::loan;
        loan.amount = 3'000'000;
        loan.dayOfMonth = 5;
        loan.startDate = jalali(1403, 6, 1);
        loan.endDate = jalali(1404, 5, 1);
        ledgerRulesRepoProvider().save(loan);
        // Groups of every size, both kinds, paid and not, some made by the
        // rule (an instalment line), over this month and the one before.
        for (int n = 0; n < 150; ++n) {
            // Every fifth entry goes to Esfand 1403, the other 120 to Farvardin 1404, the month on
            // show. For n = 35: Esfand 1403, day 1 + 35 % 28 = 8, expense, category 175 % 12 = 7,
            // amount 135,000, paid, tied to the loan, titled "Entry 35". Days stay within 1 to 28,
            // so they exist in any month, and stepping categories by 5 still reaches all twelve.
            const int month = n % 5 == 0 ? 12 : 1;
            const int year = month == 12 ? 1403 : 1404;
            storedLedgerEntry(n % 4 ? LedgerKind::expense : LedgerKind::income,
                              LedgerCategory(n * 5 % 12), 100'000 + 1'000 * n,
                              jalali(year, month, 1 + n % 28), n % 3 != 0,
                              n % 7 == 0 ? std::optional(loan.uuid) : std::nullopt,
                              n % 9 == 0 ? QString() : QStringLiteral("Entry %1").arg(n));
        }
        showIn(language);
        QQuickItem *list = findVisible(root(), QStringLiteral("ledgerList"));
        QVERIFY(list);
        auto *model = list->property("model").value<QAbstractItemModel *>();
        QVERIFY(model);
        QTRY_VERIFY(model->rowCount() > 100);
        // A copy from before the first turn, held against the repository at the end to show that
        // scrolling changed no entry.
        const std::vector<LedgerEntry> before = ledgerEntriesRepoProvider().items();

        const auto contentY = [list] { return list->property("contentY").toReal(); };
        const auto atEnd = [list] { return list->property("atYEnd").toBool(); };
        const auto atStart = [list] { return list->property("atYBeginning").toBool(); };
        int headersSeen = 0;
        int stops = 0;
        // A failed check in here returns from the lambda alone, so the loops below ask
        // currentTestFailed() before going on.
        const auto checkRowsInSight = [&] {
            ++stops;
            QList<QQuickItem *> rows;
            for (QQuickItem *row :
                 list->property("contentItem").value<QQuickItem *>()->childItems()) {
                // The content item also holds children that are no rows, which lack a rowType, and
                // rows put aside for reuse, which are not visible.
                if (!row->isVisible() || !row->property("rowType").isValid()) continue;
                const QRectF r = row->mapRectToItem(list, row->boundingRect());
                // A row counts as in sight as soon as any part of it lies within the list.
                if (r.bottom() <= 0 || r.top() >= list->height()) continue;
                rows.append(row);
            }
            QVERIFY(rows.size() >= 5);
            // Child order follows when items were made, not where they lie, and reuse mixes it up
            // further. The checks against the row before need them from top to bottom.
            std::sort(rows.begin(), rows.end(),
                      [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
            for (int i = 0; i < rows.size(); ++i) {
                QQuickItem *row = rows[i];
                const int index = row->property("index").toInt();
                const QString at = QStringLiteral("row %1 at stop %2").arg(index).arg(stops);
                if (i > 0) {
                    // In the model's order, each right under the one before.
                    QCOMPARE(index, rows[i - 1]->property("index").toInt() + 1);
                    QCOMPARE(row->y(), rows[i - 1]->y() + rows[i - 1]->height());
                }
                // Asked of the model and not of the row, so a row still dressed for its former
                // record is caught. It also settles the height: a header fills its row, a tile's
                // row is 8 higher than the tile.
                const bool header =
                    rowValue(model, index, "rowType").toString() == QLatin1String("header");
                QQuickItem *shown = findVisible(row, header ? QStringLiteral("ledgerGroupHeader")
                                                            : QStringLiteral("ledgerTile"));
                QVERIFY2(shown, qPrintable(at));
                QVERIFY2(!findVisible(row, header ? QStringLiteral("ledgerTile")
                                                  : QStringLiteral("ledgerGroupHeader")),
                         qPrintable(at));
                // The row is as high as what it shows.
                QVERIFY2(qAbs(row->height() - shown->height() - (header ? 0 : 8)) < 0.5,
                         qPrintable(at));
                // When the model has no text, the item may be absent or empty; both are right.
                // When it has one, a missing item reads as empty and fails, so a text left over
                // from another record and a text lost in reuse are both reported.
                const auto expect = [&](const char *name, const QByteArray& role) {
                    const QString want = rowValue(model, index, role).toString();
                    QQuickItem *text = findVisible(shown, QString::fromLatin1(name));
                    QVERIFY2(
                        want.isEmpty() ? !text || textOf(text).isEmpty() : textOf(text) == want,
                        qPrintable(QStringLiteral("%1: %2 shows \"%3\", not \"%4\"")
                                       .arg(at, QLatin1String(name), textOf(text), want)));
                };
                if (header) {
                    ++headersSeen;
                    expect("ledgerGroupTitle", "title");
                    expect("ledgerGroupCount", "countText");
                    expect("ledgerGroupTotal", "totalText");
                    expect("ledgerGroupChange", "changeText");
                } else {
                    expect("ledgerTileTitle", "title");
                    expect("ledgerTileSubtitle", "subtitle");
                    expect("ledgerStateChipText", "chipText");
                    expect("ledgerTileInstalment", "instalmentText");
                    expect("ledgerTileAmount", "amountText");
                    QQuickItem *toggle = findVisible(shown, QStringLiteral("ledgerPaidToggle"));
                    QVERIFY2(toggle, qPrintable(at));
                    QCOMPARE(toggle->property("iconName").toString(),
                             rowValue(model, index, "paid").toBool()
                                 ? QStringLiteral("check_circle")
                                 : QStringLiteral("radio_button_unchecked"));
                }
                // A failure inside expect() leaves only expect(), so the walk over the rows is
                // stopped here.
                if (QTest::currentTestFailed()) return;
            }
        };

        checkRowsInSight();
        while (!atEnd() && !QTest::currentTestFailed()) {
            const qreal from = contentY();
            // Usually one notch is enough to move the list. Checking after each small move,
            // instead of jumping to the end, catches rows at many stages of reuse.
            wheelUntil(m_window.get(), list, -120, [&] { return contentY() > from || atEnd(); });
            QVERIFY2(contentY() > from, "the wheel did not turn the list");
            checkRowsInSight();
        }
        // The loop also ends on a failure, so reaching the end is checked on its own.
        QVERIFY(atEnd());
        while (!atStart() && !QTest::currentTestFailed()) {
            const qreal from = contentY();
            wheelUntil(m_window.get(), list, 120, [&] { return contentY() < from || atStart(); });
            QVERIFY2(contentY() < from, "the wheel did not turn the list back");
            checkRowsInSight();
        }
        QVERIFY(atStart());
        // Guards against a walk too short to prove anything. Headers are counted at every stop, so
        // the same one adds up again each time it is in sight.
        QVERIFY2(stops > 12 && headersSeen > 20,
                 qPrintable(QStringLiteral("%1 stops, %2 headers").arg(stops).arg(headersSeen)));
        // The wheel opened nothing and ticked nothing.
        QCOMPARE(popupRegistryProvider().openCount(), 0);
        QCOMPARE(ledgerEntriesRepoProvider().items().size(), before.size());
        for (const LedgerEntry& e : before)
            QCOMPARE(ledgerEntriesRepoProvider().byUuid(e.uuid)->paid, e.paid);
    }

    // Dragged down by its scroll bar from its top, the list stays where it
    // was let go: rows made on the way move its origin, and a list at rest
    // at its top follows its origin back there.
    void theScrollBarTakesTheListOffItsTop() {
        for (int n = 0; n < 120; ++n)
            storedLedgerEntry(n % 4 ? LedgerKind::expense : LedgerKind::income,
                              LedgerCategory(n % 12), 100'000 + n, jalali(1404, 1, 1 + n % 28),
                              n % 3 != 0, std::nullopt, QStringLiteral("Entry %1").arg(n));
        showIn(QStringLiteral("en"));
        QQuickItem *list = findVisible(root(), QStringLiteral("ledgerList"));
        QVERIFY(list);
        QTRY_VERIFY(list->property("count").toInt() > 100);
        QVERIFY(list->property("atYBeginning").toBool());
        QQuickItem *thumb = nullptr;
        // The bar is a direct child of the list, and its content item is the handle that gets
        // dragged.
        for (QQuickItem *child : list->childItems())
            if (isOfQmlType(child, QStringLiteral("ScrollBar")))
                thumb = child->property("contentItem").value<QQuickItem *>();
        QVERIFY(thumb);
        const QPoint from =
            thumb->mapToScene(QPointF(thumb->width() / 2, thumb->height() / 2)).toPoint();
        QTest::mouseMove(m_window.get(), from);
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
        // Ten moves of 20 pixels with a pause after each, so the list lays out rows on the way.
        // The release comes at 200, where the last move ended, and adds no movement of its own.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(m_window.get(), from + QPoint(0, 20 * step));
            QTest::qWait(20);
        }
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + QPoint(0, 200));
        // The distance from the top is taken against originY, because that shifts as rows are made
        // and contentY alone would not tell how far down the list is.
        const qreal left = list->property("contentY").toReal() - list->property("originY").toReal();
        QVERIFY2(left > 1'000, qPrintable(QString::number(left)));
        // Time for the list to slip back to its top, if it were going to; the distance is then
        // measured again.
        QTest::qWait(300);
        const qreal later =
            list->property("contentY").toReal() - list->property("originY").toReal();
        QVERIFY2(later > 1'000, qPrintable(QString::number(later)));
        QVERIFY(!list->property("atYBeginning").toBool());
    }

  private:
    // The language is set before the window is built, so its first layout is already mirrored or
    // not.
    void showIn(const QString& language) {
        useLanguage(language);
        QString error;
        m_window.reset(showQmlWindow(&m_engine, kWindowQml,
                                     QUrl(QStringLiteral("qrc:/tst_ledger_views/Window.qml")),
                                     &error));
        QVERIFY2(m_window, qPrintable(error));
    }
    QQuickItem *root() { return m_window->contentItem(); }

    std::unique_ptr<StoreFixture> m_store;
    QQmlEngine m_engine;
    // Declared after the engine, so it is destroyed before it: the items must not outlive the
    // engine that made them.
    std::unique_ptr<QQuickWindow> m_window;
};

KORVALT_TEST_MAIN(TestLedgerViews)

}  // namespace tst_ledger_views
#include "tst_ledger_views.moc"
