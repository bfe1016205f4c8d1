#include "core/widgets/focus_trail.h"

#include <QEvent>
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

// Every Tab stop under root that a user sees, but for those under skip (a
// part already looked through).
void collectStops(QQuickItem *root, QList<QQuickItem *>& stops, const QQuickItem *skip = nullptr) {
    for (QQuickItem *child : root->childItems()) {
        if (child == skip || !child->isVisible() || !child->isEnabled()) continue;
        if (child->activeFocusOnTab() && FocusTrail::reachable(child)) stops.append(child);
        collectStops(child, stops, skip);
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

// Every item under root that Tab may stop on once shown, shown or not.
void collectTabStops(const QQuickItem *root, QSet<const QQuickItem *>& items) {
    for (const QQuickItem *child : root->childItems()) {
        if (child->activeFocusOnTab()) items.insert(child);
        collectTabStops(child, items);
    }
}

// Every list and grid under root, shown or not.
void collectViews(QQuickItem *root, QList<QQuickItem *>& views) {
    for (QQuickItem *child : root->childItems()) {
        if (child->inherits("QQuickItemView")) views.append(child);
        collectViews(child, views);
    }
}

}  // namespace

// Watches the window for the row that stands for a trail's item once its
// list shows it, after the focus went to the stop nearest the item's place.
// It lives on the stop given the focus and ends with it, once it moved the
// focus on, at the user's first key, press or wheel turn in the window, or
// after a few changes of the lists' rows: it never waits on its own.
class FocusTrailWatch : public QObject {
    Q_OBJECT

  public:
    FocusTrailWatch(FocusTrail trail, QQuickItem *within, QQuickItem *put)
        : QObject(put), m_trail(std::move(trail)), m_within(within), m_put(put) {
        QQuickWindow *window = put->window();
        window->installEventFilter(this);
        // Looked at once the frame that shows the place is laid out: a list
        // that had its row before the sheet closed shows it by then, and one
        // that hears of it later lays its rows out as it polishes, before the
        // frame's look.
        connect(window, &QQuickWindow::afterAnimating, this, &FocusTrailWatch::look);
        QList<QQuickItem *> views;
        collectViews(window->contentItem(), views);
        for (QQuickItem *view : std::as_const(views))
            connect(view, SIGNAL(countChanged()), this, SLOT(rowsChanged()));
        window->update();
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
                end();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private slots:
    void rowsChanged() {
        if (m_ended) return;
        ++m_changes;
        m_due = true;
        // A hidden list draws no frame of its own.
        if (m_put && m_put->window()) m_put->window()->update();
    }

  private:
    void look() {
        if (!m_due || m_ended) return;
        m_due = false;
        // The focus put elsewhere meanwhile (a closing popup hands it on
        // once more on its way out): looked at again with the next change.
        if (m_put && m_put->hasActiveFocus()) {
            QQuickItem *better = m_trail.target(m_within);
            if (better && better != m_put) {
                m_trail.focus(better);
                end();
                return;
            }
        }
        if (m_changes >= kChanges) end();
    }
    void end() {
        if (m_ended) return;
        m_ended = true;
        if (m_put && m_put->window()) m_put->window()->removeEventFilter(this);
        deleteLater();
    }

    static constexpr int kChanges = 4;
    FocusTrail m_trail;
    QPointer<QQuickItem> m_within;
    QPointer<QQuickItem> m_put;
    bool m_due = true;
    bool m_ended = false;
    int m_changes = 0;
};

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
        collectTabStops(window->contentItem(), trail.m_itemsBefore);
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
    // The stops of each of the surroundings still shown, nearest first, each
    // without those of the one inside it: every item is looked at once.
    struct Ring {
        QList<QQuickItem *> stops;
        QList<QQuickItem *> added;
        QList<QQuickItem *> addedRows;
    };
    QList<Ring> rings;
    const QQuickItem *inner = nullptr;
    for (const QPointer<QQuickItem>& around : m_around) {
        if (!around || !around->isVisible()) continue;
        Ring ring;
        collectStops(around, ring.stops, inner);
        inner = around;
        for (QQuickItem *stop : std::as_const(ring.stops)) {
            if (m_itemsBefore.contains(stop)) continue;
            ring.added.append(stop);
            if (inRow(stop)) ring.addedRows.append(stop);
        }
        rings.append(std::move(ring));
    }
    // First a row made meanwhile (the new record's card), in the nearest of
    // the surroundings that has one; else the nearest surroundings' stops,
    // those made meanwhile (a header made anew) before the others.
    for (const Ring& ring : std::as_const(rings)) {
        if (QQuickItem *nearest = nearestOf(ring.addedRows)) return nearest;
    }
    for (const Ring& ring : std::as_const(rings)) {
        if (QQuickItem *nearest = nearestOf(ring.added.isEmpty() ? ring.stops : ring.added))
            return nearest;
    }
    return nullptr;
}

QQuickItem *FocusTrail::giveBack(QQuickItem *within) const {
    QQuickItem *to = target(within);
    if (!to) return nullptr;
    focus(to);
    // The item is gone: the list may show the record just saved once it
    // hears of it, after the sheet closed.
    if (to != m_item && to->window()) new FocusTrailWatch(*this, within, to);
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

#include "focus_trail.moc"
