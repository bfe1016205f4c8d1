#include "support/accessibility_walk.h"

#include "core/widgets/field_caption.h"
#include "core/widgets/popup_registry.h"
#include "support/screen_inspector.h"
#include "support/tab_walk.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <QSet>

#include <functional>

namespace {

bool interactiveRole(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::ListItem:
        case QAccessible::MenuItem:
        case QAccessible::PageTab:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::Link:
            return true;
        default:
            return false;
    }
}

QString roleName(QAccessible::Role role) {
    switch (role) {
        case QAccessible::Button:
            return QStringLiteral("button");
        case QAccessible::CheckBox:
            return QStringLiteral("check box");
        case QAccessible::RadioButton:
            return QStringLiteral("radio button");
        case QAccessible::EditableText:
            return QStringLiteral("field");
        case QAccessible::ComboBox:
            return QStringLiteral("combo box");
        case QAccessible::ListItem:
            return QStringLiteral("list item");
        case QAccessible::MenuItem:
            return QStringLiteral("menu item");
        case QAccessible::PageTab:
            return QStringLiteral("tab");
        case QAccessible::Slider:
            return QStringLiteral("slider");
        case QAccessible::SpinBox:
            return QStringLiteral("spin box");
        case QAccessible::Link:
            return QStringLiteral("link");
        case QAccessible::Dialog:
            return QStringLiteral("dialog");
        case QAccessible::List:
            return QStringLiteral("list");
        case QAccessible::StaticText:
            return QStringLiteral("text");
        default:
            return QStringLiteral("role %1").arg(int(role));
    }
}

// Popups hang from the item that declares them, which a list's delegate may
// be: the window's own children do not hold those.
void collectPopups(QObject *root, QList<QObject *>& out) {
    for (QObject *child : root->children()) {
        if (child->inherits("QQuickPopup")) {
            if (!out.contains(child)) out.append(child);
        }
        collectPopups(child, out);
    }
}

// And from the items of the scene: a sheet's content is made by a component
// whose objects the window does not own.
void collectPopupsOfItems(QQuickItem *item, QList<QObject *>& out) {
    if (!item) return;
    for (QObject *child : item->children()) {
        if (child->inherits("QQuickPopup") && !out.contains(child)) out.append(child);
    }
    for (QQuickItem *child : item->childItems()) collectPopupsOfItems(child, out);
}

struct Node {
    QAccessibleInterface *iface;
    QString path;
};

// Off screen: a subtree the bus carries without its showing state, which a
// reader of the bus leaves out with it.
enum class Offscreen { Heard, LeftOut };

void visit(QAccessibleInterface *iface, const QString& path,
           const std::function<void(const Node&)>& each, Offscreen offscreen = Offscreen::Heard,
           int depth = 0) {
    if (!iface || !iface->isValid() || depth > 200) return;
    if (iface->state().invisible) return;
    if (offscreen == Offscreen::LeftOut && depth > 0 && iface->state().offscreen) return;
    each({iface, path});
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child) continue;
        const QString name = child->text(QAccessible::Name).simplified();
        const QString step = roleName(child->role()) +
                             (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
        visit(child, path.isEmpty() ? step : path + QStringLiteral(" > ") + step, each, offscreen,
              depth + 1);
    }
}

// Every item the keyboard reaches by Tab as the window stands: shown, enabled
// and inside the window.
void collectTabStops(QQuickItem *item, QQuickWindow *window, QList<QQuickItem *>& out) {
    if (!item || !item->isVisible() || !item->isEnabled()) return;
    if (item->activeFocusOnTab() && TabWalk::unseen(item, window).isEmpty()) out.append(item);
    for (QQuickItem *child : item->childItems()) collectTabStops(child, window, out);
}

QString placeOf(QAccessibleInterface *iface) {
    auto *item = qobject_cast<QQuickItem *>(iface->object());
    return item ? itemPath(item) : QStringLiteral("?");
}

}  // namespace

void AccessibilityWalk::activate() {
    QAccessible::setActive(true);
}

QQuickItem *AccessibilityWalk::topModalPopup(QQuickWindow *window) {
    QList<QObject *> popups;
    collectPopups(window, popups);
    collectPopupsOfItems(window->contentItem(), popups);
    QQuickItem *top = nullptr;
    for (QObject *popup : std::as_const(popups)) {
        if (!popup->property("opened").toBool() || !popup->property("modal").toBool()) continue;
        auto *content = popup->property("contentItem").value<QQuickItem *>();
        // The popup's own item, which the overlay holds: a dialog's header
        // and footer lie beside its content in it.
        QQuickItem *item = content ? content->parentItem() : nullptr;
        while (item && item->parentItem() && !item->parentItem()->inherits("QQuickOverlay"))
            item = item->parentItem();
        if (!item) continue;
        // The last registered sheet or dialog is on top (a question asked
        // over a sheet); the overlay stacks the rest by z.
        if (popupRegistryProvider().openCount() > 0 && !popupRegistryProvider().covers(content))
            return item;
        if (!top || item->z() >= top->z()) top = item;
    }
    return top;
}

void AccessibilityWalk::hearAsTheBridge() const {
    // Qt's controls and fields set up their roles and names when told that
    // accessibility is on, or when made while it is. A platform bridge
    // (AT-SPI on a desktop) is on from the start; without one (offscreen)
    // QAccessible::isActive() stays false and only the pieces there when it
    // was announced heard it. Announcing it again before each walk gives
    // every piece made since (a pushed page, a sheet, a list's rows) the role
    // and name the bridge would have given it.
    if (m_hearing == Hearing::AsTheBridge) activate();
}

QStringList AccessibilityWalk::findings() const {
    hearAsTheBridge();
    QStringList found;
    QQuickItem *top = topModalPopup(m_window);
    QSet<const QObject *> heard;
    visit(QAccessible::queryAccessibleInterface(m_window), QString(), [&](const Node& node) {
        if (!interactiveRole(node.iface->role())) return;
        auto *item = qobject_cast<QQuickItem *>(node.iface->object());
        heard.insert(node.iface->object());
        // A control that is there but cannot be used is heard as unavailable.
        if (node.iface->state().disabled) return;
        const QString name = node.iface->text(QAccessible::Name).simplified();
        if (name.isEmpty())
            found.append(QStringLiteral("unnamed %1 at %2 (%3)")
                             .arg(roleName(node.iface->role()), node.path, placeOf(node.iface)));
        if (top && item && item != top && !top->isAncestorOf(item))
            found.append(QStringLiteral("heard under an open sheet: %1 (%2)")
                             .arg(node.path, placeOf(node.iface)));
        if (m_hearing != Hearing::AsTheBridge) return;
        // A field, picker or date button right under a caption is heard by
        // it: the value alone ("22 Nov 2026") does not say what it sets.
        const QQuickItem *caption = item ? FieldCaption::captionOf(item, true) : nullptr;
        const QString captionText =
            caption ? caption->property("text").toString().simplified() : QString();
        if (!name.isEmpty() && !captionText.isEmpty() && !name.contains(captionText))
            found.append(
                QStringLiteral("%1 \"%2\" does not say its caption \"%3\" (%4)")
                    .arg(roleName(node.iface->role()), name, captionText, placeOf(node.iface)));
    });
    if (m_hearing != Hearing::AsTheBridge) return found;
    // What Tab reaches must be heard as a control: a card that is only drawn
    // (no role), or one left out of the tree, is silent when it has the focus.
    QList<QQuickItem *> stops;
    collectTabStops(top ? top : m_window->contentItem(), m_window, stops);
    for (QQuickItem *stop : std::as_const(stops)) {
        if (!heard.contains(stop))
            found.append(
                QStringLiteral("a Tab stop not heard as a control: %1").arg(itemPath(stop)));
    }
    return found;
}

QStringList AccessibilityWalk::interactive() const {
    hearAsTheBridge();
    QStringList all;
    visit(
        QAccessible::queryAccessibleInterface(m_window), QString(),
        [&](const Node& node) {
            if (!interactiveRole(node.iface->role())) return;
            all.append(roleName(node.iface->role()) + QStringLiteral(": ") +
                       node.iface->text(QAccessible::Name).simplified());
        },
        Offscreen::LeftOut);
    return all;
}
