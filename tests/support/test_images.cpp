/*
 * Fills an image with one colour in memory and encodes it as PNG through a buffer; the square form
 * calls the general one.
 */
#include "support/test_images.h"

#include <QBuffer>
#include <QImage>

QByteArray pngBytes(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pngBytes(int side, QColor colour) {
    return pngBytes(QSize(side, side), colour);
}
