#include "core/widgets/tab_order.h"

#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
bool before(const QQuickItem *a, const QQuickItem *b) {
    if (a->y() != b->y()) return a->y() < b->y();
    return a->x() < b->x();
}
}  // namespace

TabOrder *TabOrder::create(QQmlEngine *, QJSEngine *) {
    static auto *helper = new TabOrder;
    QQmlEngine::setObjectOwnership(helper, QQmlEngine::CppOwnership);
    return helper;
}

void TabOrder::byPlace(QQuickItem *container) {
    if (!container) return;
    QList<QQuickItem *> children = container->childItems();
    if (std::is_sorted(children.begin(), children.end(), before)) return;
    std::stable_sort(children.begin(), children.end(), before);
    for (qsizetype i = 1; i < children.size(); ++i) children.at(i)->stackAfter(children.at(i - 1));
}

void TabOrder::handFocusBack(QQuickItem *delegate, QQuickItem *list) {
    if (!delegate || !list || !delegate->window() || !list->isAncestorOf(delegate)) return;
    // A delegate that is no focus scope (a card) does not itself have the
    // active focus when one of its controls holds it.
    QQuickItem *held = delegate->window()->activeFocusItem();
    if (!held || (held != delegate && !delegate->isAncestorOf(held))) return;
    // Each focus scope on the way remembers its focused child: all of them
    // let go, or the list's focus would go straight back into the delegate;
    // outermost first, so that the focus passes straight to the list and
    // never rests on an item on the way.
    QList<QQuickItem *> chain;
    for (QQuickItem *at = held; at && at != list; at = at->parentItem()) chain.prepend(at);
    for (QQuickItem *at : std::as_const(chain)) at->setFocus(false);
    list->forceActiveFocus(Qt::OtherFocusReason);
}
