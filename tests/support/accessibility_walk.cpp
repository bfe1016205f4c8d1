#include "support/accessibility_walk.h"

#include "core/widgets/popup_registry.h"
#include "support/screen_inspector.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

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

void visit(QAccessibleInterface *iface, const QString& path,
           const std::function<void(const Node&)>& each, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 200) return;
    if (iface->state().invisible) return;
    each({iface, path});
    const int count = iface->childCount();
    for (int i = 0; i < count; ++i) {
        QAccessibleInterface *child = iface->child(i);
        if (!child) continue;
        const QString name = child->text(QAccessible::Name).simplified();
        const QString step = roleName(child->role()) +
                             (name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name));
        visit(child, path.isEmpty() ? step : path + QStringLiteral(" > ") + step, each, depth + 1);
    }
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

QStringList AccessibilityWalk::findings() const {
    QStringList found;
    QQuickItem *top = topModalPopup(m_window);
    visit(QAccessible::queryAccessibleInterface(m_window), QString(), [&](const Node& node) {
        if (!interactiveRole(node.iface->role())) return;
        // A control that is there but cannot be used is heard as unavailable.
        if (node.iface->state().disabled) return;
        auto *item = qobject_cast<QQuickItem *>(node.iface->object());
        if (node.iface->text(QAccessible::Name).trimmed().isEmpty())
            found.append(QStringLiteral("unnamed %1 at %2 (%3)")
                             .arg(roleName(node.iface->role()), node.path, placeOf(node.iface)));
        if (top && item && item != top && !top->isAncestorOf(item))
            found.append(QStringLiteral("heard under an open sheet: %1 (%2)")
                             .arg(node.path, placeOf(node.iface)));
    });
    return found;
}

QStringList AccessibilityWalk::interactive() const {
    QStringList all;
    visit(QAccessible::queryAccessibleInterface(m_window), QString(), [&](const Node& node) {
        if (!interactiveRole(node.iface->role())) return;
        all.append(roleName(node.iface->role()) + QStringLiteral(": ") +
                   node.iface->text(QAccessible::Name).simplified());
    });
    return all;
}
