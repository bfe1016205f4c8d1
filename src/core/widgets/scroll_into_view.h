#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

class QQmlEngine;
class QJSEngine;
class QQuickItem;
class QQuickWindow;

// Brings items into sight inside the flickables that hold them: the item
// with the keyboard focus (once follow() watches its window) and, on
// request, any item such as an error banner.
class ScrollIntoView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static ScrollIntoView *create(QQmlEngine *, QJSEngine *);

    // Scrolls every flickable around item, innermost first, the least that
    // shows item whole with a small margin (or its top, when it is taller).
    Q_INVOKABLE static void reveal(QQuickItem *item);
    // From now on the window's focused item is revealed whenever the focus
    // moves to it, but for the focus given back to an item that held it
    // before (not by Tab or the arrows): that leaves the lists as they are.
    static void follow(QQuickWindow *window);
};
