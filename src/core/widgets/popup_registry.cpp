/*
 * Tracks open popups and remembers where the keyboard focus stood before a popup or page took it.
 * Popups enter m_open through opened and leave through closed or their own destruction; the last
 * entry counts as the topmost. takeFocusFrom must run before the focus moves, so that
 * giveFocusBack finds a record in m_taken for the same taker. Pushed pages work alike through
 * pagePushed and pagesLeft, with m_pages as a stack. Entries hold QPointers, so the code tests for
 * null or prunes before using them.
 */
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
    // C++ code shares this instance through popupRegistryProvider, so the QML engine must not
    // delete it.
    QQmlEngine::setObjectOwnership(registry, QQmlEngine::CppOwnership);
    return registry;
}

void PopupRegistry::prune() {
    m_open.removeIf([](const Entry& e) { return e.popup.isNull(); });
}

void PopupRegistry::opened(QObject *popup, QQuickItem *popupItem) {
    if (!popup) return;
    if (popupItem) PopupWheel::watch(popupItem->window());
    // Counted before pruning, so the signal reflects the net change: one dead entry dropped and
    // one popup added leaves the count as it was and emits nothing.
    const int before = openCount();
    prune();
    const bool known = std::any_of(m_open.cbegin(), m_open.cend(),
                                   [popup](const Entry& e) { return e.popup == popup; });
    if (!known) {
        m_open.append(Entry{popup, popupItem});
        // A popup destroyed without closing must not linger.
        connect(popup, &QObject::destroyed, this, [this] {
            // QPointers are already null when destroyed is emitted, so prune finds the dying
            // popup's entry.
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
    // Closing can call closed, which edits m_open, so the loop runs over a copy. Its QPointers
    // still show which popups were destroyed along the way.
    const QList<Entry> open = m_open;
    for (auto it = open.crbegin(); it != open.crend(); ++it) {
        if (it->popup.isNull()) continue;
        // Set before the close so that whatever runs on closing already sees the reply.
        it->popup->setProperty("reply", QVariant());
        QMetaObject::invokeMethod(it->popup, "close");
    }
}

bool PopupRegistry::closeEnclosing(QQuickItem *item, const QVariant& result) {
    prune();
    // Walking from item up through its parents meets the innermost popup first, whatever the
    // opening order.
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
            if (it->item != i || it->popup.isNull()) continue;
            it->popup->setProperty("reply", result);
            QMetaObject::invokeMethod(it->popup, "close");
            // The loop must end here, since closing may have changed m_open under the iterators.
            return true;
        }
    }
    return false;
}

bool PopupRegistry::covers(QQuickItem *item) const {
    if (!item) return false;
    for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
        if (it->popup.isNull() || it->item.isNull()) continue;
        // Only the newest live entry decides, so an item inside a lower popup counts as covered.
        // isAncestorOf is false for the item itself, hence the separate comparison.
        return it->item != item && !it->item->isAncestorOf(item);
    }
    return false;
}

QQuickItem *PopupRegistry::topItem() const {
    for (auto it = m_open.crbegin(); it != m_open.crend(); ++it) {
        if (!it->popup.isNull() && !it->item.isNull()) return it->item;
    }
    return nullptr;
}

QQuickItem *PopupRegistry::rootItemFor(QQuickItem *item) const {
    if (!item || !item->window()) return nullptr;
    return item->window()->contentItem();
}

QQuickItem *PopupRegistry::focusedItem(QQuickItem *item) const {
    if (!item || !item->window()) return nullptr;
    return item->window()->activeFocusItem();
}

QQuickItem *PopupRegistry::takeFocusFrom(QQuickItem *item, QObject *taker) {
    QQuickItem *focused = focusedItem(item);
    // A record whose opener is gone stays while its taker lives, because its trail is still needed
    // to give the focus back.
    m_taken.removeIf([](const Taken& t) { return t.taker.isNull() && t.opener.isNull(); });
    if (!focused) return nullptr;
    // Taken once more by the same sheet, or from the same item: the latest counts.
    m_taken.removeIf(
        [&](const Taken& t) { return taker ? t.taker == taker : !t.taker && t.opener == focused; });
    m_taken.append(Taken{taker, focused, FocusTrail::of(focused)});
    return focused;
}

void PopupRegistry::giveFocusBack(QQuickItem *opener, QObject *taker) {
    // A sheet or dialog still open (one that opened while this one was up,
    // or under it) keeps the focus inside it.
    prune();
    QQuickItem *within = nullptr;
    for (auto it = m_open.crbegin(); it != m_open.crend() && !within; ++it) {
        // The taker may still be registered while it closes, so it is skipped as a place to keep
        // the focus.
        if (it->popup != taker) within = it->item;
    }
    for (qsizetype i = m_taken.size() - 1; i >= 0; --i) {
        const Taken& t = m_taken[i];
        const bool his = taker ? t.taker == taker : !t.taker && opener && t.opener == opener;
        if (!his) continue;
        // Copied first, because t refers into m_taken and removeAt invalidates it.
        const FocusTrail trail = t.trail;
        m_taken.removeAt(i);
        trail.giveBack(within);
        return;
    }
    // Without a record, an opener outside the popup still open must not pull the focus out of it.
    if (within && (!opener || !within->isAncestorOf(opener)))
        FocusTrail().giveBack(within);
    else if (opener)
        opener->forceActiveFocus(Qt::OtherFocusReason);
}

void PopupRegistry::pagePushed(QQuickItem *item) {
    m_pages.append(FocusTrail::of(focusedItem(item)));
}

void PopupRegistry::pagesLeft(int depth) {
    // The first page counts none: each pushed one one.
    const qsizetype keep = std::max(depth - 1, 0);
    if (m_pages.size() <= keep) return;
    // With three pages pushed and a return to depth 2, keep is 1: the trail at index 1 belongs to
    // the first page removed, and the later one is dropped unused.
    const FocusTrail trail = m_pages.at(keep);
    m_pages.resize(keep);
    trail.giveBack();
}

void PopupRegistry::firstPageReplaced() {
    m_pages.clear();
}

bool PopupRegistry::pressFocusedButton(QQuickItem *within) const {
    QQuickItem *focused = focusedItem(within);
    // The button type is private to Qt Quick Controls, so it is matched by class name, which also
    // accepts derived buttons.
    if (!focused || !within || !focused->inherits("QQuickAbstractButton")) return false;
    if (!focused->isEnabled() || !within->isAncestorOf(focused)) return false;
    QMetaObject::invokeMethod(focused, "clicked");
    return true;
}

bool PopupRegistry::pressFocusedOr(QQuickItem *within, QQuickItem *fallback) const {
    if (pressFocusedButton(within)) return true;
    // Invoking clicked directly bypasses the button's own input handling, so enabled and visible
    // must be tested here.
    if (!fallback || !fallback->isEnabled() || !fallback->isVisible()) return false;
    return QMetaObject::invokeMethod(fallback, "clicked");
}

#include "moc_popup_registry.cpp"
