#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

// Keeps the keyboard focus on what is shown. Qt leaves the focus on an item
// that is hidden (a tab switched away from, a page of a strip swiped out of
// sight), where Tab then starts from the hidden screen and keys act on it;
// the focus moves to the first stop of the nearest shown item around it
// instead: the screen now shown. Nor does the focus rest under an open sheet
// or dialog (a screen that takes the focus as it loads while one is up): it
// goes back into the sheet.
class FocusKeeper : public QObject {
    Q_OBJECT

  public:
    // From now on, for as long as window lives.
    static void keep(QQuickWindow *window);

  private:
    explicit FocusKeeper(QQuickWindow *window);
    void watchFocus();
    void checkHidden();
    void checkCovered();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watched;
    QMetaObject::Connection m_visibility;
    bool m_checkQueued = false;
    bool m_coverQueued = false;
};
