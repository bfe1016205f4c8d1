#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

// A chat message's background: radius 16, except 4 at the bottom corner on
// the side its writer sits: the end side for the user's own messages, the
// start side for the other side's (fromAdmin: staff's, in a ticket).
class ChatBubbleShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY shapeChanged)
    Q_PROPERTY(bool fromAdmin READ fromAdmin WRITE setFromAdmin NOTIFY shapeChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY shapeChanged)

  public:
    static constexpr qreal kRadius = 16;
    static constexpr qreal kOwnSideRadius = 4;

    explicit ChatBubbleShape(QQuickItem *parent = nullptr);

    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] bool fromAdmin() const { return m_fromAdmin; }
    void setFromAdmin(bool fromAdmin);
    [[nodiscard]] bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

    // Whether the small corner is the bottom-left one on screen.
    [[nodiscard]] static bool smallCornerOnLeft(bool fromAdmin, bool mirrored) {
        return fromAdmin != mirrored;
    }

    void paint(QPainter *painter) override;

  signals:
    void shapeChanged();

  private:
    QColor m_color;
    bool m_fromAdmin = false;
    bool m_mirrored = false;
};
