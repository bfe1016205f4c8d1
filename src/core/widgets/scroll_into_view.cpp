#include "core/widgets/scroll_into_view.h"

#include <QKeyEvent>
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

// Follows a window's focus. The keys that walk the focus reveal where it
// lands; the focus given back to an item that held it before (the window
// active again, a page or sheet closed over it) leaves the lists where the
// user scrolled them, even when that item now lies out of sight.
class FocusFollower : public QObject {
  public:
    static constexpr const char *kName = "scrollIntoViewFollower";

    explicit FocusFollower(QQuickWindow *window) : QObject(window), m_window(window) {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusFollower::moved);
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_window && event->type() == QEvent::KeyPress && walksFocus(event)) {
            // The focus moves while the key is delivered; a later move is not its doing.
            m_walking = true;
            QMetaObject::invokeMethod(
                this, [this] { m_walking = false; }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    static bool walksFocus(QEvent *event) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                return true;
            default:
                return false;
        }
    }

    void moved() {
        QQuickItem *now = m_window->activeFocusItem();
        if (!now) return;
        // Marked on the item itself, so that the mark goes with it.
        const bool heldBefore = now->property(kHeld).toBool();
        if (!heldBefore) now->setProperty(kHeld, true);
        if (m_walking || !heldBefore) ScrollIntoView::reveal(now);
    }

    static constexpr const char *kHeld = "_korvaltHeldFocus";
    QQuickWindow *m_window;
    bool m_walking = false;
};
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
    if (!window || window->findChild<QObject *>(QLatin1String(FocusFollower::kName),
                                                Qt::FindDirectChildrenOnly))
        return;
    new FocusFollower(window);
}

#include "moc_scroll_into_view.cpp"
