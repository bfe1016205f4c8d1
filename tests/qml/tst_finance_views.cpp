/*
 * Drives the finance filter bar and the surplus transfer sheet in a real window, clicking items
 * found by object name and then checking the shared providers and repos behind them. init() gives
 * each test a fresh store, two clients, one project and a new window, and cleanup() takes these
 * down again. The sheet's callback writes its result to the window's answer property, which the
 * tests poll. Two tests leave the window alone and call the transfer classes directly on the same
 * repos.
 */
#include "core/accounts/finance_filter.h"
#include "core/l10n/localization.h"
#include "core/repos/repos.h"
#include "core/utils/provider_registry.h"
#include "core/widgets/popup_registry.h"
#include "core/widgets/snack_host.h"
#include "features/finance/surplus_transfer.h"
#include "support/finance_records.h"
#include "support/qml_ui.h"
#include "support/store_fixture.h"
#include "support/test_main.h"
#include "support/test_uuid.h"
#include "support/view_test.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace tst_finance_views {

namespace {

// answer starts as null, so a wait for true cannot pass before the sheet has called back.
// openFromTemporary() gives the sheet an opener that dropOpener() can destroy while it is open;
// openSurplus() uses the page, which lives as long as the window.
const char *kWindowQml = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvalt.Core
import Korvalt.Kit
import Korvalt.Finance

ApplicationWindow {
    id: window
    width: 720
    height: 900
    visible: true
    LayoutMirroring.enabled: Localization.rtl
    LayoutMirroring.childrenInherit: true
    property var answer: null

    SnackLayer {}
    Item {
        id: page
        objectName: "page"
        anchors.fill: parent
        Flickable {
            anchors.fill: parent
            contentHeight: bar.implicitHeight + 32
            FinanceFilterBar {
                id: bar
                x: 16; y: 16
                width: parent.width - 32
                expanded: true
            }
        }
    }

    property Item opener: null
    Component { id: temporary; Item {} }
    function openFromTemporary(source, surplus) {
        opener = temporary.createObject(page)
        FinanceSheets.showSurplusTransferSheet(opener, source, surplus, done => { answer = done })
    }
    function dropOpener() { opener.destroy() }
    function openSurplus(source, surplus) {
        FinanceSheets.showSurplusTransferSheet(page, source, surplus, done => { answer = done })
    }
}
)";

}  // namespace

class TestFinanceViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void cleanup();

    void deletedClientResetsAfterAFrame();
    void chipsChangeTheSharedFilter();
    void surplusGoesWhollyToTheTappedInvoice();
    void secondChoiceIsLost();
    void noToastOnceTheOpenerIsGone();
    void vanishedTargetFails();
    void looksRightInBothDirections_data();
    void looksRightInBothDirections();

  private:
    // A new window, so that every text is read in the current language.
    void showWindow();
    void seedSurplus();
    // Untyped parameters of a QML function reach the meta-object as QVariant, so both arguments
    // are passed as that, and the function must take two. A failed QVERIFY leaves only this
    // helper; the calling test runs on with the failure recorded.
    void call(const char *method, const QVariant& a = {}, const QVariant& b = {}) {
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), method, Q_ARG(QVariant, a),
                                          Q_ARG(QVariant, b)));
    }
    QQuickItem *root() { return m_window->contentItem(); }
    // The one target tile, once the sheet has fully opened.
    QQuickItem *settledTile() {
        // Two tiles give null just as none do, so waiting on this also checks that a single
        // invoice is offered.
        const auto tiles = allVisible(root(), QStringLiteral("surplusTargetTile"));
        if (tiles.size() != 1) return nullptr;
        const QRectF box = tiles.first()->mapRectToScene(
            QRectF(0, 0, tiles.first()->width(), tiles.first()->height()));
        // While the sheet slides in, its tile may lie below the window's edge, where a click would
        // miss it: a bottom at 950 in a window 900 high gives null.
        return box.bottom() <= m_window->height() && popupRegistryProvider().openCount() == 1
                   ? tiles.first()
                   : nullptr;
    }

    std::unique_ptr<StoreFixture> m_store;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

void TestFinanceViews::initTestCase() {
    prepareViews();
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

void TestFinanceViews::init() {
    useLanguage(QStringLiteral("en"));
    m_store = std::make_unique<StoreFixture>();
    m_store->open();
    clientsRepoProvider().save({.uuid = uuidOf(1), .name = QStringLiteral("Ali")});
    clientsRepoProvider().save({.uuid = uuidOf(2), .name = QStringLiteral("Sara")});
    Project website;
    website.uuid = uuidOf(10);
    website.title = QStringLiteral("Website");
    website.clientUuid = uuidOf(1);
    projectsRepoProvider().save(website);
    showWindow();
}

void TestFinanceViews::showWindow() {
    // Drops the old window first; the next reset alone would build the new one while the old still
    // stood.
    m_window.reset();
    QString error;
    m_window.reset(showQmlWindow(
        &m_engine, kWindowQml, QUrl(QStringLiteral("qrc:/tst_finance_views/Window.qml")), &error));
    QVERIFY2(m_window, qPrintable(error));
}

// Popups and the toast go while their window lives, and 20 ms of event loop let that finish. The
// window then goes before the providers its bindings read, and the store last.
void TestFinanceViews::cleanup() {
    popupRegistryProvider().closeAll();
    snackHostProvider().dismiss(snackHostProvider().toastId());
    QTest::qWait(20);
    m_window.reset();
    Providers::resetForTesting();
    m_store.reset();
}

void TestFinanceViews::deletedClientResetsAfterAFrame() {
    auto& filter = financeFilterProvider();
    filter.setClient(uuidOf(1), projectsRepoProvider().items());
    filter.setProject(uuidOf(10));
    QQuickItem *picker = findVisible(root(), QStringLiteral("clientPicker"));
    QVERIFY(picker);
    QTRY_VERIFY(showsText(picker, QStringLiteral("Ali")));

    clientsRepoProvider().remove(uuidOf(1));

    // The scope still applies the stale id until the bar's next turn.
    QCOMPARE(filter.value().clientUuid, uuidOf(1));
    // The comparison above ran before the event loop could turn; this one spins it until the bar
    // has dropped the id.
    QTRY_COMPARE(filter.value().clientUuid, std::nullopt);
    // Its project still exists, so it stays.
    QCOMPARE(filter.value().projectUuid, uuidOf(10));
    QTRY_VERIFY(showsText(picker, QStringLiteral("All clients")));
}

void TestFinanceViews::chipsChangeTheSharedFilter() {
    QQuickItem *overdue = findVisible(root(), QStringLiteral("statusChip4"));
    QVERIFY(overdue);
    clickItem(m_window.get(), overdue);
    QCOMPARE(financeFilterProvider().value().statuses,
             QList<InvoiceStatus>{InvoiceStatus::overdue});
    QVERIFY(!findVisible(root(), QStringLiteral("customDates")));
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("periodChip3")));
    QCOMPARE(financeFilterProvider().value().period, FinancePeriod::custom);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("customStartButton")));
    QTRY_VERIFY(findVisible(root(), QStringLiteral("filterClear")));
    clickItem(m_window.get(), findVisible(root(), QStringLiteral("filterClear")));
    // Compared as a whole with a default filter, so the status and the period must both be back.
    QCOMPARE(financeFilterProvider().value(), FinanceFilter{});
}

// A payment of 1500 on an invoice of 1000 leaves a surplus of 500. Invoice 101 needs exactly that
// and is the one target; 102, at 499, could not take it whole and must not be offered.
void TestFinanceViews::seedSurplus() {
    invoicesRepoProvider().save(testInvoice(100, 1000, InvoiceStatus::paid, 1));
    invoicesRepoProvider().save(testInvoice(101, 500, InvoiceStatus::sent, 2));
    invoicesRepoProvider().save(testInvoice(102, 499, InvoiceStatus::sent, 2));
    PaymentRecord paid;
    paid.uuid = uuidOf(200);
    paid.amount = 1500;
    paid.date = QDateTime(QDate(2026, 1, 6), QTime(9, 0));
    paid.invoiceUuid = uuidOf(100);
    paymentRecordsRepoProvider().save(paid);
}

void TestFinanceViews::surplusGoesWhollyToTheTappedInvoice() {
    seedSurplus();
    call("openSurplus", uuidOf(100), 500);
    QTRY_VERIFY(settledTile());
    QQuickItem *tile = settledTile();
    QVERIFY(showsText(tile, QStringLiteral("1404-0101")));
    QVERIFY(showsText(tile, QStringLiteral("Sara · Jan 5, 2026")));

    clickItem(m_window.get(), tile);

    QTRY_COMPARE(m_window->property("answer"), QVariant(true));
    QTRY_COMPARE(popupRegistryProvider().openCount(), 0);
    QCOMPARE(snackHostProvider().message(), QStringLiteral("Surplus transferred"));
    QCOMPARE(invoicesRepoProvider().byUuid(uuidOf(101))->status, InvoiceStatus::paid);
    // The source keeps 1500 - 500 = 1000, still its full amount, so it stays paid.
    QCOMPARE(invoicesRepoProvider().byUuid(uuidOf(100))->status, InvoiceStatus::paid);
    // Only positive transfer records are summed, so a matching negative one on the source cannot
    // cancel them to 0.
    qint64 moved = 0;
    for (const auto& p : paymentRecordsRepoProvider().items())
        if (p.transferGroupUuid && p.amount > 0) moved += p.amount;
    QCOMPARE(moved, 500);
}

void TestFinanceViews::secondChoiceIsLost() {
    seedSurplus();
    SurplusTransferChoice state;
    state.load(uuidOf(100), 500);
    QVERIFY(state.hasTargets());
    QCOMPARE(state.choose(0), uuidOf(101));
    // The first call used the choice up, so the same index now gives an empty id and a repeated
    // tap has no target.
    QCOMPARE(state.choose(0), QString());
}

void TestFinanceViews::noToastOnceTheOpenerIsGone() {
    seedSurplus();
    call("openFromTemporary", uuidOf(100), 500);
    QTRY_COMPARE(allVisible(root(), QStringLiteral("surplusTargetTile")).size(), 1);
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "dropOpener"));
    // destroy() is deferred in QML; the property reads null once the item is really gone.
    QTRY_VERIFY(!m_window->property("opener").value<QObject *>());

    QTRY_VERIFY(settledTile());
    clickItem(m_window.get(), settledTile());

    QTRY_COMPARE(m_window->property("answer"), QVariant(true));
    QCOMPARE(invoicesRepoProvider().byUuid(uuidOf(101))->status, InvoiceStatus::paid);
    QVERIFY(!snackHostProvider().isShown());
}

void TestFinanceViews::vanishedTargetFails() {
    seedSurplus();
    SurplusTransfer transfers;
    // Id 999 was never saved, and 0 is refused even for a real target. The one seeded payment left
    // afterwards shows that neither call wrote a record.
    QVERIFY(!transfers.transfer(uuidOf(100), uuidOf(999), 500));
    QVERIFY(!transfers.transfer(uuidOf(100), uuidOf(101), 0));
    QVERIFY(paymentRecordsRepoProvider().items().size() == 1);
}

void TestFinanceViews::looksRightInBothDirections_data() {
    languageRows();
}

void TestFinanceViews::looksRightInBothDirections() {
    QFETCH(QString, language);
    useLanguage(language);
    showWindow();
    seedSurplus();
    financeFilterProvider().setPeriod(FinancePeriod::custom);
    financeFilterProvider().toggleStatus(InvoiceStatus::partial);
    QQuickItem *bar = findVisible(root(), QStringLiteral("financeFilterBar"));
    QVERIFY(bar);
    QTRY_VERIFY(findVisible(root(), QStringLiteral("customStartButton")));
    // Right to left under fa: the period chips run from the right edge.
    QQuickItem *first = findVisible(root(), QStringLiteral("periodChip0"));
    QQuickItem *second = findVisible(root(), QStringLiteral("periodChip1"));
    QVERIFY(first && second);
    const bool rtl = language == QLatin1String("fa");
    // Compares the order with the expected direction, so one line checks both: fa needs the first
    // chip at the larger x, en at the smaller. Polled, since the layout may still be moving.
    QTRY_COMPARE(first->mapToScene({0, 0}).x() > second->mapToScene({0, 0}).x(), rtl);

    call("openSurplus", uuidOf(100), 500);
    QTRY_VERIFY(settledTile());
    const QString dir = qEnvironmentVariable("KORVALT_GRAB_DIR");
    // Pictures are saved only when the variable names a folder, as finance-fa.png for fa; the wait
    // lets movement end before the grab.
    if (!dir.isEmpty()) {
        QTest::qWait(400);
        m_window->grabWindow().save(
            QDir(dir).filePath(QStringLiteral("finance-%1.png").arg(language)));
    }
}

KORVALT_TEST_MAIN(TestFinanceViews)

}  // namespace tst_finance_views
#include "tst_finance_views.moc"
