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

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
