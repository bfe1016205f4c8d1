#include "core/widgets/snack_host.h"
#include "core/widgets/toolkit_snack_bar.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

class TestSnackHost : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        m_window = std::make_unique<QQuickWindow>();
        m_layer = new QQuickItem(m_window->contentItem());
        snackHostProvider().attachLayer(m_layer);
    }

    void cleanup() {
        snackHostProvider().dismiss(snackHostProvider().toastId());
        toolkitSnackBarProvider().removeAll();
    }

    void lifetimes_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << "" << false << -1 << 3200;
        QTest::newRow("label decides, not the callback") << "Undo" << false << -1 << 5000;
        QTest::newRow("callback without label") << "" << true << -1 << 3200;
        QTest::newRow("caller's own") << "Undo" << true << 900 << 900;
    }

    void lifetimes() {
        QFETCH(QString, label);
        QFETCH(bool, withAction);
        QFETCH(int, duration);
        QFETCH(int, expected);
        SnackOptions options;
        options.actionLabel = label;
        if (withAction) options.onAction = [] {};
        if (duration >= 0) options.duration = std::chrono::milliseconds(duration);
        snackHostProvider().showSnack(QStringLiteral("saved"), options);
        QCOMPARE(snackHostProvider().currentLifetime(), std::chrono::milliseconds(expected));
        QCOMPARE(snackHostProvider().hasAction(), withAction);
    }

    void aToastStandsClearOfAnOpenSheet_data() {
        QTest::addColumn<QRectF>("usual");
        QTest::addColumn<QRectF>("cover");
        QTest::addColumn<qreal>("top");
        // A one-line toast 52 high, 12 above the bottom of a 600 or 1400 high window.
        const QRectF low(12, 536, 776, 52);
        const QRectF lowTall(12, 1336, 1126, 52);
        QTest::newRow("no sheet") << low << QRectF() << 536.0;
        QTest::newRow("a small dialog in the middle") << low << QRectF(200, 200, 400, 200) << 536.0;
        QTest::newRow("a sheet beside it")
            << QRectF(0, 536, 300, 52) << QRectF(400, 300, 600, 300) << 536.0;
        QTest::newRow("a form sheet: just above it")
            << lowTall << QRectF(880, 700, 640, 700) << 700.0 - 8 - 52;
        QTest::newRow("a sheet at its 90 % cap: amid the strip above it")
            << low << QRectF(80, 60, 640, 540) << 4.0;
        QTest::newRow("a taller toast over a capped sheet: still clear of it")
            << QRectF(12, 534, 776, 54) << QRectF(80, 60, 640, 540) << 4.0;
        QTest::newRow("a two-line toast over a capped sheet: the window's top")
            << QRectF(12, 512, 776, 76) << QRectF(80, 60, 640, 540) << 4.0;
    }
    void aToastStandsClearOfAnOpenSheet() {
        QFETCH(QRectF, usual);
        QFETCH(QRectF, cover);
        QFETCH(qreal, top);
        QCOMPARE(SnackHost::toastTop(usual, cover), top);
    }

    void newToastReplacesAtOnceAndKeepsItsOwnLifetime() {
        SnackHost *host = &snackHostProvider();
        host->showSnack(QStringLiteral("first"), {.duration = 200ms});
        QTest::qWait(120);
        host->showSnack(QStringLiteral("second"), {.duration = 200ms});
        QCOMPARE(host->message(), QStringLiteral("second"));
        // The first toast's timer would have fired by now.
        QTest::qWait(120);
        QVERIFY(host->isShown());
        QCOMPARE(host->message(), QStringLiteral("second"));
        QTRY_VERIFY_WITH_TIMEOUT(!host->isShown(), 1000);
    }

    void replacedToastCannotDismissItsSuccessor() {
        SnackHost *host = &snackHostProvider();
        int runs = 0;
        host->showSnack(QStringLiteral("deleted"),
                        {.actionLabel = "Undo", .onAction = [&runs] { ++runs; }});
        const int stale = host->toastId();
        host->showSnack(QStringLiteral("other"));
        host->activateAction(stale);
        host->dismiss(stale);
        QVERIFY(host->isShown());
        QCOMPARE(host->message(), QStringLiteral("other"));
        QCOMPARE(runs, 0);
    }

    void actionDismissesBeforeItRuns() {
        SnackHost *host = &snackHostProvider();
        bool shownDuringAction = true;
        host->showSnack(QStringLiteral("deleted"), {.actionLabel = "Undo", .onAction = [&] {
                                                        shownDuringAction = host->isShown();
                                                    }});
        host->activateAction(host->toastId());
        QVERIFY(!shownDuringAction);
        QVERIFY(!host->isShown());
    }

    void throwingActionDoesNotEscape() {
        SnackHost *host = &snackHostProvider();
        host->showSnack(QStringLiteral("x"),
                        {.onAction = [] { throw std::runtime_error("boom"); }});
        host->activateAction(host->toastId());
        QVERIFY(!host->isShown());
    }

    void captureWithoutLayerGivesNothing() {
        QQuickWindow other;
        QQuickItem item(other.contentItem());
        QVERIFY(!SnackHost::capture(&item).has_value());
        QVERIFY(SnackHost::capture(m_layer).has_value());
    }

    void hostOfAGoneWindowShowsNothing() {
        auto window = std::make_unique<QQuickWindow>();
        auto *layer = new QQuickItem(window->contentItem());
        snackHostProvider().attachLayer(layer);
        QQuickItem context(window->contentItem());
        const std::optional<SnackHandle> host = SnackHost::capture(layer);
        QVERIFY(host.has_value());
        delete layer;
        QVERIFY(!host->isValid());
        const int before = snackHostProvider().toastId();
        host->show(QStringLiteral("late"));
        QCOMPARE(snackHostProvider().toastId(), before);
    }

    void chromeHeightChangesAfterTheFrameAndOnlyWhenNew() {
        SnackHost *host = &snackHostProvider();
        QSignalSpy spy(host, &SnackHost::chromeHeightChanged);
        host->reportChromeHeight(68);
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(host->chromeHeight(), 68.0);
        host->reportChromeHeight(68);
        QTest::qWait(20);
        QCOMPARE(spy.count(), 1);
        host->reportChromeHeight(0);
        QTRY_COMPARE(host->chromeHeight(), 0.0);
    }

    void toolkitSnackBarQueuesFourSecondMessages() {
        ToolkitSnackBar *bar = &toolkitSnackBarProvider();
        bar->show(QStringLiteral("building PDF"));
        bar->show(QStringLiteral("second"));
        QCOMPARE(bar->message(), QStringLiteral("building PDF"));
        QCOMPARE(bar->queuedCount(), 1);
        bar->removeAll();
        QVERIFY(!bar->isShown());
        bar->show(QStringLiteral("a"), 50ms);
        bar->show(QStringLiteral("b"), 50ms);
        QTRY_COMPARE(bar->message(), QStringLiteral("b"));
        QTRY_VERIFY(!bar->isShown());
    }

  private:
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_layer = nullptr;
};

QTEST_MAIN(TestSnackHost)
#include "tst_widgets_snack_host.moc"
