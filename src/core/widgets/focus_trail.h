#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSet>

// Where the keyboard focus stood when a sheet, dialog or page took it, so
// that it goes back there when that closes. The item itself may be gone or
// hidden by then (an empty list's "add" button once the list holds the
// record just saved): the focus then goes to the stop nearest the place it
// stood, in the nearest of its surroundings still shown, rather than to the
// top of the window; a stop made meanwhile (the new record's card) before
// one that was there already, if only hidden or disabled.
class FocusTrail {
  public:
    FocusTrail() = default;
    // The trail of the item with the focus; ringed when the user sees the
    // focus ring on it (it was reached from the keyboard).
    [[nodiscard]] static FocusTrail of(QQuickItem *focused);

    [[nodiscard]] QQuickItem *item() const { return m_item; }
    [[nodiscard]] bool ringed() const { return m_ringed; }
    [[nodiscard]] bool isEmpty() const { return m_around.isEmpty() && !m_item; }

    // Focuses the item, or the stop nearest its place; the ring shown again
    // when it was. Given within (a sheet still open over the place), the
    // focus stays inside it: on its first stop when the place is outside.
    // Returns what it focused, null when nothing is left. Where the item is
    // gone, the lists of the window are watched a while for the row that
    // stands for it (the record just saved, shown once its list hears of
    // it): the focus moves there as soon as a list's rows change and the
    // frame with them is laid out, while the user has not yet pressed a key
    // or a button, for a few changes of the lists at most.
    QQuickItem *giveBack(QQuickItem *within = nullptr) const;
    // What giveBack would focus.
    [[nodiscard]] QQuickItem *target(QQuickItem *within = nullptr) const;

    // Whether a user can reach and see item as a Tab stop.
    [[nodiscard]] static bool reachable(const QQuickItem *item);

  private:
    friend class FocusTrailWatch;
    void focus(QQuickItem *to) const;

    QPointer<QQuickItem> m_item;
    // Its surroundings, nearest first.
    QList<QPointer<QQuickItem>> m_around;
    QRectF m_place;
    // The Tab stops there were when it was taken, shown or not. Only
    // compared, never used: one gone since whose address a new one took
    // counts as old, which costs that one its preference and no more.
    QSet<const QQuickItem *> m_itemsBefore;
    bool m_ringed = false;
};
