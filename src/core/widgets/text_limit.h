#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

// A length limit for multi-line fields (QML's TextArea has none): text past
// the limit is cut, keeping the caret where it was.
class TextLimit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    explicit TextLimit(QObject *parent = nullptr) : QObject(parent) {}
    static TextLimit *create(QQmlEngine *, QJSEngine *) { return new TextLimit; }

    // text cut to at most maxLength UTF-16 units, never inside a surrogate pair.
    [[nodiscard]] static QString limited(const QString& text, int maxLength);
    // Cuts the field's text when it is over maxLength (0: no limit).
    Q_INVOKABLE static void apply(QObject *field, int maxLength);
};
