#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

// What Return and Enter do in a sheet's one-line fields that do not take
// them themselves: the next one-line field of the sheet takes the focus,
// and the last one presses the sheet's one primary action (its save
// button), so that a form is filled and saved without leaving the keys.
// A field's own accepted handler (a search, "add to the list") comes first.
class SheetKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static SheetKeys *create(QQmlEngine *, QJSEngine *);

    // Called with the Return or Enter that reached the sheet's body
    // unhandled; false when it did nothing with it.
    Q_INVOKABLE static bool enter(QQuickItem *sheet, QQuickItem *primary);
};
