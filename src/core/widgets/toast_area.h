#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

// Where the toast layer draws a toast, as the QML singleton "ToastArea":
// beside the shell's rail when the content area shows in the layer's window,
// and lifted over the highest bottom bar shown there. Hidden items and items
// of another window do not count.
class ToastArea : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static ToastArea *create(QQmlEngine *, QJSEngine *) { return new ToastArea; }

    // {inArea, x, width} of contentArea in layer's coordinates, and lift: how
    // far above layer's bottom the highest of bottomBars begins (0 for none).
    Q_INVOKABLE [[nodiscard]] static QVariantMap measure(QQuickItem *layer, QQuickItem *contentArea,
                                                         const QVariantList& bottomBars);

  private:
    explicit ToastArea(QObject *parent = nullptr) : QObject(parent) {}
};
