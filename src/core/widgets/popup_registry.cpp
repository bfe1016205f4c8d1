#include "popup_registry.h"

#include "core/widgets/popup_wheel.h"

#include <QQmlEngine>
#include <QQuickWindow>

PopupRegistry::PopupRegistry(QObject *parent) : QObject(parent) {}

PopupRegistry& popupRegistryProvider() {
    static auto *registry = new PopupRegistry;
    return *registry;
}

PopupRegistry *PopupRegistry::create(QQmlEngine *, QJSEngine *) {
    PopupRegistry *registry = &popupRegistryProvider();
    QQmlEngine::setObjectOwnership(registry, QQmlEngine::CppOwnership);
    return registry;
}

void PopupRegistry::prune() {
    m_open.removeIf([](const Entry& e) { return e.popup.isNull(); });
}

void PopupRegistry::opened(QObject *popup, QQuickItem *popupItem) {
    if (!popup) return;
    if (popupItem) PopupWheel::watch(popupItem->window());
    const int before = openCount();
    prune();
    const bool known = std::any_of(m_open.cbegin(), m_open.cend(),
                                   [popup](const Entry& e) { return e.popup == popup; });
    if (!known) {
        m_open.append(Entry{popup, popupItem});
        // A popup destroyed without closing must not linger.
        connect(popup, &QObject::destroyed, this, [this] {
            const int count = openCount();
            prune();
            if (count != openCount()) emit openCountChanged();
        });
    }
    if (before != openCount()) emit openCountChanged();
}

void PopupRegistry::closed(QObject *popup) {
    const int before = openCount();
    m_open.removeIf([popup](const Entry& e) { return e.popup.isNull() || e.popup == popup; });
    if (before != openCount()) emit openCountChanged();
}

void PopupRegistry::closeAll() {
    prune();
    const QList<Entry> open = m_open;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (it->popup.isNull()) continue;
        it->popup->setProperty("reply", QVariant());
        QMetaObject::invokeMethod(it->popup, "close");
    }
}

bool PopupRegistry::closeEnclosing(QQuickItem *item, const QVariant& result) {
    prune();
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
            if (it->item != i || it->popup.isNull()) continue;
            it->popup->setProperty("reply", result);
            QMetaObject::invokeMethod(it->popup, "close");
            return true;
        }
    }
    return false;
}

bool PopupRegistry::covers(QQuickItem *item) const {
    if (!item) return false;
    for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
        if (it->popup.isNull() || it->item.isNull()) continue;
        return it->item != item && !it->item->isAncestorOf(item);
    }
    return false;
}

QQuickItem *PopupRegistry::rootItemFor(QQuickItem *item) const {
    if (!item || !item->window()) return nullptr;
    return item->window()->contentItem();
}

QQuickItem *PopupRegistry::focusedItem(QQuickItem *item) const {
    if (!item || !item->window()) return nullptr;
    return item->window()->activeFocusItem();
}

bool PopupRegistry::pressFocusedButton(QQuickItem *within) const {
    QQuickItem *focused = focusedItem(within);
    if (!focused || !within || !focused->inherits("QQuickAbstractButton")) return false;
    if (!focused->isEnabled() || !within->isAncestorOf(focused)) return false;
    QMetaObject::invokeMethod(focused, "clicked");
    return true;
}

bool PopupRegistry::pressFocusedOr(QQuickItem *within, QQuickItem *fallback) const {
    if (pressFocusedButton(within)) return true;
    if (!fallback || !fallback->isEnabled() || !fallback->isVisible()) return false;
    return QMetaObject::invokeMethod(fallback, "clicked");
}
