#include "core/widgets/popup_registry.h"

#include "core/widgets/popup_wheel.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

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

QQuickItem *PopupRegistry::takeFocusFrom(QQuickItem *item) {
    QQuickItem *focused = focusedItem(item);
    m_ringed.removeIf([](const QPointer<QQuickItem>& p) { return p.isNull(); });
    if (!focused) return nullptr;
    // A control says whether it shows its ring; the kit's other pieces show
    // it whenever they have the focus, but only Tab and Shift+Tab reach them.
    const QVariant visual = focused->property("visualFocus");
    const bool ringed = visual.isValid() ? visual.toBool() : focused->activeFocusOnTab();
    if (ringed && !m_ringed.contains(focused)) m_ringed.append(focused);
    if (!ringed) m_ringed.removeAll(focused);
    return focused;
}

void PopupRegistry::giveFocusBack(QQuickItem *opener) {
    if (!opener) return;
    const bool ringed = m_ringed.removeAll(opener) > 0;
    opener->forceActiveFocus(ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (!ringed) return;
    // The closing popup hands the focus back once more on its way out, for
    // its own reason, which would hide the ring again.
    QTimer::singleShot(0, opener, [opener = QPointer<QQuickItem>(opener)] {
        if (opener && opener->hasActiveFocus() && opener->property("focusReason").isValid())
            opener->setProperty("focusReason", int(Qt::TabFocusReason));
    });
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
