#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

// The layout breakpoints every screen shares, as the QML singleton
// "PageFrameMetrics":
// - wide layout (navigation rail instead of the bottom bar) from 900 logical
//   pixels of the view's width on: isWide(width);
// - PageFrame: the page body centred, at most 1150 wide:
//   width: PageFrameMetrics.frameWidth(parent.width); x: PageFrameMetrics.frameInset(parent.width)
class PageFrameMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal wideBreakpoint READ wideBreakpoint CONSTANT)
    Q_PROPERTY(qreal maxFrameWidth READ maxFrameWidth CONSTANT)

  public:
    static constexpr qreal kWideBreakpoint = 900;
    static constexpr qreal kMaxFrameWidth = 1150;

    static PageFrameMetrics *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] static qreal wideBreakpoint() { return kWideBreakpoint; }
    [[nodiscard]] static qreal maxFrameWidth() { return kMaxFrameWidth; }

    // True from exactly 900 on.
    Q_INVOKABLE [[nodiscard]] static bool isWide(qreal width);
    // The body's width in the given space: all of it up to 1150, never negative.
    Q_INVOKABLE [[nodiscard]] static qreal frameWidth(qreal available);
    // The offset from the space's leading edge that centres the body.
    Q_INVOKABLE [[nodiscard]] static qreal frameInset(qreal available);

  private:
    explicit PageFrameMetrics(QObject *parent = nullptr) : QObject(parent) {}
};
