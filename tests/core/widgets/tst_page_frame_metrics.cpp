/*
 * Checks how a page is fitted to the width it is given: from 900 on it counts as wide, and its
 * frame grows with the width up to 1150, then stays centred with an equal inset on each side.
 */
#include "core/widgets/page_frame_metrics.h"
#include "support/test_main.h"

#include <QTest>

#include <limits>

namespace tst_page_frame_metrics {

class TestPageFrameMetrics : public QObject {
    Q_OBJECT

  private slots:
    void wideFromExactly900();
    void frame_data();
    void frame();
};

void TestPageFrameMetrics::wideFromExactly900() {
    QVERIFY(!PageFrameMetrics::isWide(899.9));
    QVERIFY(PageFrameMetrics::isWide(900));
    QVERIFY(PageFrameMetrics::isWide(1600));
}

void TestPageFrameMetrics::frame_data() {
    QTest::addColumn<qreal>("available");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("inset");
    QTest::newRow("narrow: all of it") << qreal(400) << qreal(400) << qreal(0);
    QTest::newRow("exactly the limit") << qreal(1150) << qreal(1150) << qreal(0);
    // The 350 left over is split in two: (1500 - 1150) / 2 = 175.
    QTest::newRow("wider: centred at 1150") << qreal(1500) << qreal(1150) << qreal(175);
    QTest::newRow("not laid out yet") << qreal(0) << qreal(0) << qreal(0);
    QTest::newRow("negative") << qreal(-5) << qreal(0) << qreal(0);
    // NaN compares false with every number, so a plain minimum or maximum could let it through to
    // the layout.
    QTest::newRow("not a number") << std::numeric_limits<qreal>::quiet_NaN() << qreal(0)
                                  << qreal(0);
    // The width is capped as usual, but halving what is left over would give an infinite inset, so
    // the inset must be 0.
    QTest::newRow("unbounded") << std::numeric_limits<qreal>::infinity() << qreal(1150) << qreal(0);
}

void TestPageFrameMetrics::frame() {
    QFETCH(qreal, available);
    QFETCH(qreal, width);
    QFETCH(qreal, inset);
    QCOMPARE(PageFrameMetrics::frameWidth(available), width);
    QCOMPARE(PageFrameMetrics::frameInset(available), inset);
}

KORVALT_TEST_GUILESS_MAIN(TestPageFrameMetrics)

}  // namespace tst_page_frame_metrics
#include "tst_page_frame_metrics.moc"
