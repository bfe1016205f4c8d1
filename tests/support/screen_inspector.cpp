#include "support/screen_inspector.h"

#include "core/l10n/localization.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qreal kSlack = 1.0;
// The smallest size a text may be fitted down to and still be read.
constexpr int kSmallestFittedPixels = 10;

QString typeName(const QObject *object) {
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype cut = name.indexOf(QLatin1String("_QML"));
    if (cut > 0) name.truncate(cut);
    if (name.startsWith(QLatin1String("QQuick"))) name = name.mid(6);
    return name;
}

bool isText(const QQuickItem *item) {
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

bool isControl(const QQuickItem *item) {
    return item->inherits("QQuickAbstractButton") || item->inherits("QQuickTextInput") ||
           item->inherits("QQuickTextEdit");
}

QRectF sceneRect(const QQuickItem *item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool within(const QRectF& inner, const QRectF& outer) {
    return inner.left() >= outer.left() - kSlack && inner.top() >= outer.top() - kSlack &&
           inner.right() <= outer.right() + kSlack && inner.bottom() <= outer.bottom() + kSlack;
}

// What the item draws in scene coordinates: a text's own glyphs (which may
// run past its box), an icon's box otherwise.
QRectF drawnRect(const QQuickItem *item) {
    return item->mapRectToScene(item->boundingRect());
}

// A clip on the way up from an item: its rectangle, the item that clips, and
// whether it belongs to (or lies outside) a list that scrolls the item.
struct Clip {
    QRectF rect;
    const QQuickItem *by;
    bool scrolls;
};

struct Shown {
    QQuickItem *item;
    QString text;
    QRectF region;  // what of it is left after every clip
    const QQuickItem *layer;
    const QQuickItem *list;  // the innermost list scrolling it, or null
};

class Walk {
  public:
    Walk(QQuickWindow *window, bool rightToLeft) : m_window(window), m_rightToLeft(rightToLeft) {}

    QStringList run() {
        QList<Clip> clips{{QRectF(QPointF(0, 0), m_window->size()), nullptr, false}};
        visit(m_window->contentItem(), clips, nullptr, nullptr);
        checkOverlaps(m_controls, QStringLiteral("lies over"));
        checkOverlaps(m_texts, QStringLiteral("is drawn over"));
        return m_findings;
    }

  private:
    void visit(QQuickItem *item, QList<Clip> clips, const QQuickItem *inList,
               const QQuickItem *layer) {
        if (!item->isVisible() || item->opacity() <= 0.01) return;
        if (item->inherits("QQuickPopupItem")) layer = item;
        const bool list = item->inherits("QQuickFlickable");
        if (list && !inList) checkListInside(item, clips);
        if (list) checkSidewaysSliver(item);
        if (isText(item)) checkText(item, clips, layer);
        if (isControl(item)) remember(item, clips, layer, inList);
        checkHolds(item);
        if (item->inherits("QQuickRowLayout")) checkRowFilled(item);
        const qsizetype bars = m_bars.size();
        if (list) {
            // Whatever the list holds is scrolled by it: cut at its edge or
            // further out, it can be brought into view.
            for (Clip& clip : clips) clip.scrolls = true;
            clips.append({sceneRect(item), item, true});
            inList = item;
            rememberBar(item);
        } else if (item->clip()) {
            clips.append({sceneRect(item), item, false});
        }
        const QQuickItem *outer = m_list;
        m_list = inList;
        for (QQuickItem *child : item->childItems()) visit(child, clips, inList, layer);
        m_list = outer;
        m_bars.resize(bars);
    }

    // The scroll bar a list shows beside its rows while they scroll: what
    // the rows hold must leave it its strip.
    void rememberBar(QQuickItem *list) {
        for (QQuickItem *child : list->childItems()) {
            if (!child->inherits("QQuickScrollBar") || !child->isVisible()) continue;
            if (child->property("orientation").toInt() != Qt::Vertical) continue;
            if (child->property("size").toReal() >= 1.0) continue;  // nothing to scroll
            const QRectF bar = sceneRect(child);
            if (!bar.isEmpty()) m_bars.append({bar, child});
        }
    }

    void checkUnderBar(const QQuickItem *item, const QString& text, const QRectF& region) {
        for (const auto& [bar, by] : m_bars) {
            if (item == by || isAncestor(by, item)) continue;
            const QRectF both = region.intersected(bar);
            if (both.width() > 2 && both.height() > 2) {
                fail(item, text,
                     QStringLiteral("lies under the scroll bar %1 (%2)")
                         .arg(itemPath(by), rectText(both)));
                return;
            }
        }
    }

    void fail(const QQuickItem *item, const QString& text, const QString& why) {
        QString shown = text.left(60);
        shown.replace(u'\n', u' ');
        m_findings.append(QStringLiteral("%1 «%2»: %3").arg(itemPath(item), shown, why));
    }

    // A list of columns side by side that scrolls by a sliver only: it
    // cuts its last column at its edge where a little less width for each
    // would have shown them all.
    void checkSidewaysSliver(QQuickItem *list) {
        if (!list->inherits("QQuickListView") ||
            list->property("orientation").toInt() != Qt::Horizontal)
            return;
        // A tab bar's strip scrolls its tabs by design, the cut one showing
        // that it does.
        if (list->parentItem() && list->parentItem()->inherits("QQuickContainer")) return;
        const qreal width = list->width();
        const qreal over = list->property("contentWidth").toReal() - width;
        if (width <= 0 || over <= kSlack || over >= width / 10) return;
        fail(list, QString(),
             QStringLiteral("scrolls sideways by %1 px of %2: its last item is cut by a sliver")
                 .arg(qRound(over))
                 .arg(qRound(width)));
    }

    void checkListInside(QQuickItem *list, const QList<Clip>& clips) {
        const QRectF rect = sceneRect(list);
        if (rect.isEmpty()) return;
        for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip) {
            if (!within(rect, clip->rect)) {
                fail(list, QString(),
                     QStringLiteral("the list (%1) runs past %2 (%3)")
                         .arg(rectText(rect), clip->by ? itemPath(clip->by) : "the window",
                              rectText(clip->rect)));
                return;
            }
        }
    }

    void checkText(QQuickItem *item, const QList<Clip>& clips, const QQuickItem *layer) {
        const QString text = item->property("text").toString();
        if (text.trimmed().isEmpty() || item->width() <= 0 || item->height() <= 0) return;
        const QRectF drawn = drawnRect(item);
        QRectF region = drawn;
        for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip) {
            if (!clip->scrolls && !within(drawn, clip->rect)) {
                fail(item, text,
                     QStringLiteral("drawn at %1, cut by %2 (%3)")
                         .arg(rectText(drawn), clip->by ? itemPath(clip->by) : "the window",
                              rectText(clip->rect)));
                break;
            }
            region = region.intersected(clip->rect);
        }
        if (region.isEmpty()) return;  // scrolled out of view
        checkUnderBar(item, text, region);
        m_texts.append({item, text, region, layer, m_list});
        // Nor past the control (card, button, row) that holds it, or the
        // item of its own a user picks with Tab (a segment, a chip).
        for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (up->inherits("QQuickPopupItem") || up->inherits("QQuickFlickable")) break;
            if (!up->inherits("QQuickControl") && !up->activeFocusOnTab()) continue;
            const QRectF box = sceneRect(up);
            if (!box.isEmpty() && !within(drawn, box))
                fail(item, text,
                     QStringLiteral("drawn at %1, past %2 (%3)")
                         .arg(rectText(drawn), itemPath(up), rectText(box)));
            break;
        }
        Q_UNUSED(layer);
        static const QRegularExpression key(
            QStringLiteral("^[a-z]+(_[a-z0-9]+)*(\\.[a-z0-9_]+)+$"));
        if (key.match(text).hasMatch() && localizationProvider().hasKey(QStringLiteral("en"), text))
            fail(item, text, QStringLiteral("a raw translation key"));
        if (item->inherits("QQuickText")) checkFits(item, text);
        checkDirection(item, text);
    }

    void checkFits(QQuickItem *item, const QString& text) {
        const int elide = item->property("elide").toInt();
        const int fit = item->property("fontSizeMode").toInt();
        const bool truncated = item->property("truncated").toBool();
        const bool wraps = item->property("wrapMode").toInt() != 0;
        if (elide == 0 && truncated)
            fail(item, text, QStringLiteral("cut without an ellipsis"));
        else if (elide == 0 && fit == 0 && !wraps && item->implicitWidth() > item->width() + kSlack)
            fail(item, text,
                 QStringLiteral("%1 px wide in %2 px, without an ellipsis")
                     .arg(qRound(item->implicitWidth()))
                     .arg(qRound(item->width())));
        // A fitted text shrinks in proportion to the room it lacks, though
        // not below its smallest size (where it ends in its ellipsis), a
        // scaled one with its parents' scale.
        const int full = item->property("font").value<QFont>().pixelSize();
        const qreal scale = sceneRect(item).height() / item->height();
        qreal pixels = full;
        if (fit != 0 && item->implicitWidth() > 0)
            pixels = std::max(pixels * std::min(1.0, item->width() / item->implicitWidth()),
                              std::min(pixels, item->property("minimumPixelSize").toReal()));
        pixels *= scale;
        if (full > 0 && pixels < kSmallestFittedPixels)
            fail(item, text, QStringLiteral("drawn at %1 px").arg(pixels, 0, 'f', 1));
    }

    void checkDirection(QQuickItem *item, const QString& text) {
        // Only texts that read in one direction: Persian under fa, Latin
        // letters elsewhere; digits and signs read either way.
        static const QRegularExpression persian(
            QStringLiteral("[\\x{0621}-\\x{065F}\\x{066E}-\\x{06D3}\\x{06FA}-\\x{06FF}]"));
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        const bool reads =
            m_rightToLeft ? persian.match(text).hasMatch() : latin.match(text).hasMatch();
        if (!reads) return;
        QQmlContext *context = qmlContext(item);
        if (!context) return;
        const bool mirrored =
            QQmlProperty(item, QStringLiteral("LayoutMirroring.enabled"), context).read().toBool();
        if (mirrored != m_rightToLeft)
            fail(item, text,
                 m_rightToLeft
                     ? QStringLiteral("laid out left to right under a right-to-left language")
                     : QStringLiteral("laid out right to left under a left-to-right language"));
    }

    // A row with an item that asks for the room left over, yet that room
    // spread between its items: the filling item cannot grow (a column of
    // texts none of which fills it, say), and the row's items no longer
    // reach its ends.
    void checkRowFilled(QQuickItem *row) {
        if (row->width() <= 0) return;
        qreal used = 0;
        int shown = 0;
        const QQuickItem *filling = nullptr;
        for (QQuickItem *child : row->childItems()) {
            if (!child->isVisible() || child->inherits("QQuickRepeater")) continue;
            QQmlContext *context = qmlContext(child);
            const auto layout = [&](const char *name) {
                return QQmlProperty(child, QLatin1String("Layout.") + QLatin1String(name), context)
                    .read();
            };
            if (context && layout("fillWidth").toBool()) filling = child;
            used += child->width();
            if (context) used += layout("leftMargin").toReal() + layout("rightMargin").toReal();
            ++shown;
        }
        if (!filling || shown < 2) return;
        used += row->property("spacing").toReal() * (shown - 1);
        const qreal left = row->width() - used;
        if (left > 2 * kSlack)
            fail(filling, filling->property("text").toString(),
                 QStringLiteral("fills no room of its row (%1), %2 px spread between the row's "
                                "items instead")
                     .arg(itemPath(row))
                     .arg(qRound(left)));
    }

    // An item of no size whose shown texts were laid out by nobody.
    void checkHolds(QQuickItem *item) {
        if (item->clip() || (item->width() > 0 && item->height() > 0)) return;
        if (item == m_window->contentItem() || item->inherits("QQuickFlickable")) return;
        for (QQuickItem *child : item->childItems()) {
            if (!child->isVisible() || child->width() <= 0 || child->height() <= 0) continue;
            if (holdsText(child)) {
                fail(item, QString(),
                     QStringLiteral("%1×%2, holding %3 (%4×%5)")
                         .arg(item->width())
                         .arg(item->height())
                         .arg(itemPath(child))
                         .arg(child->width())
                         .arg(child->height()));
                return;
            }
        }
    }

    static bool holdsText(QQuickItem *item) {
        if (!item->isVisible()) return false;
        if (isText(item) && !item->property("text").toString().isEmpty()) return true;
        const QList<QQuickItem *> children = item->childItems();
        return std::any_of(children.begin(), children.end(), holdsText);
    }

    void remember(QQuickItem *item, const QList<Clip>& clips, const QQuickItem *layer,
                  const QQuickItem *list) {
        QRectF region = sceneRect(item);
        for (const Clip& clip : clips) region = region.intersected(clip.rect);
        if (region.width() < 2 || region.height() < 2) return;
        checkUnderBar(item, item->property("text").toString(), region);
        m_controls.append({item, item->property("text").toString(), region, layer, list});
    }

    static bool isAncestor(const QQuickItem *ancestor, const QQuickItem *item) {
        for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem())
            if (up == ancestor) return true;
        return false;
    }

    // Controls over controls, texts over texts.
    void checkOverlaps(const QList<Shown>& shown, const QString& how) {
        for (qsizetype i = 0; i < shown.size(); ++i) {
            for (qsizetype j = i + 1; j < shown.size(); ++j) {
                const Shown& a = shown[i];
                const Shown& b = shown[j];
                // A popup over the page, or a floating button over a list's
                // rows (which scroll out from under it), is meant.
                if (a.layer != b.layer || a.list != b.list) continue;
                if (isAncestor(a.item, b.item) || isAncestor(b.item, a.item)) continue;
                const QRectF both = a.region.intersected(b.region);
                if (both.width() <= 2 || both.height() <= 2) continue;
                fail(a.item, a.text,
                     QStringLiteral("%1 %2 «%3» (%4)")
                         .arg(how, itemPath(b.item), b.text.left(40), rectText(both)));
            }
        }
    }

    static QString rectText(const QRectF& r) {
        return QStringLiteral("%1,%2 %3×%4")
            .arg(qRound(r.x()))
            .arg(qRound(r.y()))
            .arg(qRound(r.width()))
            .arg(qRound(r.height()));
    }

    QQuickWindow *m_window;
    bool m_rightToLeft;
    QStringList m_findings;
    QList<Shown> m_controls;
    QList<Shown> m_texts;
    const QQuickItem *m_list = nullptr;  // the list the walk is in
    QList<std::pair<QRectF, const QQuickItem *>> m_bars;
};

// The list holding item, or null.
QQuickItem *enclosingList(QQuickItem *item) {
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (up->inherits("QQuickListView")) return up;
    return nullptr;
}

// A header is a row's own header text, or what a list's section delegate
// made: an item of the list's content holding its section's title.
struct Header {
    QQuickItem *item;
    QString text;
};

void collectHeaders(QQuickItem *item, QList<Header>& out) {
    if (!item->isVisible()) return;
    if (item->objectName() == QLatin1String("sectionHeader"))
        out.append({item, item->property("text").toString()});
    if (item->inherits("QQuickListView") &&
        !QQmlProperty::read(item, QStringLiteral("section.property")).toString().isEmpty()) {
        auto *content = item->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (!child->isVisible() || child->height() <= 0) continue;
            if (child->metaObject()->indexOfProperty("section") >= 0)
                out.append({child, child->property("section").toString()});
        }
    }
    for (QQuickItem *child : item->childItems()) collectHeaders(child, out);
}

// Every shown section header against the model row just under it.
QStringList wrongHeaders(QQuickWindow *window) {
    QStringList out;
    QList<Header> headers;
    collectHeaders(window->contentItem(), headers);
    for (const auto& [header, text] : headers) {
        QQuickItem *list = enclosingList(header);
        if (text.isEmpty() || !list) continue;
        auto *model = qvariant_cast<QAbstractItemModel *>(list->property("model"));
        if (!model) continue;
        QString roleName = QQmlProperty::read(list, QStringLiteral("section.property")).toString();
        if (roleName.isEmpty()) roleName = QStringLiteral("sectionTitle");
        const int role = model->roleNames().key(roleName.toUtf8(), -1);
        if (role < 0) continue;
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        const QPointF below =
            content->mapFromItem(header, QPointF(header->width() / 2, header->height() + 2));
        int index = -1;
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, below.x()), Q_ARG(qreal, below.y()));
        if (index < 0) continue;
        const QString title = model->index(index, 0).data(role).toString();
        if (title != text)
            out.append(QStringLiteral("%1 «%2»: a header over row %3 of section «%4»")
                           .arg(itemPath(header), text)
                           .arg(index)
                           .arg(title));
    }
    return out;
}

}  // namespace

QString itemPath(const QQuickItem *item) {
    QStringList steps;
    for (const QQuickItem *up = item; up && up->parentItem(); up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            steps.prepend(up->objectName());
        else if (up == item || steps.size() < 2)
            steps.prepend(typeName(up));
        if (steps.size() >= 6) break;
    }
    return steps.join(u'/');
}

QStringList ScreenInspector::findings() const {
    QStringList out = Walk(m_window, m_rightToLeft).run();
    out += wrongHeaders(m_window);
    return out;
}
