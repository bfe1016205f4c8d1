/*
 * Paints a filled chat bubble whose two top corners share one radius, while one bottom corner gets
 * its own. Which bottom corner that is follows from m_fromAdmin and m_mirrored. The three setters
 * skip an unchanged value, and otherwise emit the same shapeChanged signal and ask for a repaint.
 */
#include "core/widgets/chat_bubble_shape.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ChatBubbleShape::ChatBubbleShape(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void ChatBubbleShape::setColor(const QColor& color) {
    if (m_color == color) return;
    m_color = color;
    emit shapeChanged();
    update();
}

void ChatBubbleShape::setFromAdmin(bool fromAdmin) {
    if (m_fromAdmin == fromAdmin) return;
    m_fromAdmin = fromAdmin;
    emit shapeChanged();
    update();
}

void ChatBubbleShape::setMirrored(bool mirrored) {
    if (m_mirrored == mirrored) return;
    m_mirrored = mirrored;
    emit shapeChanged();
    update();
}

void ChatBubbleShape::paint(QPainter *painter) {
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0) return;
    // Half the shorter side caps both radii, so neighbouring arcs cannot overlap: in a 40 by 20
    // item no radius exceeds 10.
    const qreal limit = std::min(w, h) / 2;
    const qreal big = std::min(kRadius, limit);
    const qreal small = std::min(kOwnSideRadius, limit);
    const bool left = smallCornerOnLeft(m_fromAdmin, m_mirrored);
    const qreal bottomLeft = left ? small : big;
    const qreal bottomRight = left ? big : small;

    // The outline runs clockwise from the top edge. arcTo takes the corner circle's bounding box,
    // hence the doubled radii, and counts angles counter-clockwise from three o'clock, so each
    // sweep is -90. The first arc starts at 90, the top of its circle, and ends at the right edge.
    QPainterPath path;
    path.moveTo(big, 0);
    path.lineTo(w - big, 0);
    path.arcTo(w - 2 * big, 0, 2 * big, 2 * big, 90, -90);
    path.lineTo(w, h - bottomRight);
    path.arcTo(w - 2 * bottomRight, h - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight, 0, -90);
    path.lineTo(bottomLeft, h);
    path.arcTo(0, h - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft, 270, -90);
    path.lineTo(0, big);
    path.arcTo(0, 0, 2 * big, 2 * big, 180, -90);
    path.closeSubpath();

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(path);
}

#include "moc_chat_bubble_shape.cpp"
