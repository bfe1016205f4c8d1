/*
 * Works out, in the layer's own coordinates, where the content area lies sideways and how far the
 * bottom bars reach up. The same visibility and window test decides whether an item counts for
 * either.
 */
#include "toast_area.h"

#include <QQuickItem>
#include <algorithm>

namespace {

bool shownBeside(const QQuickItem *item, const QQuickItem *layer) {
    return item && item->isVisible() && item->window() == layer->window();
}

}  // namespace

QVariantMap ToastArea::measure(QQuickItem *layer, QQuickItem *contentArea,
                               const QVariantList& bottomBars) {
    // Every key is filled in first, so a caller can read all four even when there is no layer.
    QVariantMap out{{QStringLiteral("inArea"), false},
                    {QStringLiteral("x"), 0.0},
                    {QStringLiteral("width"), 0.0},
                    {QStringLiteral("lift"), 0.0}};
    if (!layer) return out;
    if (shownBeside(contentArea, layer)) {
        out[QStringLiteral("inArea")] = true;
        out[QStringLiteral("x")] = contentArea->mapToItem(layer, QPointF(0, 0)).x();
        out[QStringLiteral("width")] = contentArea->width();
    }
    qreal lift = 0;
    for (const QVariant& entry : bottomBars) {
        // An entry that is no QQuickItem becomes null here and is skipped by shownBeside.
        const auto *bar = qobject_cast<QQuickItem *>(entry.value<QObject *>());
        if (!shownBeside(bar, layer)) continue;
        // In a layer 800 high, bars starting at 740 and 700 give 60 and 100, and 100 wins. A bar
        // starting below the layer's bottom gives a negative number, which never replaces the 0.
        lift = std::max(lift, layer->height() - bar->mapToItem(layer, QPointF(0, 0)).y());
    }
    out[QStringLiteral("lift")] = lift;
    return out;
}
