// The chat bubble's small corner sits on its writer's side on screen, in
// both layout directions.
#include "core/widgets/chat_bubble_shape.h"
#include "support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace tst_chat_bubble_shape {

class TestChatBubbleShape : public QObject {
    Q_OBJECT

  private slots:
    void smallCornerOnTheWritersSide_data();
    void smallCornerOnTheWritersSide();

  private:
    // The bubble painted alone on a clear image of its size.
    static QImage painted(ChatBubbleShape& shape) {
        QImage image(shape.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        shape.paint(&painter);
        return image;
    }
    // Whether the pixel is covered, 2 px in from a side and 3 px up from the
    // bottom: inside a corner of radius 4, outside one of radius 16.
    static bool coveredNearBottom(const QImage& image, bool left) {
        const int x = left ? 2 : image.width() - 3;
        return qAlpha(image.pixel(x, image.height() - 4)) > 128;
    }
};

void TestChatBubbleShape::smallCornerOnTheWritersSide_data() {
    QTest::addColumn<bool>("fromAdmin");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("smallOnLeft");
    QTest::newRow("own, left to right") << false << false << false;
    QTest::newRow("staff, left to right") << true << false << true;
    QTest::newRow("own, right to left") << false << true << true;
    QTest::newRow("staff, right to left") << true << true << false;
}

void TestChatBubbleShape::smallCornerOnTheWritersSide() {
    QFETCH(bool, fromAdmin);
    QFETCH(bool, mirrored);
    QFETCH(bool, smallOnLeft);
    ChatBubbleShape shape;
    shape.setSize(QSizeF(120, 60));
    shape.setColor(Qt::red);
    shape.setFromAdmin(fromAdmin);
    shape.setMirrored(mirrored);
    const QImage image = painted(shape);
    QCOMPARE(coveredNearBottom(image, true), smallOnLeft);
    QCOMPARE(coveredNearBottom(image, false), !smallOnLeft);
    // The top corners are round on both sides; the middle is filled.
    QVERIFY(qAlpha(image.pixel(2, 3)) < 128);
    QVERIFY(qAlpha(image.pixel(117, 3)) < 128);
    QCOMPARE(image.pixel(60, 30), qRgb(255, 0, 0));
}

KORVALT_TEST_MAIN(TestChatBubbleShape)

}  // namespace tst_chat_bubble_shape
#include "tst_chat_bubble_shape.moc"
