#include "core/widgets/scroll_into_view.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
constexpr qreal kMargin = 16;

// Moves the flickable along one axis (position is contentY or contentX) the
// least that shows from..to with the margin, or from when it is longer.
void scrollTo(QQuickItem *flickable, const char *position, qreal origin, qreal contentSize,
              qreal view, qreal from, qreal to) {
    const qreal at = flickable->property(position).toReal();
    const qreal last = origin + std::max<qreal>(0, contentSize - view);
    qreal wanted = at;
    if (from - kMargin < at || (to - from) + 2 * kMargin > view)
        wanted = from - kMargin;
    else if (to + kMargin > at + view)
        wanted = to + kMargin - view;
    wanted = std::clamp(wanted, origin, std::max(origin, last));
    if (!qFuzzyCompare(wanted + 1, at + 1)) flickable->setProperty(position, wanted);
}
}  // namespace

ScrollIntoView *ScrollIntoView::create(QQmlEngine *, QJSEngine *) {
    static auto *helper = new ScrollIntoView;
    QQmlEngine::setObjectOwnership(helper, QQmlEngine::CppOwnership);
    return helper;
}

void ScrollIntoView::reveal(QQuickItem *item) {
    QQuickItem *target = item;
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p && target; p = p->parentItem()) {
        // List views too: they follow only their current item, which Tab does
        // not move.
        if (!p->inherits("QQuickFlickable")) continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(target)) continue;
        const QRectF r = target->mapRectToItem(content, target->boundingRect());
        scrollTo(p, "contentY", p->property("originY").toReal(),
                 p->property("contentHeight").toReal(), p->height(), r.top(), r.bottom());
        // Across too where the content is wider than the view (the task
        // board's columns, a strip of tabs in a narrow window), but not in a
        // strip of pages that snaps to one page at a time.
        constexpr int kSnapOneItem = 2;
        const QVariant snap = p->property("snapMode");
        if (p->property("contentWidth").toReal() > p->width() + 1 &&
            (!snap.isValid() || snap.toInt() != kSnapOneItem))
            scrollTo(p, "contentX", p->property("originX").toReal(),
                     p->property("contentWidth").toReal(), p->width(), r.left(), r.right());
        target = p;
    }
}

void ScrollIntoView::follow(QQuickWindow *window) {
    if (!window) return;
    QPointer<QQuickWindow> guard(window);
    QObject::connect(window, &QQuickWindow::activeFocusItemChanged, window, [guard] {
        if (guard && guard->activeFocusItem()) reveal(guard->activeFocusItem());
    });
}
