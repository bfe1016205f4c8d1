#pragma once

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QString>

class QQmlEngine;
class QJSEngine;

// What the copy buttons do: put trimmed text on the clipboard, or show the
// nothing-to-copy toast when it is blank.
class CopyAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    explicit CopyAction(QObject *parent = nullptr) : QObject(parent) {}
    static CopyAction *create(QQmlEngine *, QJSEngine *) { return new CopyAction; }

    // True when something was copied; context places the toast.
    Q_INVOKABLE static bool copy(QQuickItem *context, const QString& text);
    // The same for a copy button's copyText: a function is asked for the text
    // at the moment of the tap, so it copies what shows then; anything else
    // is copied as text.
    Q_INVOKABLE static bool copyOf(QQuickItem *context, const QJSValue& source);
};
