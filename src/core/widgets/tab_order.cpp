#include "core/widgets/tab_order.h"

#include <QQmlEngine>
#include <QQuickItem>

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
