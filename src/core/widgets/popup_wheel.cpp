#include "core/widgets/popup_wheel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <algorithm>

namespace {

QQuickItem *overlayOf(QQuickWindow *window) {
    const QList<QQuickItem *> children = window->contentItem()->childItems();
    const auto it = std::find_if(children.cbegin(), children.cend(),
                                 [](QQuickItem *i) { return i->inherits("QQuickOverlay"); });
    return it == children.cend() ? nullptr : *it;
}

// True when the popup drawn topmost under point is not covered by a modal
// popup that lies elsewhere: the turn belongs to that popup.
bool overTopPopup(QQuickItem *overlay, const QPointF& point) {
    QList<QQuickItem *> stack = overlay->childItems();
    std::stable_sort(stack.begin(), stack.end(),
                     [](QQuickItem *a, QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        QQuickItem *item = *it;
        // Scrims and the toast layer are not popups.
        if (!item->isVisible() || !item->inherits("QQuickPopupItem")) continue;
        if (item->contains(item->mapFromScene(point))) return true;
        if (item->parent() && item->parent()->property("modal").toBool()) return false;
    }
    return false;
}

}  // namespace

void PopupWheel::watch(QQuickWindow *window) {
    if (!window) return;
    auto *filter = window->findChild<PopupWheel *>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter) filter = new PopupWheel(window);
    window->installEventFilter(filter);
}

bool PopupWheel::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Wheel || m_delivering) return false;
    auto *window = qobject_cast<QQuickWindow *>(watched);
    QQuickItem *overlay = window ? overlayOf(window) : nullptr;
    if (!overlay) return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    if (!overTopPopup(overlay, wheel->scenePosition())) return false;
    // Straight to the window's own delivery, past the overlay's filter; the
    // popup's item takes whatever its content leaves, so nothing below moves.
    m_delivering = true;
    static_cast<QObject *>(window)->event(event);
    m_delivering = false;
    return true;
}

#include "moc_popup_wheel.cpp"
