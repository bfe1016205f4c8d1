#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

// What an icon-only button does, as the translation key a screen reader
// hears when the button has no tip of its own: back, more, close, add,
// delete, edit. Empty for an icon that says nothing by itself.
class IconNames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static IconNames *create(QQmlEngine *, QJSEngine *) { return new IconNames; }

    Q_INVOKABLE [[nodiscard]] static QString keyFor(const QString& iconName);
};
