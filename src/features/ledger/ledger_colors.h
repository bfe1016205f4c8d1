#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

class QQmlEngine;
class QJSEngine;

// The ledger's colours with a meaning, light and dark, by the tone a row or
// figure carries (LedgerRowModel::Tone).
class LedgerColors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;
    static LedgerColors *create(QQmlEngine *, QJSEngine *) { return new LedgerColors; }

    // text: the theme's text colour, for the default and muted tones.
    Q_INVOKABLE [[nodiscard]] static QColor tone(int tone, bool dark, const QColor& text);
    // The paid mark, the same in both themes.
    Q_INVOKABLE [[nodiscard]] static QColor paidMark() { return QColor(0x1DB954); }
};
