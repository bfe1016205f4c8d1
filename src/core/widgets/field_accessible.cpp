/*
 * Answers accessibility queries for one-line QML text inputs from the item's live properties.
 * install() registers fieldFactory(), which picks the inputs it handles and wraps each in a
 * FieldAccessible. No answer is cached: a query looks the item up again through a guarded pointer,
 * so a new echo mode shows at the next query and a destroyed item gives empty or null answers. The
 * text methods share shown(), so their offsets count displayed characters. The input's class is
 * private to Qt, so its own properties and methods are reached by name.
 */
#include "core/widgets/field_accessible.h"

#include <QQuickWindow>

namespace {

// The Accessible attached object of an item, or null when it has none.
const QObject *attachedOf(const QQuickItem *item) {
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached")) return child;
    }
    return nullptr;
}

// Null hands the request on to the factories installed earlier, so an input turned down here still
// gets Qt Quick's own accessible.
QAccessibleInterface *fieldFactory(const QString& className, QObject *object) {
    // Asked first for the most derived class, which for a field declared in
    // QML is its component's own: any class of a kit field will do.
    Q_UNUSED(className);
    if (!object || !object->inherits("QQuickTextInput")) return nullptr;
    // The property alone marks a kit field; a plain TextInput lacks it and is left to the other
    // factories.
    if (object->metaObject()->indexOfProperty("heardName") < 0) return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    // A field without Accessible properties stays out of the tree, as Qt
    // Quick leaves it out.
    if (!item || !attachedOf(item)) return nullptr;
    // QAccessible keeps the new interface in its cache and deletes it itself, so nothing here
    // holds on to it.
    return new FieldAccessible(item);
}

}  // namespace

FieldAccessible::FieldAccessible(QQuickItem *field) : QAccessibleObject(field), m_field(field) {}

void FieldAccessible::install() {
    QAccessible::installFactory(&fieldFactory);
}

bool FieldAccessible::hidesText(const QObject *object) {
    // Callers may pass any object: without this check, one with no echoMode would read as 0, the
    // normal mode.
    if (!object || !object->inherits("QQuickTextInput")) return false;
    // TextInput.Password and TextInput.PasswordEchoOnEdit.
    const int mode = object->property("echoMode").toInt();
    return mode == 2 || mode == 3;
}

QWindow *FieldAccessible::window() const {
    return field() ? field()->window() : nullptr;
}

QAccessibleInterface *FieldAccessible::parent() const {
    QQuickItem *item = field();
    if (!item) return nullptr;
    // The nearest item Qt Quick exposes, as it finds a parent itself; the
    // window above the scene's root.
    QQuickWindow *window = item->window();
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        // Tested before the item itself is asked, so that the scene's root is reported as the
        // window and not as an item of its own.
        if (window && up == window->contentItem())
            return QAccessible::queryAccessibleInterface(window);
        if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(up)) return iface;
    }
    // Reached when the chain of parents ends without meeting the content item; a field in no
    // window has no parent to report.
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QAccessibleInterface *FieldAccessible::child(int) const {
    return nullptr;
}

int FieldAccessible::childCount() const {
    return 0;
}

int FieldAccessible::indexOfChild(const QAccessibleInterface *) const {
    return -1;
}

QAccessibleInterface *FieldAccessible::childAt(int, int) const {
    return nullptr;
}

QString FieldAccessible::text(QAccessible::Text t) const {
    QQuickItem *item = field();
    if (!item) return {};
    switch (t) {
        case QAccessible::Name: {
            // Qt Quick answers nothing for a hidden field's Accessible.name.
            const QObject *attached = attachedOf(item);
            const QString given = attached ? attached->property("name").toString() : QString();
            // An absent property reads as an empty string, so each source falls through to the
            // next: no name, heardName "Email" and placeholder "you@work" give "Email".
            if (!given.isEmpty()) return given;
            const QString heard = item->property("heardName").toString();
            return heard.isEmpty() ? item->property("placeholderText").toString() : heard;
        }
        case QAccessible::Description: {
            const QObject *attached = attachedOf(item);
            return attached ? attached->property("description").toString() : QString();
        }
        case QAccessible::Value:
            return shown();
        default:
            return {};
    }
}

QRect FieldAccessible::rect() const {
    QQuickItem *item = field();
    if (!item || !item->window()) return {};
    // Mapping the whole rectangle, not just its corner, takes in any scaling of the items around
    // the field; the window then turns scene coordinates into screen ones.
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

QAccessible::Role FieldAccessible::role() const {
    return QAccessible::EditableText;
}

QAccessible::State FieldAccessible::state() const {
    QAccessible::State st;
    QQuickItem *item = field();
    if (!item) {
        // A client may still hold this interface after the item is destroyed; invalid tells it so,
        // and the reads below need a live item.
        st.invalid = true;
        return st;
    }
    st.passwordEdit = hidesText(item);
    st.readOnly = item->property("readOnly").toBool();
    st.editable = !st.readOnly;
    st.focusable = item->activeFocusOnTab();
    st.focused = item->hasActiveFocus();
    st.disabled = !item->isEnabled();
    const QObject *attached = attachedOf(item);
    st.invisible = !item->isVisible() || !item->window() ||
                   (attached && attached->property("ignored").toBool());
    // Being out of view is separate from being hidden: with the window at y 100 and 300 high, a
    // visible field at screen y 450 is offscreen but not invisible.
    if (!st.invisible && item->window()) {
        const QRect view(item->window()->mapToGlobal(QPoint(0, 0)), item->window()->size());
        st.offscreen = !view.intersects(rect());
    }
    return st;
}

void *FieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast matters because the caller gets a bare pointer: the text interface is the second
    // base, so its address differs from that of the object's first base.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface *>(this);
    return nullptr;
}

QString FieldAccessible::shown() const {
    // What the field draws: a hidden field's mask characters.
    return field() ? field()->property("displayText").toString() : QString();
}

void FieldAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    // The offsets are zeroed first, so a bad index or a destroyed field still leaves the caller
    // with an empty range.
    if (!field() || selectionIndex != 0) return;
    *startOffset = field()->property("selectionStart").toInt();
    *endOffset = field()->property("selectionEnd").toInt();
}

int FieldAccessible::selectionCount() const {
    if (!field()) return 0;
    // A text input has one selection at most, and equal ends mean that nothing is selected.
    return field()->property("selectionStart").toInt() != field()->property("selectionEnd").toInt()
               ? 1
               : 0;
}

void FieldAccessible::addSelection(int startOffset, int endOffset) {
    // With room for a single selection, adding one replaces the one there.
    setSelection(0, startOffset, endOffset);
}

void FieldAccessible::removeSelection(int) {
    if (field()) QMetaObject::invokeMethod(field(), "deselect");
}

void FieldAccessible::setSelection(int, int startOffset, int endOffset) {
    if (field())
        QMetaObject::invokeMethod(field(), "select", Q_ARG(int, startOffset),
                                  Q_ARG(int, endOffset));
}

int FieldAccessible::cursorPosition() const {
    return field() ? field()->property("cursorPosition").toInt() : 0;
}

void FieldAccessible::setCursorPosition(int position) {
    if (field()) field()->setProperty("cursorPosition", position);
}

QString FieldAccessible::text(int startOffset, int endOffset) const {
    const QString text = shown();
    // Only negative or reversed ranges are refused here; mid() cuts an end past the text. With 5
    // characters shown, 3 to 9 asks for 6 and gets the last 2.
    if (startOffset < 0 || endOffset < startOffset) return {};
    return text.mid(startOffset, endOffset - startOffset);
}

int FieldAccessible::characterCount() const {
    // Counts what is drawn, to agree with the offsets text() takes.
    return int(shown().size());
}

QRect FieldAccessible::characterRect(int offset) const {
    QQuickItem *item = field();
    if (!item || !item->window()) return {};
    QRectF box;
    QMetaObject::invokeMethod(item, "positionToRectangle", Q_RETURN_ARG(QRectF, box),
                              Q_ARG(int, offset));
    // The box comes back in the field's own coordinates and goes through the scene to the screen,
    // as in rect().
    const QRectF scene = item->mapRectToScene(box);
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const {
    QQuickItem *item = field();
    if (!item || !item->window()) return -1;
    // The reverse of the mapping in characterRect(): screen to window, then scene to the field's
    // own coordinates.
    const QPointF local = item->mapFromScene(item->window()->mapFromGlobal(point));
    int offset = -1;
    QMetaObject::invokeMethod(item, "positionAt", Q_RETURN_ARG(int, offset),
                              Q_ARG(qreal, local.x()), Q_ARG(qreal, local.y()));
    return offset;
}

void FieldAccessible::scrollToSubstring(int, int) {}

// Reports no formatting, as an empty run at offset; both ends are set because the caller reads
// them.
QString FieldAccessible::attributes(int offset, int *startOffset, int *endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
