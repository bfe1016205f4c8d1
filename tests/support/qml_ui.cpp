/*
 * Lets a test mount QML in a window, find items in it and send input to them. Mounting goes
 * through exposedWindow, which holds the window in a unique_ptr until every step has succeeded, so
 * a failure destroys it and leaves the reason in error. The searches recurse through childItems(),
 * and their results are what the input helpers are given to act on.
 */
#include "support/qml_ui.h"

#include <QDebug>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

void collectOfQmlType(QQuickItem *root, const QString& type, QList<QQuickItem *>& out) {
    // isVisible() is false for an item under a hidden parent too, so stopping here loses no shown
    // item.
    if (!root || !root->isVisible()) return;
    if (isOfQmlType(root, type)) out.append(root);
    for (QQuickItem *child : root->childItems()) collectOfQmlType(child, type, out);
}

void collectVisible(QQuickItem *root, const QString& name, QList<QQuickItem *>& out) {
    if (!root || !root->isVisible()) return;
    if (root->objectName() == name) out.append(root);
    for (QQuickItem *child : root->childItems()) collectVisible(child, name, out);
}

// The component's window once it is exposed, or null with the reason. A valid
// size is applied before the window first shows.
std::unique_ptr<QQuickWindow> exposedWindow(QQmlComponent& component, QSize size, QString *error) {
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        *error = component.errorString();
        return nullptr;
    }
    // An invalid size, as showQmlWindow passes, keeps the size the QML sets itself.
    if (size.isValid()) window->resize(size);
    if (!QTest::qWaitForWindowExposed(window.get())) {
        *error = QStringLiteral("the window was never exposed");
        return nullptr;
    }
    return window;
}

}  // namespace

QQuickItem *findVisible(QQuickItem *root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    // childItems() follows the order of the children, not what is painted on top, so of two items
    // with one name the earlier branch wins.
    for (QQuickItem *child : root->childItems()) {
        if (auto *hit = findVisible(child, name)) return hit;
    }
    return nullptr;
}

QQuickItem *findAny(QQuickItem *root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem *child : root->childItems()) {
        if (auto *hit = findAny(child, name)) return hit;
    }
    return nullptr;
}

QList<QQuickItem *> allVisible(QQuickItem *root, const QString& name) {
    QList<QQuickItem *> out;
    collectVisible(root, name, out);
    return out;
}

bool isOfQmlType(const QObject *object, const QString& type) {
    const QString name = QString::fromLatin1(object->metaObject()->className());
    // For "Menu", a class named "Menu_QMLTYPE_7" matches but "MenuItem_QMLTYPE_8" does not,
    // because "_QML" must follow the name directly.
    return name == type || name.startsWith(type + QLatin1String("_QML"));
}

QList<QQuickItem *> allOfQmlType(QQuickItem *root, const QString& type) {
    QList<QQuickItem *> out;
    collectOfQmlType(root, type, out);
    return out;
}

QQuickItem *itemShowing(QQuickItem *root, const QString& text) {
    if (!root || !root->isVisible()) return nullptr;
    // An item without a text property reads as an empty string, so searching for empty text
    // returns the first such shown item, often root itself.
    if (root->property("text").toString() == text) return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = itemShowing(child, text)) return found;
    }
    return nullptr;
}

bool showsText(QQuickItem *root, const QString& text) {
    return itemShowing(root, text) != nullptr;
}

void clickItem(QQuickWindow *window, QQuickItem *item) {
    // On failure QVERIFY returns from this function only; the caller runs on and must check for
    // itself if it has to stop.
    QVERIFY(item);
    // Scene coordinates are the window's own: an 80 by 30 item at (100, 50) is clicked at (140,
    // 65).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

void pressFor(QQuickWindow *window, QPoint at, int holdMs, QPointingDevice *finger) {
    if (finger) {
        // The temporary touch sequence sends its event when it is destroyed at the end of the
        // statement, so the finger is down before the wait starts.
        QTest::touchEvent(window, finger).press(0, at);
        QTest::qWait(holdMs);
        QTest::touchEvent(window, finger).release(0, at);
        return;
    }
    QTest::mouseMove(window, at);
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    QTest::qWait(holdMs);
    QTest::mouseRelease(window, Qt::LeftButton, {}, at, holdMs);
}

void typeText(QQuickWindow *window, const QString& text) {
    // toLatin1() gives 0 for a character outside Latin-1, so Persian text cannot be typed this
    // way.
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
}

void installAppRoutes(QQmlEngine *engine) {
    QQmlComponent installer(engine);
    installer.setData(
        "import QtQml\nimport Korvalt\nQtObject { Component.onCompleted: AppRoutes.install() }\n",
        QUrl(QStringLiteral("qrc:/tests/install_routes.qml")));
    // create() runs Component.onCompleted before it returns, so the installer object may go at the
    // end of this function. A failure only warns, and the caller carries on.
    const std::unique_ptr<QObject> done(installer.create());
    if (!done) qWarning().noquote() << "routes not installed:" << installer.errorString();
}

QQuickWindow *showQmlWindow(QQmlEngine *engine, const QByteArray& qml, const QUrl& url,
                            QString *error) {
    // A view shown on its own opens other features' sheets as in the app.
    installAppRoutes(engine);
    QQmlComponent component(engine);
    component.setData(qml, url);
    if (!component.isReady()) {
        *error = component.errorString();
        return nullptr;
    }
    return exposedWindow(component, QSize(), error).release();
}

QQuickWindow *mountApp(QQmlEngine *engine, QSize size, QString *error) {
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Korvalt/KorvaltApp.qml")));
    std::unique_ptr<QQuickWindow> window = exposedWindow(component, size, error);
    if (!window) return nullptr;
    // Exposure does not mean the home shell is there yet; qWaitFor keeps processing events until
    // it is found or the default timeout passes.
    if (!QTest::qWaitFor([&] {
            return findVisible(window->contentItem(), QStringLiteral("homeShell")) != nullptr;
        })) {
        *error = QStringLiteral("the home shell never showed");
        return nullptr;
    }
    // Activation is only a request to the platform, so the wait below confirms it; key events need
    // an active window to reach the focused item.
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window.get())) {
        *error = QStringLiteral("the window never became active");
        return nullptr;
    }
    return window.release();
}
