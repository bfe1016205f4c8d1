#include "core/widgets/scroll_into_view.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
constexpr qreal kMargin = 16;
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
        const qreal view = p->height();
        const qreal y = p->property("contentY").toReal();
        const qreal top = p->property("originY").toReal();
        const qreal bottom = top + std::max<qreal>(0, p->property("contentHeight").toReal() - view);
        qreal wanted = y;
        if (r.top() - kMargin < y || r.height() + 2 * kMargin > view)
            wanted = r.top() - kMargin;
        else if (r.bottom() + kMargin > y + view)
            wanted = r.bottom() + kMargin - view;
        wanted = std::clamp(wanted, top, std::max(top, bottom));
        if (!qFuzzyCompare(wanted + 1, y + 1)) p->setProperty("contentY", wanted);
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
