#include "core/widgets/sheet_keys.h"

#include <QMetaMethod>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// A one-line field a user types into: shown, enabled, not read-only.
bool isLineField(const QQuickItem *item) {
    return item && item->inherits("QQuickTextInput") && item->isVisible() && item->isEnabled() &&
           !item->property("readOnly").toBool();
}

// QObject keeps isSignalConnected to itself and its subclasses; this hands
// it out, as a pointer to QObject's own member.
struct SignalPeek : QObject {
    using QObject::isSignalConnected;
};

// Whether the field acts on Return itself: its accepted() has a handler.
bool takesReturn(const QQuickItem *field) {
    const int index = field->metaObject()->indexOfSignal("accepted()");
    if (index < 0) return false;
    bool (QObject::*connected)(const QMetaMethod&) const = &SignalPeek::isSignalConnected;
    return (field->*connected)(field->metaObject()->method(index));
}

}  // namespace

SheetKeys *SheetKeys::create(QQmlEngine *, QJSEngine *) {
    static auto *keys = new SheetKeys;
    QQmlEngine::setObjectOwnership(keys, QQmlEngine::CppOwnership);
    return keys;
}

bool SheetKeys::enter(QQuickItem *sheet, QQuickItem *primary) {
    if (!sheet || !sheet->window()) return false;
    QQuickItem *focused = sheet->window()->activeFocusItem();
    if (!isLineField(focused) || !sheet->isAncestorOf(focused) || takesReturn(focused))
        return false;
    // The next one-line field by Tab, within the sheet, until Tab comes
    // round to its top again.
    const qreal top = focused->mapToScene(QPointF(0, 0)).y();
    QQuickItem *at = focused;
    for (int i = 0; i < 200; ++i) {
        at = at->nextItemInFocusChain(true);
        if (!at || at == focused || !sheet->isAncestorOf(at)) break;
        if (at->mapToScene(QPointF(0, at->height() / 2)).y() < top) break;
        if (isLineField(at)) {
            at->forceActiveFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (!primary || !primary->isVisible() || !primary->isEnabled()) return false;
    return QMetaObject::invokeMethod(primary, "clicked");
}

#include "moc_sheet_keys.cpp"
