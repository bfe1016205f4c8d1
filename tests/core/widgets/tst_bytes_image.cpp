// Images drawn from bytes in memory.
#include "core/widgets/bytes_image.h"

#include "support/test_images.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_bytes_image {

class TestBytesImage : public QObject {
    Q_OBJECT

  private slots:
    // Bytes that are no image leave decoded() false, so nothing has changed and no signal may
    // come. The first real picture raises exactly one, and empty bytes clear it again.
    void decodesOnlyImages() {
        BytesImage item;
        QSignalSpy decoded(&item, &BytesImage::decodedChanged);
        item.setBytes("not a picture");
        QVERIFY(!item.decoded());
        QCOMPARE(decoded.count(), 0);

        item.setBytes(pngBytes(QSize(30, 10), Qt::green));
        QVERIFY(item.decoded());
        QCOMPARE(item.sourceSize(), QSize(30, 10));
        QCOMPARE(decoded.count(), 1);
        item.setBytes({});
        QVERIFY(!item.decoded());
    }

    // Crop scales by the larger ratio: 58 / 100 = 0.58 gives 116 × 58, centred at x = (58 - 116) /
    // 2 = -29. Fit takes the smaller: 58 / 200 = 0.29 gives 58 × 29, centred at y = 14.5.
    void placement_data() {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<bool>("crop");
        QTest::addColumn<QRectF>("expected");
        // A wide picture in a 58 × 58 square.
        QTest::newRow("crop fills the square")
            << QSizeF(200, 100) << true << QRectF(-29, 0, 116, 58);
        QTest::newRow("fit shows it whole") << QSizeF(200, 100) << false << QRectF(0, 14.5, 58, 29);
        // A size of zero has no ratio to scale by, so the result must be an empty rectangle.
        QTest::newRow("empty image") << QSizeF(0, 0) << false << QRectF();
    }
    void placement() {
        QFETCH(QSizeF, image);
        QFETCH(bool, crop);
        QFETCH(QRectF, expected);
        QCOMPARE(BytesImage::targetRect(image, QSizeF(58, 58), crop), expected);
    }
};

KORVALT_TEST_MAIN(TestBytesImage)

}  // namespace tst_bytes_image
#include "tst_bytes_image.moc"
