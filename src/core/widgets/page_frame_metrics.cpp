/*
 * Answers from two constants whether a width is wide, how wide the page body gets and how far it
 * is inset.
 */
#include "core/widgets/page_frame_metrics.h"

#include <QQmlEngine>

#include <algorithm>
#include <cmath>

PageFrameMetrics *PageFrameMetrics::create(QQmlEngine *, QJSEngine *) {
    static auto *self = new PageFrameMetrics;
    // The static instance is shared, so no QML engine may delete it.
    QQmlEngine::setObjectOwnership(self, QQmlEngine::CppOwnership);
    return self;
}

bool PageFrameMetrics::isWide(qreal width) {
    return width >= kWideBreakpoint;
}

qreal PageFrameMetrics::frameWidth(qreal available) {
    // An unsized parent reports NaN or a negative width for a moment during layout.
    if (!std::isfinite(available) || available <= 0) return available > 0 ? kMaxFrameWidth : 0;
    return std::min(available, kMaxFrameWidth);
}

qreal PageFrameMetrics::frameInset(qreal available) {
    if (!std::isfinite(available) || available <= 0) return 0;
    // For 1350 available: (1350 - 1150) / 2 = 100.
    return (available - frameWidth(available)) / 2;
}

#include "moc_page_frame_metrics.cpp"
