#include "core/widgets/focus_keeper.h"

#include "core/widgets/focus_trail.h"
#include "core/widgets/popup_registry.h"

#include <QQuickWindow>

void FocusKeeper::keep(QQuickWindow *window) {
    if (window) new FocusKeeper(window);
}

FocusKeeper::FocusKeeper(QQuickWindow *window) : QObject(window), m_window(window) {
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusKeeper::watchFocus);
    watchFocus();
}

// visibleChanged reaches an item when it or anything around it is hidden.
void FocusKeeper::watchFocus() {
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (focused == m_watched) return;
    disconnect(m_visibility);
    m_watched = focused;
    if (!focused) return;
    if (!m_coverQueued && popupRegistryProvider().topItem()) {
        m_coverQueued = true;
        QMetaObject::invokeMethod(this, &FocusKeeper::checkCovered, Qt::QueuedConnection);
    }
    m_visibility = connect(focused, &QQuickItem::visibleChanged, this, [this] {
        // Looked at once the change is done: a closing sheet hands the focus
        // back itself.
        if (m_checkQueued) return;
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &FocusKeeper::checkHidden, Qt::QueuedConnection);
    });
}

namespace {

// Whether item lies in a popup of its own (a sheet, a dialog, a menu).
bool inPopup(const QQuickItem *item) {
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem")) return true;
    }
    return false;
}

// The first item under root, in Tab's order, that Tab would stop on.
QQuickItem *firstStop(QQuickItem *root) {
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible() || !child->isEnabled()) continue;
        if (child->activeFocusOnTab()) return child;
        if (QQuickItem *inside = firstStop(child)) return inside;
    }
    return nullptr;
}

}  // namespace

void FocusKeeper::checkHidden() {
    m_checkQueued = false;
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (!focused || focused->isVisible()) return;
    QQuickItem *shown = focused->parentItem();
    while (shown && !shown->isVisible()) shown = shown->parentItem();
    if (!shown) return;
    // Tab goes on from a stop; from an item that is none, Qt starts again
    // from somewhere around it.
    QQuickItem *stop = firstStop(shown);
    (stop ? stop : shown)->forceActiveFocus(Qt::OtherFocusReason);
}

void FocusKeeper::checkCovered() {
    m_coverQueued = false;
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    QQuickItem *top = popupRegistryProvider().topItem();
    if (!focused || !top || top->window() != m_window || !top->isVisible()) return;
    // Whatever sits in a popup of its own (a menu opened from the sheet) is
    // over the sheet, not under it.
    if (top == focused || top->isAncestorOf(focused) || inPopup(focused)) return;
    FocusTrail().giveBack(top);
}

#include "moc_focus_keeper.cpp"
