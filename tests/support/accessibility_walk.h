#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Reads a shown window as a screen reader does, through the Qt accessibility
// tree from the window down, and lists what a listener would miss:
// - an interactive interface (button, check box, radio button, field, combo
//   box, list or menu item, tab, slider, spin box) that is shown and has no
//   name;
// - while a modal sheet or dialog is open, anything shown and interactive
//   outside it: the page under it must not be heard.
// Each finding names the interface's path: the roles and names down the
// tree, then the item's own place.
// Qt Quick controls fill in their roles and names only while accessibility
// is active: call activate() before the views are built.
class AccessibilityWalk {
  public:
    explicit AccessibilityWalk(QQuickWindow *window) : m_window(window) {}

    static void activate();
    // The item of the modal sheet or dialog open on top, or null.
    [[nodiscard]] static QQuickItem *topModalPopup(QQuickWindow *window);

    [[nodiscard]] QStringList findings() const;
    // Every shown interactive interface, as "role: name" (the name empty when
    // it has none), in the tree's order.
    [[nodiscard]] QStringList interactive() const;

  private:
    QQuickWindow *m_window;
};
