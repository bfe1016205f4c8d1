import QtQuick
import Korvalt.Core
import Korvalt.Kit.Types

// The theme's card: card colour, rounded 20, a hairline border, no shadow.
Rectangle {
    id: root

    property real padding: 16
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding
    radius: 20
    color: AppTheme.card
    border.color: AppTheme.hairline
    border.width: 1
    // A card the keyboard reaches is heard as a button named by what it
    // shows (its title, then its figures); one that sets its own role and
    // name is heard by those. Not heard while a sheet or dialog lies over it.
    Accessible.role: root.activeFocusOnTab ? Accessible.Button : Accessible.Pane
    Accessible.name: shown.text
    Accessible.focusable: root.activeFocusOnTab
    Accessible.ignored: PopupRegistry.openCount > 0 && PopupRegistry.covers(root)
    ContentName { id: shown; target: root.activeFocusOnTab ? root : null }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
