/*
 * Tests two message bars with opposite rules: the snack host shows one toast and replaces it at
 * once, while the toolkit snack bar queues its messages. Both are reached through provider
 * functions and shared by all tests here, so cleanup() empties them after each test. The host
 * needs a layer item attached before it can show toasts, which initTestCase() does once. Toasts
 * are addressed by id, and the replacement tests rely on an old id having no effect. Several tests
 * wait in real time, so their delays are chosen in relation to the toast lifetimes.
 */
#include "core/widgets/snack_host.h"
#include "core/widgets/toolkit_snack_bar.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace tst_widgets_snack_host {

using namespace std::chrono_literals;

class TestSnackHost : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        m_window = std::make_unique<QQuickWindow>();
        // The parent passed here owns the layer, so it goes when m_window is destroyed.
        m_layer = new QQuickItem(m_window->contentItem());
        snackHostProvider().attachLayer(m_layer);
    }

    void cleanup() {
        // dismiss() acts on a given id, so the current one is read first. A toast left standing
        // would still be shown when the next test starts.
        snackHostProvider().dismiss(snackHostProvider().toastId());
        toolkitSnackBarProvider().removeAll();
    }

    void lifetimes_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withAction");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("expected");
        // A duration of -1 means that the caller sets none. The lifetime is then 3200 ms without a
        // label and 5000 ms with one.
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
        // For -1 the option is left untouched, so the host picks the lifetime itself.
        if (duration >= 0) options.duration = std::chrono::milliseconds(duration);
        snackHostProvider().showSnack(QStringLiteral("saved"), options);
        QCOMPARE(snackHostProvider().currentLifetime(), std::chrono::milliseconds(expected));
        // hasAction() follows the callback while the lifetime follows the label: "Undo" without a
        // callback lasts 5000 ms and still has no action.
        QCOMPARE(snackHostProvider().hasAction(), withAction);
    }

    void newToastReplacesAtOnceAndKeepsItsOwnLifetime() {
        SnackHost *host = &snackHostProvider();
        host->showSnack(QStringLiteral("first"), {.duration = 200ms});
        // The first toast is due at 200 ms. The second starts at about 120 and is due at about
        // 320, so the check after the next wait, at about 240, falls between the two.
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
        // The id is kept from before the replacement. Using it later must neither run the Undo
        // callback nor close the toast that took its place.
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
        // Starts as true so that the test also fails if the action does not run at all.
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
        // activateAction() has to contain the exception itself, and the toast must be gone
        // although its action failed.
        host->activateAction(host->toastId());
        QVERIFY(!host->isShown());
    }

    void captureWithoutLayerGivesNothing() {
        // This window has no layer attached, so an item inside it finds no host. m_layer lies in
        // the window set up by initTestCase() and does find one.
        QQuickWindow other;
        QQuickItem item(other.contentItem());
        QVERIFY(!SnackHost::capture(&item).has_value());
        QVERIFY(SnackHost::capture(m_layer).has_value());
    }

    void hostOfAGoneWindowShowsNothing() {
        // A separate window is used so that deleting its layer leaves m_layer alone.
        auto window = std::make_unique<QQuickWindow>();
        auto *layer = new QQuickItem(window->contentItem());
        snackHostProvider().attachLayer(layer);
        QQuickItem context(window->contentItem());
        // The handle is taken while the layer lives and must notice by itself that the layer has
        // been deleted.
        const std::optional<SnackHandle> host = SnackHost::capture(layer);
        QVERIFY(host.has_value());
        delete layer;
        QVERIFY(!host->isValid());
        const int before = snackHostProvider().toastId();
        host->show(QStringLiteral("late"));
        // A new toast would have a new id, so an unchanged id shows that the late message was
        // dropped.
        QCOMPARE(snackHostProvider().toastId(), before);
    }

    void chromeHeightChangesAfterTheFrameAndOnlyWhenNew() {
        SnackHost *host = &snackHostProvider();
        QSignalSpy spy(host, &SnackHost::chromeHeightChanged);
        host->reportChromeHeight(68);
        // The report takes effect later, from the event loop, so no signal may have been sent by
        // the time the call returns.
        QCOMPARE(spy.count(), 0);
        QTRY_COMPARE(host->chromeHeight(), 68.0);
        host->reportChromeHeight(68);
        // The wait gives a second signal time to arrive; reporting 68 again must leave the count
        // at 1.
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
        // The shown message is not counted as queued: two calls leave one on screen and one
        // waiting.
        QCOMPARE(bar->queuedCount(), 1);
        bar->removeAll();
        // Had removeAll() cleared the shown message alone, "second" would have moved up and the
        // bar would still be visible.
        QVERIFY(!bar->isShown());
        bar->show(QStringLiteral("a"), 50ms);
        bar->show(QStringLiteral("b"), 50ms);
        // "b" can appear only after "a" has run out its 50 ms, without a further call.
        QTRY_COMPARE(bar->message(), QStringLiteral("b"));
        QTRY_VERIFY(!bar->isShown());
    }

  private:
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned here; the content item of m_window deletes it.
    QQuickItem *m_layer = nullptr;
};

KORVALT_TEST_MAIN(TestSnackHost)

}  // namespace tst_widgets_snack_host
#include "tst_widgets_snack_host.moc"
