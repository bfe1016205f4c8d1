#include "core/widgets/focus_trail.h"

#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QRectF sceneRect(const QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool shownInWindow(const QQuickItem *item) {
    if (!item->window() || !item->isVisible() || !item->isEnabled()) return false;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01) return false;
    }
    return true;
}

// Every Tab stop under root that a user sees.
void collectStops(QQuickItem *root, QList<QQuickItem *>& stops) {
    for (QQuickItem *child : root->childItems()) {
        if (!child->isVisible() || !child->isEnabled()) continue;
        if (child->activeFocusOnTab() && FocusTrail::reachable(child)) stops.append(child);
        collectStops(child, stops);
    }
}

// Whether item stands for a row of a list (a record's card): it lies in one
// of a list's delegates, not in its header or footer.
bool inRow(const QQuickItem *item) {
    for (; item; item = item->parentItem()) {
        const QQuickItem *content = item->parentItem();
        const QQuickItem *view = content ? content->parentItem() : nullptr;
        if (!view || !view->inherits("QQuickItemView")) continue;
        const QVariant header = view->property("headerItem");
        const QVariant footer = view->property("footerItem");
        return header.value<QQuickItem *>() != item && footer.value<QQuickItem *>() != item;
    }
    return false;
}

// Every item under root, shown or not.
void collectItems(const QQuickItem *root, QSet<const QQuickItem *>& items) {
    for (const QQuickItem *child : root->childItems()) {
        items.insert(child);
        collectItems(child, items);
    }
}

}  // namespace

bool FocusTrail::reachable(const QQuickItem *item) {
    if (!item || !shownInWindow(item) || item->width() <= 0 || item->height() <= 0) return false;
    const QRectF rect = sceneRect(item);
    const QQuickWindow *window = item->window();
    return rect.right() > 1 && rect.left() < window->width() - 1 && rect.bottom() > 1 &&
           rect.top() < window->height() - 1;
}

FocusTrail FocusTrail::of(QQuickItem *focused) {
    FocusTrail trail;
    if (!focused) return trail;
    trail.m_item = focused;
    for (QQuickItem *up = focused->parentItem(); up; up = up->parentItem())
        trail.m_around.append(up);
    trail.m_place = sceneRect(focused);
    if (QQuickWindow *window = focused->window())
        collectItems(window->contentItem(), trail.m_itemsBefore);
    // A control says whether it shows its ring; the kit's other pieces show
    // it whenever they have the focus, but only Tab and Shift+Tab reach them.
    const QVariant visual = focused->property("visualFocus");
    trail.m_ringed = visual.isValid() ? visual.toBool() : focused->activeFocusOnTab();
    return trail;
}

QQuickItem *FocusTrail::target(QQuickItem *within) const {
    const auto inside = [within](QQuickItem *item) {
        return !within || item == within || within->isAncestorOf(item);
    };
    if (m_item && shownInWindow(m_item) && inside(m_item)) return m_item;
    if (within && !std::any_of(m_around.cbegin(), m_around.cend(),
                               [within](const QPointer<QQuickItem>& p) { return p == within; })) {
        // The place lies under the sheet: its first stop.
        QList<QQuickItem *> stops;
        collectStops(within, stops);
        return stops.isEmpty() ? within : stops.first();
    }
    const QPointF from = m_place.center();
    const auto nearestOf = [from](const QList<QQuickItem *>& stops) -> QQuickItem * {
        QQuickItem *nearest = nullptr;
        double best = std::numeric_limits<double>::max();
        for (QQuickItem *stop : stops) {
            const QPointF at = sceneRect(stop).center();
            const double distance = std::hypot(at.x() - from.x(), at.y() - from.y());
            if (distance < best) {
                best = distance;
                nearest = stop;
            }
        }
        return nearest;
    };
    // First a row made meanwhile (the new record's card), in the nearest of
    // the surroundings that has one; else the nearest surroundings' stops,
    // those made meanwhile (a header made anew) before the others.
    for (const bool rowsOnly : {true, false}) {
        for (const QPointer<QQuickItem>& around : m_around) {
            if (!around || !around->isVisible()) continue;
            QList<QQuickItem *> stops;
            collectStops(around, stops);
            QList<QQuickItem *> added;
            for (QQuickItem *stop : std::as_const(stops)) {
                if (!m_itemsBefore.contains(stop) && (!rowsOnly || inRow(stop))) added.append(stop);
            }
            if (rowsOnly) {
                if (QQuickItem *nearest = nearestOf(added)) return nearest;
                continue;
            }
            if (QQuickItem *nearest = nearestOf(added.isEmpty() ? stops : added)) return nearest;
        }
    }
    return nullptr;
}

QQuickItem *FocusTrail::giveBack(QQuickItem *within) const {
    QQuickItem *to = target(within);
    if (!to) return nullptr;
    focus(to);
    if (to == m_item) return to;
    // The item is gone: the list may show the record just saved a moment
    // after the sheet closed. Looked at again then, while the focus still
    // stands where it was put.
    for (const int after : {0, 150}) {
        QTimer::singleShot(
            after, to,
            [trail = *this, within = QPointer<QQuickItem>(within), put = QPointer<QQuickItem>(to)] {
                if (!put || !put->hasActiveFocus()) return;
                QQuickItem *better = trail.target(within);
                if (better && better != put) trail.focus(better);
            });
    }
    return to;
}

void FocusTrail::focus(QQuickItem *to) const {
    to->forceActiveFocus(m_ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (!m_ringed) return;
    // A closing popup hands the focus back once more on its way out, for its
    // own reason, which would hide the ring again.
    QTimer::singleShot(0, to, [to = QPointer<QQuickItem>(to)] {
        if (to && to->hasActiveFocus() && to->property("focusReason").isValid())
            to->setProperty("focusReason", int(Qt::TabFocusReason));
    });
}
