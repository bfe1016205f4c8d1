#include "core/widgets/focus_keeper.h"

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
    m_visibility = connect(focused, &QQuickItem::visibleChanged, this, [this] {
        // Looked at once the change is done: a closing sheet hands the focus
        // back itself.
        if (m_checkQueued) return;
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &FocusKeeper::checkHidden, Qt::QueuedConnection);
    });
}

namespace {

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
