#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>

// An image from bytes held in memory (pending uploads, downloaded files),
// drawn filling the item (crop) or fitting inside it, with rounded corners.
// decoded tells whether the bytes were an image at all.
class BytesImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool crop READ crop WRITE setCrop NOTIFY cropChanged)
    Q_PROPERTY(bool decoded READ decoded NOTIFY decodedChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize NOTIFY decodedChanged)

  public:
    explicit BytesImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray& bytes);
    [[nodiscard]] qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    [[nodiscard]] bool crop() const { return m_crop; }
    void setCrop(bool crop);
    [[nodiscard]] bool decoded() const { return !m_image.isNull(); }
    [[nodiscard]] QSize sourceSize() const { return m_image.size(); }

    void paint(QPainter *painter) override;

    // Where the image lands inside an item of size `box`.
    [[nodiscard]] static QRectF targetRect(QSizeF image, QSizeF box, bool crop);

  signals:
    void bytesChanged();
    void radiusChanged();
    void cropChanged();
    void decodedChanged();

  private:
    QByteArray m_bytes;
    QImage m_image;
    qreal m_radius = 0;
    bool m_crop = true;
};
