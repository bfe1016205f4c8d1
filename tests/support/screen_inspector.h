#pragma once

#include <QString>
#include <QStringList>

class QQuickItem;
class QQuickWindow;

// Looks at a shown window as a user looks at it and lists what is drawn
// wrong, each finding naming the item's path and text:
// - a shown text or icon cut by the window or by a parent that clips, unless
//   it is inside a list that scrolls it into view, and a list that itself
//   runs past the window;
// - a text cut or running past its width without the ellipsis its view asked
//   for, one fitted down below a readable size, or a raw translation key;
// - two controls (buttons, fields, rows) lying over each other in the same
//   layer (a popup may lie over the page);
// - an item of no size holding shown texts (its children were never laid
//   out);
// - a section header saying another title than the rows under it;
// - a text laid out against the language's direction (right to left under
//   fa, left to right otherwise).
class ScreenInspector {
  public:
    ScreenInspector(QQuickWindow *window, bool rightToLeft)
        : m_window(window), m_rightToLeft(rightToLeft) {}

    [[nodiscard]] QStringList findings() const;

  private:
    QQuickWindow *m_window;
    bool m_rightToLeft;
};

// The item's place in the tree, from the window's content down: object names
// where there are, QML type names elsewhere.
[[nodiscard]] QString itemPath(const QQuickItem *item);
