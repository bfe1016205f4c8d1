#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

class QQuickWindow;

// A walk by Tab from the item with the keyboard focus until the focus comes
// back to it, then by Shift+Tab the same stops backwards, with real key
// events. What a keyboard user would meet wrongly is listed: a stop that is
// not shown, a stop outside the open sheet or dialog, a focus lost, a walk
// that never comes round, and Shift+Tab not retracing Tab.
class TabWalk {
  public:
    // One stop: the item, and which record of its list it stood for (a list
    // hands a row's item over to another record as it scrolls).
    struct Stop {
        QPointer<QQuickItem> item;
        int row = -1;
        QString path;
        [[nodiscard]] bool is(QQuickItem *other) const;
    };

    explicit TabWalk(QQuickWindow *window) : m_window(window) {}

    // Walks; false when the walk could not be made at all (findings say why).
    bool walk();
    [[nodiscard]] const QList<Stop>& stops() const { return m_stops; }
    [[nodiscard]] const QStringList& findings() const { return m_findings; }

    // The index of the list's delegate item is in, -1 outside lists.
    [[nodiscard]] static int rowIndex(QQuickItem *item);
    // Why a user does not see item, or empty when they do.
    [[nodiscard]] static QString unseen(QQuickItem *item, QQuickWindow *window);

  private:
    QQuickWindow *m_window;
    QList<Stop> m_stops;
    QStringList m_findings;
};
