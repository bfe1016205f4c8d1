#include "core/widgets/tab_order.h"

#include <QHash>
#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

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
    const QList<QQuickItem *> children = container->childItems();
    if (std::is_sorted(children.begin(), children.end(), before)) return;
    QList<QQuickItem *> sorted = children;
    std::stable_sort(sorted.begin(), sorted.end(), before);
    // A list that reuses its rows moves one or two of them at a time, and
    // every move of a child makes its parent order all of them again: only
    // the children off the longest run already in order are moved, each
    // right behind the one it follows.
    QHash<const QQuickItem *, qsizetype> stands;
    stands.reserve(children.size());
    for (qsizetype i = 0; i < children.size(); ++i) stands.insert(children.at(i), i);
    const qsizetype n = sorted.size();
    // The longest increasing run of the places the sorted children stand at.
    std::vector<qsizetype> tails, tailAt, previous(std::size_t(n), -1);
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype at = stands.value(sorted.at(i));
        const auto it = std::lower_bound(tails.begin(), tails.end(), at);
        const qsizetype length = it - tails.begin();
        if (it == tails.end()) {
            tails.push_back(at);
            tailAt.push_back(i);
        } else {
            *it = at;
            tailAt[std::size_t(length)] = i;
        }
        if (length > 0) previous[std::size_t(i)] = tailAt[std::size_t(length - 1)];
    }
    std::vector<char> stays(std::size_t(n), 0);
    for (qsizetype i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = previous[std::size_t(i)])
        stays[std::size_t(i)] = 1;
    for (qsizetype i = 0; i < n; ++i) {
        if (stays[std::size_t(i)]) continue;
        if (i > 0) {
            sorted.at(i)->stackAfter(sorted.at(i - 1));
        } else {
            // Before the first child of the run that stays.
            const auto first = std::find(stays.begin(), stays.end(), 1) - stays.begin();
            sorted.at(0)->stackBefore(sorted.at(first));
        }
    }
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

#include "moc_tab_order.cpp"
