#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

class QPointingDevice;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

// Finding, tapping and typing in views that run in a real (offscreen) window.
// Searches walk the visual tree depth first, root included.

// The first shown item with this object name; hidden ones (and whatever lies
// inside them) are passed over, as a user would not see them.
[[nodiscard]] QQuickItem *findVisible(QQuickItem *root, const QString& name);
// The first item with this object name, shown or not.
[[nodiscard]] QQuickItem *findAny(QQuickItem *root, const QString& name);
// Every shown item with this object name, in depth-first order.
[[nodiscard]] QList<QQuickItem *> allVisible(QQuickItem *root, const QString& name);
// The first shown item under root that has exactly this as its text, or null.
[[nodiscard]] QQuickItem *itemShowing(QQuickItem *root, const QString& text);
// Whether object is of this QML type: a file's own type (TaskFormSheet) or a
// style's (Menu, Dialog), whose objects' classes are named Type_QML…, or a
// C++ class by its own name.
[[nodiscard]] bool isOfQmlType(const QObject *object, const QString& type);
// Every shown item of that type under root, in depth-first order.
[[nodiscard]] QList<QQuickItem *> allOfQmlType(QQuickItem *root, const QString& type);
// Whether a shown item under root has exactly this as its text.
[[nodiscard]] bool showsText(QQuickItem *root, const QString& text);

// A left click at the item's centre; fails the test when there is no item.
void clickItem(QQuickWindow *window, QQuickItem *item);
// A press at `at` held for holdMs, by the mouse (moved there first) or, given
// a touch device, by a finger. The mouse's release is stamped holdMs later
// too, as a held button's is: Qt tells a tap from a hold by the stamps.
void pressFor(QQuickWindow *window, QPoint at, int holdMs, QPointingDevice *finger = nullptr);
// Types Latin-1 text key by key into whatever has the focus.
void typeText(QQuickWindow *window, const QString& text);

// Fills the engine's Routes with the app's openers (AppRoutes), as the app's
// window does when it starts; showQmlWindow does it first.
void installAppRoutes(QQmlEngine *engine);

// A window built from QML text whose root is a visible window, once it is
// shown. Null with the reason in `error` when it does not build or never
// shows; the caller owns the window.
[[nodiscard]] QQuickWindow *showQmlWindow(QQmlEngine *engine, const QByteArray& qml,
                                          const QUrl& url, QString *error);

// The whole app (KorvaltApp.qml) in a window of this size, shown, with the
// home shell up and the window active. Null with the reason in `error` when
// any step fails; the caller owns the window.
[[nodiscard]] QQuickWindow *mountApp(QQmlEngine *engine, QSize size, QString *error);
