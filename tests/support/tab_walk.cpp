/*
 * Presses Tab until the focus is back where it began, keeping each stop, then presses Shift+Tab
 * and expects the same stops in reverse. Stops are compared through Stop::is(), by row and path as
 * well as by item, because lists reuse their items. A stop that is unseen or outside the sheet is
 * noted and the walk goes on; a broken round ends it with false. A true result can therefore still
 * come with findings.
 */
#include "support/tab_walk.h"

#include "support/accessibility_walk.h"
#include "support/screen_inspector.h"

#include <QQmlContext>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

// A row's item may be gone, wait hidden in its list's pool, or hand over to
// another record while the list scrolls: a row is then the same stop as the
// item that stands for it in the same place.
bool TabWalk::Stop::is(QQuickItem *other) const {
    // The same item counts only on the same row: one reused for row 12 is no longer the stop it
    // was on row 3.
    if (item && item.data() == other) return row == rowIndex(other);
    // While the recorded item still shows its row, no other item can stand for it.
    if (row < 0 || (item && item->isVisible() && rowIndex(item) == row)) return false;
    return rowIndex(other) == row && itemPath(other) == path;
}

// Whether a user sees the item the focus is on: shown, not see-through, of a
// size, and within the window across (a page out of sight lies beside it).
QString TabWalk::unseen(QQuickItem *item, QQuickWindow *window) {
    if (!item->isVisible()) return QStringLiteral("hidden");
    // An ancestor's opacity carries over to its children, so the whole chain up to the root is
    // looked at.
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01) return QStringLiteral("see-through");
    }
    if (item->width() <= 0 || item->height() <= 0) return QStringLiteral("of no size");
    // Measured in the window's coordinates with a pixel of tolerance: in a window 400 wide, a page
    // parked at x = 400 is out, as 400 >= 399.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (rect.right() <= 1 || rect.left() >= window->width() - 1)
        return QStringLiteral("out of the window at x = %1").arg(qRound(rect.left()));
    return {};
}

// Climbs from the item through at most seven ancestors and takes the first index found.
int TabWalk::rowIndex(QQuickItem *item) {
    for (int up = 0; item && up < 8; ++up, item = item->parentItem()) {
        // A delegate that declares index has it as a property of its own; for others the list puts
        // it in the QML context.
        const QVariant own = item->property("index");
        if (own.isValid()) return own.toInt();
        if (QQmlContext *context = qmlContext(item)) {
            const QVariant index = context->contextProperty(QStringLiteral("index"));
            if (index.isValid()) return index.toInt();
        }
    }
    return -1;
}

bool TabWalk::walk() {
    m_stops.clear();
    m_findings.clear();
    QQuickItem *start = m_window->activeFocusItem();
    // A sheet or page that holds the focus itself hands it to its first stop.
    if (start && !start->activeFocusOnTab()) {
        // One Tab moves the focus on from a holder that is not a tab stop itself; otherwise the
        // round could not come back to its start.
        QTest::keyClick(m_window, Qt::Key_Tab);
        start = m_window->activeFocusItem();
    }
    if (!start) {
        m_findings.append(QStringLiteral("nothing has the keyboard focus"));
        return false;
    }
    const QString startUnseen = unseen(start, m_window);
    if (!startUnseen.isEmpty())
        m_findings.append(QStringLiteral("the focus starts on %1, which is %2")
                              .arg(itemPath(start), startUnseen));
    // Looked up once, so the whole walk is held to the sheet that is open at its start.
    QQuickItem *sheet = AccessibilityWalk::topModalPopup(m_window);
    if (sheet && sheet != start && !sheet->isAncestorOf(start))
        m_findings.append(
            QStringLiteral("the focus starts outside the open sheet, on %1").arg(itemPath(start)));
    constexpr int kMostStops = 400;
    // Row and path are taken now, as the item may stand for another record once the list has
    // scrolled.
    const Stop first{start, rowIndex(start), itemPath(start)};
    m_stops = {first};
    bool round = false;
    for (int i = 0; i < kMostStops; ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *at = m_window->activeFocusItem();
        if (!at) {
            m_findings.append(QStringLiteral("Tab left nothing with the focus after %1").arg(i));
            return false;
        }
        // Asked before the two checks below: the start is in m_stops as well, and they would
        // report a proper return as a fault.
        if (first.is(at)) {
            round = true;
            break;
        }
        if (m_stops.last().is(at)) {
            m_findings.append(QStringLiteral("Tab does not leave %1").arg(itemPath(at)));
            return false;
        }
        // A return to a stop in the middle closes a smaller ring: after A, B, C, a Tab from C to B
        // would never reach A.
        if (std::any_of(m_stops.cbegin(), m_stops.cend(),
                        [&](const Stop& stop) { return stop.is(at); })) {
            m_findings.append(QStringLiteral("Tab goes round without %1, through %2")
                                  .arg(itemPath(start), itemPath(at)));
            return false;
        }
        const QString why = unseen(at, m_window);
        if (!why.isEmpty())
            m_findings.append(
                QStringLiteral("Tab stops on %1, which is %2").arg(itemPath(at), why));
        if (sheet && !sheet->isAncestorOf(at))
            m_findings.append(QStringLiteral("Tab leaves the open sheet for %1").arg(itemPath(at)));
        m_stops.append({at, rowIndex(at), itemPath(at)});
    }
    if (!round) {
        m_findings.append(QStringLiteral("Tab never came back in %1 stops").arg(kMostStops));
        return false;
    }
    // Shift+Tab goes the same stops backwards.
    for (qsizetype i = m_stops.size() - 1; i >= 0; --i) {
        // The focus is on stop 0 again, so the first Shift+Tab should reach the last stop, and the
        // final one, at i = 0, the start.
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QQuickItem *at = m_window->activeFocusItem();
        if (!at || !m_stops[i].is(at)) {
            // The stop the key was pressed on. With five stops, i = 4 wraps round to stop 0.
            const Stop& from = m_stops[(i + 1) % m_stops.size()];
            const auto name = [](const Stop& stop) {
                return stop.row < 0 ? stop.path
                                    : QStringLiteral("%1 (row %2)").arg(stop.path).arg(stop.row);
            };
            m_findings.append(
                QStringLiteral("Shift+Tab from %1 went to %2 instead of %3")
                    .arg(name(from),
                         at ? name({at, rowIndex(at), itemPath(at)}) : QStringLiteral("nothing"),
                         name(m_stops[i])));
            return false;
        }
    }
    return true;
}
