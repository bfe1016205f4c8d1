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

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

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

}  // namespace

class TestLedgerViews : public ViewTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        prepareViews();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
    }
    void init() {
        DeviceClock::setSourceForTesting([] { return jalali(1404, 1, 10, 9); });
        m_store = std::make_unique<StoreFixture>();
        m_store->open();
    }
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
        QCOMPARE(thisMonth->opacity(), 0.0);
        // Hidden, its place shows no tip when the pointer rests there.
        QVERIFY(!thisMonth->property("hasTip").toBool());

        QQuickItem *previous = findVisible(root(), QStringLiteral("ledgerPreviousMonth"));
        QQuickItem *next = findVisible(root(), QStringLiteral("ledgerNextMonth"));
        QVERIFY(previous);
        QVERIFY(next);
        const QPointF previousAt = previous->mapToScene({0, 0});
        const QPointF nextAt = next->mapToScene({0, 0});
        QCOMPARE(previous->property("iconName").toString(), QStringLiteral("chevron_right"));
        // Previous sits at the start of the line, on the right.
        QVERIFY(previous->mapToScene({0, 0}).x() > m_window->width() / 2);
        clickItem(m_window.get(), previous);
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("اسفند ۱۴۰۳"));
        QVERIFY(thisMonth->isEnabled());
        QCOMPARE(thisMonth->opacity(), 1.0);
        QVERIFY(thisMonth->property("hasTip").toBool());
        // The button that came into view pushed neither arrow aside.
        QCOMPARE(previous->mapToScene({0, 0}), previousAt);
        QCOMPARE(next->mapToScene({0, 0}), nextAt);

        clickItem(m_window.get(), findVisible(root(), QStringLiteral("ledgerNextMonth")));
        QTRY_COMPARE(label->property("text").toString(), QStringLiteral("فروردین ۱۴۰۴"));
    }

    void aPastMonthsEmptyStateOpensTheFormDatedItsFirst() {
        showIn(QStringLiteral("en"));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("ledgerPreviousMonth")));
        QQuickItem *empty = findVisible(root(), QStringLiteral("ledgerEmptyState"));
        QVERIFY(empty);
        QQuickItem *exportButton = findVisible(root(), QStringLiteral("ledgerExportButton"));
        QVERIFY(!exportButton->isEnabled());
        // It looks disabled too: an empty month has nothing to export.
        QCOMPARE(exportButton->childItems().first()->opacity(), 0.38);
        QVERIFY(QMetaObject::invokeMethod(empty, "action"));
        QTRY_VERIFY(findVisible(root(), QStringLiteral("ledgerEntryDate")));
        QQuickItem *date = findVisible(root(), QStringLiteral("ledgerEntryDate"));
        QCOMPARE(date->property("text").toString(), Formats::shortDate(jalali(1403, 12, 1)));
    }

    void rowsShowTheirEntriesAndTicks() {
        const LedgerEntry e =
            storedLedgerEntry(LedgerKind::income, LedgerCategory::salary, 40'000'000,
                              jalali(1404, 1, 1), false, std::nullopt, QStringLiteral("Salary"));
        showIn(QStringLiteral("en"));
        QTRY_VERIFY(showsText(root(), QStringLiteral("Salary")));
        QVERIFY(showsText(root(), QStringLiteral("+40,000,000")));
        QVERIFY(showsText(root(), Localization::text("ledger.overdue")));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("ledgerPaidToggle")));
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

        tile->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmCancel")));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmCancel")));
        QTRY_VERIFY(!findVisible(root(), QStringLiteral("confirmCancel")));
        QVERIFY(ledgerEntriesRepoProvider().byUuid(e.uuid));

        tile->forceActiveFocus();
        QTest::keyClick(m_window.get(), Qt::Key_Delete);
        QTRY_VERIFY(findVisible(root(), QStringLiteral("confirmAccept")));
        clickItem(m_window.get(), findVisible(root(), QStringLiteral("confirmAccept")));
        QTRY_VERIFY(!ledgerEntriesRepoProvider().byUuid(e.uuid));
    }

  private:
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
    std::unique_ptr<QQuickWindow> m_window;
};

KORVALT_TEST_MAIN(TestLedgerViews)
#include "tst_ledger_views.moc"
