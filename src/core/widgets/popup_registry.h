#pragma once

#include "core/widgets/focus_trail.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

class QQmlEngine;
class QJSEngine;

// Every open sheet and dialog, in the order they opened. Sign-out closes them
// all; the lock screen asks whether any is open to cover them. Sheets and
// dialogs register themselves when they open and leave when they close.
class PopupRegistry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int openCount READ openCount NOTIFY openCountChanged)

  public:
    static PopupRegistry *create(QQmlEngine *, QJSEngine *);

    // popupItem is the popup's own visual item (the parent of its contentItem).
    Q_INVOKABLE void opened(QObject *popup, QQuickItem *popupItem);
    Q_INVOKABLE void closed(QObject *popup);
    // Closes every open sheet and dialog, the last opened first; each closes
    // with no value.
    Q_INVOKABLE void closeAll();
    // Closes the innermost registered popup that holds item, handing it result
    // first (its "reply" property); false when item is in none.
    Q_INVOKABLE bool closeEnclosing(QQuickItem *item, const QVariant& result = QVariant());
    // The item with the keyboard focus in item's window (null without one).
    Q_INVOKABLE [[nodiscard]] QQuickItem *focusedItem(QQuickItem *item) const;
    // The item with the keyboard focus, as a sheet, dialog or page (taker)
    // takes it: what it gives the focus back to when it closes.
    Q_INVOKABLE QQuickItem *takeFocusFrom(QQuickItem *item, QObject *taker = nullptr);
    // Gives the focus back to opener as it had it: showing its focus ring
    // when it was reached from the keyboard, so a keyboard user sees where
    // the focus stands again. Where the opener is gone or hidden meanwhile
    // (an empty list's button once the list shows the record just added),
    // the stop nearest the place it stood takes it instead.
    Q_INVOKABLE void giveFocusBack(QQuickItem *opener, QObject *taker = nullptr);
    // As a page is pushed over the screen of item's window: where the focus
    // stands then, given back when the page is left.
    Q_INVOKABLE void pagePushed(QQuickItem *item);
    // The pages above depth are gone: the focus goes back to where it stood
    // when the first of them was pushed.
    Q_INVOKABLE void pagesLeft(int depth);
    // The window's first page was made anew (signed in or out, another
    // language): the places noted on pages pushed over the one before are
    // gone with it. Going back from the pages left over gives the focus to
    // none of the new page's controls, so that a key meant for the page
    // before (the Return after a code that sends itself) presses nothing:
    // it stays where the new page put it.
    Q_INVOKABLE void firstPageReplaced();
    // Presses the focused button when it lies inside within and is enabled;
    // false when the focus is on no such button.
    Q_INVOKABLE bool pressFocusedButton(QQuickItem *within) const;
    // What Enter does in a dialog: presses the focused button inside within,
    // or else fallback when it is enabled and shown; false when it pressed
    // nothing.
    Q_INVOKABLE bool pressFocusedOr(QQuickItem *within, QQuickItem *fallback) const;
    // Whether an open sheet or dialog lies over item: item is not inside the
    // last one opened. Qt hands a press on a sheet on to the pointer handlers
    // of the page beneath it; a handler that acts asks this first.
    Q_INVOKABLE [[nodiscard]] bool covers(QQuickItem *item) const;
    // The visual item of the last sheet or dialog opened that is still
    // open, null when none is.
    [[nodiscard]] QQuickItem *topItem() const;
    // The item popups of item's window hang from (null without a window).
    Q_INVOKABLE [[nodiscard]] QQuickItem *rootItemFor(QQuickItem *item) const;

    [[nodiscard]] int openCount() const { return static_cast<int>(m_open.size()); }

  signals:
    void openCountChanged();

  private:
    friend PopupRegistry& popupRegistryProvider();
    explicit PopupRegistry(QObject *parent = nullptr);
    void prune();

    struct Entry {
        QPointer<QObject> popup;
        QPointer<QQuickItem> item;
    };
    QList<Entry> m_open;
    // Where the focus stood as each open sheet or dialog took it.
    struct Taken {
        QPointer<QObject> taker;
        QPointer<QQuickItem> opener;
        FocusTrail trail;
    };
    QList<Taken> m_taken;
    // The same for each pushed page, the first pushed first.
    QList<FocusTrail> m_pages;
};

PopupRegistry& popupRegistryProvider();
