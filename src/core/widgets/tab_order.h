#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

// Tab walks an item's children in the order they stand among their
// siblings. A list that reuses its delegates hands them out again last
// released first, so after a refresh its rows would be reached bottom to
// top; byPlace puts them back in the order they are seen.
class TabOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static TabOrder *create(QQmlEngine *, QJSEngine *);

    // Restacks container's children top to bottom, then left to right,
    // when they are not in that order already.
    Q_INVOKABLE static void byPlace(QQuickItem *container);
    // A delegate a list takes out of its view hands the keyboard focus it
    // (or anything in it) holds to the list itself, so that the delegate
    // given to another row later does not carry it.
    Q_INVOKABLE static void handFocusBack(QQuickItem *delegate, QQuickItem *list);
};
