/*
 * Decodes the bytes once, when they are set, and keeps the image, so a repaint only scales and
 * clips it. The setters store the value, emit the change signal and then ask for a repaint.
 * Painting takes its geometry from targetRect, which depends on nothing but its arguments.
 */
#include "core/widgets/bytes_image.h"

#include <QPainter>
#include <QPainterPath>

BytesImage::BytesImage(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void BytesImage::setBytes(const QByteArray& bytes) {
    if (m_bytes == bytes) return;
    // Both are read before m_image is replaced, to be compared with the new image below.
    const bool wasDecoded = decoded();
    const QSize oldSize = m_image.size();
    m_bytes = bytes;
    // Bytes that are no readable image give a null QImage: decoded() turns false and paint draws
    // nothing.
    m_image = QImage::fromData(m_bytes);
    emit bytesChanged();
    // sourceSize shares this signal, so a new size must emit it even when decoded stays true.
    if (wasDecoded != decoded() || oldSize != m_image.size()) emit decodedChanged();
    update();
}

void BytesImage::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius)) return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void BytesImage::setCrop(bool crop) {
    if (m_crop == crop) return;
    m_crop = crop;
    emit cropChanged();
    update();
}

QRectF BytesImage::targetRect(QSizeF image, QSizeF box, bool crop) {
    if (image.isEmpty() || box.isEmpty()) return {};
    // A 200 by 100 image in a 100 by 100 box stays 200 by 100 when cropped and starts at x -50;
    // fitted, it becomes 100 by 50 and starts at y 25.
    const QSizeF scaled =
        image.scaled(box, crop ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    return {(box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2,
            scaled.width(), scaled.height()};
}

void BytesImage::paint(QPainter *painter) {
    if (m_image.isNull()) return;
    const QSizeF box = size();
    const QRectF target = targetRect(m_image.size(), box, m_crop);
    if (target.isEmpty()) return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // The corners round the visible picture: the item when cropped, the
    // fitted image otherwise.
    const QRectF visible = m_crop ? QRectF(QPointF(0, 0), box) : target;
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(visible, m_radius, m_radius);
        painter->setClipPath(clip);
    } else {
        painter->setClipRect(visible);
    }
    painter->drawImage(target, m_image);
}

#include "moc_bytes_image.cpp"
