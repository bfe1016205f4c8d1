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
//   outside it: the page under it must not be heard;
// and, hearing as the bridge does (Hearing::AsTheBridge):
// - a Tab stop (shown, enabled, in the window) that is not in the tree as
//   an interactive interface of its own: a card drawn without a role, or a
//   control left out with Accessible.ignored, is silent when focused;
// - an interactive interface under a form caption (FieldLabel) whose name
//   does not say the caption: a date button heard as "22 Nov 2026" alone.
// The tree is walked as the desktop's accessibility bridge walks it (each
// interface's children in turn, a subtree left out where it is invisible),
// with the same role, name and state reads. Hearing::AsTheBridge also has
// every control set up as under the bridge, which is on from the start, so
// that what it hears is what a screen reader over AT-SPI hears
// (tst_atspi_tree holds the two alike); Hearing::AsAnnounced hears only the
// controls that were there when activate() was called, and the controls the
// kit names itself.
// Each finding names the interface's path: the roles and names down the
// tree, then the item's own place.
// Qt Quick controls fill in their roles and names only while accessibility
// is active: call activate() before the views are built.
class AccessibilityWalk {
  public:
    enum class Hearing { AsAnnounced, AsTheBridge };
    explicit AccessibilityWalk(QQuickWindow *window, Hearing hearing = Hearing::AsAnnounced)
        : m_window(window), m_hearing(hearing) {}

    static void activate();
    // The item of the modal sheet or dialog open on top, or null.
    [[nodiscard]] static QQuickItem *topModalPopup(QQuickWindow *window);

    [[nodiscard]] QStringList findings() const;
    // Every shown interactive interface, as "role: name" (the name empty when
    // it has none), in the tree's order; what lies out of the window's view
    // (a form's fields below the fold) is left out, as a reader of the bus
    // leaves out what is not showing. findings() hears those too.
    [[nodiscard]] QStringList interactive() const;

  private:
    void hearAsTheBridge() const;

    QQuickWindow *m_window;
    Hearing m_hearing;
};
